#include "design_review/graphics/sheet_pictures.hpp"

#include "sch/schdoc/schdoc_images.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/storage/image_payload.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"
#include "schematic/source/source_image/image_resources.hpp"

namespace norvex::design_review::graphics {

namespace {

// The formats a page decodes to pixels; a drawing or a metafile is drawn its own way.
bool raster(sch::ImageFormat format) {
  switch (format) {
    case sch::ImageFormat::Bmp:
    case sch::ImageFormat::Png:
    case sch::ImageFormat::Jpeg:
    case sch::ImageFormat::Gif:
    case sch::ImageFormat::WebP: return true;
    case sch::ImageFormat::Svg:
    case sch::ImageFormat::Emf:
    case sch::ImageFormat::Wmf: break;
  }
  return false;
}

}  // namespace

void decode_sheet_pictures(const std::filesystem::path& sheet, schematic::ImageResourceCache& cache) {
  auto streams = sch::schdoc::open_schdoc_streams(sheet);
  if (!streams) return;
  sch::schdoc::SchDocument document;
  if (!sch::schdoc::read_storage_stream(streams->streams, document)) return;
  for (const auto& row : document.image_storage) {
    const auto split = sch::decode_embedded_image_payload(row.data);
    if (!split || !split->image_format || !raster(*split->image_format)) continue;
    // A registry of its own for each picture: it is decoded as the first picture of a page is.
    schematic::ImageResourceRegistry registry(&cache);
    (void)registry.decode_embedded_image(row.data);
  }
}

}  // namespace norvex::design_review::graphics
