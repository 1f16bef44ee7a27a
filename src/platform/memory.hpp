#pragma once

#include <cstddef>

namespace norvex::platform {

// Asks the system to back the whole pages within [data, data + size) with memory now, in one
// call, rather than one page fault at a time as each page is first written: a large output
// written into freshly reserved memory then costs less. Only a hint: where the system cannot,
// nothing happens and the pages are backed as they are written.
void prepare_pages_for_writing(char* data, std::size_t size);

}  // namespace norvex::platform
