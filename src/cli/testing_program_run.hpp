#pragma once

// Test helper: runs the built program in a folder and collects its output and exit status.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace norvex::testing {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs NORVEX_PROGRAM_PATH with the arguments in `cwd`; the output files go to `scratch`.
inline ProgramRun run_program_in(const std::filesystem::path& cwd, const std::filesystem::path& scratch,
                                 const std::vector<std::string>& args) {
  std::string command = "cd " + shell_quote(cwd.string()) + " && " + shell_quote(NORVEX_PROGRAM_PATH);
  for (const std::string& a : args) command += " " + shell_quote(a);
  const auto out = scratch / "stdout.txt";
  const auto err = scratch / "stderr.txt";
  command += " >" + shell_quote(out.string()) + " 2>" + shell_quote(err.string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_whole(out);
  run.err = read_whole(err);
  return run;
}

}  // namespace norvex::testing
