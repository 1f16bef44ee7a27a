// The design command on the real board project and on one of its sheets alone: a complete
// bundle with every sheet's source document, notes and page (each page rendered by the browser),
// the main board (not published with the project) unavailable, the panel board's routing
// context, and a second run into another folder, over an edited earlier bundle and a stray file,
// that gives the first run's files byte for byte and leaves the stray file alone; and a System
// holding the project, whose pages of it are the project's own.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cli/commands/commands.hpp"
#include "cli/commands/design_review/review_bundle_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/budgets.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "platform/held_wall_clock_test_support.hpp"
#include "platform/scoped_time_zone_test_support.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::design_review {
namespace {

namespace fs = std::filesystem;
using testing::BundleFiles;
using testing::files_below;
using testing::slurp;
using norvex::testing::run_forked;
using norvex::testing::run_program_process;

// Kind and status of every artifact, counted; and the reasons of the unavailable ones by kind.
struct Outcomes {
  std::map<std::string, int> counts;
  std::multimap<std::string, std::string> reasons;
};

Outcomes outcomes_of(const core::JsonValue& manifest) {
  Outcomes outcomes;
  for (const auto& artifact : manifest.find("artifacts")->as_array()) {
    const std::string kind = artifact.find("kind")->as_string();
    const std::string status = artifact.find("status")->as_string();
    ++outcomes.counts[kind + " " + status];
    if (status == "unavailable") outcomes.reasons.emplace(kind, artifact.find("reason")->as_string());
  }
  return outcomes;
}

void expect_strict_files(const std::map<std::string, std::string>& files) {
  for (const auto& [path, bytes] : files) {
    if (!path.ends_with(".json")) continue;
    auto strict = design::internal::project::validate_strict_json(bytes, {});
    EXPECT_TRUE(strict.has_value()) << path << ": " << (strict ? "" : strict.error().message());
  }
}

// Every real title block shows the time of day it was drawn ("=CurrentTime"): the review runs
// in a forked child of the test with the wall clock held at one instant in one zone, so that two
// runs are compared byte for byte.
constexpr std::uint64_t kDrawingInstant = 1709818635ull * 1000000000ull;  // 2024-03-07 13:37:15 UTC
constexpr std::string_view kDrawingTimeText = "1:37:15 PM";

// With `one_processor`, the child may run on one processor only, so that it draws one page at a
// time: its bundle must be the one drawn side by side.
norvex::testing::ProgramResult review_at_held_clock(const cli::ArgumentList& args, bool one_processor = false) {
  const platform::testing::ScopedTimeZone zone("UTC");
  const platform::testing::HeldWallClock clock(kDrawingInstant);
  return run_forked([&] {
    if (one_processor) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(static_cast<int>(::sched_getcpu()), &one);
      if (::sched_setaffinity(0, sizeof one, &one) != 0) return 99;
    }
    return cli::run_design_review_command(args);
  });
}

