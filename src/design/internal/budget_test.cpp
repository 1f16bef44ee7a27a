/*
 * Checks ceilings, running totals, charged texts, reservations, field copying and text hashing,
 * mostly by comparing whole structured error texts. Each refusal is paired with a look at the
 * counter, which must not have moved. Several tests run many calls against one counter, so each
 * expectation starts from the total the calls before it left, and reordering them changes the
 * numbers. Other tests walk tables of cases that set the counter anew for each row.
 */
#include "design/internal/budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "design/internal/allocation_site.hpp"
#include "core/seeded_hash.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal {
namespace {

// As a ceiling this value cannot be exceeded, so a charge against it can fail only by wrapping.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// No overflow_operation is given; the wrap case below therefore also shows that the default name
// is checked_add.
CountRule tests_rule(std::uint64_t limit) {
  return {.phase = "local_scalar",
          .resource = "name_resolution_candidate_tests",
          .overflow_resource = "name_resolution_candidate_tests",
          .limit = limit};
}

TEST(CandidateTests, FailOnTheFirstTestPastTheCeilingWithoutMovingTheCount) {
  struct Case {
    std::uint64_t used, limit, tests;
    const char* error;  // empty when the charge passes
  };
  // The row {3, 5, 4} has room for two tests, so the third fails and actual is 6 although the
  // batch would end at 7. In the last row one test brings the count to the largest value and the
  // second would wrap.
  for (const Case& c : std::initializer_list<Case>{
           {0, 3, 3, ""},
           {3, 3, 1,
            "LimitExceeded { phase: \"local_scalar\", resource: \"name_resolution_candidate_tests\", actual: 4, "
            "limit: 3, source_identity: None }"},
           // A charge of several tests fails where the first of them one at a time would.
           {3, 5, 4,
            "LimitExceeded { phase: \"local_scalar\", resource: \"name_resolution_candidate_tests\", actual: 6, "
            "limit: 5, source_identity: None }"},
           {0, 0, 0, ""},
           {kMax - 1, kMax, 2,
            "ArithmeticOverflow { phase: \"local_scalar\", resource: \"name_resolution_candidate_tests\", "
            "operation: \"checked_add\", source_identity: None }"},
       }) {
    // A fresh copy per row lets the charge move it while c.used keeps the starting value for
    // comparison.
    std::uint64_t used = c.used;
    auto charged = charge_tests(used, tests_rule(c.limit), c.tests);
    if (*c.error == '\0') {
      EXPECT_TRUE(charged) << c.used << " " << c.tests;
      EXPECT_EQ(used, c.used + c.tests);
    } else {
      ASSERT_FALSE(charged) << c.used << " " << c.tests;
      EXPECT_EQ(charged.error().structured(), c.error);
      // Even the tests that would have passed are not counted when the batch is refused: the row
      // {3, 5, 4} stays at 3, not 5.
      EXPECT_EQ(used, c.used);
    }
  }
}

TEST(RunningTotals, AcceptTheCeilingAndReportTheNewTotalAboveIt) {
  RunningCount total{.rule = {.phase = "local_scalar",
                              .resource = "terminals",
                              .overflow_resource = "local_connectivity_count",
                              .limit = 10},
                     .used = 4};
  // 4 plus 6 lands exactly on the ceiling of 10, which is still accepted.
  EXPECT_TRUE(total.add(6));
  EXPECT_EQ(total.used, 10u);
  auto over = total.add(1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().structured(),
            "LimitExceeded { phase: \"local_scalar\", resource: \"terminals\", actual: 11, limit: 10, source_identity: None }");
  // The refused total of 11 appears in the error only; the count stays at 10.
  EXPECT_EQ(total.used, 10u);
  // With the ceiling out of reach, adding kMax to 10 can fail only by wrapping. The error then
  // carries local_connectivity_count, the overflow resource, and not terminals.
  total.rule.limit = kMax;
  auto wrapped = total.add(kMax);
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().structured(),
            "ArithmeticOverflow { phase: \"local_scalar\", resource: \"local_connectivity_count\", operation: "
            "\"checked_add\", source_identity: None }");
}

