#pragma once

#include <source_location>
#include <string_view>

namespace norvex::cli {

// Ends the process with status 101 after naming what failed, and where, on standard error.
// Used only for broken invariants of the program itself, never for bad input.
[[noreturn]] void internal_failure(std::string_view what,
                                   std::source_location where = std::source_location::current());

}  // namespace norvex::cli
