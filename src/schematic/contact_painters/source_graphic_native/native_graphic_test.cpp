/*
 * Checks paint_native_graphic against a small in-memory page: which colour wins, which objects are
 * refused and with what text, how many points a Bezier yields, and how unbound painters behave.
 * Fixture holds the page, the fonts and the sink; a test adds a record, paints its slot and reads
 * the commands back from the sink. An empty outcome string means success, while a refusal names
 * its kind, the slot for appearance refusals, and the reason.
 */
#include "schematic/contact_painters/source_graphic_native/native_graphic.hpp"

#include <gtest/gtest.h>

#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;
using painter_testing::drawn_commands;
using painter_testing::render_outcome;

sch::SchPoint at(std::int64_t x, std::int64_t y) { return {{x, 0}, {y, 0}}; }

// The page starts with its Sheet at slot 0, so the first record added gets slot 1, the number seen
// in the expected refusals.
struct Fixture {
  std::unique_ptr<testing::TestPage> page = testing::TestPage::make({});
  // Declared before the registry that is built from it, because members are constructed in order
  // of declaration.
  sch::FontTable font_table;
  FontRegistry fonts = FontRegistry::with_native_frame(font_table);
  PaintSink sink = painter_testing::painter_sink();

  // A white sheet gives the mask tests a known starting colour to dim.
  Fixture() { page->owned[0]->get_if<V::Sheet>()->area_color.value = 0xFFFFFF; }
  // The mask entry is written before rebuild, so the view used for painting is refreshed after
  // both the record and its mask are in place.
  Slot add(sch::SchRecord record, bool masked = false) {
    const Slot slot = page->add(std::move(record));
    page->document.mask.masked[slot] = masked ? 1 : 0;
    page->rebuild();
    return slot;
  }
  // Passes an empty painter table and no image registry, so kinds drawn by bound neighbours are
  // refused through this helper.
  std::string paint(Slot slot, std::optional<GraphicColorOverride> colors = std::nullopt) {
    return render_outcome(paint_native_graphic(page->document, slot, page->view, colors, fonts, nullptr, false, {}, sink));
  }
  // Collects one colour for each line command and skips commands of other kinds.
  std::vector<std::string> stroke_colors() const {
    std::vector<std::string> out;
    for (const auto& command : drawn_commands(sink)) {
      if (const auto* lines = std::get_if<paint_ir::DrawLines>(&command.kind)) out.push_back(lines->stroke.color);
    }
    return out;
  }
};

sch::SchRecord line(std::uint32_t color) {
  sch::LineRecord record;
  record.graphical.location = at(0, 0);
  record.corner = at(100, 0);
  record.graphical.color.value = color;
  return sch::SchRecord::make<V::Line>(std::move(record));
}

sch::SchRecord junction(bool locked, std::int64_t size) {
  sch::JunctionRecord record;
  record.graphical.location = at(10, 10);
  record.locked.value = locked;
  record.size.value = size;
  return sch::SchRecord::make<V::Junction>(std::move(record));
}

// Places the vertices 10 units apart on one horizontal line; the tests count points and do not
// look at the curve's shape.
sch::SchRecord bezier(std::size_t vertices) {
  sch::BezierRecord record;
  for (std::size_t i = 0; i < vertices; ++i) record.shape.vertices.push_back(at(static_cast<std::int64_t>(i) * 10, 0));
  record.line_width = 1;
  return sch::SchRecord::make<V::Bezier>(std::move(record));
}

// Stored colours carry red in the low byte, so 0x112233 is drawn as #332211ff and 0x0000FF as
// #ff0000ff. On a white sheet the mask gives bf in each channel, about halfway from ff to 80,
// whatever the line's own colour.
TEST(NativeGraphic, ColourOfOverrideMaskAndOwn) {
  struct Case {
    const char* name;
    bool masked;
    std::optional<GraphicColorOverride> colors;
    const char* color;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"own", false, std::nullopt, "#332211ff"},
           {"masked on a white sheet", true, std::nullopt, "#bfbfbfff"},
           {"override over the mask", true, GraphicColorOverride{true, 0x0000FF}, "#ff0000ff"},
           {"area override leaves the line", false, GraphicColorOverride{false, 0, true, 0xFF}, "#332211ff"},
       }) {
    Fixture f;
    const Slot slot = f.add(line(0x112233), c.masked);
    ASSERT_EQ(f.paint(slot, c.colors), "") << c.name;
    EXPECT_EQ(f.stroke_colors(), std::vector<std::string>{c.color}) << c.name;
  }
}

