/*
 * Drives paint_net_label through a small text page and checks what reaches the sink. Each drawing
 * test builds a record from field text, paints it, then compares an outcome string, empty on
 * success, and the commands collected. The page, font registry and sink live in one fixture
 * object, so commands add up over several draws within a test.
 */
#include "schematic/painters/source_netlabel_native/net_label_painter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::render_outcome;

// The colour passed is 0x0000FF, whose low byte is red, so the brush is expected as "#ff0000ff".
class NetLabelDrawing : public ::testing::Test {
 protected:
  Slot add(const std::string& fields) { return text.add("|RECORD=25|Location.X=100|Location.Y=200" + fields); }
  std::string paint(Slot s) {
    return text.paint(s, [&] { return paint_net_label(s, text.page->view, 0x0000FF, *text.registry, text.sink); });
  }
  std::string draw(const std::string& fields) { return paint(add(fields)); }

  testing::TextPage text;
  // These references bind to members of `text`, so `text` has to stay declared above them: members
  // are initialised in declaration order.
  std::unique_ptr<testing::TestPage>& page = text.page;
  std::unique_ptr<FontRegistry>& registry = text.registry;
  PaintSink& sink = text.sink;
};

TEST_F(NetLabelDrawing, DrawsOneTextInTheLabelsColourWithItsSource) {
  const Slot s = add("|Text=CLK|FontID=1");
  ASSERT_EQ(paint(s), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 1u);
  const auto& text = std::get<paint_ir::DrawText>(drawn[0].kind);
  EXPECT_EQ(text.text, "CLK");
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(text.brush).color, "#ff0000ff");
  EXPECT_EQ(text.source, page->view.source_links[s]);
  // Left-bottom justified at (1000 mil, 2000 mil): the anchor is the top-left corner, raised by
  // the text's height.
  EXPECT_NEAR(text.anchor_mil[0], 1000.0, 1e-2);
  EXPECT_GT(text.anchor_mil[1], 2000.0);
}

TEST_F(NetLabelDrawing, NegatedCharactersGetBarsBeforeTheShownText) {
  // The field holds R\S\T: a backslash negates the character before it. R and S get a bar each and
  // T none, so two bars and one text make three commands.
  ASSERT_EQ(draw("|Text=R\\S\\T|FontID=1"), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<paint_ir::DrawLines>(drawn[0].kind));
  EXPECT_TRUE(std::holds_alternative<paint_ir::DrawLines>(drawn[1].kind));
  const auto& text = std::get<paint_ir::DrawText>(drawn[2].kind);
  EXPECT_EQ(text.text, "RST");
  // The bar over R ends where R ends, left of the bar over S.
  const auto& r = std::get<paint_ir::DrawLines>(drawn[0].kind).points_mil;
  const auto& s = std::get<paint_ir::DrawLines>(drawn[1].kind).points_mil;
  // Each bar runs from right to left: point 1 is its left end, point 0 its right end. The right
  // end of R's bar therefore meets point 1 of S's bar.
  EXPECT_NEAR(r[1][0], text.anchor_mil[0], 1e-2);
  EXPECT_LT(r[0][0], s[0][0]);
  EXPECT_NEAR(r[0][0], s[1][0], 1e-2);
}

TEST_F(NetLabelDrawing, RefusesFormulasAndNegationWithoutADocumentFont) {
  struct Case {
    std::string fields;
    std::string outcome;
  };
  // The number in an outcome is the slot, which grows with each added record, so moving a refused
  // case changes its expected text.
  const Case cases[] = {
      {"|Text==NET|FontID=1", "appearance 1 unqualified_netlabel_formula_context"},
      {"|Text=A\\B|FontID=0", "appearance 2 unqualified_netlabel_negation_factory_font_namespace"},
      {"|Text=A=B", ""},  // an equals sign further on is drawn
      {"|Text=AB|FontID=0", ""},  // without backslashes the default font draws it
      {"|Text=\\\\|FontID=1", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(draw(c.fields), c.outcome) << c.fields;
  // Two labels were drawn; backslashes alone and an empty text draw nothing.
  EXPECT_EQ(drawn_commands(sink).size(), 2u);
}

TEST_F(NetLabelDrawing, RefusesAnotherRecordAndAnUnadmittedView) {
  const Slot wire = text.add("|RECORD=27|LocationCount=0");
  EXPECT_EQ(render_outcome(paint_net_label(wire, page->view, 0, *registry, sink)),
            "source NetLabel source differs");
  // The slot still names a wire, yet the admission error is expected, which pins the order: the
  // view is checked before the record's kind.
  SourceView broken = page->view;
  broken.masked = broken.masked.first(0);
  EXPECT_EQ(render_outcome(paint_net_label(wire, broken, 0, *registry, sink)),
            "source view admission length or root differs");
}

}  // namespace
}  // namespace norvex::schematic
