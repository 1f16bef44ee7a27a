/*
 * Tests the conductor painters by building a small page in memory, painting one record into a test
 * sink and comparing the drawn commands as short texts. BusFixture holds the page and a sink with
 * its root group already open, so one open group after a call means the painter closed its own or
 * never opened it. Records are added first, then mask rectangles and contact pieces or sites, and
 * most tests refresh the page before painting. The later tests call the hotspot and junction steps
 * directly, to check their order, limits and refusals.
 */
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"

#include <gtest/gtest.h>

#include "sch/components/signal_harness.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/contact_painters/source_junction_steps/page_contacts_test_support.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;
using painter_testing::drawn_commands;
using painter_testing::render_outcome;

// Splits a coordinate into whole units of 100000 and a remainder, so 600001 becomes {6, 1}. For
// negative input both parts are negative or zero.
sch::SchPoint bus_point(std::int64_t x, std::int64_t y) { return {{x / 100000, x % 100000}, {y / 100000, y % 100000}}; }

std::vector<NativeIntPoint> run4() { return {{0, 0}, {1000000, 0}, {2000000, 0}, {3000000, 0}}; }

// Without a colour the record's optional stays empty, which is how the tests reach the colour
// refusals. Any kind other than Bus makes a wire.
sch::SchRecord conductor(V kind, const std::vector<NativeIntPoint>& vertices, std::optional<std::uint32_t> color,
                         std::uint32_t underline = 0) {
  sch::WireData wire;
  for (const auto& p : vertices) wire.vertices.push_back(bus_point(p.x, p.y));
  if (color) wire.graphical.color.value = *color;
  wire.underline_color = underline;
  wire.line_width = 1;
  return kind == V::Bus ? sch::SchRecord::make<V::Bus>(std::move(wire)) : sch::SchRecord::make<V::Wire>(std::move(wire));
}

struct BusFixture {
  testing::ContactPage page{testing::TestPage::make({})};
  PaintSink sink = testing::test_sink();
  BusFixture() {
    // Slot 0 holds the sheet. Its white area colour goes into the dimmed colour, so the text
    // #bfbfbfff expected for a masked 0x112233 depends on this value.
    page.page->owned[0]->get_if<V::Sheet>()->area_color.value = 0xFFFFFF;
    (void)sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt);
  }
  // A mask rectangle around the middle segment of run4().
  void mask_middle() { page.page->document.mask_rects.push_back({1500000 - 600000, -100000, 1500000 + 600000, 100000}); }
  // Gives the point count and colour of each line. Any other command becomes "dot", so markers and
  // dots look alike here, and a dot's fill and outline count as two.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& command : drawn_commands(sink)) {
      if (const auto* l = std::get_if<paint_ir::DrawLines>(&command.kind)) {
        out.push_back(fmt::format("{} {}", l->points_mil.size(), l->stroke.color));
      } else {
        out.push_back("dot");
      }
    }
    return out;
  }
};

// The colour 0x112233 reads as #332211ff because red is the low byte. A bus with one mask flag
// throughout is a single line of four points; a masked middle splits it into three lines of two,
// which share the vertices where they meet.
TEST(BusPainters, BusRunsByTheirMask) {
  struct Case {
    const char* name;
    bool masked_middle;
    std::vector<NativeIntPoint> vertices;
    std::vector<std::string> lines;
  };
  // The mask rectangle holds only the middle segment's ends; the outer segments are then the
  // unmasked ones, so the rectangle is moved to hold the outer pairs in the second case.
  for (const Case& c : std::initializer_list<Case>{
           {"masked middle", true, run4(), {"2 #332211ff", "2 #bfbfbfff", "2 #332211ff"}},
           {"no rectangles", false, run4(), {"4 #332211ff"}},
           {"one vertex", false, {{0, 0}}, {}},
       }) {
    BusFixture f;
    const Slot bus = f.page.add(conductor(V::Bus, c.vertices, 0x112233));
    f.page.page->document.family[bus] = source_document::SourceFamily::Bus;
    // The rectangle spans x from 900000 to 2100000, so it holds the vertices at 1000000 and
    // 2000000 and neither end of the bus.
    if (c.masked_middle) f.mask_middle();
    f.page.pieces(bus, c.vertices);
    f.page.refresh();
    ASSERT_EQ(render_outcome(paint_native_bus(f.page.page->document, bus, f.page.page->view, f.sink)), "") << c.name;
    EXPECT_EQ(f.lines(), c.lines) << c.name;
    EXPECT_EQ(f.sink.open_group_count(), 1u) << c.name;
    // Comes last because the sink is moved away here, after its lines and open groups have been
    // read.
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(f.sink)), "") << c.name;
  }
}

