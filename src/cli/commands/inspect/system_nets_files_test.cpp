// What `inspect system-nets` prints and writes for a built System, byte for byte: three modules
// over two generated boards (B1 placed twice, so its naming objects are shared sources, its net
// names needing JSON escapes and CSV quotes; the third module without a name, so the templates
// know it by its id), one cable into each module over the boards' GND pins. The expected bytes
// sit in testdata/inspect/generated_system/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/commands/inspect/generated_system_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "refactor/input/parse_document.hpp"
#include "review_documents/rename_template_records.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

std::string bytes_of(const fs::path& path) {
  auto bytes = platform::read_file(path);
  EXPECT_TRUE(bytes) << path;
  return bytes ? *bytes : std::string();
}

std::string expected(const char* name) {
  return bytes_of(fs::path(NORVEX_SOURCE_DIR) / "testdata" / "inspect" / "generated_system" / name);
}

TEST(InspectSystemNetsFiles, WritesTheReportTheInspectionAndBothTemplatesOfABuiltSystemByteForByte) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  const auto system = inspect::testing::write_generated_system(
      root, {.boards = 2,
             .modules = 3,
             .chained = 1,
             .board_nets = [](int board) {
               return board == 0 ? std::vector<std::string>{"GND", "VBAT"}
                                 : std::vector<std::string>{"GND", "SIG\"A\\B", "TAB\tX"};
             },
             .unnamed_module = 3});
  ASSERT_TRUE(system);
  const auto r = run_program_process({"inspect", "system-nets", "System.PrjMbd", "--json", "out/inspection.json",
                                      "--template", "out/template.json"},
                                     {.working_directory = root});
  EXPECT_EQ(r.status, 0) << r.err;  // every pin joins exactly
  EXPECT_EQ(r.out, expected("report.txt"));
  EXPECT_EQ(bytes_of(root / "out" / "inspection.json"), expected("inspection.json"));
  const std::string json_template = bytes_of(root / "out" / "template.json");
  EXPECT_EQ(json_template, expected("template.json"));
  auto read = refactor::parse_document<review_documents::SystemRenameTemplate>(json_template);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->system_nets.size(), 6u);

  const auto c = run_program_process({"inspect", "system-nets", "System.PrjMbd", "--template", "objects.csv"},
                                     {.working_directory = root});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(bytes_of(root / "objects.csv"), expected("objects.csv"));
}

}  // namespace
}  // namespace norvex::cli
