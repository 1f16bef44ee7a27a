#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/budgets.hpp"
#include "platform/files.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/input/parse_document.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/system/proposal_resolution.hpp"
#include "refactor/system/system_refactor_test_support.hpp"
#include "refactor/template/template_csv.hpp"
#include "refactor/template/template_json.hpp"
#include "review_documents/rename_template_records.hpp"

namespace norvex::refactor::system {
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

// The clean System lists a BOM document it does not write: the System's finding, told before the
// outcome.
constexpr std::string_view kMissingBomMember =
    "Warning: System.PrjMbd: member_missing_on_disk, 1 warning: Document5 is not an existing file: "
    "System/Parts.BomDoc\n";

// The refactor of the System with the input previewed (its lines; nothing written), then applied
// (its report: one renamed field, VERIFIED.txt). Gives the candidate PrjMbd.
fs::path preview_then_apply(const fs::path& prjmbd, const char* input_option, const fs::path& input, const fs::path& out) {
  std::vector<std::string> args{"refactor", prjmbd.native(), input_option, input.native(), "-o", out.native()};
  const auto preview = run_program_process(args);
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(preview.err,
            "Checking System object intent and child source relationships...\n" + std::string(kMissingBomMember) +
                "Child predictions verified; System connectivity will be checked after staging.\n");
  EXPECT_EQ(preview.out, "Checked project: " + prjmbd.string() + "\nAuthored fields selected for rename: 1\n" +
                             "Child predictions verified. Use --apply to write the isolated candidate to " + out.string() +
                             ".\n");
  EXPECT_FALSE(fs::exists(out));
  args.push_back("--apply");
  const auto applied = run_program_process(args);
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_TRUE(applied.err.ends_with("Writing and verifying common System candidate...\n")) << applied.err;
  const fs::path candidate = out / "candidate" / "System.PrjMbd";
  EXPECT_EQ(applied.out, "Verified project: " + candidate.string() + "\nRenamed authored fields: 1\nVerification: " +
                             (out / "VERIFIED.txt").string() + "\n");
  EXPECT_EQ(fs::file_size(out / "VERIFIED.txt"), 126u);
  return candidate;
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
  const auto before = testing::tree_bytes(system.root);
  preview_then_apply(system.prjmbd, "--field-map", system.root / "rename.csv", dir.path() / "out");
  EXPECT_EQ(testing::tree_bytes(system.root), before);
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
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
  for (std::size_t at = compiled.find(kClose); at != std::string_view::npos; at = compiled.find(kClose, at + 1)) {
    const std::size_t open = compiled.rfind(kOpen, at);
    if (open != std::string_view::npos) ids.emplace_back(compiled.substr(open + kOpen.size(), at - open - kOpen.size()));
  }
  return ids;
}

std::string compiled_system(const fs::path& prjmbd) {
  const auto run = run_program_process({"compile", prjmbd.native()});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The rename template `inspect system-nets` wrote as JSON, with every board net SHARED_SIG and
// its net label given the new name, written to `filled`: the number of instances filled in.
std::size_t fill_json_template(const fs::path& written, const fs::path& filled, std::string_view new_name) {
  auto bytes = platform::read_file(written);
  EXPECT_TRUE(bytes);
  if (!bytes) return 0;
  auto rows = parse_document<review_documents::SystemRenameTemplate>(*bytes);
  EXPECT_TRUE(rows) << rows.error().message();
  if (!rows) return 0;
  std::set<std::string> instances;
  for (auto& system_net : rows->system_nets) {
    for (auto& board_net : system_net.board_nets) {
      if (board_net.net_name != "SHARED_SIG") continue;
      board_net.new_netname = new_name;
      for (auto& object : board_net.naming_objects) {
        if (object.kind == "net_label" && object.value == "SHARED_SIG") object.new_value = new_name;
      }
      instances.insert(board_net.instance_id);
    }
  }
  EXPECT_TRUE(template_output::write_rename_template_json_file(filled, *rows));
  return instances.size();
}

// The same for the object template written as CSV: the rows of SHARED_SIG given the new net
// name, the net label's rows its new value; the number of rows filled in.
std::size_t fill_csv_template(const fs::path& written, const fs::path& filled, std::string_view new_name) {
  auto csv = read_field_map_csv_rows(written, design::internal::project::ContractLimits{}.max_input_bytes);
  EXPECT_TRUE(csv) << csv.error().message();
  if (!csv) return 0;
  std::size_t count = 0;
  for (FieldMapRow& row : csv->rows) {
    if (row.resolved_name != "SHARED_SIG") continue;
    row.new_netname = new_name;
    if (row.object_kind == "net_label" && row.old_value == "SHARED_SIG") row.new_value = new_name;
    ++count;
  }
  EXPECT_TRUE(template_output::write_template_csv_file(filled, csv->rows));
  return count;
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
  const fs::path field_map = dir.path() / "filled.json";
  ASSERT_EQ(fill_json_template(written, field_map, "SHARED_NEW"), 3u);

  const fs::path candidate = preview_then_apply(system.prjmbd, "--field-map", field_map, dir.path() / "out");
  const std::string staged = compiled_system(candidate);
  EXPECT_NE(staged.find("\"SHARED_NEW\""), std::string::npos);
  EXPECT_EQ(staged.find("SHARED_SIG"), std::string::npos);
}

// The System net that holds the child net of the occurrence.
design::internal::json_output::NetOccurrence system_net_holding(const multiboard::project::PreparedSystem& prepared,
                                                      const design::internal::json_output::NetOccurrence& child) {
  namespace jo = design::internal::json_output;
  auto root = select_proposal_definition(prepared.compiled_view.view, {});
  EXPECT_TRUE(root);
  if (!root) return {};
  const jo::StructuralChildNetMember member{child.instance_path.front(), child.net_ref};
  for (const auto& net : root->nets) {
    for (const auto& held : net.members) {
      if (const auto* as_child = std::get_if<jo::StructuralChildNetMember>(&held); as_child && *as_child == member) {
        return {{}, net.id};
      }
    }
  }
  ADD_FAILURE() << "no System net holds " << child.net_ref;
  return {};
}

// A review taken, then the System changed before the proposal is applied: the review no longer
// describes the sources (the name of the shared net; the link that carries the first Power
// board's GND into the cable, plugged into the cable's other pin), so nothing is planned, no
// output folder is made and the sources stay as they are. Before the change the same proposal
// previews. The review also explains the System net holding the first Power board's net, whose
// links it shows; the decisions are on the board nets only.
TEST(SystemRefactorCommand, AProposalWhoseReviewWentStaleIsRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    const char* net;
    testing::CleanSystemOptions changed;
  } cases[] = {
      {"the shared label renamed", "SHARED_SIG", {.shared_label = "SHARED_OLD"}},
      {"the first Power board's plug rewired", "GND", {.plug_crossed = true}},
  };
  for (const auto& c : cases) {
    norvex::testing::ScopedTempDir dir;
    const auto system = testing::write_clean_system(dir.path() / "src");
    auto admitted = admit_system_project(system.prjmbd);
    ASSERT_TRUE(admitted) << admitted.error().message();
    auto prepared = prepare_system_refactor_context(*admitted);
    ASSERT_TRUE(prepared) << prepared.error().message();
    const auto at_modules = testing::review_net_at_every_module(system, *prepared, c.net);
    ASSERT_EQ(at_modules.targets.size(), 3u) << c.name;
    std::vector<design::internal::json_output::NetOccurrence> nets;
    for (const auto& [placement, target] : at_modules.targets) nets.push_back(target);
    nets.push_back(system_net_holding(*prepared, at_modules.targets.at("Power1")));
    auto review = refactor::testing::generate_review(prepared->compiled_view, nets);
    ASSERT_TRUE(review) << review.error().message();
    std::vector<review_documents::NetDecision> decisions = refactor::testing::rename_every_net(*review, "_R");
    std::erase_if(decisions, [](const auto& decision) { return decision.target.instance_path.empty(); });
    fs::create_directories(dir.path() / "review");
    const auto files = refactor::testing::write_review_files(dir.path() / "review", *review, decisions,
                                                             refactor::testing::rename_every_field(*review, "_R"));
    const fs::path out = dir.path() / "out";
    const auto fresh = run_program_process({"refactor", system.prjmbd.native(), "--proposal", files.proposal.native(), "-o", out.native()});
    EXPECT_EQ(fresh.status, 0) << c.name << ": " << fresh.err;

    testing::write_clean_system(dir.path() / "src", c.changed);
    const auto before = testing::tree_bytes(system.root);
    const auto run = run_program_process(
        {"refactor", system.prjmbd.native(), "--proposal", files.proposal.native(), "-o", out.native(), "--apply"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "Checking System object intent and child source relationships...\n" +
                           std::string(kMissingBomMember) + "Schematic refactor failed: " +
                           std::string(kRelationshipsChanged) + "\n")
        << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_FALSE(fs::exists(out)) << c.name;
    EXPECT_EQ(testing::tree_bytes(system.root), before) << c.name;
  }
}

// The clean System with the real board project placed beside the two small boards as Main:
// untouched by every rename, and so verified against its baseline. Written and compiled once for
// the suite; each road refactors it into its own output folder and leaves it as it was.
class RealProjectSystemRefactor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new norvex::testing::ScopedTempDir();
    system_ = new testing::CleanSystem(testing::write_clean_system(
        folder_->path() / "src", {.main_from = testing::CleanSystemOptions::MainBoard{norvex::testing::corpus_project_folder(),
                                                                                     norvex::testing::kCorpusProjectFile}}));
    before_ = new std::map<fs::path, std::string>(testing::tree_bytes(system_->root));
    source_ = new std::string(compiled_system(system_->prjmbd));
  }
  static void TearDownTestSuite() {
    delete source_;
    delete before_;
    delete system_;
    delete folder_;
  }

