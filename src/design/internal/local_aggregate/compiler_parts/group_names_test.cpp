/*
 * Checks which groups receive a representative name, and which of the recorded names is taken.
 */
#include "design/internal/local_aggregate/compiler_parts/group_names.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace norvex::design::internal::local_aggregate::compiler_parts {
namespace {

TEST(RepresentativeGroupName, TheLeastRecordedNameOfEveryGroupOfSeveral) {
  using Members = std::vector<std::uint64_t>;
  const std::map<std::string, Members> groups{
      {"g1", {4, 7}}, {"g2", {9}}, {"g3", {1, 2, 3}}, {"g4", {5, 6}}, {"g5", {8, 10}}};
  // g2 has one member, g4 no entry and g5 an empty list, so they drop out; in g3 'N' sorts before
  // 'n' byte-wise, so "NET2" wins.
  const std::map<std::string, std::vector<std::string>> names{
      {"g1", {"b", "a", "a"}}, {"g2", {"solo"}}, {"g3", {"net10", "NET2", "net1"}}, {"g5", {}}};
  const auto named = representative_group_name(groups, names);
  EXPECT_EQ(named, (std::vector<std::pair<std::string, Members>>{{"a", {4, 7}}, {"NET2", {1, 2, 3}}}));
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate::compiler_parts
