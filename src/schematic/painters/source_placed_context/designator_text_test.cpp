/*
 * Checks designator drawing, the constructor star and the multipart answer against small records
 * written as text. The drawing tests work on a page whose sink gathers commands across calls, so
 * they count and index what has accumulated, while each multipart case builds a fresh document.
 * Refusals are compared as rendered strings, so a change of wording or slot number shows up here.
 */
#include "schematic/painters/source_placed_context/designator_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::render_outcome;

// Each draw call adds another designator record to the same page and paints into the same sink, so
// command indexes follow the order of the calls that drew something.
class DesignatorDrawing : public ::testing::Test {
 protected:
  // The extra fields are appended to a fixed record, whose location 10, 20 lands at 100, 200 mil
  // on the page.
  std::string draw(const std::string& fields, std::string_view shown) {
    const Slot s = text.add("|RECORD=34|Location.X=10|Location.Y=20|FontID=1|Name=Designator" + fields);
    return text.paint(s, [&] {
      return paint_designator_text(s, text.page->view, kDesignatorFormulaColor, shown, 0x0000FF, *text.registry,
                                   text.sink);
    });
  }
  testing::TextPage text;
};

TEST_F(DesignatorDrawing, PlaceholderHiddenFormulaAndPlainTexts) {
  ASSERT_EQ(draw("", "<no parameter>"), "");
  ASSERT_EQ(draw("|IsHidden=T", "R1"), "");
  ASSERT_EQ(draw("", ""), "");
  // None of the calls so far may leave a command behind, so index 0 below belongs to the next
  // call.
  EXPECT_TRUE(drawn_commands(text.sink).empty());
  ASSERT_EQ(draw("", "<no parameter> "), "");  // with a trailing blank it is drawn
  ASSERT_EQ(draw("", "=Value"), "");
  ASSERT_EQ(draw("", "R1"), "");
  const auto drawn = drawn_commands(text.sink);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(std::get<paint_ir::DrawText>(drawn[0].kind).text, "<no parameter> ");
  // The leading "=" selects kDesignatorFormulaColor over the 0x0000FF that draw passes for
  // ordinary text.
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(std::get<paint_ir::DrawText>(drawn[1].kind).brush).color, "#808080ff");
  // 0x0000FF comes out as #ff0000ff: the low byte of a native colour is red, and a full alpha is
  // appended.
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(std::get<paint_ir::DrawText>(drawn[2].kind).brush).color, "#ff0000ff");
  // Left-bottom at (100 mil, 200 mil): the anchor is the text's top-left corner.
  EXPECT_NEAR(std::get<paint_ir::DrawText>(drawn[2].kind).anchor_mil[0], 100.0, 1e-2);
  // Only the direction is checked, since the distance above 200 is the text height and depends on
  // the font.
  EXPECT_GT(std::get<paint_ir::DrawText>(drawn[2].kind).anchor_mil[1], 200.0);
}

TEST_F(DesignatorDrawing, TheConstructorCommentNeedsASourcelessGroup) {
  const Slot component = text.add("|RECORD=1|CurrentPartId=1|PartCount=2");
  // paint runs the call inside a group with a source, so the star is refused; the direct call
  // below passes the same arguments and draws it.
  EXPECT_EQ(text.paint(component, [&] {
    return paint_constructor_comment(component, text.page->view, 0x800000, *text.registry, text.sink);
  }),
            "source constructor Comment requires its actual null source boundary");
  // At the root, outside every source group.
  ASSERT_EQ(render_outcome(paint_constructor_comment(component, text.page->view, 0x800000, *text.registry, text.sink)), "");
  const auto drawn = drawn_commands(text.sink);
  ASSERT_EQ(drawn.size(), 1u);
  const auto& star = std::get<paint_ir::DrawText>(drawn[0].kind);
  EXPECT_EQ(star.text, "*");
  EXPECT_FALSE(star.source.has_value());
  EXPECT_NEAR(star.anchor_mil[0], 0.0, 1e-3);
}

TEST(ComponentParts, MultipartWhenMembersOfTheModeCarryTwoPartNumbers) {
  struct Case {
    std::vector<std::string> members;
    std::string outcome;
    // Compared only when the scan gives an answer, so the value in the refused case plays no part.
    bool multipart;
  };
  const Case cases[] = {
      {{"|RECORD=2|OwnerPartId=1", "|RECORD=2|OwnerPartId=1"}, "", false},
      {{"|RECORD=2|OwnerPartId=1", "|RECORD=2|OwnerPartId=2"}, "", true},
      {{"|RECORD=2|OwnerPartId=1", "|RECORD=2|OwnerPartId=-1", "|RECORD=2|OwnerPartId=0"}, "", false},
      {{"|RECORD=2|OwnerPartId=1", "|RECORD=2|OwnerPartId=2|OwnerPartDisplayMode=1"}, "", false},
      {{"|RECORD=2|OwnerPartId=1", "|RECORD=209"}, "appearance 3 unqualified_native_component_iterator_object_family", false},
  };
  for (const Case& c : cases) {
    // A new document for each case restarts the slot numbering, on which the 3 in the expected
    // refusal depends.
    testing::SourceDocumentFixture fixture;
    const Slot component = fixture.add("|RECORD=1|PartCount=3|DisplayModeCount=1|DisplayMode=0|CurrentPartId=1");
    for (const auto& m : c.members) fixture.add(m, component);
    auto answer = native_component_is_multipart(fixture.document(), component);
    EXPECT_EQ(render_outcome(answer), c.outcome) << c.members.back();
    if (answer) EXPECT_EQ(*answer, c.multipart) << c.members.back();
  }
}

}  // namespace
}  // namespace norvex::schematic
