// The bundle made by calling the library, as the design command does, on a project written by
// our own writers; its progress lines come to the caller's sink, not to a process stream.

#include "design_review/bundle/review_bundle.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/budgets.hpp"
#include "design_review/bundle/review_project_test_support.hpp"
#include "platform/forward_error.hpp"
#include "schematic/source/source_view/page_approximations.hpp"

namespace norvex::design_review {
namespace {

namespace fs = std::filesystem;
using testing::files_below;
using testing::slurp;
using testing::write_review_project;

// The root does not change once realized: however many pages the bundle draws, it holds the
// root compilation against the published snapshot once.
TEST(ReviewBundle, TheOwnerCheckRunsOncePerReview) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base) / "Board.PrjPcb";
  auto root = publication::ReviewOutputRoot::prepare(base / "out");
  ASSERT_TRUE(root.has_value());
  documents::DesignReviewManifestC1 manifest;
  manifest.input = project.string();
  publication::ReviewPathSet published;
  ReviewBundleStatistics statistics;
  std::string lines;
  const ReviewProgress progress{[&](std::string_view line) { lines += line; }};
  auto built = build_design_review_bundle(project, *root, manifest, published, {}, {}, progress, &statistics);
  ASSERT_TRUE(built.has_value()) << built.error().text;
  int pages = 0;
  for (const auto& artifact : manifest.artifacts) pages += artifact.kind == documents::ReviewArtifactKind::SchematicGraphics;
  EXPECT_EQ(pages, 7);
  EXPECT_EQ(statistics.owner_checks, 1u);
  EXPECT_TRUE(manifest.complete);
  EXPECT_TRUE(lines.starts_with("Preparing data-first review: " + project.string() + "\n")) << lines;
}

// Every destination is proven before anything is written: one refused at the end of the pass
// leaves the folders the earlier ones needed and no file. The compilation text may fill the
// output limit with its line feed, and not one byte more.
TEST(ReviewBundle, DestinationsAreProvenBeforeAnyFileAndTheCompilationFitsTheOutputLimit) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base) / "Board.PrjPcb";
  const ReviewProgress progress{[](std::string_view) {}};
  const auto build = [&](const fs::path& out, const design::internal::project::ContractLimits& limits) -> ReviewResult<void> {
    auto root = publication::ReviewOutputRoot::prepare(out);
    if (!root) return platform::forward_error(root);
    documents::DesignReviewManifestC1 manifest;
    manifest.input = project.string();
    publication::ReviewPathSet published;
    return build_design_review_bundle(project, *root, manifest, published, {}, limits, progress, nullptr);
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
  design::internal::project::ContractLimits filled;
  filled.max_output_bytes = compilation.size();
  // Later files may not fit so small a limit; the compilation is published all the same.
  const auto at_limit = build(base / "filled", filled);
  if (!at_limit) EXPECT_NE(at_limit.error().text, "Review compilation exceeds max_output_bytes including its newline");
  EXPECT_EQ(slurp(base / "filled" / "compilation.json"), compilation);
  design::internal::project::ContractLimits over;
  over.max_output_bytes = compilation.size() - 1;
  const auto too_long = build(base / "over", over);
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().text, "Review compilation exceeds max_output_bytes including its newline");
  EXPECT_EQ(files_below(base / "over"), testing::BundleFiles{});
}

