/*
 * Checks the standard power symbols as lists of parts, then the painter's drawing order and its
 * refusals on a small page. The symbol tests need no sink. The painter tests share a fixture whose
 * sink already has a root group open, so an open group count of 1 afterwards shows that the port's
 * own group was closed or never opened.
 */
#include "schematic/contact_painters/source_power_port_native/power_port_painter.hpp"

#include <gtest/gtest.h>

#include "sch/primitives/port_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/contact_painters/source_junction_steps/page_contacts_test_support.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;
using Part = PowerFigurePart;
using painter_testing::drawn_commands;
using painter_testing::render_outcome;

// Parts are compared in order and with their end points in order, so swapping the two ends of a
// line fails. In "bar, turned left" the half turn puts the end with the larger y first.
TEST(PowerPortPainter, StandardFiguresTurnWithTheOrientation) {
  const NativeIntPoint at{1000000, 2000000};
  struct Case {
    const char* name;
    std::uint8_t style, orientation;
    bool bus;
    std::vector<Part> parts;
  };
  const auto seg = [](NativeIntPoint a, NativeIntPoint b, std::int64_t pen = 100000) {
    return Part{Part::Kind::Segment, a, b, 0, 0, 0, pen};
  };
  // For the circle the stem length is 1000000: the centre lies 700000 along and the stem ends at
  // 400000, which one quarter turn adds to y 2000000. For the arcs turned down, 180 + 270 = 450
  // wraps to a start of 90, and the end is that start plus 90. An end may therefore be exactly
  // 360.
  const std::vector<Case> cases = {
      {"circle, turned up", 0, 1, false,
       {Part{Part::Kind::Circle, {1000000, 2700000}, {}, 300000, 0, 0, 0}, seg(at, {1000000, 2400000})}},
      {"bar of a bus range", 2, 0, true,
       {seg({2000000, 1500000}, {2000000, 2500000}, 300000), seg(at, {2000000, 2000000}, 300000)}},
      {"bar, turned left", 2, 2, false,
       {seg({0, 2500000}, {0, 1500000}), seg(at, {0, 2000000})}},
      {"arrow with base", 1, 3, false,
       {seg({1000000, 1000000}, {1300000, 1600000}), seg({1000000, 1000000}, {700000, 1600000}),
        seg({700000, 1600000}, {1300000, 1600000}), seg(at, {1000000, 1600000})}},
      {"arcs", 3, 1, false,
       {Part{Part::Kind::Arc, {1000000, 3000000}, {}, 0, 270, 360, 100000},
        Part{Part::Kind::Arc, {1000000, 2200000}, {}, 0, 90, 180, 100000}, seg(at, {1000000, 2600000})}},
      // Turned by two and three quarters the arcs still start below 360 degrees.
      {"arcs, turned left", 3, 2, false,
       {Part{Part::Kind::Arc, {0, 2000000}, {}, 0, 0, 90, 100000},
        Part{Part::Kind::Arc, {800000, 2000000}, {}, 0, 180, 270, 100000}, seg(at, {400000, 2000000})}},
      {"arcs, turned down", 3, 3, false,
       {Part{Part::Kind::Arc, {1000000, 1000000}, {}, 0, 90, 180, 100000},
        Part{Part::Kind::Arc, {1000000, 1800000}, {}, 0, 270, 360, 100000}, seg(at, {1000000, 1400000})}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(standard_power_symbol(at, c.style, c.orientation, c.bus), c.parts) << c.name;
  }
  // Three bars, the circle and the stem make five parts, with the circle at index 3. Its centre is
  // the stem's end, 1000000 + 1600000 = 2600000.
  const auto earth = standard_power_symbol(at, 9, 0, false);
  ASSERT_EQ(earth.size(), 5u);
  EXPECT_EQ(earth[3], (Part{Part::Kind::Circle, {2600000, 2000000}, {}, 1200000, 0, 0, 100000}));
  EXPECT_EQ(power_text_distance(8), 2400000);
  EXPECT_EQ(power_text_distance(9), 2800000);
  EXPECT_EQ(power_text_distance(4), 2000000);
  EXPECT_TRUE(is_bus_power_text("D[0..7]"));
  // Has both brackets and the dots, but the closing bracket comes too early to count.
  EXPECT_FALSE(is_bus_power_text("D[0]..7"));
}

// A page whose slot 0 is the sheet, with the fonts and sink that the painter needs. The registry
// is built from font_table, which therefore has to be declared before it.
struct PowerPortFixture {
  testing::ContactPage page{testing::TestPage::make({})};
  sch::FontTable font_table;
  FontRegistry fonts = FontRegistry::with_native_frame(font_table);
  PaintSink sink = testing::test_sink();
  // The sheet gets a known area colour, and the root group is opened because the painter opens its
  // own group inside it.
  PowerPortFixture() {
    page.page->owned[0]->get_if<V::Sheet>()->area_color.value = 0xFFFFFF;
    (void)sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt);
  }
  // Adds a port to the page and returns its slot. With `custom` set it gets a definition id but no
  // prepared symbol, the state the refusal test needs.
  Slot power(std::uint8_t style, std::uint8_t orientation, bool shown, std::string_view text, bool custom = false) {
    sch::PowerPortRecord port;
    port.style.value = style;
    port.orientation.value = orientation;
    port.show_net_name.value = shown;
    port.text.value = text;
    if (custom) port.object_definition_id.value = "DEF";
    port.graphical.color.value = 0x0000FF;
    return page.add(sch::SchRecord::make<V::PowerPort>(std::move(port)));
  }
  // Reduces the drawn commands to one word each, so a test can compare order without coordinates.
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& command : drawn_commands(sink)) {
      if (std::holds_alternative<paint_ir::DrawText>(command.kind)) out.push_back("text");
      else if (std::holds_alternative<paint_ir::DrawLines>(command.kind)) out.push_back("line");
      else out.push_back("other");
    }
    return out;
  }
};