TEST(ChargedText, ChecksTheTextThenTheTotalBeforeCopying) {
  RunningCount total{.rule = {.phase = "compiler_assembly",
                              .resource = "total_generated_string_bytes",
                              .overflow_resource = "total_generated_string_bytes",
                              .limit = 8},
                     .used = 3};
  // Three different resource names let each error show which check produced it.
  const TextCharge charge{
      .per_text_limit = 4, .length_resource = "generated_string_bytes", .allocation_resource = "public_item_name"};
  // Four bytes are exactly the ceiling on one text, and the total goes from 3 to 7.
  auto exact = copy_charged_text(total, "abcd", charge);
  ASSERT_TRUE(exact);
  EXPECT_EQ(*exact, "abcd");
  EXPECT_EQ(total.used, 7u);

  // Five bytes break both ceilings, as 7 plus 5 is 12 against 8. The expected error is the one on
  // the single text, which is checked first.
  auto long_text = copy_charged_text(total, "abcde", charge);
  ASSERT_FALSE(long_text);
  EXPECT_EQ(long_text.error().structured(),
            "LimitExceeded { phase: \"compiler_assembly\", resource: \"generated_string_bytes\", actual: 5, limit: "
            "4, source_identity: None }");
  // Two bytes are within the ceiling of 4, but 7 plus 2 is 9 against a total of 8.
  auto over_total = copy_charged_text(total, "ab", charge);
  ASSERT_FALSE(over_total);
  EXPECT_EQ(over_total.error().structured(),
            "LimitExceeded { phase: \"compiler_assembly\", resource: \"total_generated_string_bytes\", actual: 9, "
            "limit: 8, source_identity: None }");
  EXPECT_EQ(total.used, 7u);

  // An empty text is a success that adds 0, so the total is still 7 for the next step.
  auto empty = copy_charged_text(total, "", charge);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // A text whose length was checked before is charged to the total alone.
  auto unchecked = copy_charged_text(total, "z", {.allocation_resource = "public_item_name"});
  ASSERT_TRUE(unchecked);
  // One byte brings 7 to the ceiling of 8; leaving out per_text_limit skips the length check.
  EXPECT_EQ(total.used, 8u);
}

TEST(ChargedText, ReservesForAPartsTextWithoutCharging) {
  // The count is not given and starts at 0.
  RunningCount total{.rule = {.phase = "physical_hierarchy",
                              .resource = "total_generated_string_bytes",
                              .overflow_resource = "total_generated_string_bytes",
                              .limit = 100}};
  auto room = reserve_charged_text(total, 40, {.per_text_limit = 50, .length_resource = "id"});
  ASSERT_TRUE(room);
  // Capacity may be larger than asked for, so only the lower bound is tested.
  EXPECT_GE(room->capacity(), 40u);
  EXPECT_EQ(total.used, 0u);
  // 51 bytes would fit the total of 100; the ceiling of 50 on one text is what refuses them.
  EXPECT_FALSE(reserve_charged_text(total, 51, {.per_text_limit = 50, .length_resource = "id"}));
}

