#pragma once

// Included by the one source of each program that allocates through mimalloc (the command-line
// program and the benchmarks), never by a library: it registers itself with the program.
//
// A large compile grows its heap to well over a hundred MiB, and every first write to each of
// its 4 KiB pages is a fault into the kernel: several percent of the compile's time. In 2 MiB
// pages (on Linux, transparent huge pages advised per mapping) such a heap costs a few hundred
// faults. A small command pays for them instead: each 2 MiB page is cleared whole on its first
// write, however little of it the command uses, and where free memory is scattered the kernel
// first gathers every such page. Most commands read one small file and end within milliseconds,
// so the heap begins in ordinary pages, and the allocator is asked for 2 MiB pages once the
// process has grown past kLargePagesFrom: from then on its new regions come in large pages where
// the system offers them (ordinary pages where it does not), while the regions it already holds
// stay as they are.
//
// The allocator calls a hook of the program every so often on its slow path (its heartbeat);
// the hook looks at the process's size at every kHeartbeatsPerLook-th call and, once the size is
// reached, sets the option and takes itself off. The hook is registered from the program's
// pre-initialisation array, before any constructor of the program runs; registering only stores
// a pointer, which is safe that early.

#include <sys/resource.h>

#include <mimalloc.h>


namespace norvex::platform::heap_page_size {

// The process's peak resident size, in KiB, from which its heap grows in large pages: a small
// command's whole process stays below it, a compile of a real project passes it early.
inline constexpr long kLargePagesFromKiB = 48 * 1024;
inline constexpr unsigned long long kHeartbeatsPerLook = 64;

inline void take_large_pages_once_grown(bool, unsigned long long heartbeat, void*) {
  if (heartbeat % kHeartbeatsPerLook != 0) return;
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss < kLargePagesFromKiB) return;
  mi_option_set(mi_option_large_os_pages, 1);
  mi_register_deferred_free(nullptr, nullptr);
}

inline void register_large_page_hook(int, char**, char**) {
  mi_register_deferred_free(take_large_pages_once_grown, nullptr);
}

[[gnu::section(".preinit_array"), gnu::used]] static void (*const register_large_page_hook_at_start)(int, char**,
                                                                                                     char**) =
    register_large_page_hook;

}  // namespace norvex::platform::heap_page_size