TEST(RealProjectDesignReview, TheBoardProjectGivesACompleteBundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile;
  auto review = review_at_held_clock({"dr", project.string(), "-o", (base / "first").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  EXPECT_TRUE(review.err.find("Data-first review: Design root; 1 definitions; 10 source exports; 10 notes exports; 1 PCB "
                              "contexts; ") != std::string::npos)
      << review.err;

  const auto files = files_below(base / "first");
  expect_strict_files(files);
  auto compiled = run_program_process({"compile", project.string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_EQ(files.at("compilation.json"), compiled.out);
  auto manifest = core::parse_json_strict(files.at("design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "complete");
  const Outcomes outcomes = outcomes_of(*manifest);
  EXPECT_EQ(outcomes.counts.at("source_document_json written"), 10);
  EXPECT_EQ(outcomes.counts.at("notes written"), 10);
  EXPECT_EQ(outcomes.counts.at("pcb_rules_and_classes written"), 1);
  EXPECT_EQ(outcomes.counts.at("pcb_rules_and_classes unavailable"), 1);
  const fs::path main_board = norvex::testing::corpus_project_folder() / "PCB" / "LimeSDR-Mini_2v4_Rounded.PcbDoc";
  EXPECT_EQ(outcomes.reasons.find("pcb_rules_and_classes")->second,
            "PCB routing context source is missing: " + main_board.string());
  EXPECT_EQ(outcomes.counts.at("schematic_graphics written"), 10);
  EXPECT_FALSE(outcomes.counts.contains("schematic_graphics unavailable"));
  // Each page as a person sees it: the browser loads it without a parser error and its screenshot
  // has the window's size and more than one colour.
  std::vector<schematic::svg::testing::BrowserPage> pages;
  for (int page = 0; page < 10; ++page) {
    const std::string& svg = files.at(fmt::format("schematic_graphics/p{:04}.svg", page));
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ")) << page;
    EXPECT_NE(svg.find(kDrawingTimeText), std::string::npos) << page;
    EXPECT_TRUE(files.contains(fmt::format("schematic_graphics/p{:04}.bindings.json", page)));
    pages.push_back({svg, fmt::format("p{:04}", page), 1600, 1100});
  }
  const auto looked = schematic::svg::testing::browser_check_pages(pages, base / "screenshots");
  for (std::size_t page = 0; page < looked.size(); ++page) {
    ASSERT_FALSE(looked[page].skipped) << "the browser is missing (scripts/packages.txt installs it)";
    EXPECT_EQ(looked[page].problem, "") << page;
  }
  const std::string panel = files.at("pcb_context/d0000-b0001.routing_context.json");
  EXPECT_NE(panel.find("\"board\": \"LimeSDR-Mini_2v4_Rounded_panel\""), std::string::npos);

  // The second run goes into another folder holding the first run's bundle with every file changed
  // by hand, and a stray file: it restores every planned file to the first run's bytes (so two
  // runs are byte-identical, wherever they write) and keeps the stray one. It runs on one
  // processor, one page at a time: the pages the first drew side by side, and the lines it wrote
  // about them, are those of pages drawn in turn.
  const fs::path second = base / "second";
  for (const auto& [path, bytes] : files) norvex::testing::write_test_file(second / path, "changed by hand");
  norvex::testing::write_test_file(second / "source_documents/stray.json", "{}");
  auto again = review_at_held_clock({"dr", project.string(), "-o", second.string()}, true);
  ASSERT_EQ(again.status, 0) << again.err;
  std::string first_lines = review.err;
  for (std::size_t at = 0; (at = first_lines.find((base / "first").string(), at)) != std::string::npos;) {
    first_lines.replace(at, (base / "first").string().size(), second.string());
  }
  EXPECT_EQ(again.err, first_lines);
  auto rerun = files_below(second);
  EXPECT_EQ(rerun.at("source_documents/stray.json"), "{}");
  rerun.erase("source_documents/stray.json");
  EXPECT_EQ(rerun.size(), files.size());
  for (const auto& [path, bytes] : files) EXPECT_TRUE(rerun[path] == bytes) << path;
}

// The written pages of a bundle by their sheet's path: the SVG, the Paint IR and the bindings
// with the occurrence path of their scope left out (a System's member sits below its module).
struct DrawnPage {
  std::string svg;
  std::string paint_ir;
  core::JsonValue bindings;
};

std::map<std::string, DrawnPage> drawn_pages(const BundleFiles& files, std::string_view folder) {
  std::map<std::string, DrawnPage> pages;
  auto manifest = core::parse_json_strict(files.at("design_review_manifest.json"));
  EXPECT_TRUE(manifest.has_value());
  if (!manifest) return pages;
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    const std::string& path = artifact.find("document_path") != nullptr ? artifact.find("document_path")->as_string() : "";
    if (artifact.find("kind")->as_string() != "schematic_graphics" || !path.starts_with(folder)) continue;
    if (artifact.find("status")->as_string() != "written") {
      ADD_FAILURE() << path << ": " << artifact.find("reason")->as_string();
      continue;
    }
    auto bindings = core::parse_json_strict(files.at(artifact.find("bindings")->as_string()));
    EXPECT_TRUE(bindings.has_value()) << path;
    if (!bindings) continue;
    core::JsonValue scope = *bindings->find("scope");
    scope.set_member("instance_path", core::JsonValue::array());
    bindings->set_member("scope", std::move(scope));
    pages[path] = {files.at(artifact.find("file")->as_string()), files.at(artifact.find("paint_ir")->as_string()),
                   std::move(*bindings)};
  }
  return pages;
}

// A System written by our writers around a copy of the project draws each of its ten pages, as a
// member board, byte for byte as the project alone draws it: its pictures are read as the board's
// own road reads them.
TEST(RealProjectDesignReview, ASystemMemberDrawsTheBoardsOwnPages) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  fs::create_directory(base / "tree");
  const auto fixture = multiboard::system::testing::write_system_fixture(
      base / "tree", {norvex::testing::corpus_project_folder(), std::string(norvex::testing::kCorpusProjectFile), {}});
  const fs::path main = base / "tree" / "Main";
  auto alone = review_at_held_clock({"dr", (main / norvex::testing::kCorpusProjectFile).string(), "-o",
                                     (base / "board").string()});
  ASSERT_EQ(alone.status, 0) << alone.err;
  auto system = review_at_held_clock({"dr", fixture.prjmbd.string(), "-o", (base / "system").string()});
  ASSERT_EQ(system.status, 0) << system.err;

  const auto board_pages = drawn_pages(files_below(base / "board"), main.string());
  const auto system_pages = drawn_pages(files_below(base / "system"), main.string());
  EXPECT_EQ(board_pages.size(), 10u);
  ASSERT_EQ(system_pages.size(), board_pages.size());
  for (const auto& [path, page] : board_pages) {
    const auto member = system_pages.find(path);
    ASSERT_NE(member, system_pages.end()) << path;
    EXPECT_TRUE(member->second.svg == page.svg) << path;
    EXPECT_TRUE(member->second.paint_ir == page.paint_ir) << path;
    EXPECT_TRUE(member->second.bindings == page.bindings) << path;
  }
}

TEST(RealProjectDesignReview, OneSheetAloneGivesItsOwnBundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path sheet = norvex::testing::corpus_project_folder() / "Schematics" / "10_Misc.SchDoc";
  auto review = run_program_process({"dr", sheet.string(), "-o", (dir.path() / "out").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  const auto files = files_below(dir.path() / "out");
  expect_strict_files(files);
  auto manifest = core::parse_json_strict(files.at("design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "complete");
  EXPECT_EQ(manifest->find("input")->as_string(), sheet.string());
  const Outcomes outcomes = outcomes_of(*manifest);
  EXPECT_EQ(outcomes.counts.at("source_document_json written"), 1);
  EXPECT_EQ(outcomes.counts.at("notes written"), 1);
  EXPECT_EQ(outcomes.counts.at("schematic_graphics written"), 1);
  EXPECT_TRUE(files.contains("schematic_graphics/p0000.paint_ir.json"));
  EXPECT_FALSE(files.contains("pcb_context/d0000-b0000.routing_context.json"));
}

}  // namespace
}  // namespace norvex::design_review