// The figure comes first, then the text, then the stem. Style 2 has one bar, so its text falls
// between two lines; style 4 has four bars before the text and the stem after it. Hiding the name
// removes the text and leaves the lines as they are.
TEST(PowerPortPainter, FigureThenTextThenStem) {
  struct Case {
    const char* name;
    std::uint8_t style, orientation;
    bool shown;
    std::vector<std::string> kinds;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"bar with its text", 2, 0, true, {"line", "text", "line"}},
           {"hidden text draws none", 2, 1, false, {"line", "line"}},
           {"four lines, text below", 4, 3, true, {"line", "line", "line", "line", "text", "line"}},
       }) {
    PowerPortFixture f;
    const Slot slot = f.power(c.style, c.orientation, c.shown, "VCC");
    ASSERT_EQ(render_outcome(paint_power_port(f.page.page->document, slot, f.page.page->view, f.fonts, f.sink)), "")
        << c.name;
    EXPECT_EQ(f.kinds(), c.kinds) << c.name;
    EXPECT_EQ(f.sink.open_group_count(), 1u) << c.name;
    // Moves the sink away, so the checks that read it have to come first.
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(f.sink)), "") << c.name;
  }
}

// All three ports are refused before a group of their own is opened, which is why one fixture can
// serve them in turn and the count at the end is still 1.
TEST(PowerPortPainter, Refusals) {
  PowerPortFixture f;
  const Slot custom = f.power(0, 0, true, "GND", true);
  EXPECT_EQ(render_outcome(paint_power_port(f.page.page->document, custom, f.page.page->view, f.fonts, f.sink)),
            "source custom Power prepaint state is absent");
  // The sheet holds slot 0 and the custom port slot 1, so this port is the slot 2 named in the
  // expected message.
  const Slot formula = f.power(0, 0, true, "=VCC");
  EXPECT_EQ(render_outcome(paint_power_port(f.page.page->document, formula, f.page.page->view, f.fonts, f.sink)),
            "appearance 2 unqualified_power_formula_display");
  // Slot 0 is the sheet record, so the check on the record's type refuses it first.
  EXPECT_EQ(render_outcome(paint_power_port(f.page.page->document, 0, f.page.page->view, f.fonts, f.sink)),
            "source Power source differs");
  EXPECT_EQ(f.sink.open_group_count(), 1u);
}

}  // namespace
}  // namespace norvex::schematic