// The ends of the middle segment, 1000000 and 2000000, each lie in a rectangle, but not in the
// same one, so that segment keeps its own colour.
TEST(BusPainters, MaskedUnmaskedMaskedGivesDimmedOwnDimmed) {
  BusFixture f;
  const Slot bus = f.page.add(conductor(V::Bus, run4(), 0x112233));
  // Two rectangles: one around the first segment, one around the last.
  f.page.page->document.mask_rects.push_back({-100000, -100000, 1100000, 100000});
  f.page.page->document.mask_rects.push_back({1900000, -100000, 3100000, 100000});
  f.page.pieces(bus, run4());
  f.page.refresh();
  ASSERT_EQ(render_outcome(paint_native_bus(f.page.page->document, bus, f.page.page->view, f.sink)), "");
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"2 #bfbfbfff", "2 #332211ff", "2 #bfbfbfff"}));
}

// The open group count shows how far the painter got. A missing colour or a wrong kind is refused
// with just the root group open, while the underline is found after the source group was opened,
// which makes two. The 1 in the underline text is the slot, as the sheet takes slot 0.
TEST(BusPainters, BusRefusals) {
  struct Case {
    const char* name;
    sch::SchRecord record;
    const char* outcome;
    std::size_t open_groups;  // after the refusal
  };
  std::vector<Case> cases;
  cases.push_back({"no colour", conductor(V::Bus, run4(), std::nullopt),
                   "InvalidOptions { reason: \"native Bus color unavailable\" }", 1});
  cases.push_back({"an underline", conductor(V::Bus, run4(), 0, 5), "appearance 1 unsupported_direct_wire_underline", 2});
  cases.push_back({"a wire", conductor(V::Wire, run4(), 0), "source native Bus body source differs", 1});
  for (Case& c : cases) {
    BusFixture f;
    const Slot bus = f.page.add(std::move(c.record));
    auto outcome = render_outcome(paint_native_bus(f.page.page->document, bus, f.page.page->view, f.sink));
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(f.sink.open_group_count(), c.open_groups) << c.name;
  }
  BusFixture f;
  const Slot bus = f.page.add(conductor(V::Bus, run4(), 0));
  // The page has no mask rectangles, yet the bus is still refused: paint_native_bus needs contacts
  // in either case.
  f.page.page->view.contacts = nullptr;
  EXPECT_EQ(render_outcome(paint_native_bus(f.page.page->document, bus, f.page.page->view, f.sink)),
            "source native document contacts differ");
}

// Line width 0 gives the narrowest harness pen, 200000, and so hatch ends 25000 from the centre
// line.
sch::SchRecord harness(const std::vector<NativeIntPoint>& vertices, std::uint32_t color) {
  sch::SignalHarness record;
  for (const auto& p : vertices) record.vertices.push_back(bus_point(p.x, p.y));
  record.color.value = color;
  record.line_width.value = 0;
  return sch::SchRecord::make<V::SignalHarness>(std::move(record));
}

// The order is band, hatches, centre line. Hatches and centre line share one colour text, so the
// number of entries is what shows how many hatches were drawn. White stays white because its
// channels are capped at 255.
TEST(BusPainters, HarnessBandHatchesAndCentre) {
  struct Case {
    const char* name;
    std::vector<NativeIntPoint> vertices;
    std::uint32_t color;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"600000 long: no hatch", {{0, 0}, {600000, 0}}, 0, {"2 #5a5a5a7d", "2 #0000007d"}},
           {"600001 long: one hatch", {{0, 0}, {600001, 0}}, 0, {"2 #5a5a5a7d", "2 #0000007d", "2 #0000007d"}},
           {"white stays white", {{0, 0}, {0, 600000}}, 0xFFFFFF, {"2 #ffffff7d", "2 #ffffff7d"}},
           // Steps of 707106 from 282842 below 3000000: four hatches.
           {"sloped", {{0, 0}, {3000000, 3000000}}, 0, {"2 #5a5a5a7d", "2 #0000007d", "2 #0000007d", "2 #0000007d",
                                                     "2 #0000007d", "2 #0000007d"}},
       }) {
    BusFixture f;
    const Slot slot = f.page.add(harness(c.vertices, c.color));
    ASSERT_EQ(render_outcome(paint_native_bus(f.page.page->document, slot, f.page.page->view, f.sink)), "") << c.name;
    EXPECT_EQ(f.lines(), c.lines) << c.name;
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(f.sink)), "") << c.name;
  }
}

