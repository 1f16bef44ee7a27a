#pragma once

// Runs the built program as a child process for end-to-end tests of the command line:
// what it prints on each stream and the status it ends with. A handler can also run in a forked
// child of the test itself, which then shares what the test set in its process (such as a held
// wall clock).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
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

// The two temporary files a child's standard output and error go to, so that neither stream
// can block it, and what they held once it ended.
class CapturedStreams {
 public:
  CapturedStreams() : out_fd_(::mkstemp(out_name_)), err_fd_(::mkstemp(err_name_)) {}
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;
  ~CapturedStreams() {
    ::close(out_fd_);
    ::close(err_fd_);
    ::unlink(out_name_);
    ::unlink(err_name_);
  }

  int out_fd() const { return out_fd_; }
  int err_fd() const { return err_fd_; }

  // `wstatus` as waitpid gave it; a child that did not exit has status -1.
  ProgramResult result(int wstatus) const {
    ProgramResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    ::lseek(out_fd_, 0, SEEK_SET);
    ::lseek(err_fd_, 0, SEEK_SET);
    result.out = read_all(out_fd_);
    result.err = read_all(err_fd_);
    return result;
  }

 private:
  char out_name_[28] = "/tmp/norvex-test-out-XXXXXX";
  char err_name_[28] = "/tmp/norvex-test-err-XXXXXX";
  int out_fd_;
  int err_fd_;
};

// Runs `body` in a forked child with its standard streams captured: what it prints on each and
// the status it returns.
template <class Body>
ProgramResult run_forked(Body&& body) {
  const CapturedStreams streams;
  // Nothing the test has buffered may be printed again by the child.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(streams.out_fd(), 1);
    ::dup2(streams.err_fd(), 2);
    int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    const int status = body();
    std::fflush(nullptr);
    ::_exit(status);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return streams.result(wstatus);
}

// The test's environment, less the names unset or replaced, then the replacements.
inline std::vector<std::string> program_environment(const ProgramOptions& options) {
  const auto names = [](std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
  };
  std::vector<std::string> entries;
  for (char** at = environ; *at != nullptr; ++at) {
    const std::string_view entry = *at;
    const bool unset = std::ranges::any_of(options.unset_env, [&](const std::string& name) { return names(entry, name); });
    const bool replaced = std::ranges::any_of(options.set_env, [&](const auto& set) { return names(entry, set.first); });
    if (!unset && !replaced) entries.emplace_back(entry);
  }
  for (const auto& [name, value] : options.set_env) entries.push_back(name + "=" + value);
  return entries;
}

// The program is started without a copy of the test's address space: after a fork the test
// would fault again on every page it writes, and its sanitized heap is large. A program that
// cannot be started, or a working directory it cannot enter, gives status 127.
inline ProgramResult run_program_process(const std::vector<std::string>& args, const ProgramOptions& options = {}) {
  const CapturedStreams streams;
  std::fflush(nullptr);
  std::string program = NORVEX_PROGRAM_PATH;
  std::vector<std::string> copies = args;
  std::vector<char*> argv{program.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = program_environment(options);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (!options.working_directory.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }
  ::posix_spawn_file_actions_adddup2(&actions, streams.out_fd(), 1);
  ::posix_spawn_file_actions_adddup2(&actions, streams.err_fd(), 2);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ProgramResult refused = streams.result(0);
    refused.status = 127;
    return refused;
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return streams.result(wstatus);
}

// Every line of a run's standard error that tells a finding, behind the word of its level
// ("Warning: " or "Error: "), in order.
inline std::vector<std::string> warning_lines(const std::string& err) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    const std::string_view line = std::string_view(err).substr(at, end - at);
    if (line.starts_with("Warning: ") || line.starts_with("Error: ")) lines.emplace_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace norvex::testing
