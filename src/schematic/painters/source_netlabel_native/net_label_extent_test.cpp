#include "schematic/painters/source_netlabel_native/net_label_extent.hpp"

#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::schematic {
namespace {

TEST(NetLabelExtent, PlacesTheBoxByJustificationAndTurnsItAboutTheLocation) {
  struct Case {
    std::uint8_t justification;
    std::uint8_t orientation;
    NetLabelExtent expected;
  };
  // A 4-unit text is 3200000 wide; the location (1000000, 2000000) is added last.
  const Case cases[] = {
      {4, 0, {200000, 1500000, 1800000, 2500000}},   // centre, middle
      {0, 0, {1000000, 2000000, 2600000, 3000000}},  // left, bottom: [0, w/2]
      {8, 0, {-600000, 1000000, 1000000, 2000000}},  // right, top
      {0, 1, {0, 2000000, 1000000, 3600000}},        // a quarter turn puts the height on x
      {0, 2, {-600000, 1000000, 1000000, 2000000}},  // a half turn negates both extents
      {0, 3, {1000000, 400000, 2000000, 2000000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(net_label_extent(1000000, 2000000, 4, c.justification, c.orientation), c.expected)
        << int(c.justification) << "/" << int(c.orientation);
  }
}

TEST(NetLabelExtent, ReadsTheRecordsLocationAndCountsUtf16Units) {
  // "é" is one UTF-16 unit in two bytes, the emoji two units in four.
  auto parsed = sch::parse_schematic_record(sch::testing::record(
      "|RECORD=25|Location.X=10|Location.X_Frac=5|Location.Y=20|Justification=4|Text=a\xc3\xa9\xf0\x9f\x98\x80"));
  ASSERT_TRUE(parsed.has_value());
  const auto* label = parsed->get_if<sch::SchRecordVariant::NetLabel>();
  ASSERT_NE(label, nullptr);
  // Four units: the same box as above, around (1000005, 2000000).
  EXPECT_EQ(net_label_extent(*label), (NetLabelExtent{200005, 1500000, 1800005, 2500000}));
}

TEST(NetLabelExtent, WrapsInThirtyTwoBitsFarOut) {
  const NetLabelExtent box = net_label_extent(2147483000, 0, 1, 0, 0);
  EXPECT_EQ(box.left, 2147483000);
  EXPECT_EQ(box.right, static_cast<std::int32_t>(2147483000u + 400000u));
  EXPECT_LT(box.right, 0);
}

TEST(StripBackslashes, KeepsEveryOtherByteInOrder) {
  std::string out = "x";
  strip_backslashes(out, "R\\S\\T\\ \xc3\xa9\\");
  EXPECT_EQ(out, "xRST \xc3\xa9");
}

}  // namespace
}  // namespace norvex::schematic
