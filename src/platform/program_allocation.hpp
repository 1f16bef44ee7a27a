#pragma once

#include <cstddef>

namespace norvex::platform {

// allocate_or_refuse (memory.hpp) through `allocate`, the allocator the program chose for its
// operator new, which answers as malloc does: a request larger than all the machine's memory is
// refused before that allocator is asked, and its own refusal, once the new-handler has nothing
// left to free, is std::bad_alloc.
void* allocate_or_refuse_through(std::size_t size, void* (*allocate)(std::size_t));

}  // namespace norvex::platform
