#pragma once

// Test helper: runs a shell command (a cross-check tool of another implementation) and returns
// what it printed. A command that cannot run or that fails fails the test, so a missing tool
// is never taken for agreement.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace norvex::testing {

inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

inline std::string run_command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

}  // namespace norvex::testing
