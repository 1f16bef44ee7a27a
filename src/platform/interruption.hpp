#pragma once

#include <optional>

namespace norvex::platform {

// A long run that publishes several files asks that the first SIGINT, SIGTERM or SIGHUP be
// recorded instead of ending the process, so that it can stop at its next file and leave its
// output saying why. A second such signal ends the process at once, as it would have without the
// request. Asking again keeps what was recorded.
void record_interruptions();

// The signal recorded since `record_interruptions`, if any.
std::optional<int> interruption();

// Ends the process as the recorded signal would have: its default action, then (should it not
// end the process) an exit with 128 plus the signal's number.
[[noreturn]] void end_as_interrupted(int signal);

}  // namespace norvex::platform