// The unlocked junction has a valid size, so it proves the context test, and size 4 is the first
// value past the last table entry. Size 3 shows that the upper bound itself is accepted.
TEST(NativeGraphic, RefusalsByFamilyAndContext) {
  struct Case {
    const char* name;
    sch::SchRecord record;
    const char* outcome;
  };
  std::vector<Case> cases;
  cases.push_back({"a wire", testing::default_record(V::Wire), "appearance 1 unimplemented_source_family"});
  cases.push_back({"a port", testing::default_record(V::Port), "appearance 1 unimplemented_source_family"});
  cases.push_back({"an unlocked junction", junction(false, 0), "appearance 1 unqualified_unattached_manual_junction_context"});
  cases.push_back({"a junction of size 4", junction(true, 4), "appearance 1 unqualified_native_junction_size"});
  cases.push_back({"a locked junction", junction(true, 3), ""});
  for (Case& c : cases) {
    Fixture f;
    const Slot slot = f.add(std::move(c.record));
    EXPECT_EQ(f.paint(slot), c.outcome) << c.name;
  }
  Fixture f;
  // Replacing the owned record destroys the old Sheet, so the raw pointer in the document's record
  // list has to be renewed before anything reads slot 0.
  f.page->owned[0] = std::make_unique<sch::SchRecord>(line(0));
  f.page->document.records[0] = f.page->owned[0].get();
  EXPECT_EQ(f.paint(0), "source sheet source is absent");
}

// Three vertices are too few for a cubic and come out as two straight pieces of 2 points. Four
// give one curve of 33 points; each further curve reuses the last end point and needs three more,
// so 7 vertices give two curves and 8 also give two, with the last vertex adding no command.
TEST(NativeGraphic, BezierSegmentsAndTheShortFallback) {
  struct Case {
    std::size_t vertices;
    std::vector<std::size_t> points;  // per command
  };
  for (const Case& c : std::initializer_list<Case>{{3, {2, 2}}, {4, {33}}, {8, {33, 33}}, {7, {33, 33}}}) {
    Fixture f;
    const Slot slot = f.add(bezier(c.vertices));
    ASSERT_EQ(f.paint(slot), "") << c.vertices;
    std::vector<std::size_t> got;
    // std::get throws for another command kind, so this also asserts that a Bezier is drawn with
    // line commands alone.
    for (const auto& command : drawn_commands(f.sink)) got.push_back(std::get<paint_ir::DrawLines>(command.kind).points_mil.size());
    EXPECT_EQ(got, c.points) << c.vertices;
    // Comes last because it moves the sink away, after its commands have been counted.
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(f.sink)), "") << c.vertices;
  }
}

TEST(NativeGraphic, UnboundNeighbourPaintersRefuse) {
  Fixture f;
  const Slot slot = f.add(testing::default_record(V::Image));
  EXPECT_EQ(f.paint(slot), "appearance 1 unimplemented_source_family");
  int calls = 0;
  NativeGraphicPainters painters;
  painters.image = [&](Slot, const SourceView&, FontRegistry&, ImageResourceRegistry*, std::uint32_t border, bool,
                       PaintSink&) -> SourceRenderResult<std::optional<std::string_view>> {
    ++calls;
    // The slot is masked below, so the border arrives already dimmed: the bound painter receives a
    // finished colour and need not look at the mask.
    EXPECT_EQ(border, 0xBFBFBFu);
    return std::nullopt;
  };
  f.page->document.mask.masked[slot] = 1;
  // The mask was changed after add had rebuilt the page, so the view must be rebuilt once more.
  f.page->rebuild();
  EXPECT_TRUE(paint_native_graphic(f.page->document, slot, f.page->view, std::nullopt, f.fonts, nullptr, false, painters,
                                   f.sink));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace norvex::schematic
