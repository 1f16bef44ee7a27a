/*
 * Checks that the deferred command list grows by doubling, keeps a running total and refuses the
 * append past its bound.
 */
#include "schematic/painters/source_pin_native/geometry/pin_symbol_primitives.hpp"

#include <gtest/gtest.h>

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

TEST(DeferredPinCommands, GrowsByDoublingFromFourUpToItsBound) {
  DeferredPinCommands list;
  EXPECT_EQ(*list.next_capacity(), 4u);
  const PaintCost one{1, 0, 0, 0};
  for (std::size_t i = 0; i < DeferredPinCommands::kMaxCommands; ++i) {
    ASSERT_TRUE(list.append(paint_ir::PaintCommand{paint_ir::PopClip{}, {}}, one).has_value()) << i;
    // The fifth append is the first to outgrow the capacity of 4.
    if (i == 4) {
      EXPECT_EQ(list.capacity(), 8u);
    }
  }
  // Fifteen doublings of 4 give 131072, so growth lands exactly on the bound.
  EXPECT_EQ(list.capacity(), DeferredPinCommands::kMaxCommands);
  EXPECT_EQ(list.total().commands, DeferredPinCommands::kMaxCommands);
  EXPECT_EQ(painter_testing::render_outcome(list.append(paint_ir::PaintCommand{paint_ir::PopClip{}, {}}, one)),
            "limit native_pin_inner_allocation");
  EXPECT_EQ(list.size(), DeferredPinCommands::kMaxCommands);
}

}  // namespace
}  // namespace norvex::schematic
