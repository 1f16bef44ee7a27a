#pragma once

#include <cstdint>

namespace norvex::sch::schlib {

// The next value of the process-wide counter that numbers every schematic library and
// document made or read in this process, starting at 1.
std::uint64_t next_document_id();

}  // namespace norvex::sch::schlib
