#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "cli/commands/refactor/refactor_arguments.hpp"
#include "cli/commands/refactor/refactor_road.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/budgets.hpp"
#include "platform/files.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/input/rename_proposal.hpp"
#include "refactor/input/review_test_support.hpp"
#include "refactor/source/admission_test_support.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/admitted_project.hpp"
#include "refactor/system/system_refactor_test_support.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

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
  // The System road: a missing PrjMbd is its first failure.
  EXPECT_TRUE(system.err.starts_with("Checking System object intent and child source relationships...\n"
                                     "Schematic refactor failed: "))
      << system.err;

  // A rename template is parsed as JSON before any project is admitted.
  write_test_file(p.root / "m.JSON", refactor::testing::field_map_csv_text({}));
  const auto template_read = run(p.project.native(), p.root / "m.JSON");
  EXPECT_EQ(template_read.status, 1);
  EXPECT_TRUE(template_read.err.starts_with(std::string(kProgress) + "Schematic refactor failed: ")) << template_read.err;
  EXPECT_FALSE(template_read.err.ends_with("Field map has no selected authored edits\n")) << template_read.err;

  // A field map of no rows, named m.txt or m (both read as CSV), selects nothing and is refused
  // after the first progress line: on a board project the refactor admits.
  const auto board = refactor::system::testing::write_clean_system(p.root / "system").root / "Boards" / "Power.PrjPcb";
  for (const char* name : {"m.txt", "m"}) {
    write_test_file(p.root / name, refactor::testing::field_map_csv_text({}));
    const auto nothing = run(board.native(), p.root / name);
    EXPECT_EQ(nothing.status, 1) << name;
    EXPECT_EQ(nothing.err, std::string(kProgress) + "Schematic refactor failed: Field map has no selected authored edits\n")
        << name;
    EXPECT_EQ(nothing.out, "");
  }
  EXPECT_FALSE(fs::exists(out));  // never touched, whatever the road
}

// The decision input is read, and refused for what it holds, before the project it names: a
// field map or a proposal that cannot serve is told as such even when the project is not there
// (a PrjMbd's proposal included). On the System road a field map's members are looked up in the
// System first, so there the missing project is the first failure.
TEST(RefactorCommand, TheDecisionInputIsReadBeforeTheProjectItNames) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  write_test_file(root / "empty.csv", "");
  write_test_file(root / "empty.json", "{}");
  const std::string proposal_refusal =
      refactor::read_rename_proposal(root / "empty.json", design::internal::project::ContractLimits{}).error().message();
  const std::string board = std::string(kProgress) + "Schematic refactor failed: ";
  const std::string system = "Checking System object intent and child source relationships...\nSchematic refactor failed: ";
  struct Case {
    const char* project;
    const char* option;
    const char* input;
    std::string err;
  };
  const Case cases[] = {
      {"nope.PrjPcb", "--field-map", "empty.csv", board + std::string(refactor::kMissingExecutionColumns) + "\n"},
      {"nope.PrjPcb", "--proposal", "empty.json", board + proposal_refusal + "\n"},
      {"nope.PrjMbd", "--proposal", "empty.json", system + proposal_refusal + "\n"},
      {"nope.PrjMbd", "--field-map", "empty.csv", system + "nope.PrjMbd: No such file or directory (os error 2)\n"},
  };
  for (const Case& c : cases) {
    const auto run = run_program_process({"refactor", c.project, c.option, c.input, "-o", "out"}, {.working_directory = root});
    EXPECT_EQ(run.status, 1) << c.project << " " << c.option;
    EXPECT_EQ(run.err, c.err) << c.project << " " << c.option;
  }
  EXPECT_FALSE(fs::exists(root / "out"));
}

// Every file below a folder, by path relative to it, with its bytes.
std::map<std::string, std::string> tree_bytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder).string()] = platform::read_file(entry.path()).value_or(std::string());
  }
  return files;
}

