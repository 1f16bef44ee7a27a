#pragma once

// Runs the built program as a child process for end-to-end tests of the command line:
// what it prints on each stream and the status it ends with. A handler can also run in a forked
// child of the test itself, which then shares what the test set in its process (such as a held
// wall clock).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/testing_temp_dir.hpp"

namespace norvex::testing {

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

struct ProgramOptions {
  std::filesystem::path working_directory;                 // empty: the test's own
  std::vector<std::pair<std::string, std::string>> set_env;  // added or replaced
  std::vector<std::string> unset_env;
};

inline std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs `body` in a forked child with its standard streams captured: what it prints on each and
// the status it returns.
template <class Body>
ProgramResult run_forked(Body&& body) {
  // Output is collected through temporary files so that neither stream can block the child.
  char out_name[] = "/tmp/norvex-test-out-XXXXXX";
  char err_name[] = "/tmp/norvex-test-err-XXXXXX";
  int out_fd = ::mkstemp(out_name);
  int err_fd = ::mkstemp(err_name);
  // Nothing the test has buffered may be printed again by the child.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    const int status = body();
    std::fflush(nullptr);
    ::_exit(status);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ProgramResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  ::lseek(out_fd, 0, SEEK_SET);
  ::lseek(err_fd, 0, SEEK_SET);
  result.out = read_all(out_fd);
  result.err = read_all(err_fd);
  ::close(out_fd);
  ::close(err_fd);
  ::unlink(out_name);
  ::unlink(err_name);
  return result;
}

inline ProgramResult run_program_process(const std::vector<std::string>& args, const ProgramOptions& options = {}) {
  return run_forked([&]() -> int {
    if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) return 127;
    for (const auto& name : options.unset_env) ::unsetenv(name.c_str());
    for (const auto& [name, value] : options.set_env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string program = NORVEX_PROGRAM_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return 127;
  });
}

}  // namespace norvex::testing
