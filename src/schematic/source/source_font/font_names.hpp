#pragma once

// The family name a realized font shows to readers in their language: the face's typographic
// family, else its family without a style word, read from its name table.

#include <string>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

// Name ID 16, then name ID 1 (its style suffix stripped), each tried as Windows Unicode BMP
// English (US), Windows full Unicode English (US), then Macintosh Roman English; the first
// record of each kind counts. Without either, the given family without its style suffix.
// "unavailable_font_metadata" when the file cannot be read or its face opened.
SourceRenderResult<std::string> localized_font_family(std::uint64_t slot, std::string_view path,
                                                      std::string_view family);
// The same search over a face's name table bytes; nothing when no record serves.
std::optional<std::string> localized_name_from_table(std::string_view name_table);

}  // namespace norvex::schematic
