/*
 * Checks the designator helpers with literal inputs and expected texts: the two format expansions
 * run in sequence, the trailing digit split, the charged copy, the sheet symbol row and the walk
 * over hierarchy entries. The fixture functions return fresh values, so a test can alter its own
 * row without touching another. Budget tests read the `used` count after a call to see what was
 * charged, including after a refusal. Several errors are compared by their structured text, so a
 * change to its wording or field order shows up here.
 */
#include "design/internal/physical_hierarchy/designators.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace norvex::design::internal::physical_hierarchy {
namespace {

// Two values hold placeholders themselves, which makes the replacement order visible:
// $ChannelIndex comes after $RoomName and is still expanded inside it, while $RoomName has already
// been handled when $SheetNumber brings it in.
RoomDetails room() {
  RoomDetails details;
  details.room_name = "$ChannelIndex";
  details.channel_prefix = "CH";
  details.channel_index = "2";
  details.channel_alpha = "B";
  details.sheet_designator = "U_Amp";
  details.sheet_number = "$RoomName";
  details.document_number = "D.2";
  return details;
}

TEST(ChannelDesignator, FormatsExpandWithRoomAndComponentParts) {
  struct Case {
    const char* format;
    const char* designator;
    const char* expected;
  };
  // The second row shows both stages: the room step turns
  // "$ComponentPrefix$ChannelIndex$ComponentIndex" into "$ComponentPrefix2$ComponentIndex", and
  // the component step makes "R217" of it. "$ComponentIndexes" gives "17es" because
  // $ComponentIndex is replaced before the shorter $Component; the other way round, it would
  // become "R17Indexes".
  for (const Case& c : std::initializer_list<Case>{
           {"$Component_$ChannelAlpha", "U12", "U12_B"},
           {"$ComponentPrefix$ChannelIndex$ComponentIndex", "R17", "R217"},
           {"$Component", "R17", "R17"},
           {"FIXED", "R17", "FIXED"},
           {"$roomname", "R17", "$roomname"},
           {"$RoomName", "R17", "2"},               // a later placeholder inside an earlier value
           {"$SheetNumber", "R17", "$RoomName"},    // never an earlier one
           {"$ComponentIndexes", "R17", "17es"},
           {"$DocumentNumber-$SheetDesignator", "R1", "D.2-U_Amp"},
       }) {
    // The room step leaves component placeholders in the text, and its result is the input of the
    // component step.
    auto expanded = expand_sheet_designator_format(c.format, room(), 64);
    ASSERT_TRUE(expanded) << c.format;
    const DesignatorSplit split = split_trailing_digits(c.designator);
    // The prefix is the leading part of the designator, so its size in bytes is the split position
    // the second expansion expects.
    auto result = expand_component_designator_format(std::move(*expanded), c.designator, split.prefix.size(), 64);
    ASSERT_TRUE(result) << c.format;
    EXPECT_EQ(*result, c.expected) << c.format;
  }
}

TEST(ChannelDesignator, EveryStepMustFitTheLimit) {
  // 5 bytes fit; "$ChannelPrefix" alone is 14, above a limit of 10 before any replacement.
  auto format = expand_sheet_designator_format("$ChannelPrefix", room(), 10);
  ASSERT_FALSE(format);
  EXPECT_EQ(format.error().structured(),
            "LimitExceeded { phase: \"physical_hierarchy\", resource: \"physical_symbol_physical_designator\", actual: "
            "14, limit: 10, source_identity: None }");
  // The limit is inclusive: the 14 bytes of the placeholder pass a limit of 14.
  EXPECT_TRUE(expand_sheet_designator_format("$ChannelPrefix", room(), 14));
  // Growing past the limit fails at that step even when a later one would shorten the text.
  RoomDetails long_room = room();
  // The value is three times 13 bytes, 39 in all, and exceeds 20 at the $RoomName step. The later
  // $ChannelAlpha step would have left only "BBB".
  long_room.room_name = "$ChannelAlpha$ChannelAlpha$ChannelAlpha";
  auto grown = expand_sheet_designator_format("$RoomName", long_room, 20);
  ASSERT_FALSE(grown);
  EXPECT_NE(grown.error().structured().find("actual: 39, limit: 20"), std::string::npos);
}

TEST(ChannelDesignator, TrailingDigitSplit) {
  struct Case {
    const char* designator;
    const char* prefix;
    const char* index;
  };
  // The scan runs from the end and stops at the first character that is not an accepted digit. In
  // "R1" followed by U+1D7CE it stops at once, so the 1 stays in the prefix too; with a 7 after
  // that character, only the 7 is index.
  for (const Case& c : std::initializer_list<Case>{
           {"R12", "R", "12"},
           {"12", "", "12"},
           {"R", "R", ""},
           {"", "", ""},
           {"R1A", "R1A", ""},
           {"R\u0661\u0662", "R", "\u0661\u0662"},          // Arabic-Indic digits
           {"R1\U0001D7CE", "R1\U0001D7CE", ""},            // a digit beyond U+FFFF ends the index
           {"R\U0001D7CE7", "R\U0001D7CE", "7"},
       }) {
    const DesignatorSplit split = split_trailing_digits(c.designator);
    EXPECT_EQ(split.prefix, c.prefix) << c.designator;
    EXPECT_EQ(split.index, c.index) << c.designator;
  }
}

// Keeps the room details next to the rows because the request holds only a raw pointer to them;
// the row has to outlive the request that points into it.
struct SymbolRow {
  PhysicalDocument owner;
  PhysicalDocument child;
  logical_hierarchy::LogicalSheetSymbol symbol;
  RoomDetails owner_room = room();
};

// The child's source path is left unset on purpose for the caller: the designator test expects it
// to be absent from the built row, and the entry count test fills it in.
SymbolRow symbol_row() {
  SymbolRow row;
  row.owner.id = "physical:0:D1";
  row.owner.logical_document_id = "D1";
  row.child.id = "physical:0:D1:child:S1:repeat:2";
  row.child.logical_document_id = "D2";
  row.child.file_name = "Sub.SchDoc";
  row.child.instance_path = "Top\\CH2";
  row.child.channel_index = 2;
  row.symbol.logical_sheet_symbol_id = "S1";
  row.symbol.source_object_id = "ABCD";
  row.symbol.source_position.entry_count = 3;
  return row;
}

TEST(PhysicalSheetSymbolRow, Designators) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> repeat_index;
    std::optional<std::string_view> repeat_prefix;
    const char* format;
    std::uint64_t members;
    bool suppress;
    const char* logical;
    const char* physical;
  };
  // With repeat index 3 and prefix "CH" the logical designator is "CH3", and
  // "$Component_$ChannelAlpha" then gives "CH3_B". The two "X$Component" rows would give "XCH3" if
  // the format were applied; a single member or a top-level owner prevents that. An empty format
  // also leaves the physical designator equal to the logical one.
  for (const Case& c : std::initializer_list<Case>{
           {"repeat member", 3, "CH", "$Component_$ChannelAlpha", 4, false, "CH3", "CH3_B"},
           {"no prefix", 7, std::nullopt, "", 4, false, "7", "7"},
           {"negative member", -2, "CH", "", 4, false, "CH-2", "CH-2"},
           {"one member keeps the logical designator", 3, "CH", "X$Component", 1, false, "CH3", "CH3"},
           {"top-level owner keeps the logical designator", 3, "CH", "X$Component", 4, true, "CH3", "CH3"},
           {"plain instance", std::nullopt, std::nullopt, "$ComponentPrefix$ChannelIndex$ComponentIndex", 2, false,
            "R17", "R217"},
       }) {
    SCOPED_TRACE(c.name);
    SymbolRow row = symbol_row();
    SheetSymbolDesignatorRequest request;
    request.repeat_index = c.repeat_index;
    // Set in every case, but it reaches the result only where there is no repeat index; otherwise
    // the designator is made from prefix and number.
    request.designator = "R17";
    request.room_details = &row.owner_room;
    request.channel_designator_format = c.format;
    request.repeat_prefix = c.repeat_prefix;
    request.channel_member_count = c.members;
    request.suppress_channel_format = c.suppress;
    // The first argument is the limit and the second the amount already used, so this budget
    // starts at zero and cannot be what makes a case fail.
    RunningCount budget = generated_text_total(UINT64_MAX, 0);
    auto built = build_physical_sheet_symbol("id", row.owner, row.child, row.symbol, request, 64, budget);
    ASSERT_TRUE(built) << built.error().structured();
    EXPECT_EQ(built->logical_designator, c.logical);
    EXPECT_EQ(built->physical_designator, c.physical);
    EXPECT_EQ(built->child_channel_index, 2);
    EXPECT_EQ(built->entry_count, 3);
    EXPECT_EQ(built->child_logical_document_id, "D2");
    EXPECT_FALSE(built->child_source_path.has_value());  // the child's path is empty
    EXPECT_EQ(built->owner_physical_document_id, "physical:0:D1");
    EXPECT_EQ(built->child_physical_instance_path, "Top\\CH2");
  }
}

