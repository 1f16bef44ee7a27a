/*
 * Reduces two handle lists to two runs of serials, each a start and a count, and accepts them only
 * if a serial can belong to just one. The lookup then needs nothing but these numbers.
 */
#include "schematic/source/source_index/handle_positions.hpp"

#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::schematic::source_index {

namespace {

struct Run {
  std::uint64_t document_id = 0;
  std::uint64_t serial = 0;
  std::uint64_t count = 0;
};

// The run of a list's first `count` handles, or none when the list does not keep them as a run.
std::optional<Run> run_of(const sch::schdoc::HandleList& list, std::size_t count) {
  if (count == 0) return Run{};
  const std::optional<std::uint64_t> start = list.run_start();
  // Keeps serial + count from overflowing in the overlap test. It also lets find() subtract
  // without a sign check: a serial below the start wraps to a value above count.
  if (!start || count > list.size() || *start > UINT64_MAX - count) return std::nullopt;
  return Run{list.document_id(), *start, count};
}

}  // namespace

std::optional<RunningHandlePositions> RunningHandlePositions::of(const sch::schdoc::HandleList& first,
                                                                 std::size_t first_count,
                                                                 const sch::schdoc::HandleList& second,
                                                                 std::size_t second_count) {
  const auto a = run_of(first, first_count);
  const auto b = run_of(second, second_count);
  if (!a || !b) return std::nullopt;
  // An empty run carries document id 0, so it must not be compared.
  if (a->count != 0 && b->count != 0) {
    if (a->document_id != b->document_id) return std::nullopt;
    // Runs are half-open: 1..3 is [1, 4) and 3..4 is [3, 5), and 1 < 5 with 3 < 4 means they
    // overlap.
    if (a->serial < b->serial + b->count && b->serial < a->serial + a->count) return std::nullopt;
  }
  RunningHandlePositions positions;
  positions.document_id_ = a->count != 0 ? a->document_id : b->document_id;
  positions.first_serial_ = a->serial;
  positions.first_count_ = a->count;
  positions.second_serial_ = b->serial;
  positions.second_count_ = b->count;
  return positions;
}

}  // namespace norvex::schematic::source_index
