#include "design_review/graphics/sheet_pictures.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "core/compound_file_reader.hpp"
#include "sch/schdoc/schdoc_images.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"
#include "sch/schdoc/shared_storage_rows.hpp"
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

// A raster picture of a sheet: the SHA-256 of the bytes it is decoded from, and its pixels as its
// header states them, four bytes each.
struct RasterPicture {
  std::string source_sha256;
  std::uint64_t pixel_bytes = 0;
};

std::optional<RasterPicture> raster_picture(const sch::RowData& payload, schematic::ImageResourceCache& cache) {
  auto source = schematic::embedded_image_source(payload.share(), &cache);
  if (!source || !source->split.image_format || !raster(*source->split.image_format)) return std::nullopt;
  std::uint64_t pixel_bytes = 0;
  if (const auto size = sch::sniff_image_format(source->source)) {
    std::uint64_t product = 0;
    pixel_bytes = core::mul_wraps(std::uint64_t{size->first} * size->second, 4, &product)
                      ? std::numeric_limits<std::uint64_t>::max()
                      : product;
  }
  return RasterPicture{std::move(source->sha256), pixel_bytes};
}

// Whether a stream of a sheet file is its Storage stream, as the sheet's reader finds it.
bool storage_path(std::string_view path) { return sch::schdoc::is_root_stream(path, "Storage"); }

// The bytes of the sheet file's Storage stream as stored (compressed), the size of its pictures
// as far as can be told without inflating them; none for a file that cannot be read.
std::uint64_t stored_storage_bytes(const std::filesystem::path& sheet) {
  auto file = core::open_compound_file(sheet);
  if (!file) return 0;
  std::uint64_t total = 0;
  for (const auto& entry : file->entries()) {
    if (entry.object_type == 2 && !entry.path.empty() && storage_path(entry.path)) total += entry.size;
  }
  return total;
}

// The sheet file's Storage stream alone: the pictures' bytes, without reading the records beside
// them.
std::optional<sch::schdoc::StreamMap> storage_stream(const std::filesystem::path& sheet) {
  auto file = core::open_compound_file(sheet);
  if (!file) return std::nullopt;
  sch::schdoc::StreamMap streams;
  for (const std::string& path : file->list_entries(true, false)) {
    if (!storage_path(path)) continue;
    auto bytes = file->read_stream(path);
    if (!bytes) return std::nullopt;
    streams.emplace(path, std::make_shared<const std::string>(std::move(*bytes)));
  }
  return streams;
}

struct SheetPicture {
  RasterPicture picture;
  sch::RowData payload;  // shared with the row it was read from
};

}  // namespace

SheetPictures::SheetPictures(schematic::ImageResourceCache& cache)
    : cache_(cache), shared_storage_(std::make_unique<sch::schdoc::SharedStorageRows>()) {}

SheetPictures::~SheetPictures() = default;

