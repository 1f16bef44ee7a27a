#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sch/sch_error.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::json {

inline constexpr std::string_view kSchLibInteropSchema = "norvex_tembly.schlib.interop.a0";

// The untagged library document: "Header" (Filename, SymbolCount, the logical FontCount and,
// when it is not 0, the Fonts of the table) and "Symbols", one object per symbol: Name,
// Description, PartCount (stored count minus one, at least 1) and Objects, a pin as its binary
// record and any other record by its fields (text keys kept as strings, other texts converted)
// and, except for the first record, its normalized owner index. The texts have no final newline;
// they are written in one pass, under the library's limits.
SchResult<std::string> serialize_schlib_json(const schlib::SchLibrary& library);
SchResult<std::string> serialize_schlib_json_tagged(const schlib::SchLibrary& library);

}  // namespace norvex::sch::json
