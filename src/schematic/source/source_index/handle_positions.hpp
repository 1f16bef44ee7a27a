#pragma once

// Where a handle of a sheet's records stands in the walk of its records, FileHeader records first
// and then Additional ones, when each warehouse's handles run on by one from its first serial, as
// a sheet just read numbers them: found by arithmetic, with no table of the handles. A sheet whose
// handles run otherwise has none, and its reader keeps a table.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sch/schdoc/object_handle.hpp"

namespace norvex::sch::schdoc {
class HandleList;
}

namespace norvex::schematic::source_index {

class RunningHandlePositions {
 public:
  // The first `first_count` handles of `first`, then the first `second_count` of `second`: none
  // unless all carry one document's id, each list keeps its serials as a run (HandleList::run_start)
  // and the two runs share no serial.
  static std::optional<RunningHandlePositions> of(const sch::schdoc::HandleList& first, std::size_t first_count,
                                                  const sch::schdoc::HandleList& second, std::size_t second_count);

  // The walk position of the handle, or none for a handle of no record here.
  std::optional<std::size_t> find(const sch::schdoc::ObjectHandle& handle) const {
    if (handle.document_id != document_id_) return std::nullopt;
    if (handle.serial - first_serial_ < first_count_) return static_cast<std::size_t>(handle.serial - first_serial_);
    if (handle.serial - second_serial_ < second_count_) {
      return static_cast<std::size_t>(first_count_ + (handle.serial - second_serial_));
    }
    return std::nullopt;
  }

 private:
  std::uint64_t document_id_ = 0;
  std::uint64_t first_serial_ = 0;
  std::uint64_t first_count_ = 0;
  std::uint64_t second_serial_ = 0;
  std::uint64_t second_count_ = 0;
};

}  // namespace norvex::schematic::source_index
