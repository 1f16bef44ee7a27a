#include "prepared_graphics/producer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design/budgets.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;

// A sheet that the painters of every build can draw: the bare frame (no border, zones, title block
// or grid) with two sheet parameters, which are raw sources but draw nothing.
const std::vector<std::string> kBareSheet{"|RECORD=41|OwnerIndex=0|Name=Title|Text=Bare|UniqueID=PT",
                                          "|RECORD=41|OwnerIndex=0|Name=Revision|Text=1"};
// Red No-ERC markers, two with a UniqueID and one without.
const std::vector<std::string> kMarkers{
    "|RECORD=22|OwnerIndex=0|Location.X=100|Location.Y=100|Color=255|UniqueID=NE1",
    "|RECORD=22|OwnerIndex=0|Location.X=200|Location.Y=100|Color=255|UniqueID=NE2",
    "|RECORD=22|OwnerIndex=0|Location.X=300|Location.Y=100|Color=255"};

// A white sheet of the given records, written through the SchDoc writer.
void write_white_sheet(const fs::path& path, const std::vector<std::string>& records) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet) + "|AreaColor=16777215"};
  all.insert(all.end(), records.begin(), records.end());
  const auto document = sch::schdoc::parse_schdoc_bytes(
      sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(all)}}));
  ASSERT_TRUE(document.has_value());
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(*document, path).has_value());
}

struct CompiledSheet {
  norvex::testing::ScopedTempDir dir;
  design::internal::compilation::ValidatedCompilation compiled;

  // The file name is longer than any page reference, so that a limit between them is the page's.
  explicit CompiledSheet(const std::vector<std::string>& records = kBareSheet,
                         const std::string& name = "BareFrameWithSheetParameters")
      : compiled(compile(dir.path() / (name + ".SchDoc"), records)) {}

  static design::internal::compilation::ValidatedCompilation compile(const fs::path& sheet, const std::vector<std::string>& records) {
    write_white_sheet(sheet, records);
    auto compiled = design::internal::compilation::compile_entry_file(sheet, {}, {});
    EXPECT_TRUE(compiled) << (compiled ? "" : compiled.error().message());
    return std::move(compiled.value());
  }
  const jo::CompilationDefinition& root() const { return compiled.compilation.definitions.front(); }
  const jo::SchematicPage& page() const { return root().schematic->pages.front(); }
};

std::string graphics_failure(const SchematicGraphicsResult<PreparedSchematicGraphics>& result) {
  return result ? "ok" : result.error().message();
}

std::map<jo::SourceBindingStatus, int> statuses(const jo::PaintBindingsC0& bindings) {
  std::map<jo::SourceBindingStatus, int> out;
  for (const auto& binding : bindings.bindings) ++out[binding.source_binding_status];
  return out;
}

// The three products of a page, drawn twice. Even a bare sheet shows more than one colour: its
// border and reference zones.
void expect_stable_products(const CompiledSheet& sheet, const PreparedSchematicGraphics& first) {
  const auto second = produce_root_design_graphics(sheet.compiled, sheet.page().id, {});
  ASSERT_TRUE(second);
  EXPECT_EQ(first.paint_ir_json, second->paint_ir_json);
  EXPECT_EQ(first.paint_bindings_json, second->paint_bindings_json);
  EXPECT_EQ(first.svg, second->svg);
  EXPECT_TRUE(design::internal::project::validate_strict_json(first.paint_ir_json, {}));
  EXPECT_TRUE(design::internal::project::validate_strict_json(first.paint_bindings_json, {}));
  EXPECT_NE(first.svg.find("<svg"), std::string::npos);
  const jo::PaintBindingScope& scope = first.paint_bindings.scope;
  EXPECT_TRUE(scope.instance_path.empty());
  EXPECT_EQ(scope.document_path, sheet.page().document_path);
  EXPECT_EQ(scope.page_ref, sheet.page().physical_document_key);
  EXPECT_FALSE(scope.page_member.has_value());
  EXPECT_EQ(first.paint_bindings_json.find("page_member"), std::string::npos);
  EXPECT_EQ(first.realized_page_ref, sheet.page().id);
  EXPECT_EQ(first.graphics_capture, sheet.compiled.retained_sources->capture);
  EXPECT_EQ(schematic::svg::testing::svg_xml_problems(first.svg), "");
  // The product holds its own copy of the caller's compilation; drawn from a shared one, the page
  // is the same and its product holds that very compilation, narrowed alike.
  EXPECT_NE(&first.compilation.compilation(), &sheet.compiled.compilation);
  EXPECT_EQ(first.compilation.compilation(), sheet.compiled.compilation);
  EXPECT_EQ(first.compilation.retained_sources(), sheet.compiled.retained_sources);
  const auto shared = std::make_shared<const design::internal::compilation::ValidatedCompilation>(
      design::internal::prepared_design::clone_validated_compilation(sheet.compiled, {}));
  const auto from_shared = produce_root_design_graphics(shared, sheet.page().id, {});
  ASSERT_TRUE(from_shared) << from_shared.error().message();
  EXPECT_EQ(from_shared->paint_ir_json, first.paint_ir_json);
  EXPECT_EQ(from_shared->paint_bindings_json, first.paint_bindings_json);
  EXPECT_EQ(from_shared->svg, first.svg);
  EXPECT_EQ(&from_shared->compilation.compilation(), &shared->compilation);
  EXPECT_EQ(from_shared->compilation.limits(), first.compilation.limits());
  EXPECT_EQ(from_shared->compilation.view_limits(), first.compilation.view_limits());
  // The page as a browser shows it; NORVEX_KEEP_PAGE_GRAPHICS names a folder that keeps it.
  const char* keep = std::getenv("NORVEX_KEEP_PAGE_GRAPHICS");
  const fs::path folder = keep != nullptr ? fs::path(keep) : sheet.dir.path();
  const auto browser = schematic::svg::testing::browser_check(
      first.svg, folder, fs::path(sheet.page().document_path).stem().string(), 1200, 900);
  if (!browser.skipped) EXPECT_EQ(browser.problem, "");
}

