/*
 * Checks that only whole, exact texts match: listed codes pass, while a changed capital, a
 * trailing space, the empty text and unlisted codes fail.
 */
#include "schematic/source/source_view/appearance_reasons.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic {
namespace {

TEST(ListedAppearanceReasons, ExactTextsOnly) {
  EXPECT_TRUE(is_listed_appearance_reason("nonfinite_text_measurement"));
  EXPECT_TRUE(is_listed_appearance_reason("unsupported_font_metrics"));
  EXPECT_TRUE(is_listed_appearance_reason("unqualified_native_document_parameter_lower_scope"));
  // Begins like several listed codes, so a match by prefix would wrongly accept it.
  EXPECT_FALSE(is_listed_appearance_reason("unqualified_native_font_resolution"));
  EXPECT_FALSE(is_listed_appearance_reason("Nonfinite_text_measurement"));
  EXPECT_FALSE(is_listed_appearance_reason("nonfinite_text_measurement "));
  EXPECT_FALSE(is_listed_appearance_reason(""));
  EXPECT_FALSE(is_listed_appearance_reason("unimplemented_source_family"));
}

}  // namespace
}  // namespace norvex::schematic