TEST(GeneratedTexts, ChargeTheStagesOwnCounterOnlyWhenATextIsMade) {
  std::uint64_t kept = 2;  // the counter sits in the stage's own record
  // The object holds a reference to kept, so it charges the variable directly although it is
  // const. One text may have 4 bytes, all together 9.
  const GeneratedTexts texts{kept, 4, 9, {"physical_local", "compiled_net_projection", "checked_count"}};
  const auto limit = [](const char* resource, std::uint64_t actual, std::uint64_t ceiling) {
    return limit_exceeded("physical_local", resource, actual, ceiling).structured();
  };

  // Four bytes are allowed for one text, and the counter goes from 2 to 6.
  EXPECT_EQ(texts.copy("abcd", "net_name").value(), "abcd");
  EXPECT_EQ(kept, 6u);
  EXPECT_EQ(texts.copy("abcde", "net_name").error().structured(), limit("generated_string_bytes", 5, 4));
  // The joined length is what counts: 2 plus 2 meets the ceiling of 4, but 6 plus 4 is 10 against
  // 9.
  EXPECT_EQ(texts.join({"ab", "cd"}).error().structured(), limit("total_generated_string_bytes", 10, 9));
  EXPECT_EQ(kept, 6u);
  // An absent text charges nothing, so the two bytes joined next bring the counter from 6 to 8.
  EXPECT_EQ(texts.copy_optional(std::nullopt, "net_name").value(), std::nullopt);
  EXPECT_EQ(texts.join({"a", "b"}).value(), "ab");
  EXPECT_EQ(kept, 8u);

  // A list stops at its first refused text; the texts before it stay charged.
  const std::vector<std::string> list{"", "x", "yz"};
  // From 8 the empty text adds 0 and "x" reaches 9; "yz" would make 11 and is refused. The counter
  // stays at 9, not 8, because "x" was already charged.
  EXPECT_EQ(texts.copy_list(list, "net_aliases").error().structured(), limit("total_generated_string_bytes", 11, 9));
  EXPECT_EQ(kept, 9u);

  // A text built in reserved room is charged when it is committed at the length it was reserved for.
  kept = 0;
  auto room = texts.reserve(3, "net_id");
  ASSERT_TRUE(room);
  // The reservation has been checked but not charged yet.
  EXPECT_EQ(kept, 0u);
  room->append("ab");
  // Two bytes were written for a reserved length of 3, so the commit is refused and the counter
  // stays at 0.
  EXPECT_EQ(texts.commit(*room, 3, "net id length was miscalculated").error().structured(),
            "Invariant { phase: \"physical_local\", reason: \"net id length was miscalculated\" }");
  room->append("c");
  // The same text can be completed and committed after a refused commit; the three bytes are then
  // charged once.
  EXPECT_TRUE(texts.commit(*room, 3, "net id length was miscalculated"));
  EXPECT_EQ(kept, 3u);

  // A total that would wrap names the stage's overflow.
  kept = kMax - 1;
  // Both ceilings are at kMax, so 2 more bytes on kMax - 1 can fail only by wrapping. The names
  // are reused from the first object, and the wrap is reported under compiled_net_projection, not
  // under a byte count.
  const GeneratedTexts unbounded{kept, kMax, kMax, texts.names};
  EXPECT_EQ(unbounded.charge(2).error().structured(),
            "ArithmeticOverflow { phase: \"physical_local\", resource: \"compiled_net_projection\", operation: "
            "\"checked_count\", source_identity: None }");
  EXPECT_EQ(kept, kMax - 1);
}

// A text offered but never built passes or fails the checks a copy does, in the same order, and
// moves the counter only when it passes.
TEST(GeneratedTexts, ChargeTheTextThenTheTotalAndMoveTheCounterOnlyWhenBothPass) {
  struct Case {
    std::uint64_t used;
    std::uint64_t length;
    std::uint64_t string_limit;
    std::uint64_t total_limit;
    // Equal to used in the refused rows, and used plus length in the others.
    std::uint64_t used_after;
    std::string error;  // empty: charged
  };
  // Expected errors come from limit_exceeded itself, so the rows state only the resource and the
  // two numbers.
  const auto limit = [](const char* resource, std::uint64_t actual, std::uint64_t ceiling) {
    return limit_exceeded("compiler_assembly", resource, actual, ceiling).structured();
  };
  // The rows cover a plain charge, a zero length, a total met exactly, each ceiling failing alone,
  // both failing together, and a wrap.
  const std::vector<Case> cases = {
      {3, 4, 4, 9, 7, ""},
      {3, 0, 4, 9, 3, ""},
      {5, 4, 4, 9, 9, ""},  // reaches the total exactly
      {3, 5, 4, 9, 3, limit("generated_string_bytes", 5, 4)},
      {6, 4, 4, 9, 6, limit("total_generated_string_bytes", 10, 9)},
      // Too long and over the total: the ceiling on one text is named.
      {8, 5, 4, 9, 8, limit("generated_string_bytes", 5, 4)},
      {kMax - 1, 2, kMax, kMax, kMax - 1,
       "ArithmeticOverflow { phase: \"compiler_assembly\", resource: \"total_generated_string_bytes\", operation: "
       "\"checked_add\", source_identity: None }"},
  };
  for (const Case& c : cases) {
    std::uint64_t used = c.used;
    const GeneratedTexts texts{
        used, c.string_limit, c.total_limit, {"compiler_assembly", "total_generated_string_bytes"}};
    const auto charged = texts.charge(c.length);
    // A success is mapped to an empty string, so passing and failing rows go through the same
    // comparison.
    EXPECT_EQ(charged ? std::string() : charged.error().structured(), c.error) << c.used << " + " << c.length;
    EXPECT_EQ(used, c.used_after) << c.used << " + " << c.length;
  }
}