TEST(PreparedGraphics, AWrittenBareSheetGivesItsThreeProductsTheSameEachTime) {
  const CompiledSheet sheet;
  ASSERT_TRUE(sheet.root().schematic);
  ASSERT_EQ(sheet.root().schematic->pages.size(), 1u);
  const auto first = produce_root_design_graphics(sheet.compiled, sheet.page().id, {});
  ASSERT_TRUE(first) << first.error().message();
  expect_stable_products(sheet, *first);
  // Under a narrower request both roads hold the compilation narrowed to it, the shared one
  // without changing what it shares.
  design::internal::project::ContractLimits few_aliases;
  few_aliases.max_aliases = 3;
  const auto shared = std::make_shared<const design::internal::compilation::ValidatedCompilation>(
      design::internal::prepared_design::clone_validated_compilation(sheet.compiled, {}));
  const auto copied = produce_root_design_graphics(sheet.compiled, sheet.page().id, few_aliases);
  const auto narrowed = produce_root_design_graphics(shared, sheet.page().id, few_aliases);
  ASSERT_TRUE(copied && narrowed);
  for (const auto* product : {&*copied, &*narrowed}) {
    EXPECT_EQ(product->limits.max_aliases, 3u);
    EXPECT_EQ(product->compilation.limits(), product->limits);
    EXPECT_EQ(product->compilation.view_limits().max_aliases, 3u);
  }
  EXPECT_EQ(narrowed->compilation.view_limits(), copied->compilation.view_limits());
  EXPECT_EQ(shared->limits.max_aliases, design::internal::project::ContractLimits{}.max_aliases);
  EXPECT_EQ(graphics_failure(
                produce_root_design_graphics(std::shared_ptr<const design::internal::compilation::ValidatedCompilation>{}, sheet.page().id, {})),
            "schematic graphics require an owned file preparation");
  // The frame's groups stand for no record.
  using S = jo::SourceBindingStatus;
  // The frame's groups stand for no record but the document's own, bound to the sheet record.
  EXPECT_EQ(statuses(first->paint_bindings), (std::map<S, int>{{S::Exact, 1}, {S::NotApplicable, 4}}));
  ASSERT_EQ(first->source_bindings.size(), 1u);
  const auto& exact = *std::find_if(first->paint_bindings.bindings.begin(), first->paint_bindings.bindings.end(),
                                    [](const auto& b) { return b.source_binding_status == S::Exact; });
  EXPECT_EQ(jo::schematic_object_kind_name(std::visit([](const auto& l) { return l.record_kind; },
                                                      std::get<jo::SchematicSourceKey>(exact.source_keys[0]).locator)),
            "sheet");
}

