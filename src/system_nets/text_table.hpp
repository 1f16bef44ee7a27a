#pragma once

// The boxed three-column tables of the inspect reports and the cleaner of the texts they show.
// Takes: three header texts and the rows; gives: the lines, written through a sink as they are
// made, so a failed write stops the table where it happened.

#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.hpp"

namespace norvex::system_nets {

// Where a report's text goes: one piece at a time, the first failure handed back unchanged.
using TextSink = std::function<std::expected<void, platform::IoError>(std::string_view)>;

using TableRow = std::array<std::string, 3>;

// Every control character (U+0000..U+001F, U+007F..U+009F) becomes one space, so a name can
// never break a line of the report; the character count stays the same.
std::string sanitize_console_text(std::string_view text);

// Rule, header line, rule, one line per row, rule. Widths are counted in code points over the
// cleaned cells and the (uncleaned) headers; nothing is written before everything is measured.
std::expected<void, platform::IoError> write_text_table(const TextSink& sink,
                                                        const std::array<std::string_view, 3>& headers,
                                                        const std::vector<TableRow>& rows);

}  // namespace norvex::system_nets
