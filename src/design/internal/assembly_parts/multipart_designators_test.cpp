/*
 * Exercises two collectors on sheet inputs made by hand. The first test follows multipart
 * designators into the sheet and project sets and checks the bytes charged for their keys. The
 * second follows sheet entries, ports and compile masks into the interface of a document and its
 * sheet symbol.
 */
#include "design/internal/assembly_parts/multipart_designators.hpp"

#include <gtest/gtest.h>

#include "design/internal/assembly_parts/interface_sheet_symbols.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

// Each tuple is the designator, the declared part count and the current part id.
sources::SheetInput sheet(std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> components) {
  sources::SheetInput input;
  for (auto& [designator, parts, id] : components) {
    local_scalar::LocalComponent component;
    component.designator = designator;
    component.part_count = parts;
    component.current_part_id = id;
    input.local_scalar_source.components.push_back(std::move(component));
  }
  return input;
}

TEST(MultipartDesignators, DocumentAndProjectSets) {
  // U1 and u1 share a key, so the first sheet holds two of its parts. U2 has one part on each
  // sheet and qualifies only for the project, through part 2. U? and U1? are not annotated and R1
  // declares two parts, so they are skipped. U5 has ids 0 and 1, too low for either set.
  const std::vector<sources::SheetInput> inputs = {
      sheet({{"U1", 3, 1}, {"u1", 3, 2}, {"U2", 3, 1}, {"U?", 3, 2}, {"R1", 2, 2}, {"U5", 3, 0}, {"U5", 3, 1}}),
      sheet({{"U2", 3, 2}, {"U3", 3, 2}, {"U1?", 4, 3}}),
  };
  const auto assigned = assign_multipart_designators(inputs, 64, 1000).value();
  const rows::MultipartDesignators& sets = assigned.designators;
  EXPECT_EQ(sets.local_multipart_designators[0], (rows::MultipartDesignatorSet{"U1"}));
  EXPECT_TRUE(sets.local_multipart_designators[1].empty());
  EXPECT_EQ(sets.project_multipart_designators, (rows::MultipartDesignatorSet{"U1", "U2", "U3"}));
  // Five components count on the first sheet and two on the second, each with a key of two bytes.
  EXPECT_EQ(assigned.generated_bytes, 2u * 7);  // every counted component, seen before or not
  // Six keys make 12 bytes and fit; the seventh brings the total to 14 and is refused.
  EXPECT_EQ(assign_multipart_designators(inputs, 64, 13).error().structured(),
            limit_exceeded("compiler_assembly", "total_generated_string_bytes", 14, 13).structured());
  // Without sources nothing is charged, so even a limit of zero holds.
  EXPECT_TRUE(assign_multipart_designators({}, 64, 0).value().designators.project_multipart_designators.empty());
}

TEST(InterfaceSheetSymbols, EntriesUnderAnyIdentityAndMasksByWholeUnits) {
  logical_hierarchy::LogicalHierarchy hierarchy;
  hierarchy.documents.resize(1);
  hierarchy.documents[0].logical_document_id = "logical:0:top";
  logical_hierarchy::LogicalSheetSymbol symbol;
  symbol.logical_sheet_symbol_id = "LS";
  symbol.logical_document_id = "logical:0:top";
  symbol.source_object_id = "UID";
  symbol.source_occurrence_id = "UID";
  symbol.source_position = {1, 10, 10};
  hierarchy.sheet_symbols = {symbol};
  sources::SheetInput input;
  local_aggregate::AggregateItem entry;
  entry.kind = local_aggregate::AggregateItemKind::SheetEntry;
  entry.name = "CLK";
  // The parent matches the symbol's source identities, not its logical id LS.
  entry.parent = "UID";
  entry.points = {{1, 2, 0, 0}};
  // Copied from the entry, parent included, yet it lands among the document's ports: the kind
  // decides. Its object id becomes the source identity, which the entry, having none, leaves
  // empty.
  local_aggregate::AggregateItem port = entry;
  port.kind = local_aggregate::AggregateItemKind::Port;
  port.object_id = "P";
  // An item without points gives no entry, so the symbol ends with one and not two.
  local_aggregate::AggregateItem pointless = entry;
  pointless.points.clear();
  input.local_aggregate_source.items = {entry, port, pointless};
  input.local_aggregate_source.compile_masks = {{0, 0, 1000000, 1000000}, {0, 0, 1000000, 2000000}};
  const std::vector<sources::SheetInput> inputs = {input};
  const auto result = collect_interface_sheet_symbols(hierarchy, inputs).value();
  ASSERT_EQ(result.documents.size(), 1u);
  ASSERT_EQ(result.documents[0].ports.size(), 1u);
  EXPECT_EQ(result.documents[0].ports[0].source_identity, "P");
  ASSERT_EQ(result.sheet_symbols[0].entries.size(), 1u);
  EXPECT_EQ(result.sheet_symbols[0].entries[0].source_identity, std::nullopt);
  EXPECT_FALSE(result.sheet_symbols[0].masked);  // (10, 10) lies on the first mask's edge, inside the second
  // Both earlier masks end at x = 1000000 and leave the symbol unmasked; a corner one unit further
  // in both directions covers it.
  input.local_aggregate_source.compile_masks = {{0, 0, 1000001, 1000001}};
  EXPECT_TRUE(collect_interface_sheet_symbols(hierarchy, std::vector<sources::SheetInput>{input})->sheet_symbols[0].masked);

  // No document has this id, and the whole call fails rather than leaving the symbol out.
  hierarchy.sheet_symbols[0].logical_document_id = "logical:9:gone";
  EXPECT_EQ(collect_interface_sheet_symbols(hierarchy, inputs).error().structured(),
            invariant_failed("compiler_assembly", "interface sheet-symbol owner is absent").structured());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