// Each marker and the sheet are bound exactly to their records.
TEST(PreparedGraphics, WrittenMarkersAreEachBoundToTheirRecord) {
  const CompiledSheet sheet(kMarkers, "RedNoErcMarkersOnAWhiteSheet");
  const auto first = produce_root_design_graphics(sheet.compiled, sheet.page().id, {});
  ASSERT_TRUE(first) << first.error().message();
  expect_stable_products(sheet, *first);
  using S = jo::SourceBindingStatus;
  const auto counts = statuses(first->paint_bindings);
  EXPECT_EQ(counts.count(S::Exact) ? counts.at(S::Exact) : 0, 4);
  EXPECT_EQ(counts.count(S::Unresolved), 0u);
  ASSERT_EQ(first->source_bindings.size(), 4u);
  for (const auto& [key, positions] : first->source_bindings) EXPECT_EQ(positions.size(), 1u) << key;
}

TEST(PreparedGraphics, TheSequenceRefusesWhatIsNotItsOwn) {
  const CompiledSheet sheet;
  const std::string page = sheet.page().id;
  const auto produced = [&](const design::internal::compilation::ValidatedCompilation& c, std::string_view ref,
                            const design::internal::project::ContractLimits& limits) {
    return graphics_failure(produce_root_design_graphics(c, ref, limits));
  };

  design::internal::compilation::ValidatedCompilation unowned = design::internal::prepared_design::clone_validated_compilation(sheet.compiled, {});
  unowned.retained_sources.reset();
  design::internal::project::ContractLimits deep;
  deep.max_recursion_depth = 129;
  // No ownership is told before the limits are looked at.
  EXPECT_EQ(produced(unowned, page, deep), "schematic graphics require an owned file preparation");
  EXPECT_EQ(produced(sheet.compiled, page, deep), "invalid_limits at /max_recursion_depth: limit exceeds default");

  design::internal::project::ContractLimits short_texts;
  short_texts.max_string_bytes = page.size() - 1;
  EXPECT_EQ(produced(sheet.compiled, page, short_texts), "string_limit at /graphics: graphics text exceeds limit");
  EXPECT_EQ(produced(sheet.compiled, "X", {}), "unknown realized schematic page: X");

  design::internal::compilation::ValidatedCompilation variant = design::internal::prepared_design::clone_validated_compilation(sheet.compiled, {});
  variant.compilation.definitions.front().selected_variant = "V";
  EXPECT_EQ(produced(variant, page, {}), "prepared schematic graphics require a base Design definition");
  design::internal::compilation::ValidatedCompilation system = design::internal::prepared_design::clone_validated_compilation(sheet.compiled, {});
  system.compilation.definitions.front().system = true;
  EXPECT_EQ(produced(system, page, {}), "prepared schematic graphics require a base Design definition");
  design::internal::compilation::ValidatedCompilation unrealized = design::internal::prepared_design::clone_validated_compilation(sheet.compiled, {});
  unrealized.compilation.definitions.front().schematic.reset();
  EXPECT_EQ(produced(unrealized, page, {}), "prepared schematic realization unavailable");

  // A page whose physical document is not the one its producer context names.
  design::internal::compilation::ValidatedCompilation moved = design::internal::prepared_design::clone_validated_compilation(sheet.compiled, {});
  moved.compilation.definitions.front().schematic->pages.front().physical_document_key = "elsewhere";
  EXPECT_EQ(produced(moved, page, {}), "realized page contradicts its producer-owned physical context");

  // An instance path leads nowhere in a leaf design; one more level than allowed fails first.
  const std::vector<std::string> path{"U1"};
  EXPECT_EQ(graphics_failure(produce_prepared_schematic_graphics(sheet.compiled, sheet.compiled.retained_sources->capture,
                                                           path, page, {})),
            "composite instance path unavailable");
  design::internal::project::ContractLimits flat;
  flat.max_hierarchy_levels = 0;
  EXPECT_EQ(graphics_failure(produce_prepared_schematic_graphics(sheet.compiled, sheet.compiled.retained_sources->capture,
                                                           path, page, flat)),
            "collection_limit at /graphics: graphics relationships exceed limit");

  // The page's document path is a text of the page too.
  design::internal::project::ContractLimits path_limit;
  path_limit.max_string_bytes = sheet.page().document_path.size() - 1;
  ASSERT_GT(path_limit.max_string_bytes, page.size());
  EXPECT_EQ(produced(sheet.compiled, page, path_limit), "string_limit at /graphics: graphics text exceeds limit");

  // The output limit governs the JSON writers.
  design::internal::project::ContractLimits small_output;
  small_output.max_output_bytes = 200;
  EXPECT_EQ(produced(sheet.compiled, page, small_output), "output_too_large at <root>: JSON byte limit exceeded");
}

