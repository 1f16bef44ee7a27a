/*
 * Checks how companion records are grouped, how damaged streams are cut short and counted, and how
 * hidden arc angles and framed payloads are written. The stream tests assemble header and data
 * bytes, pass them through companions_of, which parses a whole board from them, and look up the
 * result by kind and index. Records are built with a string suffix that keeps the NUL at their end
 * as part of the payload.
 */
#include "pcb/extraction/extraction_companions.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;
using testing::framed;
using testing::u32;

// The companions borrow from their board, which the reading keeps alive beside them.
struct Read {
  // Held by pointer so the board keeps its address when a Read is moved. Being declared first, it
  // is also destroyed after the companions that refer to it.
  std::unique_ptr<PcbDocument> board;
  ExtractionCompanions companions;
};

Read companions_of(std::initializer_list<std::pair<std::string, std::string>> streams) {
  auto board = parse_pcbdoc(testing::inventory_of(streams));
  // EXPECT is used because ASSERT needs a function that returns void.
  EXPECT_TRUE(board);
  // The board goes to its final place before it is read, so the borrowed records refer to the
  // object that is kept.
  Read read{std::make_unique<PcbDocument>(std::move(*board)), {}};
  auto companions = read_extraction_companions(*read.board);
  EXPECT_TRUE(companions) << companions.error().message();
  read.companions = std::move(*companions);
  return read;
}

// The views still point into the board, so the Read must stay alive while they are compared.
std::vector<std::string_view> payloads(const std::vector<CompanionRecord>& records) {
  std::vector<std::string_view> out;
  for (const CompanionRecord& r : records) out.push_back(r.record.payload);
  return out;
}

TEST(ExtractionCompanions, RecordsAreGroupedByThePrimitiveTheyName) {
  // Padding and letter case around the kind do not matter, and the index 3.7 counts as 3, so `a`
  // and `b` land under one key in stream order. The orphan between them names no kind and is
  // dropped.
  const std::string a = "|OBJECTID= track |PRIMITIVEINDEX=3\0"s;
  const std::string b = "|OBJECTID=Track|PRIMITIVEINDEX=3.7|X=1\0"s;
  const std::string orphan = "|PRIMITIVEINDEX=3\0"s;
  const std::string mask = "|OBJECTID=Arc|PRIMITIVEINDEX=4\0"s;
  const Read read = companions_of({
      {"SharedUnion/Header", u32(3)},
      {"SharedUnion/Data", framed(a) + framed(orphan) + framed(b)},
      {"CustomMaskShapes/Header", "\x01\x00"s},  // a short header supplies only its bytes
      {"custommaskshapes/data", framed(mask)},     // found ignoring case
  });
  const ExtractionCompanions& c = read.companions;
  ASSERT_EQ(c.shared_union.size(), 1u);
  EXPECT_EQ(payloads(c.shared_union.at({4, 3})), (std::vector<std::string_view>{a, b}));
  // Mask records always name a Pad.
  EXPECT_EQ(payloads(c.custom_mask_shapes.at({2, 4})), (std::vector<std::string_view>{mask}));
  // Dropping the orphan does not count as leaving it out, since it was framed and read without
  // trouble.
  EXPECT_EQ(c.records_left_out, 0u);
}

// The record after h1 and h2 is found under its own key, which shows that both frames were
// consumed with the first. Its count of -1 is taken as none.
TEST(ExtractionCompanions, HiddenFramesFollowTheirRecord) {
  const std::string with_hidden = "|OBJECTID=Arc|PRIMITIVEINDEX=0|HIDDENPRIMITIVESCOUNT=2\0"s;
  const std::string plain = "|OBJECTID=Pad|PRIMITIVEINDEX=1|HIDDENPRIMITIVESCOUNT=-1\0"s;
  const Read read = companions_of({
      {"SharedUnion/Header", u32(2)},
      {"SharedUnion/Data", framed(with_hidden) + framed("h1") + framed("h2") + framed(plain)},
  });
  const ExtractionCompanions& c = read.companions;
  const auto& arc = c.shared_union.at({1, 0});
  ASSERT_EQ(arc.size(), 1u);
  ASSERT_EQ(arc[0].hidden_frames.size(), 2u);
  EXPECT_EQ(arc[0].hidden_frames[1].payload, "h2");
  EXPECT_TRUE(c.shared_union.at({2, 1})[0].hidden_frames.empty());
}