std::vector<std::string> entry_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The net key of the net the admitted compile of `project` names `name`.
std::string net_key_named(const fs::path& project, std::string_view name) {
  auto admitted = refactor::admit_project_sources(project);
  EXPECT_TRUE(admitted);
  if (!admitted) return {};
  auto compiled = refactor::compile_admitted_design(*admitted);
  EXPECT_TRUE(compiled);
  if (!compiled) return {};
  for (const refactor::CompiledNetRow& row : refactor::compiled_net_rows(*compiled)) {
    if (row.resolved_name == name) return std::string(row.net_key);
  }
  ADD_FAILURE() << "no net " << name;
  return {};
}

// An output the apply refuses (below the sources, an existing file or folder, a link to the
// sources) is refused the same way without --apply, after the plan is checked, with nothing
// written; on both roads. A fresh folder outside is previewed.
TEST(RefactorCommand, WithoutApplyTheOutputIsCheckedAsTheApplyChecksIt) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const auto system = refactor::system::testing::write_clean_system(base / "src");
  std::vector<refactor::FieldMapRow> rows;
  for (const char* board : {"Power", "Sensor"}) {
    const std::string project = std::string("Boards/") + board + ".PrjPcb";
    rows.push_back(refactor::testing::field_map_row({project, net_key_named(system.root / project, "SHARED_SIG"),
                                                     "SHARED_SIG", "SHARED_NEW", "Shared.SchDoc", "net_label", "Text",
                                                     "SHARED_SIG", "SHARED_NEW", "SHRLABL1", ""}));
  }
  write_test_file(system.root / "both.csv", refactor::testing::field_map_csv_text(rows));
  write_test_file(system.root / "power.csv", refactor::testing::field_map_csv_text({rows.front()}));
  write_test_file(base / "file.txt", "kept\n");
  fs::create_directory(base / "existing");
  fs::create_directory_symlink(system.root / "Boards", base / "link");
  const auto before = tree_bytes(base / "src");

  const std::string board_progress = std::string(kProgress) + "Predicted compilation verified.\n";
  // The System's findings are told before its plan: the clean System lists a BOM document it does
  // not write.
  const std::string system_progress =
      "Checking System object intent and child source relationships...\n"
      "Warning: System.PrjMbd: member_missing_on_disk, 1 warning: Document5 is not an existing file: "
      "System/Parts.BomDoc\n"
      "Child predictions verified; System connectivity will be checked after staging.\n";
  const std::string refused = "Schematic refactor failed: Refactor output must be a fresh directory outside the source project\n";
  struct Case {
    fs::path project;
    fs::path map;
    fs::path out;
    const std::string* progress;
  };
  const fs::path power = system.root / "Boards" / "Power.PrjPcb";
  for (const Case& c : std::vector<Case>{
           {power, system.root / "power.csv", system.root / "Boards" / "out", &board_progress},
           {power, system.root / "power.csv", base / "file.txt", &board_progress},
           {power, system.root / "power.csv", base / "existing", &board_progress},
           {power, system.root / "power.csv", base / "link" / "out", &board_progress},
           {system.prjmbd, system.root / "both.csv", system.root / "out", &system_progress},
           {system.prjmbd, system.root / "both.csv", base / "link" / "out", &system_progress},
       }) {
    std::vector<std::string> args{"refactor", c.project.native(), "--field-map", c.map.native(), "-o", c.out.native()};
    const auto preview = run_program_process(args);
    EXPECT_EQ(preview.status, 1) << c.out;
    EXPECT_EQ(preview.err, *c.progress + refused) << c.out;
    EXPECT_EQ(preview.out, "") << c.out;
    args.push_back("--apply");
    const auto applied = run_program_process(args);
    EXPECT_EQ(applied.status, 1) << c.out;
    EXPECT_TRUE(applied.err.ends_with(refused)) << applied.err;
  }
  EXPECT_EQ(tree_bytes(base / "src"), before);
  EXPECT_EQ(platform::read_file(base / "file.txt").value_or(""), "kept\n");
  EXPECT_TRUE(fs::is_empty(base / "existing"));

  const fs::path fresh = base / "fresh";
  const auto preview =
      run_program_process({"refactor", power.native(), "--field-map", (system.root / "power.csv").native(), "-o", fresh.native()});
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_TRUE(preview.out.ends_with("Use --apply to write the isolated candidate to " + fresh.string() + ".\n")) << preview.out;
  EXPECT_FALSE(fs::exists(fresh));
}

