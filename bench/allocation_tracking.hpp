#pragma once

#include <cstddef>
#include <cstdint>

namespace norvex::bench {

// Counts the heap allocations made while a scope is open: how many, and the most bytes live at
// once above what was live when the scope opened. Only one scope may be open at a time.
class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  std::uint64_t allocations() const;
  std::uint64_t peak_bytes() const;
  // The bytes allocated in the scope and not yet released.
  std::uint64_t live_bytes() const;
};

// A point inside an open scope from which one stage's own figures are read. Marks nest: an
// inner mark's peak joins the peak of the marks around it when it ends.
struct HeapMark {
  std::uint64_t allocations = 0;
  std::int64_t live = 0;
  std::int64_t outer_peak = 0;
};

// What the work since a mark cost: its allocations, the most bytes live at once above those live
// at the mark, and the bytes it left live (negative when it freed more than it kept).
struct HeapFigures {
  std::uint64_t allocations = 0;
  std::uint64_t peak_bytes = 0;
  std::int64_t retained_bytes = 0;
};

HeapMark begin_heap_mark();
HeapFigures end_heap_mark(const HeapMark& mark);

}  // namespace norvex::bench
