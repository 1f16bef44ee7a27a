// Global allocation hooks of the benchmark program: every allocation is counted while an
// AllocationScope is open, so a benchmark can report its allocations and peak heap.
#include "allocation_tracking.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#ifdef NORVEX_BENCH_ALLOCATOR
// The benchmarks allocate as the program's compiles do, in the same size of pages.
#include "platform/heap_page_size.hpp"

bool norvex::platform::heap_page_size::wants_large_heap_pages(int, char**) { return true; }
// The benchmarks link the allocator, which serves every allocation of theirs.
void norvex::platform::heap_page_size::start_heap(bool large_heap_pages) {
  if (large_heap_pages) take_large_heap_pages(mi_option_set);
}
#endif

namespace {

std::atomic<bool> tracking{false};
std::atomic<std::uint64_t> count{0};
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

void* allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (tracking.load(std::memory_order_relaxed)) {
    count.fetch_add(1, std::memory_order_relaxed);
    const auto usable = static_cast<std::int64_t>(malloc_usable_size(p));
    const std::int64_t now = live.fetch_add(usable, std::memory_order_relaxed) + usable;
    std::int64_t old = peak.load(std::memory_order_relaxed);
    while (now > old && !peak.compare_exchange_weak(old, now)) {
    }
  }
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  if (tracking.load(std::memory_order_relaxed)) {
    live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
// The forms that answer refusal with null (the standard library's temporary buffers ask this
// way) are counted too: a linked allocator would otherwise serve them unseen.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace norvex::bench {

AllocationScope::AllocationScope() {
  count = 0;
  live = 0;
  peak = 0;
  tracking = true;
}

AllocationScope::~AllocationScope() { tracking = false; }

std::uint64_t AllocationScope::allocations() const { return count.load(); }
std::uint64_t AllocationScope::peak_bytes() const { return static_cast<std::uint64_t>(peak.load()); }
std::uint64_t AllocationScope::live_bytes() const { return static_cast<std::uint64_t>(std::max<std::int64_t>(live.load(), 0)); }

HeapMark begin_heap_mark() {
  HeapMark mark{count.load(), live.load(), peak.load()};
  peak = mark.live;
  return mark;
}

HeapFigures end_heap_mark(const HeapMark& mark) {
  const std::int64_t now = live.load();
  const std::int64_t top = peak.load();
  HeapFigures figures{count.load() - mark.allocations, static_cast<std::uint64_t>(std::max<std::int64_t>(top - mark.live, 0)),
                      now - mark.live};
  peak = std::max(top, mark.outer_peak);
  return figures;
}

}  // namespace norvex::bench
