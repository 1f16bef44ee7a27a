#pragma once

#include <new>
#include <stdexcept>
#include <utility>

namespace norvex::platform {

// The status of a run that ran out of memory where no checked reservation could report it.
inline constexpr int kOutOfMemoryStatus = 1;

// The line such a run ends with on standard error; it asks for no memory of its own.
inline constexpr char kOutOfMemoryMessage[] = "error: out of memory\n";

// Writes kOutOfMemoryMessage to standard error without allocating.
void report_out_of_memory() noexcept;

// Runs the program's body and returns its status. Sizes taken from the input are reserved
// through try_reserve, so a run that reaches here failed on an allocation the limits bound
// but the system still refused (a small address-space limit, an exhausted machine): the stack
// unwinds first, so a staged output is removed and no destination is touched, and the run
// ends with one clear line instead of an abort.
template <class Body>
int run_reporting_out_of_memory(Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
  } catch (const std::length_error&) {
    report_out_of_memory();
  }
  return kOutOfMemoryStatus;
}

}  // namespace norvex::platform
