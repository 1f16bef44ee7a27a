/*
 * Writes text to the two standard streams through C stdio and builds the rows of the usage text.
 * write_stream and flush_stream hand failures back as values, and the print helpers on top of them
 * turn these into a status of 0 or 1. A buffered write can succeed and still fail at the flush, so
 * a caller that needs the real outcome does both, in that order.
 */
#include "cli/console.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/process.hpp"

namespace norvex::cli {

namespace {

std::FILE* file_of(StreamId stream) { return stream == StreamId::Stdout ? stdout : stderr; }

}  // namespace

std::expected<void, platform::IoError> write_stream(StreamId stream, std::string_view text) {
  std::FILE* f = file_of(stream);
  if (text.empty()) return {};
  // Cleared so that a value left by an earlier call is not taken for the cause; a short write that
  // leaves it at zero is reported as EIO.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    int code = errno != 0 ? errno : EIO;
    // The error flag of a stdio stream stays set until cleared.
    std::clearerr(f);
    return std::unexpected(platform::IoError::from_errno(code));
  }
  return {};
}

std::expected<void, platform::IoError> flush_stream(StreamId stream) {
  std::FILE* f = file_of(stream);
  errno = 0;
  if (std::fflush(f) != 0) {
    int code = errno != 0 ? errno : EIO;
    std::clearerr(f);
    return std::unexpected(platform::IoError::from_errno(code));
  }
  return {};
}

int print_to_stdout(std::string_view text) {
  if (!write_stream(StreamId::Stdout, text)) return 1;
  if (!flush_stream(StreamId::Stdout)) return 1;
  return 0;
}

int print_json_to_stdout(std::string_view text) {
  // Stops at the first failure, so no newline follows a product that was not written.
  bool ok = write_stream(StreamId::Stdout, text).has_value() &&
            write_stream(StreamId::Stdout, "\n").has_value() &&
            flush_stream(StreamId::Stdout).has_value();
  if (ok) return 0;
  (void)write_stream(StreamId::Stderr, "error: write JSON output failed\n");
  return 1;
}

void print_error_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  (void)write_stream(StreamId::Stderr, line);
}

bool color_enabled(bool stream_is_terminal) {
  if (!stream_is_terminal) return false;
  // Being set is enough, even to an empty value.
  if (platform::get_env("NO_COLOR").has_value()) return false;
  auto term = platform::get_env("TERM");
  if (!term) return true;
  return *term != "dumb";
}

bool stream_is_terminal(StreamId stream) { return platform::is_terminal(stream == StreamId::Stdout ? 1 : 2); }

std::string format_usage_row(std::string_view name, std::string_view usage_arguments, std::string_view description,
                             bool color) {
  std::string row = "  ";
  if (color) {
    row += "\x1b[1m\x1b[33m";
    row += name;
    row += "\x1b[0m";
  } else {
    row += name;
  }
  row += ' ';
  row += usage_arguments;
  // Counts the name, one space and the arguments, but no colour bytes: "dr" with "X" is 4, so 36
  // spaces follow. The guard below keeps the unsigned subtraction from wrapping for longer fields.
  const std::size_t field = name.size() + 1 + usage_arguments.size();
  if (field < 40) row.append(40 - field, ' ');
  row += "  ";
  row += description;
  row += '\n';
  return row;
}

std::expected<void, platform::IoError> print_usage_row(StreamId stream, std::string_view name,
                                                       std::string_view usage_arguments,
                                                       std::string_view description, bool color) {
  return write_stream(stream, format_usage_row(name, usage_arguments, description, color));
}

}  // namespace norvex::cli
