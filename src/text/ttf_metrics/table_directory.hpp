#pragma once

// The table directory of one face: tag to (offset, length), offsets from the file's start.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "text/ttf_metrics/font_metrics_error.hpp"

namespace norvex::text::ttf_metrics {

using FontTableDirectory = std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>>;

// The directory at `face_offset`; a version other than 0x00010000, "OTTO" or "true" gives
// FaceUnavailable with `path`.
MetricsResult<FontTableDirectory> read_table_directory(std::string_view file, std::uint64_t face_offset,
                                                       std::string_view path);
// The table's bytes clipped to the file (a record past the end gives a short or empty table);
// an absent tag gives MissingTable.
MetricsResult<std::string_view> find_table(const FontTableDirectory& directory, std::string_view file,
                                           std::string_view tag);
bool has_table(const FontTableDirectory& directory, std::string_view tag);

}  // namespace norvex::text::ttf_metrics
