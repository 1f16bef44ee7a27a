#pragma once

#include <source_location>
#include <string_view>

namespace norvex::platform {

// Ends the process with status 101 after naming what failed, and where, on standard error.
// Only for broken invariants of the program itself: conditions no input can break.
[[noreturn]] void invariant_failure(std::string_view what,
                                    std::source_location where = std::source_location::current());

inline void check_invariant(bool holds, std::string_view what,
                            std::source_location where = std::source_location::current()) {
  if (!holds) invariant_failure(what, where);
}

}  // namespace norvex::platform