// An object a page cannot draw exactly costs the page nothing: its manifest row counts and lists
// it, its bindings say the same beside the drawing, and the console names the sheet and why, as
// it names each page that is unavailable.
TEST(ReviewBundle, APageDrawnApproximatelySaysSoInItsRowItsBindingsAndTheConsole) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  design::internal::assembly_parts::WrittenProjectExtras extras;
  extras.top = {"|RECORD=30|OwnerIndex=0|Location.X=600|Location.Y=600|Corner.X=700|Corner.Y=650|EmbedImage=F"
                "|FileName=missing.png|UniqueID=LINKED"};
  const fs::path project = design::internal::assembly_parts::write_hierarchical_project(base, extras) / "Board.PrjPcb";
  auto root = publication::ReviewOutputRoot::prepare(base / "out");
  ASSERT_TRUE(root.has_value());
  documents::DesignReviewManifestC1 manifest;
  manifest.input = project.string();
  publication::ReviewPathSet published;
  std::string lines;
  const ReviewProgress progress{[&](std::string_view line) { lines += line; }};
  auto built = build_design_review_bundle(project, *root, manifest, published, {}, {}, progress, nullptr);
  ASSERT_TRUE(built.has_value()) << built.error().text;

  // Per sheet, the object it draws approximately: Top's linked picture, each Channel's bus
  // label (a bus range on a sheet without buses) and each Leaf's port of a harness type.
  struct Expected {
    std::string_view document, unique_id, kind, reason, name;
  };
  const Expected expected[] = {
      {"Top.SchDoc", "LINKED", "image", "unqualified_linked_image_loader", "picture missing.png"},
      {"Channel.SchDoc", "BUSL", "net_label", "unqualified_netlabel_bus_signal_context", "net label D[0..3]"},
      {"Leaf.SchDoc", "PLINK", "port", "unqualified_native_port_custom_autosize_harness_context", "port LINK"}};
  std::map<std::string_view, int> approximated;
  for (const auto& artifact : manifest.artifacts) {
    if (artifact.kind != documents::ReviewArtifactKind::SchematicGraphics) continue;
    const std::string sheet = artifact.document_path.value_or("") + " (" + artifact.realized_page_ref.value_or("") + ")";
    const auto* written = std::get_if<documents::ArtifactWritten>(&artifact.status);
    ASSERT_NE(written, nullptr) << sheet;
    ASSERT_TRUE(written->approximations.has_value()) << sheet;
    const Expected* wanted = nullptr;
    for (const Expected& e : expected) {
      if (artifact.document_path->ends_with(e.document)) wanted = &e;
    }
    ASSERT_NE(wanted, nullptr) << sheet;
    ++approximated[wanted->document];
    const documents::ApproximatedObjectRow* object = nullptr;
    for (const auto& row : *written->approximations) {
      if (row.unique_id == wanted->unique_id) object = &row;
      for (const Expected& e : expected) {
        if (&e != wanted) EXPECT_NE(row.unique_id, e.unique_id) << sheet;
      }
    }
    ASSERT_NE(object, nullptr) << sheet;
    EXPECT_EQ(object->kind, wanted->kind);
    EXPECT_EQ(object->reason, wanted->reason);
    ASSERT_TRUE(object->source_key.has_value());
    EXPECT_NE(slurp(base / "out" / *written->paint_ir).find(*object->source_key), std::string::npos);
    const std::string bindings = slurp(base / "out" / *written->bindings);
    EXPECT_NE(bindings.find("\"reason\":\"" + std::string(wanted->reason) + "\""), std::string::npos) << bindings;
    EXPECT_NE(bindings.find("\"unique_id\":\"" + std::string(wanted->unique_id) + "\""), std::string::npos) << bindings;
    EXPECT_EQ(object->name, wanted->name);
    // The console names the page and then each of its objects as the manifest's rows hold them.
    const std::size_t count = written->approximations->size();
    std::string told = "Page approximated: " + sheet + ": " + std::to_string(count) +
                       (count == 1 ? " object" : " objects") + " drawn approximately\n";
    for (const auto& row : *written->approximations) {
      told += "  " + row.name.value_or("") + ": " + schematic::approximation_reason_words(row.reason) + "\n";
    }
    EXPECT_NE(lines.find(told), std::string::npos) << told << lines;
  }
  // Channel is placed four times and Leaf twice; no page is unavailable.
  EXPECT_EQ(approximated, (std::map<std::string_view, int>{{"Channel.SchDoc", 4}, {"Leaf.SchDoc", 2}, {"Top.SchDoc", 1}}))
      << lines;
  EXPECT_EQ(lines.find("Page unavailable"), std::string::npos) << lines;
  EXPECT_NE(slurp(base / "out" / "design_review_manifest.json").find("\"reason\": \"unqualified_linked_image_loader\""),
            std::string::npos);
}

