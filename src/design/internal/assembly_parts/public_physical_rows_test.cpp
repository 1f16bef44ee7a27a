/*
 * Builds small hierarchies and symbols by hand and checks the copied rows, the exact bytes charged
 * and the structured errors. Each case that depends on a byte total starts with its own
 * StringBudget, because charges add up across calls.
 */
#include "design/internal/assembly_parts/public_physical_rows.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace norvex::design::internal::assembly_parts {
namespace {

TEST(PublicPhysicalRows, DocumentsAreCopiedWithTheirLastLevelIndex) {
  physical_hierarchy::PhysicalHierarchy hierarchy;
  physical_hierarchy::PhysicalDocument top;
  top.id = "P0";
  top.room_name = "ROOM";
  top.ordinal = 0;
  physical_hierarchy::PhysicalDocument channel = top;
  channel.id = "P1";
  channel.ordinal = 1;
  channel.parent_id = "P0";
  channel.channel_value = 2;
  physical_hierarchy::PhysicalDocument beyond = top;
  beyond.id = "P2";
  beyond.ordinal = 7;
  // The ordinals are 0, 1 and 7 with only two occurrences below, so the third document finds none
  // and still gets a row.
  hierarchy.rows.documents = {top, channel, beyond};
  hierarchy.occurrences = {{std::nullopt, std::nullopt, 0, 0, 0}, {0, 0, 1, 0, 1}};
  physical_hierarchy::PathLevel level;
  level.channel_value = 3;
  // The outer list goes by logical document, the next by path and the innermost by level. Only the
  // second document has a level to read.
  hierarchy.document_paths = {{{}}, {{level}}};
  StringBudget budget;
  const auto rows = build_public_physical_documents(hierarchy, budget).value();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].last_level_index, std::nullopt);  // a path without levels
  EXPECT_EQ(rows[1].last_level_index, 3);
  EXPECT_EQ(rows[2].last_level_index, std::nullopt);  // no occurrence at its ordinal
  EXPECT_EQ(rows[1].repeat_value, 2);  // the channel key, read by the parent sheet interface
  EXPECT_FALSE(rows[0].repeat_value.has_value());
  EXPECT_EQ(rows[1].parent_id, "P0");
  EXPECT_FALSE(rows[0].parent_id.has_value());
  EXPECT_EQ(rows[1].physical_room_name, "ROOM");
  // Each document charges 2 bytes for its id and 4 for ROOM, and the second adds 2 for its parent
  // id: 20 in all. Empty texts and absent optionals add nothing.
  EXPECT_EQ(budget.total_generated_string_bytes_used, 3u * (2 + 4) + 2);

  // One above the largest Int64. It sits in the last document, so two good rows before it do not
  // save the build.
  hierarchy.rows.documents[2].ordinal = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  StringBudget again;
  EXPECT_EQ(build_public_physical_documents(hierarchy, again).error().structured(),
            invariant_failed("compiler_assembly", "compiled count is outside Int64").structured());
}

// The hierarchy holds the count signed already (its range is checked where the row is built).
TEST(PublicPhysicalRows, SheetSymbolEntryCountIsSigned) {
  physical_hierarchy::PhysicalSheetSymbol symbol;
  symbol.id = "S";
  // The largest value shows that the count passes through unchanged.
  symbol.entry_count = std::numeric_limits<std::int64_t>::max();
  StringBudget budget;
  EXPECT_EQ(build_public_physical_sheet_symbols({symbol}, budget)->at(0).entry_count,
            std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(build_public_physical_sheet_symbols({}, budget).value().empty());
}

TEST(PublicPhysicalRows, AnUnresolvedChildHasNoDocumentIdOrPath) {
  physical_hierarchy::PhysicalSheetSymbol resolved;
  resolved.id = "S1";
  resolved.child_logical_document_id = "L";
  resolved.child_source_path = "C.SchDoc";
  physical_hierarchy::PhysicalSheetSymbol unresolved;
  unresolved.id = "S2";
  StringBudget budget;
  const auto rows = build_public_physical_sheet_symbols({resolved, unresolved}, budget).value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].child_logical_document_id, "L");
  EXPECT_EQ(rows[0].child_source_path, "C.SchDoc");
  EXPECT_FALSE(rows[1].child_logical_document_id.has_value());
  EXPECT_FALSE(rows[1].child_source_path.has_value());
  // S1 charges 2, L charges 1, the path 8 and S2 another 2, which makes 13. The unresolved child
  // adds nothing.
  EXPECT_EQ(budget.total_generated_string_bytes_used, 2u + 1 + 8 + 2);

  // The child path is charged in field order: a ceiling it alone passes refuses it.
  StringBudget tight;
  // The id and logical child id use 3 of these 10 bytes. The path needs 8 more, so the error
  // reports 11 against 10.
  tight.limits.total_generated_string_bytes = 2 + 1 + 7;
  EXPECT_EQ(build_public_physical_sheet_symbols({resolved}, tight).error().structured(),
            limit_exceeded("compiler_assembly", "total_generated_string_bytes", 11, 10).structured());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