  // As the free function, on the System of the suite, which stays as it was.
  static fs::path refactor_the_suites_system(const char* input_option, const fs::path& input, const fs::path& out) {
    const fs::path candidate = preview_then_apply(system_->prjmbd, input_option, input, out);
    EXPECT_EQ(testing::tree_bytes(system_->root), *before_);
    return candidate;
  }

  // The candidate System compiles as the source does but for the new name and its own folder.
  static void expect_only_the_name_and_the_folder_differ(const fs::path& candidate, std::string_view new_name) {
    const std::string staged = compiled_system(candidate);
    ASSERT_NE(source_->find("SHARED_SIG"), std::string::npos);
    EXPECT_NE(*source_, staged);
    // A board's definition id is made from its project's path, so it moves with the folder too.
    std::string expected = replaced(replaced(*source_, system_->root.string(), candidate.parent_path().string()), "SHARED_SIG",
                                    new_name);
    const auto source_ids = board_definition_ids(*source_);
    const auto staged_ids = board_definition_ids(staged);
    ASSERT_EQ(source_ids.size(), 3u);
    ASSERT_EQ(staged_ids.size(), 3u);
    for (std::size_t i = 0; i < source_ids.size(); ++i) expected = replaced(expected, source_ids[i], staged_ids[i]);
    EXPECT_EQ(expected, staged);
  }