// The console's words for each page outcome: an unavailable page's reason, and under a page
// drawn approximately each object by what a reader knows it by, with its reason in words; a row
// without a name falls back to its kind, a reason of no known kind to its own words.
TEST(ReviewBundle, TheConsoleNamesEachApproximatedObjectAndSaysWhyInWords) {
  using documents::ApproximatedObjectRow;
  const auto page = [](std::string document, std::vector<ApproximatedObjectRow> rows) {
    documents::ReviewArtifact artifact{documents::ReviewArtifactKind::SchematicGraphics, "def", std::vector<std::string>{},
                                       "page-1", std::move(document), documents::ArtifactUnavailable{}};
    artifact.status = documents::ArtifactWritten{"p.svg", "p.json", "p.bindings.json", std::move(rows)};
    return artifact;
  };
  const auto row = [](std::optional<std::string> kind, std::optional<std::string> name, std::string reason) {
    return ApproximatedObjectRow{std::move(kind), std::string("key"), std::nullopt, std::move(reason), std::move(name)};
  };
  struct Case {
    const char* what;
    documents::ReviewArtifact artifact;
    std::string told;
  };
  documents::ReviewArtifact missing{documents::ReviewArtifactKind::SchematicGraphics, "def", std::nullopt, "page-2",
                                    std::string("Bad.SchDoc"), documents::ArtifactUnavailable{"the sheet is damaged"}};
  const std::vector<Case> cases{
      {"a sheet symbol whose entries carry no UniqueID",
       page("Top.SchDoc", {row("sheet_symbol", "sheet symbol CH_A (Filter.SchDoc)",
                               "unqualified_native_sheet_factory_uid_context")}),
       "Page approximated: Top.SchDoc (page-1): 1 object drawn approximately\n"
       "  sheet symbol CH_A (Filter.SchDoc): a sheet symbol or sheet entry stored without its UniqueID\n"},
      {"a missing linked picture and a part whose connections are not proven",
       page("Logo.SchDoc", {row("image", "picture C:\\art\\logo.png", "unqualified_linked_image_loader"),
                            row("component", "part U7", "unqualified_part_contact_topology")}),
       "Page approximated: Logo.SchDoc (page-1): 2 objects drawn approximately\n"
       "  picture C:\\art\\logo.png: the picture file it links to cannot be read\n"
       "  part U7: its connections meet in an arrangement no contact rule is proven for; drawn with the junctions "
       "the rules give\n"},
      {"a net label on a sheet without buses, and reasons of no listed kind",
       page("Bus.SchDoc", {row("net_label", "net label D[0..3]", "unqualified_netlabel_bus_signal_context"),
                           row("note", std::nullopt, "unqualified_native_note_wrap_context"),
                           row(std::nullopt, std::nullopt, "image decode failed: No screen descriptor detected")}),
       "Page approximated: Bus.SchDoc (page-1): 3 objects drawn approximately\n"
       "  net label D[0..3]: it names a bus range on a sheet without buses; joined to nothing\n"
       "  note: no rule is proven to draw its note wrap context\n"
       "  object: image decode failed: No screen descriptor detected\n"},
      {"a page the bundle lacks", missing, "Page unavailable: Bad.SchDoc (page-2): the sheet is damaged\n"},
      {"a page drawn exactly", page("Good.SchDoc", {}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(page_outcome_lines({c.artifact}), c.told);
  }
}

}  // namespace
}  // namespace norvex::design_review
