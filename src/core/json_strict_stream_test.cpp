#include "core/json_strict_stream.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::core {
namespace {

StrictJsonLimits roomy() {
  return StrictJsonLimits{1 << 20, 128, 1000, 1000, 1000, 1000, 1 << 20};
}

std::optional<StrictJsonFault> check(std::initializer_list<std::string_view> pieces, const StrictJsonLimits& limits) {
  StrictJsonStream stream(limits);
  for (std::string_view piece : pieces) EXPECT_TRUE(stream.write(piece));
  return stream.finish();
}

// Faults outrank one another by kind, not by place: the input ceiling, then a byte-order mark,
// then the first UTF-8 fault however late, then the first fault of the JSON. UTF-8 places count
// from the start of the whole text, also for a sequence that a piece boundary cuts.
TEST(StrictJsonStream, ReportsTheHighestKindOfFaultFirst) {
  StrictJsonLimits small = roomy();
  small.max_input_bytes = 7;
  EXPECT_EQ(check({"[01,", "\"\xFF\"]"}, small), (StrictJsonFault{"input_too_large", "", "JSON input byte limit exceeded"}));
  EXPECT_EQ(check({"\xEF\xBB", "\xBF[01"}, roomy()), (StrictJsonFault{"json_bom", "", "UTF-8 BOM is forbidden"}));
  EXPECT_EQ(check({"[01,\"\xE2\x82", "(\"]"}, roomy()),
            (StrictJsonFault{"invalid_utf8", "", "invalid utf-8 sequence of 2 bytes from index 5"}));
  EXPECT_EQ(check({"[1,\"\xF0\x9F", "\x98"}, roomy()),
            (StrictJsonFault{"invalid_utf8", "", "incomplete utf-8 byte sequence from index 4"}));
  EXPECT_EQ(check({"[1,\"\xF0\x9F", "\x98\x80\"]"}, roomy()), std::nullopt);
  EXPECT_EQ(check({"{\"a~/b\":[0,01]}"}, roomy()), (StrictJsonFault{"invalid_json", "/a~0~1b/1", "leading zero in number"}));
}

// Only the token being read and the open objects' keys are kept, so a long text of small values
// goes through however it is cut, and each object's keys are dropped when it closes.
TEST(StrictJsonStream, ChecksALongTextWithoutHoldingIt) {
  StrictJsonLimits limits = roomy();
  limits.max_json_values = 1'000'000;
  limits.max_array_elements = 1'000'000;
  limits.max_object_members = 1'000'000;
  limits.max_total_string_bytes = 1'000'000;
  StrictJsonStream stream(limits);
  ASSERT_TRUE(stream.write("["));
  for (int i = 0; i < 100'000; ++i) ASSERT_TRUE(stream.write(i == 0 ? "{\"k\":1}" : ",{\"k\":1}"));
  ASSERT_TRUE(stream.write("]"));
  EXPECT_EQ(stream.finish(), std::nullopt);
}

}  // namespace
}  // namespace norvex::core
