/*
 * Checks which names read as bus ranges, what members a range yields, how the member ceiling
 * applies and which names count as members. The parser's result has two layers that the tests look
 * at separately: the outer one is empty on an error, the inner one when the name is simply no
 * range. Member names are produced through a helper that walks the range in its own order.
 */
#include "design/internal/local_aggregate/range/bus_range.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::local_aggregate {
namespace {

std::vector<std::string> members(const BusRange& range) {
  std::vector<std::string> out;
  for (std::uint64_t k = 0; k < range.member_count(); ++k) {
    std::string name;
    range.append_member_name(name, k);
    // The length is computed apart from the text, so each generated name also checks that the two
    // agree.
    EXPECT_EQ(name.size(), range.member_name_length(k));
    out.push_back(name);
  }
  return out;
}

TEST(BusRange, ReadsOnlyWellFormedExpressions) {
  struct Case {
    const char* name;
    bool range;
  };
  for (const Case& c : std::initializer_list<Case>{{"D[0..7]", true},
                                                   {"D[ 0 .. 7 ]", true},
                                                   {"D[+0..7]", true},
                                                   {"D[7..0]", true},
                                                   {"D[\u00a00..7\u3000]", true},
                                                   {"D[-0..3]", true},
                                                   {"D[0:7]", false},
                                                   {"D[0..]", false},
                                                   {"D[a..7]", false},
                                                   {"D[0..7..9]", false},
                                                   {"D[-1..7]", false},
                                                   {"D0..7", false},
                                                   {"A[B[1..2]", false},
                                                   {"D[0 1..2]", false},
                                                   {"D[+..2]", false},
                                                   {"D[0..2147483648]", false},
                                                   {"D]0..7[", false}}) {
    auto parsed = parse_bus_range(c.name, 65536, "local_aggregate");
    // Names that are no range must still come back without an error, so this holds for every row.
    ASSERT_TRUE(parsed.has_value()) << c.name;
    EXPECT_EQ(parsed->has_value(), c.range) << c.name;
  }
}

TEST(BusRange, MembersFollowTheWrittenOrder) {
  struct Case {
    const char* name;
    const char* prefix;
    std::vector<std::string> members;
  };
  // Names are made from the numbers, not the written digits, so "007" yields "Q7". Text after the
  // "]" does not reach the member names, and an empty prefix leaves bare numbers.
  for (const Case& c : std::initializer_list<Case>{
           {"D[0..3]X", "D", {"D0", "D1", "D2", "D3"}},
           {"D[7..4]", "D", {"D7", "D6", "D5", "D4"}},
           {"D[3..3]", "D", {"D3"}},
           {"[0..2]", "", {"0", "1", "2"}},
           {"Q[007..8]", "Q", {"Q7", "Q8"}},
       }) {
    auto parsed = parse_bus_range(c.name, 65536, "local_aggregate");
    ASSERT_TRUE(parsed.has_value() && parsed->has_value()) << c.name;
    EXPECT_EQ((*parsed)->prefix, c.prefix);
    EXPECT_EQ(members(**parsed), c.members) << c.name;
  }
  // The ceiling limits how many members there are, not how large their numbers may be: one member
  // numbered 2147483647 fits a limit of 1.
  auto widest = parse_bus_range("W[2147483647..2147483647]", 1, "local_aggregate");
  ASSERT_TRUE(widest.has_value() && widest->has_value());
  EXPECT_EQ(members(**widest), std::vector<std::string>{"W2147483647"});
}

TEST(BusRange, CountAboveTheCeilingFailsWithTheCallersPhase) {
  // The ceiling is inclusive: 0 to 7 makes 8 members and passes, 0 to 8 makes 9 and fails.
  EXPECT_TRUE(parse_bus_range("D[0..7]", 8, "local_aggregate")->has_value());
  EXPECT_EQ(parse_bus_range("D[0..8]", 8, "inter_sheet_scalar").error().structured(),
            "LimitExceeded { phase: \"inter_sheet_scalar\", resource: \"bus_members_per_expression\", actual: 9, "
            "limit: 8, source_identity: None }");
  // Even the smallest range has one member, so a limit of 0 refuses it.
  EXPECT_FALSE(parse_bus_range("D[3..3]", 0, "local_aggregate").has_value());
  // The largest count a range can have fits the widest ceiling.
  auto all = parse_bus_range("D[2147483647..0]", UINT64_MAX, "local_aggregate");
  ASSERT_TRUE(all.has_value() && all->has_value());
  // Counting both ends gives 2147483647 + 1, one more than a signed 32-bit number holds. The last
  // member has index 2147483647 and brings the descending range down to 0.
  EXPECT_EQ((*all)->member_count(), 2147483648u);
  EXPECT_EQ((*all)->member(2147483647), 0u);
}

TEST(BusRange, MembershipTakesDigitsAfterTheExactPrefix) {
  // The prefix views the string literal, so the copied range stays usable after the parse result
  // is gone.
  const BusRange up = **parse_bus_range("D[0..7]", 65536, "local_aggregate");
  const BusRange down = **parse_bus_range("D[7..0]", 65536, "local_aggregate");
  struct Case {
    const char* name;
    bool member;
  };
  // "D005" is a member although the range itself writes "D5". The prefix is compared with case,
  // and a sign or trailing letter is not a digit. The longest number does not fit 64 bits and is
  // refused.
  for (const Case& c : std::initializer_list<Case>{{"D5", true},
                                                   {"D005", true},
                                                   {"D0", true},
                                                   {"D7", true},
                                                   {"D8", false},
                                                   {"d5", false},
                                                   {"D", false},
                                                   {"D+5", false},
                                                   {"D5A", false},
                                                   {"D99999999999999999999999", false}}) {
    // Both directions must agree, since membership does not depend on the order of the bounds.
    EXPECT_EQ(parse_prefixed_index(up, c.name), c.member) << c.name;
    EXPECT_EQ(parse_prefixed_index(down, c.name), c.member) << c.name;
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
