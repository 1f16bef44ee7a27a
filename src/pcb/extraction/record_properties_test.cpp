/*
 * Checks the record property helpers with small tables of inputs and expected results, and follows
 * one list from its building through its editing. Inputs with embedded NULs are std::string
 * literals, because a plain C string would end at the first NUL and hide the case.
 */
#include "pcb/extraction/record_properties.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;

TEST(RecordProperties, PrimitiveIndices) {
  // 9223372036854775807.5 has no exact double and rounds to 2^63, the first value out of range.
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"2.9", 2}, {"-0.5", 0}, {"-1", std::nullopt}, {" 4 \0\0"s, 4}, {"", std::nullopt},
      {"x", std::nullopt}, {"1e30", std::nullopt}, {"nan", std::nullopt}, {"9223372036854775807.5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_primitive_index(text), expected) << text;
}

TEST(RecordProperties, ListsKeepFirstPositionAndLastValue) {
  PropertyPairs list = record_property_list("|A=1|B=2|A=3\0"s);
  EXPECT_EQ(list, (PropertyPairs{{"A", "3"}, {"B", "2"}}));
  set_record_property(list, "B", "9");
  set_record_property(list, "C", "");
  EXPECT_EQ(list, (PropertyPairs{{"A", "3"}, {"B", "9"}, {"C", ""}}));
}

TEST(RecordProperties, FindsTheFirstKeyIgnoringCaseBeforeANul) {
  EXPECT_EQ(find_record_property("|LAYER=TOP|layer=BOTTOM", "layer"), "TOP");
  EXPECT_EQ(find_record_property("|A=1\0|LAYER=TOP"s, "LAYER"), std::nullopt);
  // A key that merely begins with the searched one is no match.
  EXPECT_EQ(find_record_property("|LAYERS=TOP", "LAYER"), std::nullopt);
}

TEST(RecordProperties, PrimitiveKindNames) {
  const std::pair<std::string, std::optional<std::uint8_t>> cases[] = {
      {"COMPONENTBODY", 12}, {" track\t", 4}, {"Arc", 1}, {"region", 11}, {"Component Body", std::nullopt},
      {"Polygon", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(primitive_kind_from_name(name), id) << name;
}

TEST(RecordProperties, NormalizedDegrees) {
  struct Case {
    double angle;
    double plain;
    double full_turn;
  };
  const Case cases[] = {
      {-90, 270, 270}, {359.9999999, 0, 360}, {720, 0, 360}, {372.5, 12.5, 12.5}, {45.5, 45.5, 45.5}, {0, 0, 360},
  };
  for (const Case& c : cases) {
    // Exact comparison works because the snapped results are whole degrees, and 12.5 and 45.5 are
    // exact in binary.
    EXPECT_EQ(normalize_degrees(c.angle, false), c.plain) << c.angle;
    EXPECT_EQ(normalize_degrees(c.angle, true), c.full_turn) << c.angle;
  }
}

}  // namespace
}  // namespace norvex::pcb::extraction
