#include "cli/program/dispatcher.hpp"

#ifdef NORVEX_PROGRAM_ALLOCATOR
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

// A dump reads one sheet and holds a few times its bytes, and the version and help lines hold
// next to nothing: in 2 MiB pages such a run clears more memory than it uses, which where free
// memory is scattered costs a dump of a small sheet more than its ordinary faults do. Every other
// command may read a whole project.
bool norvex::platform::heap_page_size::wants_large_heap_pages(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view word = argv[1];
  if (word == "json-dump") return false;
  if (argc > 2) return true;
  for (std::string_view small : {"-h", "--help", "help", "-V", "--version", "version"}) {
    if (word == small) return false;
  }
  return true;
}
#endif

int main(int argc, char** argv) { return norvex::cli::run_program(argc, argv); }
