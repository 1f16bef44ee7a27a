#include "sch/fields/field_key.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::sch {
namespace {

TEST(FieldKey, ComposesKeysOfAnyLength) {
  const std::string long_name(100, 'n');
  struct Case {
    FieldKey key;
    std::string text;
    std::string upper;
  };
  const Case cases[] = {
      {FieldKey{}, "", ""},
      {FieldKey{"Location", ".", "X", "_Frac"}, "Location.X_Frac", "LOCATION.X_FRAC"},
      {FieldKey{"", "Designator", "_CustomColor"}, "Designator_CustomColor", "DESIGNATOR_CUSTOMCOLOR"},
      {twin_field_key("Text"), "%UTF8%Text", "%UTF8%TEXT"},
      // Longer than the space in place: kept whole, and a copy is still the same key.
      {FieldKey{long_name, ".x"}, long_name + ".x", std::string(100, 'N') + ".X"},
  };
  for (const Case& c : cases) {
    const FieldKey copy = c.key;
    EXPECT_EQ(copy.view(), c.text);
    EXPECT_EQ(c.key.upper().view(), c.upper);
  }
}

}  // namespace
}  // namespace norvex::sch
