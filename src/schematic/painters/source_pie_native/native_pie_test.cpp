/*
 * Checks the pie's geometry helpers on hand-made input, and the whole painter by turning the
 * commands in a sink into short texts. Records come from pie(), whose fixed centre degrees_of()
 * relies on to turn a point back into an angle. Outcomes are compared as text, with the empty
 * string for success.
 */
#include "schematic/painters/source_pie_native/native_pie.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sch/primitives/shape_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::render_outcome;

sch::PieChartRecord pie(double start, double end, std::int64_t radius = 10, bool solid = false) {
  sch::PieChartRecord record;
  // The centre of 100 whole units is 10000000 native units on both axes, the value degrees_of()
  // subtracts; change one and the other must follow.
  record.graphical.location = {{100, 0}, {100, 0}};
  record.radius = {radius, 0};
  record.start_angle.value = start;
  record.end_angle.value = end;
  record.line_width = 1;
  record.is_solid = solid;
  return record;
}

double degrees_of(NativeIntPoint p) {
  const double a = std::atan2(p.y - 10000000.0, p.x - 10000000.0) * 180 / 3.141592653589793;
  // atan2 gives negative angles below the axis, so a point at 350 degrees arrives as -10 and is
  // raised to 350.
  return a < 0 ? a + 360 : a;
}

TEST(NativePie, SweepsCounterClockwiseFromStartToEnd) {
  // The end lies below the start, which takes the branch that adds a full turn to the end.
  auto figure = pie_figure(4, pie(350, 10));
  ASSERT_TRUE(figure);
  EXPECT_NEAR(degrees_of((*figure)[0]), 350, 1e-3);
  EXPECT_NEAR(degrees_of((*figure)[99]), 10, 1e-3);
  // Point 50 lies 50 of 99 steps into a sweep of 20, at about 360.101 degrees, which degrees_of()
  // reports as 0.101. Rounding to whole units at radius 1000000 moves an angle by less than 0.0001
  // degrees, well inside the tolerance.
  EXPECT_NEAR(degrees_of((*figure)[50]), 350 + 20.0 * 50 / 99 - 360, 1e-3);
  EXPECT_EQ((*figure)[100], (NativeIntPoint{10000000, 10000000}));
  // Radius 1000000 at 0 degrees is exact, the first point's offset (1000000, 0).
  EXPECT_EQ((*figure)[0].x - 10000000, static_cast<std::int32_t>(std::lround(1000000 * std::cos(350 * 3.141592653589793 / 180))));
}

TEST(NativePie, RefusesAnglesAndOffsets) {
  struct Case {
    double start, end;
    std::int64_t radius;
    const char* outcome;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The second case differs by 0.0005 degrees, under the limit of 0.001. A full turn from 0 to 360
  // passes because both limits are inclusive. A radius of 30000 is 3000000000 native units, so the
  // first x offset is already beyond the 32-bit range.
  for (const Case& c : std::initializer_list<Case>{
           {10, 10, 10, "appearance 4 unsupported_native_pie_angle_phase"},
           {10, 10.0005, 10, "appearance 4 unsupported_native_pie_angle_phase"},
           {-1, 10, 10, "appearance 4 unsupported_native_pie_angle_profile"},
           {0, 361, 10, "appearance 4 unsupported_native_pie_angle_profile"},
           {nan, 10, 10, "appearance 4 unsupported_native_pie_angle_profile"},
           {0, 360, 10, ""},
           {0, 90, 30000, "appearance 4 unqualified_native_pie_integer_cast"},
       }) {
    EXPECT_EQ(render_outcome(pie_figure(4, pie(c.start, c.end, c.radius))), c.outcome) << c.start << " " << c.end;
  }
}

TEST(NativePie, ClosedFigureLength) {
  const auto points = [](std::initializer_list<std::pair<double, double>> head, std::pair<double, double> rest) {
    paint_ir::PointList list;
    for (const auto& [x, y] : head) list.push_back({x, y});
    while (list.size() < kPieFigurePoints) list.push_back({rest.first, rest.second});
    return list;
  };
  struct Case {
    const char* name;
    paint_ir::PointList figure;
    std::size_t length;
  };
  paint_ir::PointList arc;
  // The arc starts at (1, 0) and the figure ends at (0, 0), so no closing repeat is found and the
  // full 101 points count.
  for (std::size_t i = 0; i < 100; ++i) arc.push_back({std::cos(i * 0.01), std::sin(i * 0.01)});
  arc.push_back({0, 0});
  for (const Case& c : std::initializer_list<Case>{
           {"an arc and its centre", arc, 101},
           {"one point", points({}, {1, 1}), 100},
           {"two points, the last equal to the first", points({{0, 0}}, {1, 1}), 101},
           {"four points then repeats of the first", points({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 0}), 4},
           // The scan steps by two from 101, so an odd ring of repeats closes to one point.
           {"three points then repeats of the first", points({{0, 0}, {1, 0}, {0, 1}}, {0, 0}), 1},
       }) {
    EXPECT_EQ(closed_figure_length(c.figure), c.length) << c.name;
  }
}

TEST(NativePie, SolidPieFillsBeforeItsOutline) {
  struct Case {
    bool solid;
    std::int64_t radius;
    std::vector<std::string> commands;
  };
  // At radius 0 the arc points all fall on the centre, so the figure is 101 equal points and loses
  // one, which gives the outline of 100.
  for (const Case& c : std::initializer_list<Case>{
           {true, 10, {"fill 101 #332211ff", "outline 101 #112233ff"}},
           {false, 10, {"outline 101 #112233ff"}},
           {false, 0, {"outline 100 #112233ff"}},
       }) {
    PaintSink sink = painter_testing::painter_sink(paint_ir::PaintRecordKind::PieChart);
    // Native colours carry red in the low byte, so the line colour 0x332211 is expected as
    // #112233ff and the area colour 0x112233 as #332211ff.
    ASSERT_EQ(render_outcome(paint_native_pie(4, pie(0, 90, c.radius, c.solid), NativeShapeFrame::standard(), 0x332211,
                                              0x112233, sink)),
              "");
    std::vector<std::string> got;
    for (const auto& command : drawn_commands(sink)) {
      const auto& polygons = std::get<paint_ir::DrawPolygons>(command.kind);
      if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&polygons.paint)) {
        got.push_back(fmt::format("fill {} {}", polygons.figures_mil[0].size(),
                                  std::get<paint_ir::SolidBrush>(fill->brush).color));
      } else {
        got.push_back(fmt::format("outline {} {}", polygons.figures_mil[0].size(),
                                  std::get<paint_ir::StrokePaint>(polygons.paint).stroke.color));
      }
    }
    EXPECT_EQ(got, c.commands);
    // The sink is moved away here, so its commands have to be read before this.
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
  }
}

}  // namespace
}  // namespace norvex::schematic