// A sheet the refactor reads in part is told as every command tells it. One the map would edit is
// refused, naming it, with or without --apply: the candidate is written from what was read, and
// would lose what was not.
TEST(RefactorCommand, ASheetReadInPartIsToldAndNeverWrittenAgain) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const auto system = refactor::system::testing::write_clean_system(base / "src");
  const fs::path boards = system.root / "Boards";
  write_test_file(system.root / "power.csv",
                  refactor::testing::field_map_csv_text({refactor::testing::field_map_row(
                      {"Boards/Power.PrjPcb", net_key_named(boards / "Power.PrjPcb", "SHARED_SIG"), "SHARED_SIG",
                       "SHARED_NEW", "Shared.SchDoc", "net_label", "Text", "SHARED_SIG", "SHARED_NEW", "SHRLABL1", ""})}));
  const auto count_as = [](const fs::path& sheet, const char* weight) {
    write_test_file(sheet, sch::schdoc::testing::with_damaged_file_header(sheet, [&](std::string& stream) {
                      sch::schdoc::testing::replace_header_weight(stream, weight);
                    }));
  };
  std::vector<std::string> args{"refactor", (boards / "Power.PrjPcb").native(), "--field-map",
                                (system.root / "power.csv").native(), "-o", (base / "out").native()};

  // The connector sheet, which the map leaves alone, counts more records than it holds.
  count_as(boards / "Power.SchDoc", "100");
  const auto told = run_program_process(args);
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.err, std::string(kProgress) + "Warning: " + (boards / "Power.SchDoc").string() +
                          " was read in part: FileHeader stream: Weight=100 but 8 object records follow\n"
                          "Predicted compilation verified.\n");

  count_as(boards / "Shared.SchDoc", "100");
  const auto before = tree_bytes(base / "src");
  const std::string refused = "Schematic refactor failed: " + (boards / "Shared.SchDoc").string() +
                              " was read in part (FileHeader stream: Weight=100 but 6 object records follow); a sheet "
                              "read in part is not written again, as what was not read would be lost\n";
  for (const bool apply : {false, true}) {
    if (apply) args.push_back("--apply");
    const auto result = run_program_process(args);
    EXPECT_EQ(result.status, 1) << apply;
    EXPECT_EQ(result.err, std::string(kProgress) + refused) << apply;
    EXPECT_FALSE(fs::exists(base / "out")) << apply;
  }
  EXPECT_EQ(tree_bytes(base / "src"), before);

  // A record the reader left out, attached to no owner, would be lost from the sheet written
  // again just as one left unread.
  write_test_file(boards / "Shared.SchDoc",
                  sch::schdoc::testing::with_damaged_file_header(boards / "Shared.SchDoc", [](std::string& stream) {
                    sch::schdoc::testing::replace_header_weight(stream, "7");
                    stream += norvex::testing::framed_text_record("|RECORD=4|OwnerIndex=-1|Text=ORPHAN");
                  }));
  const auto orphaned = tree_bytes(base / "src");
  const auto result = run_program_process(args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string(kProgress) + "Schematic refactor failed: " + (boards / "Shared.SchDoc").string() +
                            " was read in part (FileHeader stream: 1 object record left out, not attached to the sheet "
                            "through its owner (object record 6)); a sheet read in part is not written again, as what "
                            "was not read would be lost\n");
  EXPECT_FALSE(fs::exists(base / "out"));
  EXPECT_EQ(tree_bytes(base / "src"), orphaned);
}

// Every occurrence of the name `from` in `text` made `to`, where it stands whole: between quotes
// or colons, as names stand in the netlist's values and ids.
std::string renamed_in(std::string text, const std::string& from, const std::string& to) {
  const auto bound = [](char c) { return c == '"' || c == ':'; };
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;) {
    const std::size_t end = at + from.size();
    if (at > 0 && bound(text[at - 1]) && end < text.size() && bound(text[end])) {
      text.replace(at, from.size(), to);
      at += to.size();
    } else {
      at = end;
    }
  }
  return text;
}

