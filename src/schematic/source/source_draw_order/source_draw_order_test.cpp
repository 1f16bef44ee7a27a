#include "schematic/source/source_draw_order/source_draw_order.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic::source_draw_order {
namespace {

TEST(NativeDrawOrder, MovesFilledAreasInFrontWithinEachRun) {
  struct Case {
    std::vector<std::uint8_t> classes;
    std::vector<std::uint64_t> expected;  // the entries are their own positions before
  };
  for (const Case& c : std::initializer_list<Case>{
           {{2, 0, 2}, {0, 2, 1}},                // [A,B,C] -> [A,C,B]
           {{0, 2, 2}, {2, 1, 0}},                // [B,A,C] -> [C,A,B]
           {{2, 1, 2}, {0, 1, 2}},                // a class 1 entry keeps every entry in place
           {{0, 1, 0, 0}, {0, 1, 2, 3}},          // nothing of class 2: unchanged
           {{2, 2, 2, 0}, {0, 2, 1, 3}},          // from both ends of the run
           {{1, 0, 2, 2, 2}, {0, 3, 4, 2, 1}},    // a run after position 0 starts from its end
           {{0, 2, 2, 2}, {2, 3, 1, 0}},          // [A,T0,T1,T2] -> [T1,T2,T0,A]
           {{0, 2, 0, 2}, {3, 1, 0, 2}},          // [A,T0,B,T1] -> [T1,T0,A,B]
           {{1, 2, 2}, {0, 2, 1}},                // [W,T0,T1] -> [W,T1,T0]
           {{2, 1, 2}, {0, 1, 2}},                // [T0,W,T1] unchanged
           {{0, 2, 1, 0, 2, 0, 2, 2, 1, 2}, {1, 0, 2, 6, 7, 4, 3, 5, 8, 9}},  // cycles across runs
       }) {
    std::vector<std::uint64_t> schedule(c.classes.size());
    for (std::size_t i = 0; i < schedule.size(); ++i) schedule[i] = i;
    ASSERT_TRUE(order_by_draw_class(schedule, c.classes).has_value());
    EXPECT_EQ(schedule, c.expected);
  }
}

}  // namespace
}  // namespace norvex::schematic::source_draw_order
