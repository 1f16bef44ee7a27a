#pragma once

// The Storage streams of the sheets one run reads twice, for its compile and for the pictures it
// decodes ahead of its pages, inflated once. The first reader of a stream inflates its rows and
// leaves them here; the other takes them away, waiting while they are being inflated. A stream is
// known by its stored bytes and the limits it is read under, so a reader is only ever given what
// its own bytes make under its own limits.

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

#include "sch/schdoc/schdoc_document.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::sch::schdoc {

class SharedStorageRows {
 public:
  SharedStorageRows() = default;
  SharedStorageRows(const SharedStorageRows&) = delete;
  SharedStorageRows& operator=(const SharedStorageRows&) = delete;

  // The Storage stream `stored` as `decode_auxiliary_stream` gives it with its row bodies
  // inflated, under a fresh budget of these limits: the other reader's outcome for the same
  // bytes and limits where it left one, else this reader's own, left for the other.
  SchResult<AuxiliaryStream> decode(const StreamBytes& stored, std::uint64_t blob_bytes, std::uint64_t total_bytes);
  // The other reader is no longer coming: what is left here goes, and nothing is left from now on.
  void close();

 private:
  struct Entry {
    StreamBytes stored;
    std::uint64_t blob_bytes = 0;
    std::uint64_t total_bytes = 0;
    std::optional<SchResult<AuxiliaryStream>> outcome;  // none while it is being inflated
  };

  std::mutex lock_;
  std::condition_variable changed_;
  std::list<Entry> entries_;
  bool closed_ = false;
};

}  // namespace norvex::sch::schdoc
