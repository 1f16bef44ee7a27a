/*
 * Runs the refactor command as a separate process on a small System built in a temporary folder,
 * and checks the preview, the applied candidate and the messages. Each test follows the same path:
 * prepare a rename input (CSV field map, filled JSON template or proposal), run without --apply
 * and see that no output folder appears, then run the same arguments with --apply. The helpers
 * compile a project in process to find a net key, or take the compile command's output as text for
 * checking a candidate.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "cli/refactor/csv_input/field_map_test_support.hpp"
#include "cli/refactor/executor/compilation_qualification.hpp"
#include "cli/refactor/source/admitted_compile.hpp"
#include "cli/refactor/input/parse_document.hpp"
#include "cli/refactor/system/proposal_resolution.hpp"
#include "cli/refactor/template/template_json.hpp"
#include "cli/review_documents/rename_template_records.hpp"
#include "cli/refactor/system/system_refactor_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"

namespace norvex::cli::refactor::system {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::write_test_file;

// Compiles the project in process and returns the key of the net whose resolved name equals name.
// If no net matches, a failure is recorded and an empty key returned, as the fatal ASSERT macros
// cannot be used in a function that returns a value.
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
  // Both rows name the same sheet and object but carry their own project path and net key, so two
  // rows come down to one authored field in the counts checked below. The path is written relative
  // to the System root and joined to it just for the key lookup.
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
  // Compared whole, so an added or reworded progress line fails the test.
  EXPECT_EQ(preview.err,
            "Checking System object intent and child source relationships...\n"
            "Child predictions verified; System connectivity will be checked after staging.\n");
  EXPECT_EQ(preview.out, "Checked project: " + system.prjmbd.string() + "\nAuthored fields selected for rename: 1\n" +
                             "Child predictions verified. Use --apply to write the isolated candidate to " + out.string() +
                             ".\n");
  // The preview names the output folder in its message yet must not create it.
  EXPECT_FALSE(fs::exists(out));

  args.push_back("--apply");
  const auto applied = run_program_process(args);
  ASSERT_EQ(applied.status, 0) << applied.err;
  // Just the last progress line is checked here; lines before it may vary without failing the
  // test.
  EXPECT_TRUE(applied.err.ends_with("Writing and verifying common System candidate...\n")) << applied.err;
  EXPECT_EQ(applied.out, "Verified project: " + (out / "candidate" / "System.PrjMbd").string() +
                             "\nRenamed authored fields: 1\nVerification: " + (out / "VERIFIED.txt").string() + "\n");
  // Pins the record's exact length, so an edit to its text that changes the size has to change
  // this number too.
  EXPECT_EQ(fs::file_size(out / "VERIFIED.txt"), 126u);
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // The search goes on after the inserted text, which matters when to contains from: SHARED_SIG
  // found at 5 and replaced by SHARED_SIG_R resumes at 17 and does not meet its own result again.
  // from must not be empty, since an empty search text matches everywhere and the loop would not
  // end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The ids of the board definitions of a compiled System, in order.
std::vector<std::string> board_definition_ids(std::string_view compiled) {
  static constexpr std::string_view kOpen = "{\"id\":\"";
  static constexpr std::string_view kClose = "\",\"kind\":\"design\"";
  std::vector<std::string> ids;
  // Works from the closing text back to the nearest opening before it. In
  // {"id":"b1","kind":"design" the closing text is at 9 and the opening, 7 long, at 0, so the id
  // is the 2 characters from 7.
  for (std::size_t at = compiled.find(kClose); at != std::string_view::npos; at = compiled.find(kClose, at + 1)) {
    const std::size_t open = compiled.rfind(kOpen, at);
    if (open != std::string_view::npos) ids.emplace_back(compiled.substr(open + kOpen.size(), at - open - kOpen.size()));
  }
  return ids;
}

// A failed compile is recorded but the output is still returned, so the caller's checks run on
// whatever was printed.
std::string compiled_system(const fs::path& prjmbd) {
  const auto run = run_program_process({"compile", prjmbd.native()});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The rename template `inspect system-nets` writes as JSON, filled in for the shared label on
// every board net that holds it (both Power modules and Sensor), is the field map: previewed,
// applied with one renamed field, and the candidate compiles with the new name.
TEST(SystemRefactorCommand, TheInspectionsJsonTemplateFilledInRenamesTheSharedLabel) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src");
  const fs::path written = dir.path() / "t.json";
  const auto inspected = run_program_process({"inspect", "system-nets", system.prjmbd.native(), "--template", written.native()});
  ASSERT_EQ(inspected.status, 0) << inspected.err;
  auto bytes = platform::read_file(written);
  ASSERT_TRUE(bytes);
  auto rows = parse_document<review_documents::SystemRenameTemplate>(*bytes);
  ASSERT_TRUE(rows) << rows.error();
  std::set<std::string> filled;  // instance ids of the board nets given a new name
  for (auto& system_net : rows->system_nets) {
    for (auto& board_net : system_net.board_nets) {
      // Board nets with other names keep the new_netname they were read with.
      if (board_net.net_name != "SHARED_SIG") continue;
      board_net.new_netname = "SHARED_NEW";
      for (auto& object : board_net.naming_objects) {
        // Other naming objects of the net stay as inspected; a label holding the old text is what
        // gets a new value.
        if (object.kind == "net_label" && object.value == "SHARED_SIG") object.new_value = "SHARED_NEW";
      }
      filled.insert(board_net.instance_id);
    }
  }
  // A set counts different instances, so 3 also shows that the two Power modules have ids of their
  // own.
  ASSERT_EQ(filled.size(), 3u);
  const fs::path field_map = dir.path() / "filled.json";
  // The filled rows are written by the template writer and read back by the command, so the test
  // covers both directions of the format.
  ASSERT_TRUE(template_output::write_rename_template_json_file(field_map, *rows));

  const fs::path out = dir.path() / "out";
  std::vector<std::string> args{"refactor", system.prjmbd.native(), "--field-map", field_map.native(), "-o", out.native()};
  const auto preview = run_program_process(args);
  ASSERT_EQ(preview.status, 0) << preview.err;
  EXPECT_TRUE(preview.out.ends_with("Authored fields selected for rename: 1\nChild predictions verified. Use --apply to write the "
                                    "isolated candidate to " + out.string() + ".\n"))
      << preview.out;
  EXPECT_FALSE(fs::exists(out));
  args.push_back("--apply");
  const auto applied = run_program_process(args);
  ASSERT_EQ(applied.status, 0) << applied.err;
  const fs::path candidate = out / "candidate" / "System.PrjMbd";
  EXPECT_EQ(applied.out, "Verified project: " + candidate.string() + "\nRenamed authored fields: 1\nVerification: " +
                             (out / "VERIFIED.txt").string() + "\n");
  const std::string staged = compiled_system(candidate);
  EXPECT_NE(staged.find("\"SHARED_NEW\""), std::string::npos);
  // The old name is searched without quotes so that it is also caught inside a longer string; this
  // works because SHARED_NEW does not contain it.
  EXPECT_EQ(staged.find("SHARED_SIG"), std::string::npos);
}

// With the real board project placed beside the two small boards (Main, untouched and so
// verified against its baseline): the generator's review of the shared net at the three modules
// that place a board holding it, every net and field renamed in the proposal, is planned and
// applied, and the candidate System compiles as the source does but for the new name and its
// own folder.
TEST(RealProjectSystemRefactor, AProposalOnTheReviewOfTheSharedNetAppliesBesideTheRealProject) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src", {.main_from = testing::CleanSystemOptions::MainBoard{
                                                                  norvex::testing::corpus_project_folder(),
                                                                  norvex::testing::kCorpusProjectFile}});
  // Taken before the command runs and compared after the apply, to show that the source tree is
  // left byte for byte as it was. The review and output folders are siblings of src, so they do
  // not disturb the comparison.
  const auto before = testing::tree_bytes(system.root);
  auto admitted = admit_system_project(system.prjmbd);
  ASSERT_TRUE(admitted) << admitted.error().message();
  auto prepared = prepare_system_refactor_context(*admitted);
  ASSERT_TRUE(prepared) << prepared.error().message();
  const auto reviewed = testing::review_net_at_every_module(system, *prepared, "SHARED_SIG");
  ASSERT_EQ(reviewed.targets.size(), 3u);
  fs::create_directories(dir.path() / "review");
  // Nets and fields get the same suffix, so the label text and the net name it gives still agree:
  // both go from SHARED_SIG to SHARED_SIG_R.
  const auto files = refactor::testing::write_review_files(dir.path() / "review", reviewed.review,
                                                           refactor::testing::rename_every_net(reviewed.review, "_R"),
                                                           refactor::testing::rename_every_field(reviewed.review, "_R"));
  const fs::path out = dir.path() / "out";
  std::vector<std::string> args{"refactor", system.prjmbd.native(), "--proposal", files.proposal.native(), "-o", out.native()};
  const auto preview = run_program_process(args);
  ASSERT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(preview.out, "Checked project: " + system.prjmbd.string() + "\nAuthored fields selected for rename: 1\n" +
                             "Child predictions verified. Use --apply to write the isolated candidate to " + out.string() +
                             ".\n");
  EXPECT_FALSE(fs::exists(out));
  args.push_back("--apply");
  const auto applied = run_program_process(args);
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_TRUE(applied.err.ends_with("Writing and verifying common System candidate...\n")) << applied.err;
  const fs::path candidate = out / "candidate" / "System.PrjMbd";
  EXPECT_EQ(applied.out, "Verified project: " + candidate.string() + "\nRenamed authored fields: 1\nVerification: " +
                             (out / "VERIFIED.txt").string() + "\n");
  EXPECT_EQ(testing::tree_bytes(system.root), before);

  const std::string source = compiled_system(system.prjmbd);
  const std::string staged = compiled_system(candidate);
  // Without the old name in the source, the replacement below would change nothing and the final
  // comparison would say nothing about the rename.
  ASSERT_NE(source.find("SHARED_SIG"), std::string::npos);
  EXPECT_NE(source, staged);
  // A board's definition id is made from its project's path, so it moves with the folder too.
  std::string expected = replaced(replaced(source, system.root.string(), (out / "candidate").string()), "SHARED_SIG", "SHARED_SIG_R");
  // Ids are paired by position, which relies on both compiles listing the boards in the same
  // order. The sizes are asserted first, so staged_ids[i] stays in range.
  const auto source_ids = board_definition_ids(source);
  const auto staged_ids = board_definition_ids(staged);
  ASSERT_EQ(source_ids.size(), 3u);
  ASSERT_EQ(staged_ids.size(), 3u);
  for (std::size_t i = 0; i < source_ids.size(); ++i) expected = replaced(expected, source_ids[i], staged_ids[i]);
  EXPECT_EQ(expected, staged);
}

}  // namespace
}  // namespace norvex::cli::refactor::system