// A text that is made, joined from pieces, copied or written into reserved room, passes or
// fails the checks its charge alone does, in the same order, and is charged only when it is made.
TEST(GeneratedTexts, MakeATextUnderTheChecksOfItsCharge) {
  // The rows hold no expected result: charging the joined length alone supplies it, and each way
  // of making the text must agree with that.
  struct Case {
    std::uint64_t used;
    std::string_view first;
    std::string_view second;
    std::uint64_t string_limit;
    std::uint64_t total_limit;
  };
  // The refused rows are a text of 5 bytes against 4, a total of 10 against 9, a text that breaks
  // both ceilings, and a wrap from kMax - 1. Splitting each text in two makes join do the adding.
  for (const Case& c : std::initializer_list<Case>{{3, "ab", "cd", 4, 9},
                                                   {3, "", "", 4, 9},
                                                   {5, "abc", "d", 4, 9},  // reaches the total exactly
                                                   {3, "abc", "de", 4, 9},
                                                   {6, "a", "bcd", 4, 9},
                                                   {8, "abcd", "e", 4, 9},
                                                   {kMax - 1, "a", "b", kMax, kMax}}) {
    const std::string joined = std::string(c.first) + std::string(c.second);
    // A counter of its own keeps the reference charge apart from the one the three ways below
    // move.
    std::uint64_t expected_used = c.used;
    const GeneratedTextNames names{"physical_local", "compiled_net_projection", "checked_count"};
    const auto charged = GeneratedTexts{expected_used, c.string_limit, c.total_limit, names}.charge(joined.size());
    const std::string expected_error = charged ? std::string() : charged.error().structured();
    // Reduces a result to its error text, or to an empty string after checking that the text made
    // is the joined one.
    const auto outcome = [&](const DesignResult<std::string>& made) {
      if (!made) return made.error().structured();
      EXPECT_EQ(*made, joined) << joined;
      return std::string();
    };

    std::uint64_t used = c.used;
    const GeneratedTexts texts{used, c.string_limit, c.total_limit, names};
    EXPECT_EQ(outcome(texts.join({c.first, c.second})), expected_error) << c.used << " + " << joined;
    EXPECT_EQ(used, expected_used) << "join " << c.used << " + " << joined;
    // The counter is put back before each way of making the text, so all three start from the same
    // total as the reference charge.
    used = c.used;
    EXPECT_EQ(outcome(texts.copy(joined, "net_name")), expected_error) << c.used << " + " << joined;
    EXPECT_EQ(used, expected_used) << "copy " << c.used << " + " << joined;
    used = c.used;
    auto room = texts.reserve(joined.size(), "net_id");
    // A text over a ceiling is refused at the reservation, before anything is written, and that
    // refusal must be the very error the plain charge gives.
    if (room) {
      room->append(joined);
      const auto committed = texts.commit(*room, joined.size(), "net id length was miscalculated");
      EXPECT_EQ(committed ? std::string() : committed.error().structured(), expected_error) << joined;
    } else {
      EXPECT_EQ(room.error().structured(), expected_error) << c.used << " + " << joined;
    }
    // Runs for both branches: a committed text has been charged, a refused reservation has not.
    EXPECT_EQ(used, expected_used) << "reserve " << c.used << " + " << joined;
  }
}

TEST(Arithmetic, CheckedAddNamesTheCallersResource) {
  // The operation is left to its default here, while the wrap below passes a name of its own and
  // finds it in the error.
  EXPECT_EQ(*checked_add(2, 3, "local_scalar_extract", "total_source_records"), 5u);
  auto wrapped = checked_add(kMax, 1, "connectivity_index", "geometry_index_count", "checked_add_or_multiply");
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().structured(),
            "ArithmeticOverflow { phase: \"connectivity_index\", resource: \"geometry_index_count\", operation: "
            "\"checked_add_or_multiply\", source_identity: None }");
}

TEST(Arithmetic, AddCheckedWritesTheTotalOnlyWhenTheSumFits) {
  std::uint64_t total = 5;
  ASSERT_TRUE(add_checked(total, 7, "compiled_design_json", "components"));
  EXPECT_EQ(total, 12u);
  // One below the largest value, so adding 2 wraps; a total written too early would show up as 0
  // in the last check.
  total = kMax - 1;
  auto wrapped = add_checked(total, 2, "compiled_design_json", "components");
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().structured(),
            "ArithmeticOverflow { phase: \"compiled_design_json\", resource: \"components\", operation: "
            "\"checked_add\", source_identity: None }");
  EXPECT_EQ(total, kMax - 1);
}

