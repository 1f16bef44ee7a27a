#include <gtest/gtest.h>

#include <filesystem>
#include <cstddef>
#include <map>
#include <string>

#include "cli/commands/refactor/refactor_arguments.hpp"
#include "cli/commands/refactor/refactor_road.hpp"
#include "cli/program_runner_test_support.hpp"
#include "cli/refactor/csv_input/field_map_test_support.hpp"
#include "cli/refactor/source/admission_test_support.hpp"
#include "cli/refactor/source/admitted_compile.hpp"
#include "cli/refactor/source/admitted_project.hpp"
#include "core/testing_corpus.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::write_test_file;

constexpr std::string_view kProgress = "Checking object intent and current source relationships...\n";

TEST(RefactorCommand, HelpAndUsageStatuses) {
  const auto alone = run_program_process({"refactor"});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.out, refactor_help_text());
  const auto help_as_value = run_program_process({"refactor", "P.PrjPcb", "--proposal", "p.json", "-o", "-h"});
  EXPECT_EQ(help_as_value.status, 0);
  EXPECT_EQ(help_as_value.out, refactor_help_text());
  const auto usage = run_program_process({"refactor", "P.PrjPcb", "--field-map", "m.csv"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, refactor_help_text());
  EXPECT_EQ(usage.out, "");
}

TEST(RefactorCommand, RoadsByProjectKindAndFieldMapKind) {
  refactor::testing::SmallProject p;
  const fs::path out = p.root / "out";
  const auto run = [&](const std::string& project, const fs::path& map) {
    return run_program_process({"refactor", project, "--field-map", map.native(), "-o", out.native()});
  };

  const auto sheet = run((p.folder / "a.SchDoc").native(), p.root / "m.csv");
  EXPECT_EQ(sheet.status, 1);
  EXPECT_EQ(sheet.err, "Schematic refactor failed: Native refactor requires an explicit .PrjPcb or .PrjMbd\n");
  const auto system = run((p.root / "S.PrjMbd").native(), p.root / "m.csv");
  EXPECT_EQ(system.status, 1);
  EXPECT_EQ(system.err, "Schematic refactor failed: multi-board projects are not available in this build\n");

  // A rename template is parsed as JSON before any project is admitted.
  write_test_file(p.root / "m.JSON", refactor::testing::field_map_csv_text({}));
  const auto template_read = run(p.project.native(), p.root / "m.JSON");
  EXPECT_EQ(template_read.status, 1);
  EXPECT_TRUE(template_read.err.starts_with(std::string(kProgress) + "Schematic refactor failed: ")) << template_read.err;
  EXPECT_FALSE(template_read.err.ends_with("Field map has no selected authored edits\n")) << template_read.err;
  EXPECT_FALSE(fs::exists(out));  // never touched, whatever the road
}

// On a copy of the real project: a field map of no rows (named m.txt or m, both read as CSV)
// selects nothing and is refused after the first progress line; a map renaming one net label
// that alone names its net, with the net, passes every decision check and stops only where this
// build's planning ends. The output folder is never created.
TEST(RealProjectRefactorCommand, FieldMapsAreCheckedAgainstTheAdmittedProject) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  fs::copy(norvex::testing::corpus_project_folder(), root / "project", fs::copy_options::recursive);
  const fs::path project = root / "project" / norvex::testing::kCorpusProjectFile;
  const fs::path out = root / "out";
  for (const char* name : {"m.txt", "m"}) {
    write_test_file(root / name, refactor::testing::field_map_csv_text({}));
    const auto nothing =
        run_program_process({"refactor", project.native(), "--field-map", (root / name).native(), "-o", out.native()});
    EXPECT_EQ(nothing.status, 1) << name;
    EXPECT_EQ(nothing.err, std::string(kProgress) + "Schematic refactor failed: Field map has no selected authored edits\n")
        << name;
    EXPECT_EQ(nothing.out, "");
  }

  // A net label that alone names its net, as the admitted compile reports it.
  const auto admitted = refactor::admit_project_sources(project);
  ASSERT_TRUE(admitted.has_value()) << admitted.error().message();
  const auto compiled = refactor::compile_admitted_design(*admitted);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  std::map<std::string, std::size_t> fields_per_net;
  for (const auto& field : compiled->source_trace.carrier_fields) {
    for (const auto& context : field.contexts) ++fields_per_net[context.net_ref];
  }
  std::map<std::string, std::string> net_names;
  for (const auto& net : compiled->source_trace.net_rows) net_names[net.net_ref] = net.name;
  const design::prepared_source_trace::TracedCarrierField* label = nullptr;
  for (const auto& field : compiled->source_trace.carrier_fields) {
    if (field.record_kind != "net_label" || field.contexts.size() != 1) continue;
    const std::string& net = field.contexts.front().net_ref;
    if (fields_per_net[net] == 1 && net_names[net] == field.raw_value) {
      label = &field;
      break;
    }
  }
  ASSERT_NE(label, nullptr);
  const std::string net = label->contexts.front().net_ref;
  const std::string renamed = label->raw_value + "_R";
  write_test_file(root / "rename.csv",
                  refactor::testing::field_map_csv_text({refactor::testing::field_map_row(
                      {"project/" + std::string(norvex::testing::kCorpusProjectFile), net, label->raw_value, renamed,
                       label->document_path, "net_label", "Text", label->raw_value, renamed, label->unique_id,
                       label->owner_unique_id})}));
  const auto rename = run_program_process(
      {"refactor", project.native(), "--field-map", (root / "rename.csv").native(), "-o", out.native()});
  EXPECT_EQ(rename.status, 1);
  EXPECT_EQ(rename.err, std::string(kProgress) + "Schematic refactor failed: " + std::string(kBoardPlanningNotBuilt) + "\n");
  EXPECT_EQ(rename.out, "");
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace norvex::cli