  using Filler = std::size_t (*)(const fs::path& written, const fs::path& filled, std::string_view new_name);
  static void apply_the_filled_in_template(const std::string& extension, Filler fill) {
    const fs::path written = folder_->path() / ("t." + extension);
    const auto inspected = run_program_process({"inspect", "system-nets", system_->prjmbd.native(), "--template", written.native()});
    ASSERT_EQ(inspected.status, 0) << inspected.err;
    const fs::path field_map = folder_->path() / ("filled." + extension);
    ASSERT_GT(fill(written, field_map, "SHARED_NEW"), 0u);
    const fs::path candidate = refactor_the_suites_system("--field-map", field_map, folder_->path() / ("out-" + extension));
    expect_only_the_name_and_the_folder_differ(candidate, "SHARED_NEW");
  }

  static inline norvex::testing::ScopedTempDir* folder_ = nullptr;
  static inline testing::CleanSystem* system_ = nullptr;
  static inline std::map<fs::path, std::string>* before_ = nullptr;
  static inline std::string* source_ = nullptr;
};

// The generator's review of the shared net at the three modules that place a board holding it,
// every net and field renamed in the proposal.
TEST_F(RealProjectSystemRefactor, AProposalOnTheReviewOfTheSharedNetAppliesBesideTheRealProject) {
  auto admitted = admit_system_project(system_->prjmbd);
  ASSERT_TRUE(admitted) << admitted.error().message();
  auto prepared = prepare_system_refactor_context(*admitted);
  ASSERT_TRUE(prepared) << prepared.error().message();
  const auto reviewed = testing::review_net_at_every_module(*system_, *prepared, "SHARED_SIG");
  ASSERT_EQ(reviewed.targets.size(), 3u);
  const fs::path at = folder_->path() / "review";
  fs::create_directories(at);
  const auto files = refactor::testing::write_review_files(at, reviewed.review,
                                                           refactor::testing::rename_every_net(reviewed.review, "_R"),
                                                           refactor::testing::rename_every_field(reviewed.review, "_R"));
  const fs::path candidate = refactor_the_suites_system("--proposal", files.proposal, folder_->path() / "out-proposal");
  expect_only_the_name_and_the_folder_differ(candidate, "SHARED_SIG_R");
}

// `inspect system-nets --template` on the System, as JSON and as CSV, the shared net given its new
// name on every instance, is the field map.
TEST_F(RealProjectSystemRefactor, TheJsonTemplateOfTheInspectionFilledInAppliesBesideTheRealProject) {
  apply_the_filled_in_template("json", &fill_json_template);
}

TEST_F(RealProjectSystemRefactor, TheCsvTemplateOfTheInspectionFilledInAppliesBesideTheRealProject) {
  apply_the_filled_in_template("csv", &fill_csv_template);
}

}  // namespace
}  // namespace norvex::refactor::system
