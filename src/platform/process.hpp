#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace norvex::platform {

std::uint32_t process_id();

// The value of an environment variable; nullopt when it is not set (an empty value is set).
std::optional<std::string> get_env(const char* name);

// Whether a standard stream (0, 1 or 2) is a terminal.
bool is_terminal(int fd);

// Wall-clock time in nanoseconds since the Unix epoch, and a monotonic clock in nanoseconds.
std::uint64_t realtime_nanoseconds();
std::uint64_t monotonic_nanoseconds();

// Holds the wall clock still at an instant (nanoseconds since the Unix epoch) for this process
// and the processes it forks, or lets it run again (nothing). Nothing in the program sets it: a
// test that runs a drawing twice holds it, so that a title block showing the time of day reads
// the same instant both times and the two runs can be compared byte for byte. The monotonic
// clock keeps running.
void hold_wall_clock(std::optional<std::uint64_t> nanoseconds);

// Fills the buffer from the operating system's random source.
void fill_random(std::span<std::uint8_t> out);
// The same, reporting a failure of the source as false (the buffer's content is then unusable).
bool try_fill_random(std::span<std::uint8_t> out);
std::uint64_t random_u64();

}  // namespace norvex::platform
