/*
 * Checks the field lookup on a record with a repeated key, an escaped value and a key that is
 * absent.
 */
#include "design/internal/annotation/record_field_value.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norvex::design::internal::annotation {
namespace {

TEST(RecordFieldValue, LastFieldOfTheKeyIgnoringAsciiCase) {
  // The bytes C2 A6 are the UTF-8 broken bar, which the lookup turns back into a pipe.
  const std::vector<KeyedRecordField> fields = {{"TEXT", "TEXT", "a"}, {"TEXT", "Text", "b"}, {"NAME", "Name", "x\xC2\xA6y"}};
  EXPECT_EQ(find_record_field_value(fields, "text"), "b");
  EXPECT_EQ(find_record_field_value(fields, "name"), "x|y");
  EXPECT_EQ(find_record_field_value(fields, "other"), std::nullopt);
}

}  // namespace
}  // namespace norvex::design::internal::annotation
