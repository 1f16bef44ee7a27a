#pragma once

#include <cstdio>
#include <expected>
#include <string_view>

#include "platform/os_error.hpp"

namespace norvex::cli {

// The two process streams. Standard output is line-buffered and standard error unbuffered;
// the program runs on one thread, so writes of one operation are never interleaved.
enum class StreamId { Stdout, Stderr };

// Writes the text to standard output and flushes it: 0 on success, 1 on failure (silent).
int print_to_stdout(std::string_view text);
// Writes the text and one newline to standard output and flushes: 0 on success; on failure
// prints "error: write JSON output failed" on standard error and returns 1.
int print_json_to_stdout(std::string_view text);
// Writes a whole text to a stream (no flush of standard output); the I/O error on failure.
std::expected<void, platform::IoError> write_stream(StreamId stream, std::string_view text);
std::expected<void, platform::IoError> flush_stream(StreamId stream);
// Writes one line (the text and a newline) to standard error, ignoring failures.
void print_error_line(std::string_view text);

// Whether a usage text written to a stream should be coloured.
bool color_enabled(bool stream_is_terminal);
bool stream_is_terminal(StreamId stream);

// Writes one row of a usage text: the name (in colour when asked), its usage arguments,
// filler up to 40 columns, two spaces and the description.
std::expected<void, platform::IoError> print_usage_row(StreamId stream, std::string_view name,
                                                       std::string_view usage_arguments,
                                                       std::string_view description, bool color);
// The same row as text, for tests and for callers that assemble a whole usage text.
std::string format_usage_row(std::string_view name, std::string_view usage_arguments,
                             std::string_view description, bool color);

}  // namespace norvex::cli
