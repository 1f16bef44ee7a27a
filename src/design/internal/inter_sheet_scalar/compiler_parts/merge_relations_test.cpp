/*
 * Pins down the rules that callers of the merge operations rely on: which root survives a join,
 * when generated bytes are charged, and which sheet-entry identities count as well formed. The
 * first two tests carry state from one call to the next, so their expectations hold only in the
 * order written.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_relations.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

// Gives each id its own root at its position. The index views the strings, so the caller's vector
// has to outlive the closure.
MergeClosure closure_of(const std::vector<std::string>& ids) {
  MergeClosure closure;
  for (std::uint32_t i = 0; i < ids.size(); ++i) {
    closure.identities.insert(ids[i], i);
    closure.parents.push_back(i);
  }
  return closure;
}

TEST(MergeClosure, TheFirstNetsRootWinsAndAJoinedPairJoinsNoMore) {
  const std::vector<std::string> ids{"A", "B", "C", "D"};
  MergeClosure closure = closure_of(ids);
  EXPECT_EQ(union_physical_nets(closure, "A", "B"), true);
  EXPECT_EQ(union_physical_nets(closure, "B", "C"), true);
  // C and A already meet at root 0 through B, so nothing is joined.
  EXPECT_EQ(union_physical_nets(closure, "C", "A"), false);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(closure.root_of(i), 0u) << ids[i];
  EXPECT_EQ(closure.root_of(3), 3u);
  // D's root takes A's set under it when D comes first.
  EXPECT_EQ(union_physical_nets(closure, "D", "C"), true);
  // B now reaches D in two steps, from 1 to 0 and from 0 to 3.
  EXPECT_EQ(closure.root_of(1), 3u);
  // "E" was never entered, so the join fails although "A" is known.
  EXPECT_EQ(union_physical_nets(closure, "A", "E").error().structured(),
            "Invariant { phase: \"inter_sheet_scalar\", reason: \"inter-sheet merge relation references an unknown "
            "physical net\" }");
}

TEST(GeneratedString, ChargesEachTextWithinBothCeilings) {
  std::uint64_t total = 0;
  EXPECT_EQ(concat_generated_string({"ab", "cd"}, 4, 6, total), "abcd");
  EXPECT_EQ(total, 4u);
  // The total limit of 100 leaves only the ceiling on one text to fail. The refused five bytes are
  // not charged: the next text brings the total from 4 to exactly 6, which is still allowed.
  EXPECT_EQ(concat_generated_string({"abcde"}, 4, 100, total).error().structured(),
            "LimitExceeded { phase: \"inter_sheet_scalar\", resource: \"generated_string_bytes\", actual: 5, limit: 4, "
            "source_identity: None }");
  EXPECT_EQ(concat_generated_string({"ab"}, 4, 6, total), "ab");
  // An empty text costs nothing and succeeds even with the total at its limit.
  EXPECT_EQ(concat_generated_string({"", ""}, 4, 6, total), "");
  EXPECT_EQ(concat_generated_string({"x"}, 4, 6, total).error().structured(),
            "LimitExceeded { phase: \"inter_sheet_scalar\", resource: \"total_generated_string_bytes\", actual: 7, "
            "limit: 6, source_identity: None }");
  EXPECT_EQ(total, 6u);
}

TEST(SheetEntryOrderKey, ReadsSymbolAndEntryNumbers) {
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* id;
    SheetEntryOrderKey key;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"sheet_symbol:12:entry:3", {12, 3, 7}},
           {"sheet_symbol:+12:entry:3", {12, 3, 7}},
           {"sheet_symbol:18446744073709551615:entry:0", {kLast, 0, 7}},
           {"sheet_symbol:18446744073709551616:entry:0", {kLast, kLast, 7}},
           {"sheet_symbol:12:entry:", {kLast, kLast, 7}},
           {"sheet_symbol::entry:3", {kLast, kLast, 7}},
           {"sheet_symbol:1a:entry:3", {kLast, kLast, 7}},
           {"sheet_symbol:-1:entry:3", {kLast, kLast, 7}},
           {"sheet_symbol:+:entry:3", {kLast, kLast, 7}},
           {" sheet_symbol:12:entry:3", {kLast, kLast, 7}},
           {"sheet_symbol:12", {kLast, kLast, 7}},
       }) {
    EXPECT_EQ(sheet_entry_order_key(7, c.id), c.key) << c.id;
  }
  // Numbers are compared, not text: 9 comes before 10, though "10" would sort before "9" as a
  // string.
  EXPECT_LT(sheet_entry_order_key(0, "sheet_symbol:9:entry:1"), sheet_entry_order_key(0, "sheet_symbol:10:entry:0"));
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
