#include "schematic/source/source_index/handle_positions.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::schematic::source_index {
namespace {

using sch::schdoc::HandleList;
using sch::schdoc::ObjectHandle;

HandleList list_of(std::uint64_t document, std::initializer_list<std::uint64_t> serials) {
  HandleList list;
  list.reset(document);
  for (const std::uint64_t serial : serials) list.push_back(ObjectHandle{document, serial});
  return list;
}

// Every handle of both lists is found at its walk position, and a handle of no record (another
// serial, a serial between the runs, another document) at none.
TEST(RunningHandlePositions, FindsEachHandleAtItsWalkPosition) {
  const HandleList first = list_of(7, {1, 2, 3});
  const HandleList second = list_of(7, {10, 11});
  const auto positions = RunningHandlePositions::of(first, 3, second, 2);
  ASSERT_TRUE(positions);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(positions->find(first[i]), i);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(positions->find(second[i]), 3 + i);
  for (const ObjectHandle missing : {ObjectHandle{7, 0}, ObjectHandle{7, 4}, ObjectHandle{7, 9}, ObjectHandle{7, 12},
                                     ObjectHandle{8, 2}}) {
    EXPECT_EQ(positions->find(missing), std::nullopt) << missing.document_id << ":" << missing.serial;
  }
}

// Only the counted handles are taken; a list that is empty or counted as empty adds none.
TEST(RunningHandlePositions, TakesOnlyTheCountedHandles) {
  const HandleList first = list_of(7, {5, 6, 7});
  const HandleList none = list_of(7, {});
  const auto positions = RunningHandlePositions::of(first, 2, none, 0);
  ASSERT_TRUE(positions);
  EXPECT_EQ(positions->find(ObjectHandle{7, 6}), 1u);
  EXPECT_EQ(positions->find(ObjectHandle{7, 7}), std::nullopt);
  const auto only_second = RunningHandlePositions::of(none, 0, first, 3);
  ASSERT_TRUE(only_second);
  EXPECT_EQ(only_second->find(ObjectHandle{7, 5}), 0u);
  EXPECT_EQ(RunningHandlePositions::of(none, 0, none, 0)->find(ObjectHandle{0, 0}), std::nullopt);
}

// Handles that could name two records, or do not run on by one, are left to a table.
TEST(RunningHandlePositions, RefusesHandlesThatDoNotRunApart) {
  struct Case {
    const char* what;
    HandleList first;
    HandleList second;
  };
  const std::vector<Case> cases{
      {"a gap within a list", list_of(7, {1, 3}), list_of(7, {10})},
      {"serials running down", list_of(7, {2, 1}), list_of(7, {10})},
      {"a repeated serial", list_of(7, {1, 1}), list_of(7, {10})},
      {"runs that share a serial", list_of(7, {1, 2, 3}), list_of(7, {3, 4})},
      {"a run inside the other", list_of(7, {1, 2, 3, 4}), list_of(7, {2})},
      {"two documents", list_of(7, {1, 2}), list_of(8, {3, 4})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(RunningHandlePositions::of(c.first, c.first.size(), c.second, c.second.size())) << c.what;
  }
}

}  // namespace
}  // namespace norvex::schematic::source_index
