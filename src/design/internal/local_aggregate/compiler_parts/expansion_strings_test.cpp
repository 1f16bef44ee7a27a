/*
 * Checks the exact byte counts charged for generated texts and the numbering of aggregate
 * identities. The charging tests use small limits, and successive calls on one state share its
 * running total, so their order matters to the expected numbers.
 */
#include "design/internal/local_aggregate/compiler_parts/expansion_strings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "design/internal/local_aggregate/compiler_parts/aggregate_identity.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

AggregateCompileState state_with(std::uint64_t per_text, std::uint64_t total) {
  project::DesignLimits limits;
  limits.generated_string_bytes = per_text;
  limits.total_generated_string_bytes = total;
  return AggregateCompileState(limits);
}

TEST(GeneratedStrings, EachTextThenTheRunningTotal) {
  AggregateCompileState state = state_with(5, 12);
  // The running total is 5 after "BUS.A", 7 after "_A", and still 7 after the empty copy.
  EXPECT_EQ(join_generated_string(state, "BUS", '.', "A").value(), "BUS.A");
  EXPECT_EQ(state.total_generated_string_bytes.used, 5u);
  EXPECT_EQ(join_generated_string(state, "", '_', "A").value(), "_A");
  EXPECT_EQ(copy_generated_string(state, "").value(), "");
  EXPECT_EQ(state.total_generated_string_bytes.used, 7u);
  // Six bytes exceed the limit of 5, and the refusal leaves the total at 7, so the next five bytes
  // just reach 12.
  EXPECT_EQ(copy_generated_string(state, "ABCDEF").error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"generated_string_bytes\", actual: 6, limit: 5, "
            "source_identity: None }");
  EXPECT_EQ(copy_generated_string(state, "ABCDE").value(), "ABCDE");
  EXPECT_EQ(state.total_generated_string_bytes.used, 12u);
  // Two empty sides still cost the separator's one byte, and 12 + 1 = 13 is over the total.
  EXPECT_EQ(join_generated_string(state, "", '.', "").error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"total_generated_string_bytes\", actual: 13, "
            "limit: 12, source_identity: None }");
  EXPECT_EQ(state.total_generated_string_bytes.used, 12u);

  const std::string_view texts[] = {"name", "", "id"};
  AggregateCompileState listed = state_with(5, 100);
  EXPECT_EQ(charge_generated_string_bytes(listed, texts).value(), (std::vector<std::string>{"name", "", "id"}));
  EXPECT_EQ(listed.total_generated_string_bytes.used, 6u);
}

TEST(GeneratedStrings, ConcatenationIsNotCharged) {
  EXPECT_EQ(concat_expansion_strings("harness_entry", ":", "X", "fallback_harness_endpoint_id").value(),
            "harness_entry:X");
}

TEST(AggregateIdentity, CountsInHexOfAtLeastTwelveDigits) {
  AggregateCompileState state = state_with(30, 1000);
  // The fixed parts take 18 bytes and the digits 12, which fills the limit of 30 exactly.
  auto zero = format_aggregate_identity(state, "bus-carrier");
  EXPECT_EQ(zero.value(), "local-bus-carrier-000000000000");
  EXPECT_EQ(state.total_generated_string_bytes.used, 30u);
  state.bus_carrier_sequence = 20;
  // The number is the sum of the counters: 20 + 6 = 26, hexadecimal 1a.
  state.harness_member_sequence = 6;
  EXPECT_EQ(format_aggregate_identity(state, "bus-carrier").value(), "local-bus-carrier-00000000001a");
  // Adding the 26 gives 2 to the power 48, which needs thirteen digits. The short kind takes 8 +
  // 13 = 21 bytes and fits; the longer one needs 18 + 13 = 31.
  state.bus_member_sequence = (std::uint64_t{1} << 48) - 26;
  EXPECT_EQ(format_aggregate_identity(state, "b").value(), "local-b-1000000000000");
  EXPECT_EQ(format_aggregate_identity(state, "bus-carrier").error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"generated_string_bytes\", actual: 31, limit: 30, "
            "source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