void SheetPictures::decode_ahead(std::span<const std::string> sheets) {
  {
    const std::lock_guard guard(lock_);
    if (stopped_ || ahead_ == Ahead::Ended) return;
    ahead_ = Ahead::Running;
    ++decoders_;
  }
  // However a decoder leaves (a refused allocation among the ways), the sheets are ordered for
  // the others and the decoding ends with the last one, so that nothing waits on it for ever.
  const auto leave = [&] {
    const std::lock_guard guard(lock_);
    ordered_ = true;
    if (--decoders_ == 0) {
      ahead_ = Ahead::Ended;
      // No decoder reads a sheet's rows from now on: the compile keeps what it reads.
      shared_storage_->close();
    }
    changed_.notify_all();
  };
  try {
    decode_sheets(sheets);
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

void SheetPictures::decode_sheets(std::span<const std::string> sheets) {
  std::unique_lock guard(lock_);
  if (!ordering_) {
    // The sheets whose stored pictures are the largest first, and in each sheet its largest
    // picture first, so that the largest are decoded beside the compile rather than the rows.
    ordering_ = true;
    guard.unlock();
    std::vector<std::pair<std::uint64_t, std::string>> measured;
    for (const std::string& sheet : sheets) measured.emplace_back(stored_storage_bytes(sheet), sheet);
    std::stable_sort(measured.begin(), measured.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    guard.lock();
    for (auto& [stored, sheet] : measured) {
      if (stored != 0) order_.push_back(std::move(sheet));
    }
    ordered_ = true;
    changed_.notify_all();
  }
  changed_.wait(guard, [&] { return ordered_; });
  while (!stopped_ && next_sheet_ < order_.size()) {
    const std::string sheet = order_[next_sheet_++];
    guard.unlock();
    decode_sheet(sheet);
    guard.lock();
  }
}

void SheetPictures::decode_sheet(const std::string& sheet) {
  const auto streams = storage_stream(sheet);
  if (!streams) return;
  sch::schdoc::SchDocument document;
  if (!sch::schdoc::read_storage_stream(*streams, document, sch::RowBodies::Inflated, shared_storage_.get())) return;
  std::vector<SheetPicture> found;
  for (auto& row : document.image_storage) {
    auto picture = raster_picture(row.data, cache_);
    if (!picture) continue;
    {
      const std::lock_guard guard(lock_);
      if (!pictures_.try_emplace(picture->source_sha256, Picture{State::Waiting, picture->pixel_bytes}).second) continue;
    }
    found.push_back(SheetPicture{std::move(*picture), std::move(row.data)});
  }
  std::stable_sort(found.begin(), found.end(), [](const SheetPicture& a, const SheetPicture& b) {
    return a.picture.pixel_bytes > b.picture.pixel_bytes;
  });
  for (SheetPicture& sheet_picture : found) {
    {
      const std::lock_guard guard(lock_);
      Picture& picture = pictures_[sheet_picture.picture.source_sha256];
      if (stopped_) return;
      if (picture.state != State::Waiting) continue;
      picture.state = State::Decoding;
    }
    // Decoded or given up, the picture no longer keeps its pages waiting.
    const auto done = [&] {
      const std::lock_guard guard(lock_);
      pictures_[sheet_picture.picture.source_sha256].state = State::Decoded;
      changed_.notify_all();
    };
    try {
      // A registry of its own for each picture: it is decoded as the first picture of a page is.
      schematic::ImageResourceRegistry registry(&cache_);
      (void)registry.decode_embedded_image(sheet_picture.payload.share());
    } catch (...) {
      done();
      throw;
    }
    sheet_picture.payload = sch::RowData();
    done();
  }
}

void SheetPictures::stop_locked() {
  stopped_ = true;
  // No decoder reads another sheet: rows left for one would be held for nothing.
  shared_storage_->close();
}

void SheetPictures::stop_if_not_started_locked() {
  if (ahead_ == Ahead::NotStarted) stop_locked();
}

void SheetPictures::stop() {
  const std::lock_guard guard(lock_);
  stop_locked();
}

std::uint64_t SheetPictures::largest_left_ahead() {
  const std::lock_guard guard(lock_);
  stop_if_not_started_locked();
  if (ahead_ != Ahead::Running) return 0;
  std::uint64_t largest = 0;
  for (const auto& [source, picture] : pictures_) {
    if (picture.state == State::Waiting || picture.state == State::Decoding) {
      largest = std::max(largest, picture.pixel_bytes);
    }
  }
  return largest;
}

void SheetPictures::await_ahead() {
  std::unique_lock guard(lock_);
  stop_if_not_started_locked();
  changed_.wait(guard, [&] { return ahead_ != Ahead::Running; });
}

void SheetPictures::await_pictures(const sch::schdoc::SchDocument& document) {
  for (const auto& row : document.image_storage) {
    const auto found = raster_picture(row.data, cache_);
    if (!found) continue;
    std::unique_lock guard(lock_);
    Picture& picture = pictures_.try_emplace(found->source_sha256, Picture{State::Waiting, found->pixel_bytes}).first->second;
    if (picture.state == State::Waiting) {
      picture.state = State::Taken;
      continue;
    }
    changed_.wait(guard, [&] { return picture.state != State::Decoding; });
  }
}

bool SheetPictures::decoded_ahead(std::string_view source_sha256) const {
  {
    const std::lock_guard guard(lock_);
    const auto found = pictures_.find(source_sha256);
    if (found != pictures_.end() && (found->second.state == State::Decoding || found->second.state == State::Decoded)) {
      return true;
    }
    if (found != pictures_.end() && found->second.state == State::Waiting && ahead_ == Ahead::Running && !stopped_) {
      return true;
    }
  }
  return cache_.find_source(source_sha256) != nullptr;
}

void decode_sheet_pictures(const std::filesystem::path& sheet, schematic::ImageResourceCache& cache) {
  const std::string sheets[] = {sheet.string()};
  SheetPictures(cache).decode_ahead(sheets);
}

}  // namespace norvex::design_review::graphics
