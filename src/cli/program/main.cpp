#include "cli/program/dispatcher.hpp"

#ifdef NORVEX_PROGRAM_ALLOCATOR
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <new>
#include <string_view>

#include "platform/heap_page_size.hpp"
#include "platform/memory.hpp"

// Outside the sanitized builds the program allocates through a faster allocator than the
// system's, which ends the process when it cannot meet a request made through operator new. The
// program's checked reservations need such a request refused with std::bad_alloc instead, so
// that it is reported as an error and the run ends cleanly: operator new asks for its memory
// through the program's own allocation. Deleting stays with the allocator, which frees what its
// malloc gave.
void* operator new(std::size_t size) { return norvex::platform::allocate_or_refuse(size); }
void* operator new[](std::size_t size) { return norvex::platform::allocate_or_refuse(size); }

namespace {

// A dump reads one sheet and holds a few times its bytes. Below about this size the sheet's
// ordinary pages cost less than clearing 2 MiB ones; above it the faults of its file, its
// streams and its text cost more (a dump of a sheet of 180 KB took about 6% less CPU in 2 MiB
// pages, one of 830 KB about 12%, one of 90 KB or less the same).
constexpr off_t kDumpBytesForLargePages = off_t{128} << 10;

// Whether the input, the last argument, is a file of at least that size. Only its size is
// asked, of the kernel itself: this runs before any library is set up, a preloaded one that
// takes over the C library's calls included, which may not yet be ready to answer them.
bool dumps_a_large_sheet(int argc, char** argv) {
  struct ::stat input {};
  return ::syscall(SYS_newfstatat, AT_FDCWD, argv[argc - 1], &input, 0) == 0 && S_ISREG(input.st_mode) &&
         input.st_size >= kDumpBytesForLargePages;
}

}  // namespace

// The version and help lines hold next to nothing: in 2 MiB pages such a run clears more memory
// than it uses, as does a dump of a small sheet, which where free memory is scattered costs more
// than its ordinary faults do. Every other command may read a whole project.
bool norvex::platform::heap_page_size::wants_large_heap_pages(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view word = argv[1];
  if (word == "json-dump") return argc > 2 && dumps_a_large_sheet(argc, argv);
  if (argc > 2) return true;
  for (std::string_view small : {"-h", "--help", "help", "-V", "--version", "version"}) {
    if (word == small) return false;
  }
  return true;
}
#endif

int main(int argc, char** argv) { return norvex::cli::run_program(argc, argv); }
