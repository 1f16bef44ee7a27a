#include <gtest/gtest.h>

#include <fstream>

#include "cli/commands/split/split_arguments.hpp"
#include "cli/program_runner_test_support.hpp"

namespace norvex::cli {
namespace {

using testing::run_program_process;
using testing::TempDir;

TEST(SplitCommand, PrintsUsageOrArgumentErrors) {
  auto help = run_program_process({"split", "lib.SchLib", "-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, split_usage_text());

  auto missing = run_program_process({"split"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "error: an input library is required\n" + split_usage_text() + "\n");
  EXPECT_EQ(missing.out, "");
}

TEST(SplitCommand, ReportsRunFailuresWithTheInputAsPassed) {
  TempDir dir;
  std::ofstream(dir.path() / "Lib.SchLib.bak") << "x";
  std::ofstream(dir.path() / "Lib.PcbLib") << "x";
  struct Case {
    std::vector<std::string> args;
    std::string err;
    bool printed_paths;
  };
  const Case cases[] = {
      {{"split", "nope.SchLib"}, "Error splitting nope.SchLib: File not found: nope.SchLib\n", false},
      {{"split", "Lib.SchLib.bak", "-o", "out"},
       "Error splitting Lib.SchLib.bak: Unsupported file type; supported types: .SchLib, .PcbLib\n", true},
      {{"split", "Lib.PcbLib", "--symbols", "X"},
       "Error splitting Lib.PcbLib: --pattern and --symbols are SchLib-only options\n", true},
      {{"split", "Lib.PcbLib", "--pattern", "{symbol_name}.SchLib"},
       "Error splitting Lib.PcbLib: PcbLib split is not available in this build\n", true},
  };
  for (const Case& c : cases) {
    auto result = run_program_process(c.args, {.working_directory = dir.path()});
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.starts_with("Splitting: "), c.printed_paths) << result.out;
  }
  auto created = run_program_process({"split", "Lib.PcbLib", "-o", "a/b"}, {.working_directory = dir.path()});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b"));
  EXPECT_NE(created.out.find("Output directory: " + std::filesystem::canonical(dir.path() / "a" / "b").string() + "\n"),
            std::string::npos);
}

}  // namespace
}  // namespace norvex::cli