TEST(Ceilings, AcceptTheCeilingAndReportACountAboveIt) {
  struct Case {
    std::uint64_t count, limit;
    const char* error;  // empty when the count is within its ceiling
  };
  // The middle row sits exactly on its ceiling and must pass; the row one above it reports the
  // count offered, 4.
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, ""},
           {3, 3, ""},
           {4, 3,
            "LimitExceeded { phase: \"netlist\", resource: \"terminals\", actual: 4, limit: 3, "
            "source_identity: None }"},
       }) {
    auto checked = check_ceiling(c.count, c.limit, "netlist", "terminals");
    if (*c.error == '\0') {
      EXPECT_TRUE(checked) << c.count << " " << c.limit;
    } else {
      ASSERT_FALSE(checked) << c.count << " " << c.limit;
      EXPECT_EQ(checked.error().structured(), c.error);
    }
  }
}

TEST(Reservations, GrowGeometricallyAndReportTheRequest) {
  std::vector<int> items;
  // Asks for one more place before each push, the pattern in which a reservation of the exact size
  // would reallocate each time.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(reserve_more(items, 1, "netlist_union_find", "net_item_keys"));
    items.push_back(i);
  }
  // Doubling from 1 ends at 128 for 100 items, which is within this bound.
  EXPECT_LT(items.capacity(), 256u);
  // No vector of int can hold kMax items, so the request is sure to be refused. The last argument,
  // 7, is the number the error reports in place of the capacity asked for.
  auto huge = reserve_items(items, kMax, "local_scalar", "local_nets", 7);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().structured(),
            "AllocationFailed { phase: \"local_scalar\", resource: \"local_nets\", requested: 7, source_identity: None }");
}

TEST(Reservations, AStepThatEndsEarlyKeepsItsOwnResultAndReportsARefusalAsItsError) {
  // The step hands back its value, its own error, or, when memory is refused inside it, the
  // error the refusal makes from what the step had done by then.
  std::uint64_t done = 0;
  // Outcome 0 returns a value, 1 returns an error of the step's own and 2 throws as a refused
  // allocation does.
  const auto step = [&](int outcome) {
    return allocating_step(
        [&]() -> DesignResult<std::string> {
          ++done;
          if (outcome == 1) return std::unexpected(invariant_failed("compiler_assembly", "own error"));
          if (outcome == 2) throw std::bad_alloc();
          return std::string("made");
        },
        [&] { return allocation_failed("compiler_assembly", "step_rows", done); });
  };
  EXPECT_EQ(step(0).value(), "made");
  EXPECT_EQ(step(1).error().structured(),
            "Invariant { phase: \"compiler_assembly\", reason: \"own error\" }");
  // The refusal is built after the throw, so it sees done at 3: this is the third call of step,
  // and each call counts itself first. Moving or adding a call changes the number.
  EXPECT_EQ(step(2).error().structured(),
            "AllocationFailed { phase: \"compiler_assembly\", resource: \"step_rows\", requested: 3, "
            "source_identity: None }");
  // The site remembers the resource and count marked last, and the allocation that fails
  // afterwards is reported with them.
  auto marked = with_allocation_site("netlist", [](AllocationSite& site) -> DesignResult<void> {
    site.mark("net_rows", 12);
    throw std::bad_alloc();
  });
  EXPECT_EQ(marked.error().structured(),
            "AllocationFailed { phase: \"netlist\", resource: \"net_rows\", requested: 12, source_identity: None }");
}

TEST(FieldCopier, CopiesTextsAndListsUntilAStepFailsAndKeepsTheFirstFailure) {
  FieldCopier copy("compiler_assembly");
  const std::vector<std::string> aliases{"A", "B"};
  std::string name;
  std::vector<std::string> list;
  copy.text(name, "N1", "net_name");
  copy.texts(list, aliases, "aliases");
  // Keeping a success changes nothing, so the result is still good afterwards.
  copy.keep({});
  ASSERT_TRUE(copy.result().has_value());
  EXPECT_EQ(name, "N1");
  EXPECT_EQ(list, aliases);

  copy.keep(std::unexpected(allocation_failed("compiler_assembly", "net_rows", 3)));
  // A second failure must not replace the first, which the last expectation checks by its message.
  copy.keep(std::unexpected(invariant_failed("compiler_assembly", "a later failure")));
  std::string skipped;
  std::vector<std::string> skipped_list;
  // Both the text and the list form are tried after the failure, and their targets must stay
  // empty.
  copy.text(skipped, "N2", "net_name");
  copy.texts(skipped_list, aliases, "aliases");
  EXPECT_TRUE(skipped.empty());
  EXPECT_TRUE(skipped_list.empty());
  ASSERT_FALSE(copy.result().has_value());
  EXPECT_EQ(copy.result().error().message(), allocation_failed("compiler_assembly", "net_rows", 3).message());
}

