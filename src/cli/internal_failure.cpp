/*
 * Flushes standard output by hand before reporting, since _Exit need not write buffered streams
 * and runs no exit handlers or static destructors.
 */
#include "cli/internal_failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

namespace norvex::cli {

void internal_failure(std::string_view what, std::source_location where) {
  std::fflush(stdout);
  std::string text = fmt::format("{}\n  at {}:{}\n", what, where.file_name(), where.line());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::_Exit(101);
}

}  // namespace norvex::cli