// The "options" outcome is a label for a refusal of the InvalidOptions kind and is not compared as
// text. Both refusals come before the source group opens, so the root group alone remains.
TEST(BusPainters, WirePlainMaskedAndRefused) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> color;
    bool masks;
    bool slot_masked;
    const char* outcome;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"plain", 0x112233, false, false, "", {"4 #332211ff"}},
           {"through a mask", 0x112233, true, false, "", {"2 #332211ff", "2 #bfbfbfff", "2 #332211ff"}},
           {"masked as a whole", 0x112233, false, true, "options", {}},
           {"no colour", std::nullopt, false, false, "options", {}},
       }) {
    BusFixture f;
    const Slot wire = f.page.add(conductor(V::Wire, run4(), c.color));
    if (c.masks) f.mask_middle();
    // This flag masks the wire as a whole, unlike the rectangle from mask_middle, which masks
    // single segments.
    f.page.page->document.mask.masked[wire] = c.slot_masked ? 1 : 0;
    f.page.pieces(wire, run4());
    f.page.refresh();
    const auto result = paint_native_wire(f.page.page->document, wire, f.page.page->view, f.sink);
    if (std::string_view(c.outcome).empty()) {
      ASSERT_TRUE(result) << c.name << ": " << render_outcome(result);
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_TRUE(std::holds_alternative<SourceRenderError::InvalidOptions>(result.error().kind)) << c.name;
      EXPECT_EQ(f.sink.open_group_count(), 1u) << c.name << ": refused before its group";
    }
    EXPECT_EQ(f.lines(), c.lines) << c.name;
  }
}

TEST(BusPainters, WireJunctionDotsFromTheContactAnalysis) {
  BusFixture f;
  const Slot wire = f.page.add(conductor(V::Wire, run4(), 0x112233));
  f.page.site(0, 0, 3);        // three conductors meet: a dot
  f.page.site(3000000, 0, 2);  // two: none
  // The hotspots a wire's contacts report are visited by the contact code; the test asks for the
  // dot at a point directly.
  const PageJunctionSettings settings = page_junction_settings(f.page.page->document);
  // Both calls succeed, but only the first draws, so the two entries expected below come from one
  // dot.
  ASSERT_EQ(render_outcome(paint_contact_dots_at(wire, f.page.page->view, {0, 0}, settings.style, f.sink)), "");
  ASSERT_EQ(render_outcome(paint_contact_dots_at(wire, f.page.page->view, {3000000, 0}, settings.style, f.sink)), "");
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"dot", "dot"}));  // fill and outline of one dot
}

