#pragma once

// The pictures of a sheet decoded ahead of its pages: each embedded raster picture of the file
// turned into the drawing resource a page would make of it with the whole of its budgets, and
// kept in the run's cache, so that the pages, drawn later, take it from there. A sheet or a
// picture that cannot be read is left to the pages, which meet it as they would have.

#include <filesystem>

namespace norvex::schematic {
class ImageResourceCache;
}  // namespace norvex::schematic

namespace norvex::design_review::graphics {

void decode_sheet_pictures(const std::filesystem::path& sheet, schematic::ImageResourceCache& cache);

}  // namespace norvex::design_review::graphics