// A copy of the real project with a net label that alone names its net (its name used by no
// other net), as the admitted compile reports it, and the name it is to take.
struct RealProjectCopy {
  norvex::testing::ScopedTempDir dir;
  fs::path root = fs::canonical(dir.path());
  fs::path project = root / "project" / norvex::testing::kCorpusProjectFile;
  std::map<std::string, std::string> copy_before;
  std::size_t unprocessed = 0;
  std::vector<fs::path> absent;
  design::internal::prepared_source_trace::TracedCarrierField label;
  std::string net;
  std::string renamed;

  RealProjectCopy() {
    fs::copy(norvex::testing::corpus_project_folder(), root / "project", fs::copy_options::recursive);
    copy_before = tree_bytes(root / "project");
    const auto admitted = refactor::admit_project_sources(project);
    EXPECT_TRUE(admitted.has_value()) << admitted.error().message();
    absent.assign(admitted->unprocessed_dependencies.begin(), admitted->unprocessed_dependencies.end());
    const auto compiled = refactor::compile_admitted_design(*admitted);
    EXPECT_TRUE(compiled.has_value()) << compiled.error().message();
    std::map<std::string, std::size_t> fields_per_net;
    for (const auto& field : compiled->source_trace.carrier_fields) {
      for (const auto& context : field.contexts) ++fields_per_net[context.net_ref];
    }
    std::map<std::string, std::string> net_names;
    std::map<std::string, std::size_t> names_used;
    for (const auto& row : compiled->source_trace.net_rows) {
      net_names[row.net_ref] = row.name;
      ++names_used[row.name];
    }
    for (const auto& field : compiled->source_trace.carrier_fields) {
      if (field.record_kind != "net_label" || field.contexts.size() != 1) continue;
      const std::string& at = field.contexts.front().net_ref;
      if (fields_per_net[at] == 1 && net_names[at] == field.raw_value && names_used[field.raw_value] == 1) {
        label = field;
        net = at;
        renamed = field.raw_value + "_R";
        return;
      }
    }
    ADD_FAILURE() << "no net label names its net alone";
  }
};

// The copy is made and compiled once for the tests below: each writes only beside its project
// folder, into a folder of its own, and checks that the project stays as it was.
const RealProjectCopy& real_project_copy() {
  static const RealProjectCopy copy;
  return copy;
}