// The selection is exact: a page the board does not realize, a path into nothing and a child that
// differs from the board's own root in any member are refused.
TEST(PreparedGraphics, ABoardSelectedFromASystemMustBeTheSystemsOwnChild) {
  norvex::testing::ScopedTempDir dir;
  design::internal::assembly_parts::write_project_file(dir.path() / "Bare.PrjPcb", "[Document1]\r\nDocumentPath=Bare.SchDoc\r\n");
  design::internal::assembly_parts::write_project_sheet(dir.path() / "Bare.SchDoc", kBareSheet);
  const fs::path project = platform::canonical_path(dir.path() / "Bare.PrjPcb").value();
  auto board = design::internal::prepared_design::prepare_project_design(project, "design", {}, {});
  ASSERT_TRUE(board) << board.error().message();
  auto system = design::internal::compilation::run_native_compilation(*board, {});
  ASSERT_TRUE(system) << system.error().message();
  const std::vector<std::string> root_path;

  design::internal::project::ContractLimits deep;
  deep.max_recursion_depth = 129;
  EXPECT_EQ(graphics_failure(select_root_design_definition(*board, *system, root_path, "P", deep)),
            "invalid_limits at /max_recursion_depth: limit exceeds default");
  EXPECT_EQ(graphics_failure(select_root_design_definition(*board, *system, root_path, "P", {})),
            "unknown realized schematic page: P");
  EXPECT_EQ(graphics_failure(select_root_design_definition(*board, *system, std::vector<std::string>{"U1"}, "P", {})),
            "composite instance path unavailable");

  design::internal::compilation::ValidatedCompilation changed = design::internal::prepared_design::clone_validated_compilation(*system, {});
  changed.compilation.definitions.front().terminals.emplace_back();
  EXPECT_EQ(graphics_failure(select_root_design_definition(*board, changed, root_path, "P", {})),
            "selected root Design differs from the exact owned child definition");
  design::internal::compilation::ValidatedCompilation composite = design::internal::prepared_design::clone_validated_compilation(*system, {});
  composite.compilation.definitions.front().instances.emplace_back().definition_ref = "D";
  EXPECT_EQ(graphics_failure(select_root_design_definition(*board, composite, root_path, "P", {})),
            "selected root Design differs from the exact owned child definition");

  design::internal::prepared_design::PreparedDesign unowned = std::move(*board);
  unowned.graphics_capture.reset();
  EXPECT_EQ(graphics_failure(select_root_design_definition(unowned, *system, root_path, "P", {})),
            "schematic graphics require an owned file preparation");
}

// A board whose native compile is the system itself, selected at the root: its page is drawn
// from the board's own files to exactly the products its compile from the file gives, under the
// limits of both compilations.
TEST(PreparedGraphics, ABoardSelectedAsTheSystemsRootDrawsItsOwnPage) {
  norvex::testing::ScopedTempDir dir;
  const fs::path folder = dir.path() / "Board";
  design::internal::assembly_parts::write_project_file(folder / "Board.PrjPcb", "[Document1]\r\nDocumentPath=Markers.SchDoc\r\n");
  write_white_sheet(folder / "Markers.SchDoc", kMarkers);
  const fs::path project = platform::canonical_path(folder / "Board.PrjPcb").value();
  auto board = design::internal::prepared_design::prepare_project_design(project, "design", {}, {});
  ASSERT_TRUE(board) << board.error().message();
  auto system = design::internal::compilation::run_native_compilation(*board, {});
  ASSERT_TRUE(system) << system.error().message();
  ASSERT_TRUE(system->compilation.definitions.front().schematic);
  const auto& pages = system->compilation.definitions.front().schematic->pages;
  ASSERT_EQ(pages.size(), 1u);

  const std::vector<std::string> root_path;
  const auto selected = select_root_design_definition(*board, *system, root_path, pages.front().id, {});
  ASSERT_TRUE(selected) << selected.error().message();
  auto from_file = design::internal::compilation::compile_entry_file(project, {}, {});
  ASSERT_TRUE(from_file) << from_file.error().message();
  const auto own = produce_root_design_graphics(*from_file, pages.front().id, {});
  ASSERT_TRUE(own) << own.error().message();
  EXPECT_EQ(selected->paint_ir_json, own->paint_ir_json);
  EXPECT_EQ(selected->paint_bindings_json, own->paint_bindings_json);
  EXPECT_EQ(selected->svg, own->svg);
  EXPECT_EQ(selected->graphics_capture, board->graphics_capture);

  // The selection draws under the smaller of the caller's and the system's limits.
  design::internal::project::ContractLimits small_output;
  small_output.max_output_bytes = 200;
  EXPECT_EQ(graphics_failure(select_root_design_definition(*board, *system, root_path, pages.front().id, small_output)),
            "output_too_large at <root>: JSON byte limit exceeded");
}