// The row is the compiled design's: its entry count is signed and its child texts absent when
// empty, with the same charges as before.
TEST(PhysicalSheetSymbolRow, EntryCountIsSignedAndEmptyChildTextsAbsent) {
  SymbolRow row = symbol_row();
  SheetSymbolDesignatorRequest request;
  request.designator = "R17";
  request.room_details = &row.owner_room;
  row.child.source_path = "sub/Sub.SchDoc";
  // The largest count that still fits the signed field of the row.
  row.symbol.source_position.entry_count = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  RunningCount budget = generated_text_total(UINT64_MAX, 0);
  auto built = build_physical_sheet_symbol("id", row.owner, row.child, row.symbol, request, 64, budget);
  ASSERT_TRUE(built) << built.error().structured();
  EXPECT_EQ(built->entry_count, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(built->child_source_path, "sub/Sub.SchDoc");
  // Remembered as the baseline from which the cost of the two child texts is worked out below.
  const std::uint64_t charged = budget.used;

  row.child.logical_document_id.clear();
  row.child.source_path.clear();
  RunningCount without = generated_text_total(UINT64_MAX, 0);
  auto bare = build_physical_sheet_symbol("id", row.owner, row.child, row.symbol, request, 64, without);
  ASSERT_TRUE(bare) << bare.error().structured();
  EXPECT_FALSE(bare->child_logical_document_id.has_value());
  EXPECT_FALSE(bare->child_source_path.has_value());
  // The difference is exactly the two cleared texts: 2 bytes for "D2" and 14 for "sub/Sub.SchDoc".
  // An absent text costs nothing.
  EXPECT_EQ(without.used, charged - 2 - 14);

  // One more is 2^63, which no longer fits. The untouched budget afterwards shows that the count
  // is checked before any text is charged.
  row.symbol.source_position.entry_count += 1;
  RunningCount again = generated_text_total(UINT64_MAX, 0);
  auto refused = build_physical_sheet_symbol("id", row.owner, row.child, row.symbol, request, 64, again);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            invariant_failed("physical_hierarchy", "sheet symbol entry count is outside Int64").structured());
  EXPECT_EQ(again.used, 0u);
}

