/*
 * Checks the two binding indexes from both sides: what a lookup returns once binding has
 * succeeded, and which error comes back when a list is refused. The component test compares
 * returned pointers with addresses in the input vector, so it also fixes that the index borrows
 * its bindings. Both refusal tables mix several faults in one list to pin down that the earliest
 * offending binding decides the error. The Repeat test ends by probing its limits at the exact
 * value and one below.
 */
#include <gtest/gtest.h>

#include "design/internal/physical_local/physical_local_test_support.hpp"

#include "design/internal/physical_local/component_bindings.hpp"
#include "design/internal/physical_local/harness_repeats.hpp"

namespace norvex::design::internal::physical_local {
namespace {

// The designator defaults to "R1" because most cases turn on identity alone; a test passes another
// one where the text must tell two bindings apart.
PhysicalComponentBinding binding(std::string document, std::uint64_t logical, std::uint64_t key,
                                 std::string designator = "R1") {
  PhysicalComponentBinding b;
  b.physical_document_id = std::move(document);
  b.logical_document_index = logical;
  b.component_key = key;
  b.physical_designator = std::move(designator);
  return b;
}

TEST(PhysicalComponentBindings, ExactIdentitiesAreIndexedAndCheckedInListOrder) {
  // Each later binding differs from the first in one part of the identity only: the logical index,
  // the key, or the letter case of the document id. An index that ignored any part would report a
  // duplicate here.
  const std::vector<PhysicalComponentBinding> bindings{binding("P1", 0, 3), binding("P1", 1, 3), binding("P1", 0, 4),
                                                       binding("p1", 0, 3, "R9")};
  auto index = bind_physical_components(bindings);
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(lookup_physical_component_binding(*index, "p1", 0, 3)->physical_designator, "R9");
  // Compares addresses, not contents: the result must be the caller's own element, so the vector
  // has to outlive the index.
  EXPECT_EQ(lookup_physical_component_binding(*index, "P1", 1, 3), &bindings[1]);
  EXPECT_EQ(lookup_physical_component_binding(*index, "P1", 0, 0), nullptr);
  EXPECT_EQ(lookup_physical_component_binding(*index, "P2", 0, 3), nullptr);

  // An occurrence holds its own bindings only, and finds each by key alone.
  struct Lookup {
    const char* document;
    std::uint64_t logical;
    std::uint64_t key;
    const PhysicalComponentBinding* found;
  };
  // Key 4 exists only under ("P1", 0), so asking for it in ("P1", 1) or ("p1", 0) must find
  // nothing, although the key search itself never looks at the document.
  for (const Lookup& l : std::initializer_list<Lookup>{{"P1", 0, 3, &bindings[0]},
                                                       {"P1", 0, 4, &bindings[2]},
                                                       {"P1", 1, 3, &bindings[1]},
                                                       {"P1", 1, 4, nullptr},
                                                       {"p1", 0, 3, &bindings[3]},
                                                       {"p1", 0, 4, nullptr},
                                                       {"P1", 0, 0, nullptr},
                                                       {"P2", 0, 3, nullptr}}) {
    EXPECT_EQ(lookup_occurrence_binding(index->occurrence(l.document, l.logical), l.key), l.found)
        << l.document << " " << l.logical << " " << l.key;
  }
  // Keys 3 and 4; neither "p1" nor logical document 1 may leak into the range.
  EXPECT_EQ(index->occurrence("P1", 0).size(), 2u);

  struct Case {
    std::vector<PhysicalComponentBinding> bindings;
    const char* reason;
  };
  const char* kDuplicated = "physical component binding identity is duplicated";
  const char* kNoIdentity = "physical component binding lacks exact identity";
  // The last two lists hold the same three bindings in different orders. With the keyless one
  // last, the duplicate at position 1 comes first and is reported; with the keyless one at
  // position 0, the missing identity is.
  for (const Case& c : std::vector<Case>{{{binding("P1", 0, 3), binding("P1", 0, 3)}, kDuplicated},
                                          {{binding("", 0, 3)}, kNoIdentity},
                                          {{binding("P1", 0, 0)}, kNoIdentity},
                                          {{binding("P1", 0, 3), binding("P1", 0, 3), binding("P1", 0, 0)}, kDuplicated},
                                          {{binding("P1", 0, 0), binding("P1", 0, 3), binding("P1", 0, 3)}, kNoIdentity}}) {
    auto failed = bind_physical_components(c.bindings);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(testing::invariant_reason(failed.error()), c.reason);
  }
}

HarnessRepeatBinding repeat(std::string parent, std::string entry, std::vector<std::uint64_t> values) {
  return {std::move(parent), std::move(entry), std::move(values)};
}

TEST(HarnessRepeatBindings, ValuesAreIndexedPerOccurrenceAndEntry) {
  std::vector<physical_hierarchy::PhysicalDocument> documents(2);
  documents[0].id = "P1";
  documents[1].id = "P2";
  // Entry "E" is bound under both documents with different values, so a lookup that dropped the
  // parent would return the wrong list or refuse the second as a duplicate.
  const std::vector<HarnessRepeatBinding> bindings{repeat("P1", "E", {3, 1, 2}), repeat("P1", "F", {4}),
                                                   repeat("P2", "E", {7})};
  auto index = bind_harness_repeats(bindings, documents, {});
  ASSERT_TRUE(index.has_value());
  compiled_net::CompiledEndpoint entry;
  entry.endpoint_role = "harness_entry";
  entry.endpoint_occurrence_id = "E";
  // The values come back in the order given, 3, 1, 2, and are not sorted.
  EXPECT_EQ(*lookup_harness_repeat_values(entry, "P1", *index), (std::vector<std::uint64_t>{3, 1, 2}));
  EXPECT_EQ(*lookup_harness_repeat_values(entry, "P2", *index), std::vector<std::uint64_t>{7});
  EXPECT_EQ(lookup_harness_repeat_values(entry, "P3", *index), nullptr);
  // Same entry id and same document as the first successful lookup; only the role differs, and
  // that alone must yield no values.
  entry.endpoint_role = "harness_power";
  EXPECT_EQ(lookup_harness_repeat_values(entry, "P1", *index), nullptr);
}

TEST(HarnessRepeatBindings, RefusesBindingsInListOrder) {
  std::vector<physical_hierarchy::PhysicalDocument> documents(1);
  documents[0].id = "P1";
  const char* kNoParent = "harness Repeat binding lacks an exact parent occurrence";
  struct Case {
    std::vector<HarnessRepeatBinding> bindings;
    const char* error;  // an invariant reason, or the resource of a limit
    // Cases that give no limit of their own take this one, which their few values stay far below,
    // so that the invariant is what refuses them.
    std::uint64_t limit_of_expansions = 262144;
  };
  // In the fifth list the third binding has no values, which is an error by itself as the first
  // case shows, but the repeated ("P1", "E") before it must win. In the last list no binding is
  // wrong alone: 3 + 3 values make 6 expansions against a limit of 5.
  for (const Case& c : std::vector<Case>{
           {{repeat("P1", "E", {})}, kNoParent},
           {{repeat("p1", "E", {1})}, kNoParent},
           {{repeat("P1", "", {1})}, kNoParent},
           {{repeat("P1", "E", {3, 1, 3})}, "harness Repeat binding contains a duplicate value"},
           {{repeat("P1", "E", {1}), repeat("P1", "E", {2}), repeat("P1", "F", {})},
            "harness Repeat binding identity is duplicated"},
           {{repeat("P1", "E", {1, 2, 3}), repeat("P1", "F", {4, 5, 6})}, "total_channel_expansions", 5}}) {
    project::DesignLimits limits;
    limits.total_channel_expansions = c.limit_of_expansions;
    auto failed = bind_harness_repeats(c.bindings, documents, limits);
    ASSERT_FALSE(failed.has_value());
    // The two kinds of refusal share the field error of the table, so the kind actually returned
    // decides what it is compared with.
    if (const auto* invariant = std::get_if<DesignError::Invariant>(&failed.error().kind)) {
      EXPECT_EQ(invariant->reason, c.error);
    } else {
      const auto& exceeded = std::get<DesignError::LimitExceeded>(failed.error().kind);
      EXPECT_EQ(exceeded.resource, c.error);
      // The only limit case has six values in total, and the error must carry that full count, not
      // the limit of 5.
      EXPECT_EQ(exceeded.actual, 6u);
    }
  }
  // Both limits are inclusive: 6 expansions and 2 entries exactly fill them and pass, while
  // lowering the entries to 1 refuses the same list.
  project::DesignLimits limits;
  limits.total_channel_expansions = 6;
  limits.project_entries = 2;
  const std::vector<HarnessRepeatBinding> two{repeat("P1", "E", {1, 2, 3}), repeat("P1", "F", {4, 5, 6})};
  EXPECT_TRUE(bind_harness_repeats(two, documents, limits).has_value());
  limits.project_entries = 1;
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(bind_harness_repeats(two, documents, limits).error().kind).resource,
            "project_entries");
}

}  // namespace
}  // namespace norvex::design::internal::physical_local