// Top places a device sheet through one symbol; the device sheet's page is refused before its
// document is read.
TEST(PreparedGraphics, ADeviceSheetPageIsNotDrawn) {
  norvex::testing::ScopedTempDir dir;
  const fs::path folder = dir.path() / "Board";
  design::internal::assembly_parts::write_project_file(folder / "Board.PrjPcb",
                                     "[Design]\r\nHierarchyMode=0\r\n[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
                                     "[DeviceSheet1]\r\nDocumentPath=Dev.SchDoc\r\n");
  design::internal::assembly_parts::write_project_sheet(
      folder / "Top.SchDoc", {"|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|UniqueID=SYM",
                              "|RECORD=32|OwnerIndex=1|Text=D", "|RECORD=33|OwnerIndex=1|Text=Dev.SchDoc"});
  design::internal::assembly_parts::write_project_sheet(folder / "Dev.SchDoc", kMarkers);
  auto compiled = design::internal::compilation::compile_entry_file(folder / "Board.PrjPcb", {}, {});
  ASSERT_TRUE(compiled) << compiled.error().message();
  ASSERT_TRUE(compiled->compilation.definitions.front().schematic);
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  std::vector<std::string> refusals;
  for (const auto& page : pages) {
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    if (drawn) continue;
    const auto* unsupported = std::get_if<SchematicGraphicsError::Unsupported>(&drawn.error().kind);
    ASSERT_NE(unsupported, nullptr) << drawn.error().message();
    const auto* appearance =
        std::get_if<schematic::SourceRenderError::UnsupportedAppearance>(&unsupported->error.kind);
    ASSERT_NE(appearance, nullptr);
    refusals.push_back(page.document_path.substr(page.document_path.rfind('/') + 1) + " " +
                       std::string(appearance->reason) + " " + std::to_string(appearance->slot));
  }
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(std::find(refusals.begin(), refusals.end(), "Dev.SchDoc unqualified_prepared_device_sheet_paint_context 0"),
            refusals.end())
      << ::testing::PrintToString(refusals);
}

}  // namespace
}  // namespace norvex::prepared_graphics

namespace norvex::prepared_graphics {
namespace {

// The written hierarchy (Top places Channel four times through one repeated symbol and Leaf twice
// through two symbols): every realized page passes the drawing's checks up to the painter and its
// import, each repeated page against its own physical document, and the capture keeps the
// documents of the compile.
TEST(PreparedGraphics, EveryPageOfAWrittenHierarchyReachesThePainter) {
  norvex::testing::ScopedTempDir dir;
  const fs::path folder = design::internal::assembly_parts::write_hierarchical_project(dir.path());
  auto compiled = design::internal::compilation::compile_entry_file(folder / "Board.PrjPcb", {}, {});
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& capture = compiled->retained_sources->capture;
  ASSERT_TRUE(capture->compiled_documents);
  EXPECT_EQ(capture->compiled_documents->logical_document_ids.size(), 3u);
  EXPECT_EQ(capture->compiled_documents->physical_documents.size(), 7u);
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  std::map<std::string, int> per_document;
  for (const auto& page : pages) {
    ++per_document[fs::path(page.document_path).filename().string()];
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    if (drawn) continue;
    const auto* unsupported = std::get_if<SchematicGraphicsError::Unsupported>(&drawn.error().kind);
    ASSERT_NE(unsupported, nullptr) << page.document_path << ": " << drawn.error().message();
    const auto* appearance = std::get_if<schematic::SourceRenderError::UnsupportedAppearance>(&unsupported->error.kind);
    ASSERT_NE(appearance, nullptr);
    // Any refusal here is the painter's or its import's (the written components carry no
    // constructor comment, which the import refuses), not the device-sheet check's.
    EXPECT_NE(appearance->reason, "unqualified_prepared_device_sheet_paint_context") << page.document_path;
  }
  EXPECT_EQ(per_document, (std::map<std::string, int>{{"Channel.SchDoc", 4}, {"Leaf.SchDoc", 2}, {"Top.SchDoc", 1}}));
}

}  // namespace
}  // namespace norvex::prepared_graphics
