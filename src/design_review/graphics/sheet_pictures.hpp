#pragma once

// The pictures of the sheets decoded ahead of their pages: each embedded raster picture of the
// sheet files turned into the drawing resource a page would make of it with the whole of its
// budgets, and kept in the run's cache, so that the pages take it from there. The decoding ahead
// runs on a thread of its own beside the compile and the first rows, the largest picture first,
// so that what is left of it once the rows start is the least; a page waits only for the
// pictures of its own document that are being decoded ahead, and takes those not started yet for
// itself (the decoding ahead then leaves them), so that no page waits on a picture nobody
// decodes. A sheet or a picture that cannot be read is left to the pages, which meet it as they
// would have.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace norvex::schematic {
class ImageResourceCache;
}  // namespace norvex::schematic

namespace norvex::sch::schdoc {
struct SchDocument;
}  // namespace norvex::sch::schdoc

namespace norvex::design_review::graphics {

class SheetPictures {
 public:
  explicit SheetPictures(schematic::ImageResourceCache& cache) : cache_(cache) {}
  SheetPictures(const SheetPictures&) = delete;
  SheetPictures& operator=(const SheetPictures&) = delete;

  // The decoding ahead: the raster pictures of every sheet file, largest first, each that no
  // page has taken, one after another, until all are done or `stop` is called. Once only.
  void decode_ahead(std::span<const std::string> sheets);
  // Starts no more pictures ahead; one being decoded is finished.
  void stop();
  // The pixel bytes of the largest picture the decoding ahead may still hold whole; none where
  // it has ended, or where it has not started (it then never does).
  std::uint64_t largest_left_ahead();
  // Returns once the decoding ahead has ended; where it has not started, it never does.
  void await_ahead();

  // Before a page of the document is drawn: waits until each of its raster pictures being
  // decoded ahead is in the cache, or given up, and takes the ones not started for the page.
  void await_pictures(const sch::schdoc::SchDocument& document);
  // Whether the picture of these source bytes is in the cache, or being decoded ahead of the pages.
  bool decoded_ahead(std::string_view source_sha256) const;

  schematic::ImageResourceCache& cache() { return cache_; }

 private:
  enum class State { Waiting, Decoding, Decoded, Taken };
  struct Picture {
    State state = State::Waiting;
    std::uint64_t pixel_bytes = 0;
  };
  enum class Ahead { NotStarted, Running, Ended };

  schematic::ImageResourceCache& cache_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, Picture, std::less<>> pictures_;  // by the SHA-256 of their source bytes
  Ahead ahead_ = Ahead::NotStarted;
  bool stopped_ = false;
};

// Every picture of the sheet decoded ahead into the cache, with no page beside.
void decode_sheet_pictures(const std::filesystem::path& sheet, schematic::ImageResourceCache& cache);

}  // namespace norvex::design_review::graphics
