#pragma once

// The bundle tests' view of a review folder: every file by its relative path, and the check that
// a second run into another folder gives the same files and a rerun into the first replaces only
// what the bundle owns and plans.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "design_review/bundle/review_project_test_support.hpp"
#include "platform/files.hpp"

namespace norvex::design_review::testing {

// `files` came from reviewing `input` into `first`. A review into `second` gives the same files;
// with a stray file and a planned file changed by hand in `first`, a rerun there keeps the stray
// file and restores the planned one.
inline void expect_reruns_replace_only_planned_files(const std::string& input, const std::filesystem::path& first,
                                                     const std::filesystem::path& second, const BundleFiles& files,
                                                     const std::string& stray, const std::string& planned) {
  using norvex::testing::run_program_process;
  ASSERT_EQ(run_program_process({"dr", input, "-o", second.string()}).status, 0);
  EXPECT_EQ(files_below(second), files);
  ASSERT_TRUE(files.contains(planned));
  norvex::testing::write_test_file(first / stray, "{}");
  norvex::testing::write_test_file(first / planned, "changed by hand");
  ASSERT_EQ(run_program_process({"dr", input, "-o", first.string()}).status, 0);
  auto rerun = files_below(first);
  EXPECT_EQ(rerun.at(stray), "{}");
  rerun.erase(stray);
  EXPECT_EQ(rerun.at(planned), files.at(planned));
  EXPECT_EQ(rerun, files);
}

}  // namespace norvex::design_review::testing
