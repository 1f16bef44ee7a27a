/*
 * Checks number formatting by itself, then the room texts of small projects. The projects are
 * written as documents with their sheet symbols, passed through the physical stage and read back
 * from document_rooms by document number, where 0 is the top sheet. The last test calls
 * build_document_rooms directly so that it can choose the limit for a single text.
 */
#include "design/internal/physical_hierarchy/rooms.hpp"

#include <gtest/gtest.h>

#include "design/internal/physical_hierarchy/physical_test_support.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using testing::DocumentSpec;
using testing::hierarchy_options;
using testing::physical;

TEST(FormattedIndex, LettersAndDigits) {
  struct Case {
    std::uint64_t value;
    const char* letters;
  };
  // The pairs 26 and 27, 52 and 53, 702 and 703 lie on both sides of a carry, and the largest
  // value fills all 14 letters.
  for (const Case& c : std::initializer_list<Case>{{0, ""},
                                                  {1, "A"},
                                                  {26, "Z"},
                                                  {27, "AA"},
                                                  {52, "AZ"},
                                                  {53, "BA"},
                                                  {702, "ZZ"},
                                                  {703, "AAA"},
                                                  {UINT64_MAX, "GKGWBYLWRXTLPO"}}) {
    EXPECT_EQ(FormattedIndex::letters(c.value).view(), c.letters) << c.value;
  }
  // Values below 1 have no letter form. 28 is one full round of 26 plus 2, hence AB.
  EXPECT_EQ(FormattedIndex::letters_signed(-3).view(), "");
  EXPECT_EQ(FormattedIndex::letters_signed(28).view(), "AB");
  EXPECT_EQ(FormattedIndex::decimal(0).view(), "0");
  EXPECT_EQ(FormattedIndex::decimal(UINT64_MAX).view(), "18446744073709551615");
  // The lowest value is the one whose magnitude does not fit a signed 64-bit integer.
  EXPECT_EQ(FormattedIndex::signed_decimal(INT64_MIN).view(), "-9223372036854775808");
}

// The room names of one document's paths.
std::vector<std::string> room_names(const PhysicalHierarchy& hierarchy, std::uint64_t document) {
  // A path without a room name still adds an empty text, so positions match the paths. The
  // document number is not range-checked.
  std::vector<std::string> names;
  for (const auto& room : hierarchy.document_rooms[document]) names.push_back(room.room_name);
  return names;
}

// Sets the three options that room naming reads. Unless a test says otherwise, indexing is new and
// levels are joined by an underscore.
project::ProjectOptions styled(std::int32_t style, bool new_indexing = true, std::string separator = "_") {
  auto options = hierarchy_options("HIERARCHICAL", new_indexing);
  options.channel_room_naming_style = style;
  options.channel_room_level_separator = std::move(separator);
  return options;
}

TEST(RoomDetails, TopLevelAndSinglyPlacedInstances) {
  auto result = physical({{"Top.SchDoc", {{"U1", "Sub", ""}}}, {"Sub.SchDoc", {}}});
  ASSERT_TRUE(result) << result.error().structured();
  const RoomDetails& top = result->document_rooms[0][0];
  // The four numbering fields are copied from the record under test, so this comparison checks
  // only the first five texts.
  EXPECT_EQ(top, (RoomDetails{"", "", "1", "A", "", top.sheet_number, top.document_number,
                              top.physical_document_number, top.physical_sheet_number}));
  // Sub is placed once, so no level of its path leads to a document with several paths and the
  // room name stays empty. The other texts are filled in all the same.
  const RoomDetails& sub = result->document_rooms[1][0];
  EXPECT_EQ(sub.room_name, "");
  EXPECT_EQ(sub.channel_prefix, "U1");
  EXPECT_EQ(sub.channel_index, "1");
  EXPECT_EQ(sub.channel_alpha, "A");
  EXPECT_EQ(sub.sheet_designator, "U1");
}