// Into shared texts: a copy of its own, or the copy another row holds; nothing after a failure.
TEST(FieldCopier, CopiesOrSharesIntoSharedTextsUntilAStepFails) {
  FieldCopier copy("compiled_net_adapter");
  core::SharedText id;
  core::SharedText same;
  copy(id, std::string_view("U1:3"), "compiled_terminal_id");
  // Passing a shared text shares the copy that id holds; passing a view, as in the line above,
  // makes a new one.
  copy(same, id);
  ASSERT_TRUE(copy.result().has_value());
  EXPECT_EQ(id, "U1:3");
  EXPECT_TRUE(same.shares_copy_with(id));

  copy.keep(std::unexpected(allocation_failed("compiled_net_adapter", "compiled_terminal_pin", 1)));
  core::SharedText skipped;
  core::SharedText skipped_share;
  copy(skipped, std::string_view("3"), "compiled_terminal_pin");
  // The source is still valid, so only the earlier failure can keep this target empty.
  copy(skipped_share, id);
  EXPECT_TRUE(skipped.empty());
  EXPECT_TRUE(skipped_share.empty());
  EXPECT_EQ(copy.result().error().message(),
            allocation_failed("compiled_net_adapter", "compiled_terminal_pin", 1).message());
}

TEST(SeededHash, IsFixedForTheProcessAndTellsTextsApart) {
  EXPECT_EQ(core::process_hash_seed(), core::process_hash_seed());
  EXPECT_EQ(core::hash_bytes("NetU1_3"), core::hash_bytes(std::string("NetU1_3")));
  EXPECT_NE(core::hash_bytes("NetU1_3"), core::hash_bytes("NetU1_4"));
  // The view is given its length of 1 because a plain literal would end at the zero byte and be
  // empty. A single zero byte must not hash like no bytes at all.
  EXPECT_NE(core::hash_bytes(""), core::hash_bytes(std::string_view("\0", 1)));
  // The same text under two seeds must give two hashes.
  EXPECT_NE(core::hash_bytes("abc", 1), core::hash_bytes("abc", 2));
  const std::uint64_t a[] = {1, 2, 3, 4};
  const std::uint64_t b[] = {1, 2, 4, 3};
  // The same four words with the last two swapped: order has to count, not just the set of values.
  EXPECT_NE(core::hash_words(a), core::hash_words(b));
  // A shared text hashes and finds as its text does.
  const core::SharedText shared(std::string("NetU1_3"));
  EXPECT_EQ(core::StringHash{}(shared), core::StringHash{}("NetU1_3"));
  // The hash and std::equal_to<> are both transparent, so the set can be searched with a shared
  // text without building a std::string key.
  const std::unordered_set<std::string, core::StringHash, std::equal_to<>> ids{"NetU1_3"};
  EXPECT_TRUE(ids.contains(shared));
  EXPECT_FALSE(ids.contains(core::SharedText("NetU1_4")));
}

// Texts are hashed sixteen bytes at a time, their last bytes read in words that may overlap:
// every byte of a text of any length must count, and so must its length.
TEST(SeededHash, EveryByteAndTheLengthCount) {
  // Lengths up to 40 take in texts with no full block of sixteen bytes, with one and with two, and
  // each possible number of bytes left over.
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string text(length, 'a');
    // A fixed seed gives the same hashes on each run, so a failure can be repeated.
    const std::uint64_t hash = core::hash_bytes(text, 7);
    // One more of the same letter changes nothing but the length.
    EXPECT_NE(hash, core::hash_bytes(std::string(length + 1, 'a'), 7)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      // Starts again from the unchanged text, so exactly one byte differs in each comparison.
      std::string changed = text;
      changed[at] = 'b';
      ASSERT_NE(core::hash_bytes(changed, 7), hash) << "byte " << at << " of " << length;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal
