#pragma once

// The FileHeader keys that describe the symbols and the fonts of a library, which the writer
// removes and writes anew when the symbols or the fonts changed.

#include <string_view>

namespace norvex::sch::schlib {

// CompCount (never behind "%UTF8%"), and LibRef{i}, PartCount{i}, CompDescr{i},
// AliasCount{i} and Comp{i}Alias{j}, also behind a "%UTF8%" prefix; ASCII case ignored.
bool is_symbol_index_key(std::string_view key);

// FontName{n}, Size{n}, Rotation{n}, Underline{n}, Italic{n}, Bold{n}, StrikeOut{n}.
bool is_font_key(std::string_view key);

}  // namespace norvex::sch::schlib
