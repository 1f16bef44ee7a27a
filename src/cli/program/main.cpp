#include "cli/program/dispatcher.hpp"

#ifdef NORVEX_PROGRAM_ALLOCATOR
#include <cstddef>
#include <new>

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
#endif

int main(int argc, char** argv) { return norvex::cli::run_program(argc, argv); }
