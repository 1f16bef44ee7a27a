/*
 * Obtains memory for heap requests and for large short-lived buffers, and advises the kernel how
 * to back it. Heap requests are checked against a ceiling measured once, then retried through the
 * new-handler until served or refused. SystemPages bypasses the heap: taking maps the room, moving
 * hands the mapping over, and destruction unmaps it. Results of the advice calls are ignored, so a
 * refusal affects cost, not correctness.
 */
#include "platform/memory.hpp"
#include "platform/program_allocation.hpp"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

namespace norvex::platform {

namespace {

// The advice's number on systems whose headers predate it; older kernels refuse it harmlessly.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWriteAdvice = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWriteAdvice = 23;
#endif

std::uintptr_t memory_page_size() {
  static const auto size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// RAM and swap together, in bytes; the largest size when the system does not say.
std::uint64_t machine_memory_bytes() {
  struct ::sysinfo info {};
  if (::sysinfo(&info) != 0 || info.mem_unit == 0) return std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t units = std::uint64_t{info.totalram} + std::uint64_t{info.totalswap};
  std::uint64_t bytes = 0;
  // A product past 64 bits counts as no ceiling, like a failed query.
  if (__builtin_mul_overflow(units, std::uint64_t{info.mem_unit}, &bytes)) return std::numeric_limits<std::uint64_t>::max();
  return bytes;
}

}  // namespace

void* allocate_or_refuse(std::size_t size) { return allocate_or_refuse_through(size, std::malloc); }

void* allocate_or_refuse_through(std::size_t size, void* (*allocate)(std::size_t)) {
  static const std::uint64_t ceiling = machine_memory_bytes();
  if (size > ceiling) throw std::bad_alloc();
  for (;;) {
    // Zero becomes one byte, since malloc(0) may return null, which would read as failure here.
    if (void* memory = allocate(size == 0 ? 1 : size)) return memory;
    // Fetched anew each round, because a handler may replace or remove itself before returning.
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void prepare_pages_for_writing(char* data, std::size_t size) {
  const std::uintptr_t page = memory_page_size();
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up and end rounds down, so only pages wholly inside count: with 4096-byte pages,
  // begin 5000 and size 10000 give 8192 to 12288, one page.
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + size) & ~(page - 1);
  if (last <= first) return;
  (void)::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWriteAdvice);
}

void prefer_huge_pages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  // From two huge pages up, the range holds at least one whole aligned one wherever it begins.
  if (size < 2 * kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::optional<SystemPages> SystemPages::take(std::size_t size) {
  // mmap refuses a zero length, so empty room is a value with null data, distinct from nullopt.
  if (size == 0) return SystemPages(nullptr, 0, 0);
  constexpr std::size_t kHugePage = std::size_t{1} << 21;
  if (size < 2 * kHugePage) {
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return std::nullopt;
    return SystemPages(static_cast<unsigned char*>(mapped), size, size);
  }
  // Whole 2 MiB pages from a 2 MiB boundary, each a single fault on its first write where the
  // system backs it so, rather than one fault for each 4 KiB of a buffer written once.
  if (size > SIZE_MAX - 2 * kHugePage) return std::nullopt;
  const std::size_t whole = (size + kHugePage - 1) & ~(kHugePage - 1);
  // One spare huge page guarantees an aligned start: 5 MiB and one byte rounds to 6 MiB, and 8 MiB
  // is reserved.
  const std::size_t reserved = whole + kHugePage;
  void* mapped = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  // Trims both ends, leaving exactly the aligned pages. If those 8 MiB start 1 MiB past a
  // boundary, 1 MiB goes here and 1 MiB from the tail.
  if (aligned > start) (void)::munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + reserved - (aligned + whole); tail != 0) {
    (void)::munmap(reinterpret_cast<void*>(aligned + whole), tail);
  }
  auto* data = reinterpret_cast<unsigned char*>(aligned);
  prefer_huge_pages(reinterpret_cast<char*>(data), whole);
  return SystemPages(data, size, whole);
}

SystemPages::SystemPages(SystemPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

SystemPages& SystemPages::operator=(SystemPages&& other) noexcept {
  if (this != &other) {
    // Takes over the old mapping and unmaps it at the end of this block; self-assignment must skip
    // this, or the room would be lost.
    SystemPages gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

SystemPages::~SystemPages() {
  // Unmaps the mapped length, not the requested size, which may be smaller; null marks empty or
  // moved-from room.
  if (data_ != nullptr) (void)::munmap(data_, mapped_);
}

}  // namespace norvex::platform
