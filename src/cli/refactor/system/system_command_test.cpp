#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/program_runner_test_support.hpp"
#include "cli/refactor/csv_input/field_map_test_support.hpp"
#include "cli/refactor/executor/compilation_qualification.hpp"
#include "cli/refactor/source/admitted_compile.hpp"
#include "cli/refactor/system/system_refactor_test_support.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::cli::refactor::system {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::write_test_file;

std::string net_key(const fs::path& project, std::string_view name) {
  auto admitted = admit_project_sources(project);
  EXPECT_TRUE(admitted);
  auto compiled = compile_admitted_design(*admitted);
  EXPECT_TRUE(compiled);
  for (const CompiledNetRow& row : compiled_net_rows(*compiled)) {
    if (row.resolved_name == name) return std::string(row.net_key);
  }
  ADD_FAILURE() << "no net " << name;
  return {};
}

// The label of the sheet both boards list, renamed through a CSV field map with one row per
// board: the preview writes nothing, the apply publishes one verified System candidate.
TEST(SystemRefactorCommand, AFieldMapRenamesASharedLabelForEveryBoard) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src");
  std::vector<FieldMapRow> rows;
  for (const char* board : {"Power", "Sensor"}) {
    const std::string project = std::string("Boards/") + board + ".PrjPcb";
    rows.push_back(refactor::testing::field_map_row({project, net_key(system.root / project, "SHARED_SIG"), "SHARED_SIG", "SHARED_NEW",
                                           "Shared.SchDoc", "net_label", "Text", "SHARED_SIG", "SHARED_NEW", "SHRLABL1", ""}));
  }
  write_test_file(system.root / "rename.csv", refactor::testing::field_map_csv_text(rows));
  const fs::path out = dir.path() / "out";
  std::vector<std::string> args{"refactor", system.prjmbd.native(), "--field-map", (system.root / "rename.csv").native(),
                                "-o", out.native()};
  const auto preview = run_program_process(args);
  ASSERT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(preview.err,
            "Checking System object intent and child source relationships...\n"
            "Child predictions verified; System connectivity will be checked after staging.\n");
  EXPECT_EQ(preview.out, "Checked project: " + system.prjmbd.string() + "\nAuthored fields selected for rename: 1\n" +
                             "Child predictions verified. Use --apply to write the isolated candidate to " + out.string() +
                             ".\n");
  EXPECT_FALSE(fs::exists(out));

  args.push_back("--apply");
  const auto applied = run_program_process(args);
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_TRUE(applied.err.ends_with("Writing and verifying common System candidate...\n")) << applied.err;
  EXPECT_EQ(applied.out, "Verified project: " + (out / "candidate" / "System.PrjMbd").string() +
                             "\nRenamed authored fields: 1\nVerification: " + (out / "VERIFIED.txt").string() + "\n");
  EXPECT_EQ(fs::file_size(out / "VERIFIED.txt"), 126u);

  const auto proposal = run_program_process({"refactor", system.prjmbd.native(), "--proposal",
                                             (system.root / "p.json").native(), "-o", (dir.path() / "out2").native()});
  EXPECT_EQ(proposal.status, 1);
}

}  // namespace
}  // namespace norvex::cli::refactor::system
