// The design command run as the program: its arguments, its output folder, the bundle of a
// project written by our own writers (a child sheet placed twice, notes, text frames, owned and
// free labels, a board that is missing and one that is written), and reruns into one folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cli/commands/design_review/review_arguments.hpp"
#include "cli/commands/design_review/review_bundle.hpp"
#include "cli/commands/design_review/review_bundle_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/assembly_parts/written_project_test_support.hpp"
#include "design/project/schematic_contract.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"

namespace norvex::cli::design_review {
namespace {

namespace fs = std::filesystem;
using testing::files_below;
using testing::slurp;
using norvex::testing::ProgramOptions;
using norvex::testing::run_program_process;

const std::string kUsageAfter = std::string("\n") + std::string(kReviewUsage) + "\n";

TEST(DesignReviewCommand, ArgumentErrorsAndHelp) {
  norvex::testing::ScopedTempDir dir;
  const ProgramOptions here{.working_directory = dir.path()};
  auto help = run_program_process({"dr", "-o", "out", "--", "-h"}, here);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kReviewUsage);
  EXPECT_EQ(help.err, "");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"dr", "--", "--", "a.SchDoc"}, "Exactly one nonempty review input may be supplied" + kUsageAfter},
      {{"design", "-o"}, "--output requires a directory" + kUsageAfter},
      {{"design-review", "--output=", "a.SchDoc"}, "--output requires a directory" + kUsageAfter},
      {{"dr", "--outputs", "x.SchDoc"}, "Unknown option: --outputs" + kUsageAfter},
      {{"dr", "board.PrjPcb.bak"}, "Review input must be a .SchDoc, .PrjPcb or .PrjMbd" + kUsageAfter},
      {{"dr"},
       "Review input discovery failed: No .PrjPcb or .PrjMbd found in the current directory or its immediate child "
       "directories; pass a project explicitly\n"},
  };
  for (const auto& c : cases) {
    auto result = run_program_process(c.args, here);
    EXPECT_EQ(result.status, 2) << c.args.back();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DesignReviewCommand, TheOutputFolderIsCheckedBeforeAnyWork) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  fs::create_directory(base / "real");
  fs::create_directory_symlink(base / "real", base / "link");
  auto linked = run_program_process({"dr", "a.SchDoc", "-o", (base / "link" / "out").string()});
  EXPECT_EQ(linked.status, 1);
  EXPECT_EQ(linked.err, "Design review failed: Review output must traverse only real directories: " +
                            (base / "link").string() + "\n");
  EXPECT_TRUE(fs::is_empty(base / "real"));

  fs::create_directories(base / "out" / "README.md");
  auto owned = run_program_process({"dr", "a.SchDoc", "-o", (base / "out").string()});
  EXPECT_EQ(owned.status, 1);
  EXPECT_EQ(owned.err, "Design review failed: Owned review path must be a regular file: " +
                           (base / "out" / "README.md").string() + "\n");
  EXPECT_FALSE(fs::exists(base / "out" / "design_review_manifest.json"));

  // An input that cannot be compiled fails after the initial manifest: the manifest left is
  // incomplete and ends with the failure's text.
  fs::create_directory(base / "fresh");
  auto failed = run_program_process({"dr", (base / "absent.SchDoc").string(), "--output=" + (base / "fresh").string()});
  EXPECT_EQ(failed.status, 1);
  ASSERT_TRUE(failed.err.starts_with("Preparing data-first review: " + (base / "absent.SchDoc").string() +
                                     "\nDesign review failed: "))
      << failed.err;
  const std::string reason = failed.err.substr(failed.err.find("failed: ") + 8);
  auto manifest = core::parse_json_strict(slurp(base / "fresh" / "design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "incomplete");
  EXPECT_EQ(manifest->find("issues")->as_array().back().as_string() + "\n", reason);
  EXPECT_EQ(manifest->find("artifacts")->as_array().size(), 0u);
}

// The written project with annotations on Top (a note with an author and one without, a text
// frame, a free label and a label owned by R1, left out) and two boards: one missing, one
// written with a net and a class.
fs::path write_review_project(const fs::path& root) {
  design::assembly_parts::WrittenProjectExtras extras;
  extras.project_sections = "[Document4]\r\nDocumentPath=Missing.PcbDoc\r\n[Document5]\r\nDocumentPath=Routed.PcbDoc\r\n";
  extras.top = {
      "|RECORD=209|OwnerIndex=0|Text=Check R1|Author=Ann|UniqueID= NOTE1 |Location.X=10|Location.Y=20|Corner.X=5|"
      "Corner.Y=40",
      "|RECORD=209|OwnerIndex=0|Text=Unsigned|Location.X=1|Location.Y=2|Corner.X=3|Corner.Y=4",
      "|RECORD=28|OwnerIndex=0|Text=Frame|Location.X=50|Location.Y=50|Corner.X=60|Corner.Y=70|UniqueID=FRAME1",
      "|RECORD=4|OwnerIndex=0|Text=Free label|Location.X=80|Location.Y=90",
      "|RECORD=4|OwnerIndex=7|Text=Owned label|Location.X=0|Location.Y=0",
  };
  const fs::path folder = design::assembly_parts::write_hierarchical_project(root, extras);
  pcb::testing::BoardDescription board;
  board.extra_streams = {{"Nets6/Header", norvex::testing::u32(1)},
                         {"Nets6/Data", norvex::testing::framed_text_record("|NAME=GND|UNIQUEID=N1")},
                         {"Classes6/Header", norvex::testing::u32(1)},
                         {"Classes6/Data", norvex::testing::framed_text_record("|NAME=Power|KIND=0|M0=GND")}};
  auto bytes = pcb::testing::write_board(board);
  EXPECT_TRUE(bytes.has_value());
  norvex::testing::write_test_file(folder / "Routed.PcbDoc", bytes ? *bytes : std::string());
  return folder;
}

TEST(DesignReviewCommand, AWrittenProjectGivesACompleteBundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base) / "Board.PrjPcb";
  auto review = run_program_process({"dr", project.string(), "-o", (base / "first").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  EXPECT_EQ(review.out, "");
  EXPECT_TRUE(review.err.starts_with("Preparing data-first review: " + project.string() + "\n")) << review.err;

  auto compiled = run_program_process({"compile", project.string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_EQ(slurp(base / "first" / "compilation.json"), compiled.out);

  const auto files = files_below(base / "first");
  for (const auto& [path, bytes] : files) {
    if (!path.ends_with(".json")) continue;
    auto strict = design::project::validate_strict_json(bytes, {});
    EXPECT_TRUE(strict.has_value()) << path << ": " << (strict ? "" : strict.error().message());
  }
  auto manifest = core::parse_json_strict(files.at("design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "complete");
  EXPECT_EQ(manifest->find("input")->as_string(), project.string());
  std::map<std::string, int> outcomes;
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    ++outcomes[artifact.find("kind")->as_string() + " " + artifact.find("status")->as_string()];
  }
  // Three sheets: a source document and notes each; two boards: their source rows and board
  // graphics unavailable, one routing context written and one missing; Top's page, four Channel
  // pages and two Leaf pages.
  EXPECT_EQ(outcomes["source_document_json written"], 3);
  EXPECT_EQ(outcomes["notes written"], 3);
  EXPECT_EQ(outcomes["source_document_json unavailable"], 2);
  EXPECT_EQ(outcomes["pcb_graphics unavailable"], 2);
  EXPECT_EQ(outcomes["pcb_rules_and_classes written"], 1);
  EXPECT_EQ(outcomes["pcb_rules_and_classes unavailable"], 1);
  EXPECT_EQ(outcomes["schematic_graphics written"] + outcomes["schematic_graphics unavailable"], 7);

  auto notes = core::parse_json_strict(files.at("notes/d0000-s0002.notes.json"));
  ASSERT_TRUE(notes.has_value());
  EXPECT_EQ(notes->find("input")->as_string(), "Top.SchDoc");
  const auto& page = notes->find("schdocs")->as_array().at(0);
  const auto& authored = page.find("notes")->as_array();
  ASSERT_EQ(authored.size(), 2u);
  EXPECT_EQ(authored[0].find("unique_id")->as_string(), "NOTE1");
  EXPECT_EQ(authored[0].find("author")->as_string(), "Ann");
  EXPECT_EQ(authored[0].find("bounds_mils")->find("x_min")->as_double(), 50.0);
  EXPECT_EQ(authored[1].find("author")->as_string(), "");
  EXPECT_EQ(page.find("text_frames")->as_array().size(), 1u);
  ASSERT_EQ(page.find("free_text")->as_array().size(), 1u);
  EXPECT_EQ(page.find("free_text")->as_array()[0].find("text")->as_string(), "Free label");

  const std::string readme = files.at("README.md");
  EXPECT_TRUE(readme.starts_with("# Data-first design review\n\nRoot: Design\n\nDefinitions: ")) << readme;
  EXPECT_NE(readme.find("This bundle writes 3 owned tagged schematic sources, 3 document notes exports, 1 authored PCB"
                        " routing contexts and "),
            std::string::npos);
  EXPECT_NE(files.at("pcb_context/d0000-b0001.routing_context.json").find("\"Power\""), std::string::npos);

  // A second run into another folder gives the same files; a rerun into the first replaces only
  // what it owns and plans.
  testing::expect_reruns_replace_only_planned_files(project.string(), base / "first", base / "second", files,
                                                    "notes/stray.json", "notes/d0000-s0000.notes.json");
}

// A bundle goes only into a folder the review makes, an empty one, or one that holds an earlier
// bundle's manifest: a folder of the user's own files (a project with its README.md) is refused
// before anything is written and stays as it was.
TEST(DesignReviewCommand, OnlyANewOrEmptyFolderOrAnEarlierBundleReceivesABundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base / "user");
  norvex::testing::write_test_file(project / "README.md", "# My board\n");
  const auto before = files_below(project);
  auto refused = run_program_process({"dr", (project / "Top.SchDoc").string(), "-o", project.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Design review failed: Review output folder is not empty and holds no earlier review bundle: " +
                             project.string() + "\n");
  EXPECT_EQ(files_below(project), before);

  // A new folder and an empty one are taken: the review goes on to its input (missing here) and
  // leaves its manifest. Such a folder then holds an earlier bundle, and a rerun into it is
  // taken too, whatever else the user put there meanwhile.
  fs::create_directory(base / "empty");
  const std::string preparing = "Preparing data-first review: " + (base / "absent.SchDoc").string() + "\n";
  for (const char* name : {"new", "empty", "new"}) {
    auto taken = run_program_process({"dr", (base / "absent.SchDoc").string(), "-o", (base / name).string()});
    EXPECT_EQ(taken.status, 1);
    EXPECT_TRUE(taken.err.starts_with(preparing)) << taken.err;
    EXPECT_TRUE(fs::is_regular_file(base / name / "design_review_manifest.json")) << name;
    norvex::testing::write_test_file(base / name / "notes.txt", "mine\n");
  }
  EXPECT_EQ(slurp(base / "new" / "notes.txt"), "mine\n");
}

// The root does not change once realized: however many pages the bundle draws, it holds the
// root compilation against the published snapshot once.
TEST(DesignReviewCommand, TheOwnerCheckRunsOncePerReview) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base) / "Board.PrjPcb";
  auto root = publication::ReviewOutputRoot::prepare(base / "out");
  ASSERT_TRUE(root.has_value());
  documents::DesignReviewManifestC0 manifest;
  manifest.input = project.string();
  publication::ReviewPathSet published;
  ReviewBundleStatistics statistics;
  auto built = build_design_review_bundle(project, *root, manifest, published, {}, &statistics);
  ASSERT_TRUE(built.has_value()) << built.error().text;
  int pages = 0;
  for (const auto& artifact : manifest.artifacts) pages += artifact.kind == documents::ReviewArtifactKind::SchematicGraphics;
  EXPECT_EQ(pages, 7);
  EXPECT_EQ(statistics.owner_checks, 1u);
  EXPECT_TRUE(manifest.complete);
}

// Every destination is proven before anything is written: one refused at the end of the pass
// leaves the folders the earlier ones needed and no file. The compilation text may fill the
// output limit with its line feed, and not one byte more.
TEST(DesignReviewCommand, DestinationsAreProvenBeforeAnyFileAndTheCompilationFitsTheOutputLimit) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base) / "Board.PrjPcb";
  const auto build = [&](const fs::path& out, const design::project::ContractLimits& limits) -> ReviewResult<void> {
    auto root = publication::ReviewOutputRoot::prepare(out);
    if (!root) return std::unexpected(std::move(root.error()));
    documents::DesignReviewManifestC0 manifest;
    manifest.input = project.string();
    publication::ReviewPathSet published;
    return build_design_review_bundle(project, *root, manifest, published, limits, nullptr);
  };
  const auto whole = build(base / "whole", {});
  ASSERT_TRUE(whole.has_value()) << whole.error().text;
  const auto files = files_below(base / "whole");
  // The destinations in byte order end with the source documents, all of them written.
  const std::string last = files.rbegin()->first;
  ASSERT_TRUE(last.starts_with("source_documents/")) << last;

  fs::create_directories(base / "refused" / last);
  const auto refused = build(base / "refused", {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "Owned review path must be a regular file: " + (base / "refused" / last).string());
  EXPECT_EQ(files_below(base / "refused"), testing::BundleFiles{});
  for (const char* folder : {"notes", "pcb_context", "schematic_graphics"}) {
    EXPECT_TRUE(fs::is_directory(base / "refused" / folder)) << folder;
  }

  const std::string& compilation = files.at("compilation.json");
  design::project::ContractLimits filled;
  filled.max_output_bytes = compilation.size();
  // Later files may not fit so small a limit; the compilation is published all the same.
  const auto at_limit = build(base / "filled", filled);
  if (!at_limit) EXPECT_NE(at_limit.error().text, "Review compilation exceeds max_output_bytes including its newline");
  EXPECT_EQ(slurp(base / "filled" / "compilation.json"), compilation);
  design::project::ContractLimits over;
  over.max_output_bytes = compilation.size() - 1;
  const auto too_long = build(base / "over", over);
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().text, "Review compilation exceeds max_output_bytes including its newline");
  EXPECT_EQ(files_below(base / "over"), testing::BundleFiles{});
}

// A PrjMbd takes the System road: each board prepared once with its progress, the System root's
// bundle complete, its drawings recorded unavailable.
TEST(DesignReviewCommand, AMultiBoardProjectGivesASystemBundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const auto fixture = multiboard::system::testing::write_system_fixture(base);
  auto review = run_program_process({"dr", fixture.prjmbd.string(), "-o", (base / "out").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  EXPECT_NE(review.err.find("\nPreparing board: Power.PrjPcb\nPrepared board: Power.PrjPcb ("), std::string::npos) << review.err;
  EXPECT_NE(review.err.find("Resolving system connector bindings...\nBuilding system graph and source relationships...\n"),
            std::string::npos);
  EXPECT_NE(review.err.find("Data-first review: System root; "), std::string::npos) << review.err;
  auto manifest = core::parse_json_strict(slurp(base / "out" / "design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "complete");
  EXPECT_EQ(manifest->find("input")->as_string(), fixture.prjmbd.string());
  int drawings = 0;
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    if (artifact.find("kind")->as_string() != "system_schematic") continue;
    ++drawings;
    EXPECT_TRUE(artifact.find("reason")->as_string().starts_with("System drawing rendering is not yet supported; "));
  }
  EXPECT_EQ(drawings, 1);
  EXPECT_TRUE(slurp(base / "out" / "README.md").starts_with("# Data-first design review\n\nRoot: System\n"));
}

}  // namespace
}  // namespace norvex::cli::design_review
