#pragma once

// Included by the one source of each program that allocates through mimalloc (the command-line
// program and the benchmarks), never by a library: it registers itself with the program.
//
// A large compile grows its heap to well over a hundred MiB, and every first write to each of
// its 4 KiB pages is a fault into the kernel: several percent of the compile's time. Asked before
// it starts, the allocator takes its memory in 2 MiB pages where the system offers them (on Linux,
// transparent huge pages advised per mapping) and in ordinary pages where it does not, so that a
// heap of that size costs a few hundred faults. A run that stays small pays for them instead:
// each 2 MiB page is cleared whole on its first write, however little of it the run uses. So the
// program says from its arguments whether the run is one to take them for. The allocator reads
// its options as it starts, before any constructor of the program runs, so the option is set
// from the program's pre-initialisation array, which the loader runs before the initialisers of
// every library. Looking at the arguments and setting an option only reads and stores plain
// values, which is safe that early. The program reaches the options as it reaches the allocator:
// linked in, or loaded for the runs that take it (see start_heap).

#include <mimalloc.h>

#include <cstdint>

#include "platform/ordered_work.hpp"

namespace norvex::platform::heap_page_size {

// Defined by the program that includes this header: whether a run with these arguments takes
// its heap in 2 MiB pages.
bool wants_large_heap_pages(int argc, char** argv);

// How the program sets one of the allocator's options.
using OptionSetter = void (*)(mi_option_t option, long value);

// Defined by the program that includes this header, called once at start with the answer above,
// before anything is allocated: it sets up its allocator for the run, calling
// take_large_heap_pages (below) with its way to the allocator's options for a run that takes
// them, then or before the run's first allocation.
void start_heap(bool large_heap_pages);

// The setter the options of a run in 2 MiB pages were set with.
inline OptionSetter chosen_option_setter = nullptr;

// A run that takes 2 MiB pages also has the first segments each thread of the allocator takes
// committed as their pages are used rather than whole as they are taken. A segment committed whole
// is backed by 2 MiB pages wherever it is first written, however little of each the heap then
// fills; committed as used, the room a thread's heap has not reached stays unbacked. A compile of
// the real project's sheets listed 16 times peaks about 20 MiB lower (5.97 rather than 6.15 times
// the sheets' bytes) for a few percent more time in the kernel; a small compile, which fills a
// segment or two, is unchanged. Beyond these, a thread's segments are committed whole as before.
inline constexpr long kSegmentsCommittedAsUsed = 16;

// That saving is only a large run's. A thread whose segments are committed as used takes them in
// ordinary pages, each a fault of its own on its first write, and a few threads that read a small
// project's sheets side by side spend about a twentieth of the compile so. A pool whose items are
// estimated together at no more than this lets its threads commit their segments whole, in 2 MiB
// pages; a larger one, as the real project's sheets listed four times already are, keeps them
// committed as used. The option is read as each segment is taken, so it holds for the threads
// that start after it is set.
inline constexpr std::uint64_t kSmallPoolBytes = std::uint64_t{16} << 20;

// Nor is it a saving where the items write the memory they take whole, however large the pool:
// the threads that draw the real project's pages write nearly every 4 KiB page of the 2 MiB
// ranges their segments reach, so that committed as used those ranges cost about 3,300 faults, two
// thirds of the run's, for a few MiB of peak that 2 MiB pages take for the ranges they reach in
// part. Such a pool's threads commit their segments whole too.
//
// Once a large pool's threads have taken their heaps in ordinary pages, the calling thread keeps
// to ordinary pages after it too, until a pool of the other kind. What it allocates then is mostly
// the room the pool's threads left in their segments, which it fills page by page in any case;
// each fresh 2 MiB page it would take beside that is one the system must find whole and clear at
// once, where an ordinary page comes back from memory the run has just let go. On a host that
// backs the machine's memory only as it is first used, the 2 MiB pages cost a compile of the real
// project's sheets listed 16 times about a sixth of its time in the kernel (0.41 rather than
// 0.35 s), and a compile of them listed four times no more than ordinary pages do. The option is
// read as each segment is taken, for the threads of the pool and the calling thread alike.
//
// Nor does a large pool's heap give back to the system the memory it lets go, which the allocator
// otherwise does for a segment's free room a little after it is freed. The calling thread works on
// in the pool's segments once their threads end, and in a compile of the real project's sheets
// listed 16 times it gave back about 150 MiB of them that it then wrote much of again, each 4 KiB
// page of it a fault of its own and each give-back a call that unmaps it: about a seventh of the
// run's faults, and 2 to 3 percent of its time, for a peak about 25 MiB higher (5.5 rather than
// 5.3 times the sheets' bytes). Listed four times the sheets gave back next to nothing, so the
// run is as before. Whether a segment's room may be given back is settled as the segment is
// taken, so this too holds for the segments taken after it is set.
inline void choose_pool_heap(std::uint64_t items_bytes, bool items_written_whole) {
  const bool whole = items_written_whole || items_bytes <= kSmallPoolBytes;
  chosen_option_setter(mi_option_large_os_pages, whole ? 1 : 0);
  chosen_option_setter(mi_option_eager_commit_delay, whole ? 0 : kSegmentsCommittedAsUsed);
  chosen_option_setter(mi_option_allow_decommit, whole ? 1 : 0);
}

// Has the allocator, whose options `set` sets, take the run's heap in 2 MiB pages.
inline void take_large_heap_pages(OptionSetter set) {
  chosen_option_setter = set;
  set(mi_option_large_os_pages, 1);
  set(mi_option_eager_commit_delay, kSegmentsCommittedAsUsed);
  platform::set_pool_heap_hook(choose_pool_heap);
}

inline void choose_heap_page_size(int argc, char** argv, char**) { start_heap(wants_large_heap_pages(argc, argv)); }

[[gnu::section(".preinit_array"), gnu::used]] static void (*const choose_heap_page_size_at_start)(int, char**, char**) =
    choose_heap_page_size;

}  // namespace norvex::platform::heap_page_size