TEST(ExtractionCompanions, AMalformedStreamKeepsItsReadablePrefixAndCountsTheRest) {
  const std::string first = "|OBJECTID=Fill|PRIMITIVEINDEX=0\0"s;
  const std::string hidden = "|OBJECTID=Fill|PRIMITIVEINDEX=1|HIDDENPRIMITIVESCOUNT=2\0"s;
  struct Case {
    std::string header;
    std::string data;
    std::size_t kept;
    std::uint64_t left_out;
  };
  // In the second row the record with one of two frames is given up, so 3 - 1 = 2 are left out
  // although its own bytes were readable. In the third, a length of 99 with 5 bytes behind it
  // leaves out 1.
  const Case cases[] = {
      {u32(5), framed(first) + framed(first) + framed(first), 3, 0},  // the data simply ends
      {u32(3), framed(first) + framed(hidden) + framed("h1"), 1, 2},  // a hidden frame is missing
      {u32(2), framed(first) + u32(99) + "short", 1, 1},              // a record runs past the end
  };
  for (const Case& c : cases) {
    const Read read = companions_of({{"SharedUnion/Header", c.header}, {"SharedUnion/Data", c.data}});
    std::size_t kept = 0;
    // Sums over the groups, because the repeated record shares one key and the table's size would
    // be too small.
    for (const auto& [key, records] : read.companions.shared_union) kept += records.size();
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(read.companions.records_left_out, c.left_out);
  }
  // Data without a header reads nothing.
  EXPECT_TRUE(companions_of({{"SharedUnion/Data", framed(first)}}).companions.shared_union.empty());
}

TEST(ExtractionCompanions, ExtendedInformationIsKeyedByItsPrimitive) {
  const Read read = companions_of({
      {"ExtendedPrimitiveInformation/Header", u32(2)},
      {"ExtendedPrimitiveInformation/Data",
       framed("|PRIMITIVEOBJECTID=Pad|PRIMITIVEINDEX=2|TYPE=Mask\0"s) + framed("|PRIMITIVEINDEX=2\0"s)},
  });
  const ExtractionCompanions& c = read.companions;
  ASSERT_EQ(c.extended_information.size(), 1u);
  EXPECT_EQ(c.extended_information.at({2, 2}).size(), 1u);
}

TEST(ExtractionCompanions, HiddenArcAngles) {
  auto angles = hidden_arc_angle_properties("|STARTANGLE=30|ENDANGLE=120", 90, true, true);
  ASSERT_TRUE(angles);
  EXPECT_EQ(*angles, (std::vector<std::pair<std::string, std::string>>{{"STARTANGLE", "330"}, {"ENDANGLE", "60"}}));
  // Rotation alone: 100.5 - 10 = 90.5 and 190 - 10 = 180, with the order unchanged.
  auto plain = hidden_arc_angle_properties("|STARTANGLE=100.5|ENDANGLE=190", 10, false, false);
  ASSERT_TRUE(plain);
  EXPECT_EQ((*plain)[0].second, "90.5");
  EXPECT_EQ((*plain)[1].second, "180");

  // The first two rows fail on their span, 360 and 0; the last two on an endpoint that is missing
  // or not finite. The field name tells the two reasons apart.
  const std::pair<std::string, std::string_view> refused[] = {
      {"|STARTANGLE=10|ENDANGLE=370", "shared_union_hidden_span"},
      {"|STARTANGLE=10|ENDANGLE=10", "shared_union_hidden_span"},
      {"|STARTANGLE=10", "shared_union_hidden_angles"},
      {"|STARTANGLE=10|ENDANGLE=inf", "shared_union_hidden_angles"},
  };
  for (const auto& [text, field] : refused) {
    auto failed = hidden_arc_angle_properties(text, 0, false, false);
    ASSERT_FALSE(failed) << text;
    EXPECT_EQ(failed.error().context().field, field) << text;
  }
}

TEST(ExtractionCompanions, FramedPayloads) {
  // The length counts the payload alone, so 3 bytes of text make 7 framed bytes.
  EXPECT_EQ(frame_companion_payload("abc"), u32(3) + "abc");
}

}  // namespace
}  // namespace norvex::pcb::extraction
