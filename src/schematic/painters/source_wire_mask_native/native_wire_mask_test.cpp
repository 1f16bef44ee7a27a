/*
 * Checks the wire mask from the flags up to the drawn lines: which segments count as masked, how
 * flags become runs, which key lists are refused, and what a sink holds after painting. The paths
 * lie along the x axis with y = 0, and the main mask covers their middle, so the expected flags
 * can be read off the x values.
 */
#include "schematic/painters/source_wire_mask_native/native_wire_mask.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sch/primitives/wire_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;

// One whole unit comes out as 100000 in the integer coordinates the masks use, so x = 2 is
// compared as 200000.
NativePoint at_unit(std::int64_t x, std::int64_t y) { return {{x, 0}, {y, 0}}; }

// A rectangle strictly around whole units 2 to 4 on the x axis.
const NativeMaskRect kMiddle{150000, -100000, 450000, 100000};

// The iterator keeps a span, not a copy, so the flags must outlive it; a braced list at the call
// lives until the full expression ends.
std::vector<MaskRun> all_runs(const std::vector<std::uint8_t>& flags, std::size_t vertices) {
  std::vector<MaskRun> runs;
  MaskRunIterator iterator(flags, vertices);
  while (const auto run = iterator.next_mask_run()) runs.push_back(*run);
  return runs;
}

TEST(NativeWireMask, SegmentsInsideOneRectangleAreMasked) {
  const std::vector<NativePoint> path = {at_unit(0, 0), at_unit(2, 0), at_unit(4, 0), at_unit(6, 0)};
  EXPECT_EQ(mask_wire_segments(path, {}), (std::vector<std::uint8_t>{0, 0, 0}));
  const NativeMaskRect middle[] = {kMiddle};
  EXPECT_EQ(mask_wire_segments(path, middle), (std::vector<std::uint8_t>{0, 1, 0}));
  // An end on an edge is outside; ends in two different rectangles are no masked segment.
  const NativeMaskRect edge[] = {{200000, -100000, 450000, 100000}};
  EXPECT_EQ(mask_wire_segments(path, edge), (std::vector<std::uint8_t>{0, 0, 0}));
  // 200000 falls in the first rectangle and 400000 in the second; no single one holds both.
  const NativeMaskRect split[] = {{150000, -1, 300000, 1}, {300000, -1, 450000, 1}};
  EXPECT_EQ(mask_wire_segments(path, split), (std::vector<std::uint8_t>{0, 0, 0}));
  // A repeated vertex keeps its own flag, so the later segments keep theirs.
  const std::vector<NativePoint> repeated = {at_unit(0, 0), at_unit(0, 0), at_unit(2, 0), at_unit(4, 0), at_unit(6, 0)};
  EXPECT_EQ(mask_wire_segments(repeated, middle), (std::vector<std::uint8_t>{0, 0, 1, 0}));
}

TEST(NativeWireMask, RunsShareBoundaryVerticesAndNeverHoldOneVertex) {
  EXPECT_EQ(all_runs({0, 1, 0}, 4), (std::vector<MaskRun>{{0, 2, 0}, {1, 3, 1}, {2, 4, 0}}));
  EXPECT_EQ(all_runs({0, 0, 1}, 4), (std::vector<MaskRun>{{0, 3, 0}, {2, 4, 1}}));
  EXPECT_EQ(all_runs({1}, 2), (std::vector<MaskRun>{{0, 2, 1}}));
  // With no flags at all, each segment reads as 0 and the path stays one run.
  EXPECT_EQ(all_runs({}, 3), (std::vector<MaskRun>{{0, 3, 0}}));
}

TEST(NativeWireMask, CoreKeysMustCountFromOne) {
  const NativeMaskRect middle[] = {kMiddle};
  const CoreWireMaskKey good[] = {{1, {0, 0}, {200000, 0}}, {2, {200000, 0}, {400000, 0}}};
  EXPECT_EQ(*mask_core_wire_segments(good, middle), (std::vector<std::uint8_t>{0, 1}));
  // The third key is 4 where 3 is due; the points are left at their defaults because the key alone
  // decides.
  const CoreWireMaskKey gap[] = {{1, {}, {}}, {2, {}, {}}, {4, {}, {}}};
  EXPECT_EQ(render_outcome(mask_core_wire_segments(gap, middle)), "source native core wire mask key differs");
}

TEST(NativeWireMask, AMaskedMiddleDrawsThreeLinesInTwoColours) {
  sch::WireData wire;
  // The doubled first vertex gives flags 0, 0, 1, 0 and so runs {0, 3}, {2, 4} and {3, 5}, hence
  // the 3, 2 and 2 points expected below.
  wire.vertices = {at_unit(0, 0), at_unit(0, 0), at_unit(2, 0), at_unit(4, 0), at_unit(6, 0)};
  const NativeMaskRect middle[] = {kMiddle};
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::Wire);
  ASSERT_EQ(render_outcome(paint_masked_wire(3, wire, NativeShapeFrame::standard(), middle, std::nullopt,
                                             {0x0000FF, 0x808080}, sink)),
            "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 3u);
  // Colour numbers carry red in the lowest byte, so 0x0000FF is written as #ff0000ff, with full
  // opacity at the end.
  const char* colours[] = {"#ff0000ff", "#808080ff", "#ff0000ff"};
  const std::size_t points[] = {3, 2, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& line = std::get<paint_ir::DrawLines>(drawn[i].kind);
    EXPECT_EQ(line.stroke.color, colours[i]) << i;
    EXPECT_EQ(line.points_mil.size(), points[i]) << i;
  }
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");

  // The first sink has been moved from, so the refusal gets a new one. Its text starts with the
  // slot, 3, passed to the painter.
  PaintSink other = painter_sink();
  wire.underline_color = 1;
  EXPECT_EQ(render_outcome(paint_masked_wire(3, wire, NativeShapeFrame::standard(), middle, std::nullopt, {0, 0}, other)),
            "appearance 3 unsupported_direct_wire_underline");
}

}  // namespace
}  // namespace norvex::schematic
