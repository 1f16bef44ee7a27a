/*
 * Reports a broken invariant on standard error and ends the process without running destructors or
 * atexit handlers.
 */
#include "platform/invariant.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace norvex::platform {

void invariant_failure(std::string_view what, std::source_location where) {
  // _Exit need not flush, so buffered output goes out first.
  std::fflush(stdout);
  std::string text(what);
  text += "\n  at ";
  text += where.file_name();
  text += ':';
  text += std::to_string(where.line());
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::_Exit(101);
}

}  // namespace norvex::platform
