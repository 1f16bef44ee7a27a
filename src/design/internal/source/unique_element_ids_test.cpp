#include "design/internal/source/unique_element_ids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::design::internal::source {
namespace {

TEST(UniqueElementIds, ARepeatedCandidateTakesTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> candidates;
    std::vector<std::string> given;
  };
  for (const Case& c : std::vector<Case>{
           {{"S_A", "S_A", "S_A"}, {"S_A", "S_A:duplicate:1", "S_A:duplicate:2"}},
           // A number already taken by an identity of its own is skipped, then counting goes on.
           {{"S_A", "S_A", "S_A:duplicate:2", "S_A", "S_A"},
            {"S_A", "S_A:duplicate:1", "S_A:duplicate:2", "S_A:duplicate:3", "S_A:duplicate:4"}},
           {{"S_A:duplicate:1", "S_A", "S_A"}, {"S_A:duplicate:1", "S_A", "S_A:duplicate:2"}},
           // A generated identity asked for again is itself a candidate with numbers of its own.
           {{"S_A", "S_A", "S_A:duplicate:1"}, {"S_A", "S_A:duplicate:1", "S_A:duplicate:1:duplicate:1"}},
           // Each candidate counts on its own, and letter case makes another candidate.
           {{"S_A", "S_B", "S_A", "S_B", "s_a"}, {"S_A", "S_B", "S_A:duplicate:1", "S_B:duplicate:1", "s_a"}},
       }) {
    UniqueElementIds ids("local_scalar_extract", "used_entry_keys");
    std::vector<std::string> given;
    for (const std::string& candidate : c.candidates) {
      auto id = ids.unique(candidate);
      ASSERT_TRUE(id.has_value()) << id.error().structured();
      given.push_back(*id);
    }
    EXPECT_EQ(given, c.given);
  }
}

}  // namespace
}  // namespace norvex::design::internal::source