// The entry is dimmed through its slot flag, without any mask rectangle. Each end has a site of
// three conductors, and two commands per dot give the four entries after the line.
TEST(BusPainters, BusEntryInTheDimmedColourWithMarkersBeforeDots) {
  BusFixture f;
  sch::BusEntryRecord entry;
  entry.graphical.location = bus_point(0, 0);
  entry.corner = bus_point(1000000, 1000000);
  entry.graphical.color.value = 0x112233;
  entry.line_width = 1;
  const Slot slot = f.page.add(sch::SchRecord::make<V::BusEntry>(std::move(entry)));
  f.page.page->document.mask.masked[slot] = 1;
  f.page.site(0, 0, 3);
  f.page.site(1000000, 1000000, 3);
  f.page.refresh();
  ASSERT_EQ(render_outcome(paint_native_bus_entry(f.page.page->document, slot, f.page.page->view, f.sink)), "");
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"2 #bfbfbfff", "dot", "dot", "dot", "dot"}));
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(f.sink)), "");

  BusFixture g;
  sch::BusEntryRecord plain;
  plain.corner = bus_point(1000000, 1000000);
  plain.graphical.color.value = 0;
  const Slot bare = g.page.add(sch::SchRecord::make<V::BusEntry>(std::move(plain)));
  EXPECT_EQ(render_outcome(paint_native_bus_entry(g.page.page->document, bare, g.page.page->view, g.sink)), "");
  PageJunctionSettings markers = page_junction_settings(g.page.page->document);
  markers.draw_hotspots = true;
  g.page.site(0, 0, 3);
  // A fresh sink keeps the commands of the earlier paint out of the count. The source group is
  // opened by hand because paint_mixed_hotspots is called here without the painter that would open
  // it.
  PaintSink sink = testing::test_sink();
  (void)sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt);
  (void)sink.begin_group(paint_ir::PaintGroupKind::Source, paint_ir::PaintPass::Ordinary, g.page.page->view.source_links[bare]);
  ASSERT_EQ(render_outcome(paint_mixed_hotspots(g.page.page->document, bare, g.page.page->view, true, markers, sink)), "");
  const auto commands = drawn_commands(sink);
  ASSERT_EQ(commands.size(), 4u * 2 + 2);  // a marker of four squares at each end, then one dot
  // The one site is at the first end, so a dot as the very last command shows that the markers of
  // both ends come before it.
  EXPECT_TRUE(std::holds_alternative<paint_ir::DrawRoundedRectangle>(commands.back().kind));
}

// Each visit handles at most 16000 points; two objects of 10000 hotspots each get all theirs.
TEST(BusPainters, HotspotVisitsAreBoundedPerObject) {
  // The run has 16001 vertices, one more than a visit handles, so the last gets no dot: 16000 dots
  // of two commands each. Its largest x, 1600000000, still fits in 32 bits.
  BusFixture f;
  std::vector<NativeIntPoint> long_run;
  for (std::int32_t i = 0; i < 16001; ++i) long_run.push_back({i * 100000, 0});
  const Slot bus = f.page.add(conductor(V::Bus, long_run, 0));
  for (const auto& p : long_run) f.page.site(p.x, p.y, 3, 1, true);
  const PageJunctionSettings settings = page_junction_settings(f.page.page->document);
  ASSERT_EQ(render_outcome(paint_mixed_hotspots(f.page.page->document, bus, f.page.page->view, false, settings, f.sink)), "");
  EXPECT_EQ(drawn_commands(f.sink).size(), 2u * 16000);

  // Together the two buses have 20000 points, more than one visit allows, so a limit shared
  // between objects would draw fewer than the 40000 commands expected.
  BusFixture g;
  std::vector<Slot> buses;
  for (int b = 0; b < 2; ++b) {
    std::vector<NativeIntPoint> run;
    for (std::int32_t i = 0; i < 10000; ++i) run.push_back({i * 100000, (b + 1) * 100000});
    buses.push_back(g.page.add(conductor(V::Bus, run, 0)));
    for (const auto& p : run) g.page.site(p.x, p.y, 3, 1, true);
  }
  for (const Slot slot : buses) {
    ASSERT_EQ(render_outcome(paint_mixed_hotspots(g.page.page->document, slot, g.page.page->view, false, settings, g.sink)), "");
  }
  EXPECT_EQ(drawn_commands(g.sink).size(), 2u * 20000);
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

// A record count that does not match the page stands for contacts of another document. The wire
// has no mask rectangles, so paint_native_wire does not look at the contacts itself, and the
// refusal comes from a step it calls.
TEST(BusPainters, JunctionStepsRefuseAnotherDocumentsContacts) {
  BusFixture f;
  const Slot wire = f.page.add(conductor(V::Wire, run4(), 0x112233));
  f.page.contacts.record_count = 99;
  EXPECT_EQ(render_outcome(paint_slot_junctions(f.page.page->document, wire, f.page.page->view, f.sink)),
            "source contact source inventory differs");
  EXPECT_EQ(render_outcome(paint_contact_junctions(f.page.page->document, wire, f.page.page->view, f.sink)),
            "source contact source inventory differs");
  EXPECT_EQ(render_outcome(paint_native_wire(f.page.page->document, wire, f.page.page->view, f.sink)),
            "source contact source inventory differs");
}

}  // namespace
}  // namespace norvex::schematic