TEST(PhysicalSheetSymbolRow, ChargedCopyNeedsTheWholeLengthInTheBudget) {
  // Two bytes are used already, so copying "abc" brings the total to 5, exactly the limit.
  RunningCount exact = generated_text_total(5, 2);
  auto copied = copy_designator_text("abc", "physical_symbol_logical_designator", 64, exact);
  ASSERT_TRUE(copied);
  EXPECT_EQ(exact.used, 5u);
  RunningCount short_by_one = generated_text_total(4, 2);
  auto refused = copy_designator_text("abc", "physical_symbol_logical_designator", 64, short_by_one);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            "LimitExceeded { phase: \"physical_hierarchy\", resource: \"total_generated_string_bytes\", actual: 5, "
            "limit: 4, source_identity: None }");
  // A refused copy charges nothing, although the error reports the total of 5 that it would have
  // reached.
  EXPECT_EQ(short_by_one.used, 2u);
  // The per-text limit always names the physical designator.
  auto long_text = copy_designator_text("abc", "physical_symbol_logical_designator", 2, exact);
  ASSERT_FALSE(long_text);
  EXPECT_NE(long_text.error().structured().find("resource: \"physical_symbol_physical_designator\", actual: 3"),
            std::string::npos);
}

TEST(ReachableDocuments, EachDocumentOnceByTheFirstEntry) {
  // A and B both lead from document 0 to 1, C from 1 to 2, and D from 2 back to 0, so the input
  // holds a duplicate link and a cycle.
  const std::vector<HierarchyEntry> entries{{"A", 0, 1, 0, -1, -1}, {"B", 0, 1, 0, -1, -1}, {"C", 1, 2, 0, -1, -1},
                                            {"D", 2, 0, 0, -1, -1}};
  auto index = index_entries(entries, 3, EntryEnd::Parent, "test");
  ASSERT_TRUE(index);
  std::vector<std::uint8_t> visited(3, 0);
  std::vector<PhysicalOccurrenceRow> out;
  ASSERT_TRUE(collect_reachable_documents(0, std::nullopt, entries, *index, visited, out));
  // Document 1 is recorded with entry 0 and not with entry 1, and D adds no row because document 0
  // was marked at the start. The last number of each row is its position in the list.
  EXPECT_EQ(out, (std::vector<PhysicalOccurrenceRow>{{std::nullopt, std::nullopt, 0, 0, 0},
                                                      {std::nullopt, 0, 1, 0, 1},
                                                      {std::nullopt, 2, 2, 0, 2}}));
  // Starting at a document already marked succeeds and appends nothing, so one `visited` vector
  // can serve several starts.
  ASSERT_TRUE(collect_reachable_documents(1, std::nullopt, entries, *index, visited, out));
  EXPECT_EQ(out.size(), 3u);
  // Only documents 0 to 2 exist here, so a start of 3 is an error and not an empty result.
  auto outside = collect_reachable_documents(3, std::nullopt, entries, *index, visited, out);
  ASSERT_FALSE(outside);
  EXPECT_NE(outside.error().structured().find("physical occurrence path does not end at its logical document"),
            std::string::npos);
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
