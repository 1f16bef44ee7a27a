#pragma once

// Test helper: a temporary folder the program runs in, with `extract` put before the arguments.

#include <filesystem>
#include <string>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::cli::testing {

struct ExtractWorkspace {
  norvex::testing::ScopedTempDir root;
  std::filesystem::path cwd = std::filesystem::canonical(root.path());
  norvex::testing::ProgramResult run(std::vector<std::string> args) {
    args.insert(args.begin(), "extract");
    return norvex::testing::run_program_process(args, {.working_directory = cwd});
  }
};

}  // namespace norvex::cli::testing