// On a copy of the real project: a map renaming one net label that alone names its net, with the
// net, previews without touching the output folder, then applies: the candidate is verified, its
// netlist is the copy's but for that name, the panel board is copied, the absent documents stay
// absent and the copy is unchanged byte for byte.
TEST(RealProjectRefactorCommand, AFieldMapRenamesOneNetEndToEnd) {
  const RealProjectCopy& copy = real_project_copy();
  ASSERT_FALSE(copy.net.empty());
  EXPECT_EQ(copy.absent.size(), 16u);
  const fs::path& root = copy.root;
  const fs::path out = root / "out-field-map";
  const auto& label = copy.label;
  write_test_file(root / "rename.csv",
                  refactor::testing::field_map_csv_text({refactor::testing::field_map_row(
                      {"project/" + std::string(norvex::testing::kCorpusProjectFile), copy.net, label.raw_value,
                       copy.renamed, label.document_path, "net_label", "Text", label.raw_value, copy.renamed,
                       label.unique_id, label.owner_unique_id})}));
  const std::vector<std::string> preview_args{"refactor",   copy.project.native(), "--field-map",
                                              (root / "rename.csv").native(), "-o", out.native()};
  const auto preview = run_program_process(preview_args);
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(preview.err, std::string(kProgress) + "Predicted compilation verified.\n");
  EXPECT_EQ(preview.out, "Checked project: " + copy.project.string() + "\nAuthored fields selected for rename: 1\n" +
                             "Prediction verified. Use --apply to write the isolated candidate to " + out.string() + ".\n");
  EXPECT_FALSE(fs::exists(out));

  std::vector<std::string> apply_args = preview_args;
  apply_args.push_back("--apply");
  const auto applied = run_program_process(apply_args);
  ASSERT_EQ(applied.status, 0) << applied.err;
  const fs::path candidate = out / "candidate" / norvex::testing::kCorpusProjectFile;
  EXPECT_EQ(applied.out, "Verified project: " + candidate.string() + "\nRenamed authored fields: 1\nVerification: " +
                             (out / "VERIFIED.txt").string() + "\n");
  EXPECT_EQ(entry_names(out), (std::vector<std::string>{"VERIFIED.txt", "candidate"}));
  EXPECT_EQ(fs::file_size(out / "VERIFIED.txt"), 118u);
  EXPECT_EQ(tree_bytes(root / "project"), copy.copy_before);
  const auto staged = tree_bytes(out / "candidate");
  const std::string panel = (fs::path("PCB") / "LimeSDR-Mini_2v4_Rounded_panel.PcbDoc").string();
  ASSERT_TRUE(staged.contains(panel));
  EXPECT_EQ(staged.at(panel), copy.copy_before.at(panel));
  for (const fs::path& absent : copy.absent) {
    EXPECT_FALSE(fs::exists(out / "candidate" / fs::relative(absent, root / "project"))) << absent;
  }
  // Every file the project reads but the edited sheet is staged as the copy holds it.
  const std::string edited = fs::path(label.document_path).lexically_normal().string();
  for (const auto& [path, bytes] : copy.copy_before) {
    if (path == edited || path == "LICENSE") continue;
    ASSERT_TRUE(staged.contains(path)) << path;
    EXPECT_EQ(staged.at(path), bytes) << path;
  }
  const auto netlist = [](const fs::path& prjpcb) {
    const auto run = run_program_process({"semantic-compile", "netlist-json", prjpcb.native()});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const std::string before = netlist(copy.project);
  const std::string after = netlist(candidate);
  EXPECT_NE(before, after);
  EXPECT_TRUE(renamed_in(before, label.raw_value, copy.renamed) == after) << label.raw_value;
}

// The same rename decided in a proposal on the generator's review of that net and its one field.
TEST(RealProjectRefactorCommand, AProposalOnTheReviewOfOneNetApplies) {
  const RealProjectCopy& copy = real_project_copy();
  ASSERT_FALSE(copy.net.empty());
  const auto prepared = design::internal::prepared_design::prepare_project_design(copy.project, "refactor-design", {}, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const std::vector<design::internal::json_output::NetOccurrence> chosen{{{}, copy.net}};
  auto review = refactor::testing::generate_review(prepared->compiled_view, chosen);
  ASSERT_TRUE(review.has_value()) << review.error().message();
  fs::create_directories(copy.root / "review");
  const auto files = refactor::testing::write_review_files(copy.root / "review", *review,
                                                           refactor::testing::rename_every_net(*review, "_R"),
                                                           refactor::testing::rename_every_field(*review, "_R"));
  const fs::path out = copy.root / "out-proposal";
  const auto proposed = run_program_process(
      {"refactor", copy.project.native(), "--proposal", files.proposal.native(), "-o", out.native(), "--apply"});
  ASSERT_EQ(proposed.status, 0) << proposed.err;
  EXPECT_EQ(proposed.err, std::string(kProgress) + "Predicted compilation verified.\n");
  EXPECT_EQ(proposed.out, "Verified project: " + (out / "candidate" / norvex::testing::kCorpusProjectFile).string() +
                              "\nRenamed authored fields: 1\nVerification: " + (out / "VERIFIED.txt").string() + "\n");
  EXPECT_EQ(entry_names(out), (std::vector<std::string>{"VERIFIED.txt", "candidate"}));
  EXPECT_EQ(tree_bytes(copy.root / "project"), copy.copy_before);
  // The candidate compiles with that net renamed.
  const auto candidate = refactor::admit_project_sources(out / "candidate" / norvex::testing::kCorpusProjectFile);
  ASSERT_TRUE(candidate.has_value()) << candidate.error().message();
  const auto compiled = refactor::compile_admitted_design(*candidate);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  std::string name;
  for (const auto& row : compiled->source_trace.net_rows) {
    if (row.net_ref == copy.net) name = row.name;
  }
  EXPECT_EQ(name, copy.renamed);
}

}  // namespace
}  // namespace norvex::cli