TEST(RoomDetails, RoomNamesByStyle) {
  // U1 and U2 differ by name, so neither clashes and the names stand unchanged. In same_name both
  // symbols are U1, which forces the differentiator to be added.
  const std::vector<DocumentSpec> plain{{"Top.SchDoc", {{"U1", "Sub", "a"}, {"U2", "Sub", "b"}}}, {"Sub.SchDoc", {}}};
  const std::vector<DocumentSpec> same_name{{"Top.SchDoc", {{"U1", "Sub", "a"}, {"U1", "Sub", "b"}}}, {"Sub.SchDoc", {}}};
  // With the old indexing, channels 1 to 4 map straight to A to D. The from_zero project reaches
  // the same letters with new indexing, where 0 + 1 = 1 gives A.
  const std::vector<DocumentSpec> members{{"Top.SchDoc", {{"REPEAT(CH,1,4)", "Sub", ""}}}, {"Sub.SchDoc", {}}};
  const std::vector<DocumentSpec> from_zero{{"Top.SchDoc", {{"REPEAT(CH,0,3)", "Sub", ""}}}, {"Sub.SchDoc", {}}};
  const std::vector<DocumentSpec> three{{"Top.SchDoc", {{"REPEAT(CH,1,3)", "Sub", ""}}}, {"Sub.SchDoc", {}}};
  struct Case {
    const char* name;
    const std::vector<DocumentSpec>* documents;
    std::int32_t style;
    bool new_indexing;
    std::vector<std::string> rooms;
  };
  // Styles 2, 5 and -1 give equal names here, because a single level without letters is copied
  // from the instance name. Style 4 picks letters since the only level has depth 0.
  for (const Case& c : std::initializer_list<Case>{
           {"plain symbols are named by their designators, style 1", &plain, 1, true, {"U1", "U2"}},
           {"plain symbols are named by their designators, style 3", &plain, 3, true, {"U1", "U2"}},
           {"one designator on two symbols, style 0", &same_name, 0, true, {"U11", "U12"}},
           {"one designator on two symbols, style 1", &same_name, 1, true, {"U1A", "U1B"}},
           {"members by letters", &members, 1, false, {"CHA", "CHB", "CHC", "CHD"}},
           {"members from zero by letters", &from_zero, 1, true, {"CHA", "CHB", "CHC", "CHD"}},
           {"members by name, style 0", &three, 0, false, {"CH1", "CH2", "CH3"}},
           {"members by name, style 2", &three, 2, false, {"CH1", "CH2", "CH3"}},
           {"members by name, style 5", &three, 5, false, {"CH1", "CH2", "CH3"}},
           {"members by name, negative style", &three, -1, false, {"CH1", "CH2", "CH3"}},
           {"members by letters, style 3", &three, 3, false, {"CHA", "CHB", "CHC"}},
           {"members by letters at even depth, style 4", &three, 4, false, {"CHA", "CHB", "CHC"}},
       }) {
    SCOPED_TRACE(c.name);
    auto result = physical(*c.documents, styled(c.style, c.new_indexing));
    ASSERT_TRUE(result) << result.error().structured();
    // Document 1 is Sub, the repeated sheet in each of these projects.
    EXPECT_EQ(room_names(*result, 1), c.rooms);
  }
}

TEST(RoomDetails, RoomsBelowAChannelJoinTheLevels) {
  // Leaf is reached through two levels, and Mid already has four paths, so the room level is 0 and
  // the joined names start with the channel.
  const std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"REPEAT(CH,1,4)", "Mid", ""}}},
                                            {"Mid.SchDoc", {{"U5", "Leaf", ""}}},
                                            {"Leaf.SchDoc", {}}};
  auto joined = physical(documents, styled(2, true, "_"));
  ASSERT_TRUE(joined) << joined.error().structured();
  // CH takes the channel value as it stands, and U5 takes its ordinal plus one: channel 1 and
  // ordinal 0 give CH1_U51.
  EXPECT_EQ(room_names(*joined, 2), (std::vector<std::string>{"CH1_U51", "CH2_U52", "CH3_U53", "CH4_U54"}));
  const RoomDetails& second = joined->document_rooms[2][1];
  // These texts describe the last level alone, so the channel above shows only in the room name.
  EXPECT_EQ(second.channel_prefix, "U5");
  EXPECT_EQ(second.channel_index, "2");
  EXPECT_EQ(second.channel_alpha, "B");
  EXPECT_EQ(second.sheet_designator, "U5");

  // Style 3 writes every level by letters (the channel value plus one with new indexing);
  // a negative style joins like style 2; style 0 names by the last level's differentiator.
  auto lettered = physical(documents, styled(3, true, "-"));
  ASSERT_TRUE(lettered);
  // The second path has channel value 2, and 2 + 1 = 3 gives C. Its ordinal 1 becomes 2 and gives
  // B.
  EXPECT_EQ(room_names(*lettered, 2)[1], "CHC-U5B");
  auto negative = physical(documents, styled(-7, true, ""));
  ASSERT_TRUE(negative);
  // An empty separator puts the parts directly next to each other.
  EXPECT_EQ(room_names(*negative, 2)[1], "CH2U52");
  auto differentiated = physical(documents, styled(0));
  ASSERT_TRUE(differentiated);
  EXPECT_EQ(room_names(*differentiated, 2), (std::vector<std::string>{"U51", "U52", "U53", "U54"}));
}

TEST(RoomDetails, RoomTextAtThePerTextLimit) {
  // The longest text a room of Sub holds is its room name "ROOM2" (or "ROOM1").
  const std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"ROOM1", "Sub", ""}, {"ROOM2", "Sub", ""}}},
                                            {"Sub.SchDoc", {}}};
  // Both stages are run once with the usual limits, and their results then feed each direct call,
  // so only the limit for one text changes.
  auto hierarchy = testing::logical(documents);
  auto result = physical(documents);
  ASSERT_TRUE(result);
  const auto rooms = [&](std::uint64_t per_text) {
    project::DesignLimits limits;
    limits.generated_string_bytes = per_text;
    // A fresh budget for each call keeps the two runs from sharing a count.
    RunningCount budget = generated_text_total(UINT64_MAX, 0);
    return build_document_rooms(hierarchy, result->entries, result->document_paths, styled(0), limits, budget);
  };
  EXPECT_TRUE(rooms(5));
  auto refused = rooms(4);
  ASSERT_FALSE(refused);
  // The prefix and the sheet designator are five bytes long too, but the room name is made first
  // and so is the text the error names. The texts "1" and "A" of the top sheet fit within 4.
  EXPECT_NE(refused.error().structured().find("resource: \"room_name\", actual: 5, limit: 4"), std::string::npos);
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
