#pragma once

// The pictures of the sheets decoded ahead of their pages: each embedded raster picture of the
// sheet files turned into the drawing resource a page would make of it with the whole of its
// budgets, and kept in the run's cache, so that the pages take it from there. The decoding ahead
// runs on threads of its own beside the compile and the first rows, the largest pictures first,
// so that what is left of it once the rows start is the least; a page waits only for the
// pictures of its own document that are being decoded ahead, and takes those not started yet for
// itself (the decoding ahead then leaves them), so that no page waits on a picture nobody
// decodes. A sheet or a picture that cannot be read is left to the pages, which meet it as they
// would have.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::schematic {
class ImageResourceCache;
}  // namespace norvex::schematic

namespace norvex::sch::schdoc {
struct SchDocument;
class SharedStorageRows;
}  // namespace norvex::sch::schdoc

namespace norvex::design_review::graphics {

class SheetPictures {
 public:
  explicit SheetPictures(schematic::ImageResourceCache& cache);
  ~SheetPictures();
  SheetPictures(const SheetPictures&) = delete;
  SheetPictures& operator=(const SheetPictures&) = delete;

  // One decoder of the decoding ahead: takes the sheets one at a time, those whose stored
  // pictures are the largest first, and decodes each raster picture of a sheet that no page has
  // taken, largest first, until all are taken or `stop` is called. Several decoders share the
  // sheets (each is handed the same list); one that comes once the decoding has ended does
  // nothing.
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

  schematic::ImageResourceCache& cache() const { return cache_; }
  // The sheets' inflated Storage rows, shared with the compile that reads the same sheets: each
  // stream is inflated once, by whichever of the two reads it first, while the decoding ahead runs.
  sch::schdoc::SharedStorageRows& shared_storage() { return *shared_storage_; }

 private:
  enum class State { Waiting, Decoding, Decoded, Taken };
  struct Picture {
    State state = State::Waiting;
    std::uint64_t pixel_bytes = 0;
  };
  enum class Ahead { NotStarted, Running, Ended };
  void decode_sheets(std::span<const std::string> sheets);
  void decode_sheet(const std::string& sheet);
  // With the lock held: no decoder takes another sheet from now on.
  void stop_locked();
  // With the lock held: a decoding that has not begun never will.
  void stop_if_not_started_locked();

  schematic::ImageResourceCache& cache_;
  std::unique_ptr<sch::schdoc::SharedStorageRows> shared_storage_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, Picture, std::less<>> pictures_;  // by the SHA-256 of their source bytes
  Ahead ahead_ = Ahead::NotStarted;
  bool stopped_ = false;
  std::size_t decoders_ = 0;  // decoders running
  bool ordering_ = false;     // a decoder has begun to order the sheets
  bool ordered_ = false;
  std::vector<std::string> order_;  // the sheets with pictures stored, largest first
  std::size_t next_sheet_ = 0;
};

// Every picture of the sheet decoded ahead into the cache, with no page beside.
void decode_sheet_pictures(const std::filesystem::path& sheet, schematic::ImageResourceCache& cache);

}  // namespace norvex::design_review::graphics
