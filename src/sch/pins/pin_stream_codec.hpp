#pragma once

// TEMPORARY stand-in for the record core's text codec until it lands.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sch/pins/utf16_text.hpp"

namespace norvex::sch {

std::string decode_windows_1252(std::string_view bytes);
std::string encode_windows_1252_lossy(std::string_view text);
std::vector<std::pair<std::string, std::string>> decode_record_text(std::string_view payload);
std::optional<std::int32_t> parse_trimmed_i32(std::string_view text);
std::optional<std::int64_t> parse_trimmed_i64(std::string_view text);

}  // namespace norvex::sch
