#include "cli/program/dispatcher.hpp"

#ifdef NORVEX_PROGRAM_ALLOCATOR
#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/heap_page_size.hpp"
#include "platform/program_allocation.hpp"

// Outside the sanitized builds the runs that read a whole project allocate through a faster
// allocator than the system's, which ends the process when it cannot meet a request made through
// operator new. The program's checked reservations need such a request refused with
// std::bad_alloc instead, so that it is reported as an error and the run ends cleanly: operator
// new asks for its memory through the program's own allocation.
//
// The faster allocator is loaded only by the runs that use it, rather than linked into every run:
// loading and starting it, and its heap, which keeps each size of block on pages of its own, cost
// a dump of a sheet or a version line a tenth of a millisecond or more, as much as it saved them.
// Operator new and delete go through the allocator the run chose, which is settled by the first
// allocation through them and never changed after, so that each block is released by the allocator
// that gave it. It is loaded then rather than at start, once the libraries loaded beside the program
// (a clock held by a preloaded library, say) are set up, since loading it calls some of them. What
// the C library and the libraries below the program allocate stays with the system's allocator in
// every run.
namespace {

// Whether the run takes the faster allocator, as the arguments said at start.
bool loads_program_allocator = false;

void* allocate_first(std::size_t size);
void* (*program_allocate)(std::size_t) = allocate_first;
void (*program_release)(void*) = std::free;

// Loads the faster allocator and has operator new and delete use it; where it cannot be loaded,
// the run keeps the system's allocator and is only slower. It uses the loader's own calls, which
// allocate through the system's allocator alone.
void load_program_allocator() {
  void* library = ::dlopen(NORVEX_PROGRAM_ALLOCATOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  void* allocate = ::dlsym(library, "mi_malloc");
  void* release = ::dlsym(library, "mi_free");
  void* set_option = ::dlsym(library, "mi_option_set");
  if (allocate == nullptr || release == nullptr || set_option == nullptr) return;
  program_allocate = reinterpret_cast<void* (*)(std::size_t)>(allocate);
  program_release = reinterpret_cast<void (*)(void*)>(release);
  norvex::platform::heap_page_size::take_large_heap_pages(
      reinterpret_cast<norvex::platform::heap_page_size::OptionSetter>(set_option));
}

// The first allocation through operator new, made before any thread of the run starts.
void* allocate_first(std::size_t size) {
  if (program_allocate == allocate_first) {
    program_allocate = std::malloc;
    if (loads_program_allocator) load_program_allocator();
  }
  return program_allocate(size);
}

}  // namespace

void* operator new(std::size_t size) { return norvex::platform::allocate_or_refuse_through(size, program_allocate); }
void* operator new[](std::size_t size) { return norvex::platform::allocate_or_refuse_through(size, program_allocate); }
void operator delete(void* memory) noexcept { program_release(memory); }
void operator delete[](void* memory) noexcept { program_release(memory); }
void operator delete(void* memory, std::size_t) noexcept { program_release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { program_release(memory); }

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

// The runs that take 2 MiB pages take the faster allocator too; the others keep the system's.
void norvex::platform::heap_page_size::start_heap(bool large_heap_pages) { loads_program_allocator = large_heap_pages; }
#endif

#ifdef NORVEX_PROGRAM_ENDS_AT_ONCE
#include <cstdio>
#include <cstdlib>
#endif

int main(int argc, char** argv) {
  const int status = norvex::cli::run_program(argc, argv);
#ifdef NORVEX_PROGRAM_ENDS_AT_ONCE
  // Once the command has run, what the process still holds the system takes back as it ends. The
  // destructors of the program's static objects and the handlers registered to run at exit would
  // only free memory first, each faulting in a page of code of its own on the way. What the C
  // library still buffers for its streams is written first, as exit would write it. The sanitized
  // builds end as usual, so that their leak check runs.
  std::fflush(nullptr);
  std::_Exit(status);
#else
  return status;
#endif
}
