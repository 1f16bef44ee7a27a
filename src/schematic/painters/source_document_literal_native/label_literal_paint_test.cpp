/*
 * Paints Labels into a test sink and inspects the commands that come out: text, colour, anchor and
 * count. The fixture opens a root group and adds a Title parameter, and its helper rebuilds the
 * view before painting one Label with the literal painter. The plain painter is called directly in
 * the last test.
 */
#include "schematic/painters/source_document_literal_native/label_literal_paint.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic::source_document_literal_native {
namespace {

using testing::SourceDocumentFixture;

// Shares one document, registry and sink within a test, so commands pile up from one paint to the
// next.
class LabelPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_.fonts.push_back(sch::FontEntry{});
    fonts_.fonts.back().size = 1;  // small enough for a line of 10,000 characters
    registry_ = std::make_unique<FontRegistry>(FontRegistry::with_native_frame(fonts_));
    // Accounts for one command before any Label is painted; a failed ASSERT here also keeps the
    // test body from running.
    ASSERT_TRUE(sink_.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
    fixture_.add("|RECORD=41|Name=Title|Text=ABC");
  }
  Slot label(std::string_view text, std::string_view more = "") {
    return fixture_.add("|RECORD=4|Location.X=100|Location.Y=200|FontID=1|Text=" + std::string(text) + std::string(more));
  }
  // Paints one Label as a root formula Label of a prepared document; the draw_text it adds, if any.
  const paint_ir::DrawText* paint(Slot slot) {
    // Rebuilt on each call, because tests add Labels between paints and tables built earlier would
    // not cover the new slots.
    tables_ = source_view_tables(fixture_.document());
    view_ = document_view(fixture_.document(), nullptr, tables_, NativeShapeFrame::standard());
    // Makes the painter skip font normalisation and realise the font as stored.
    view_.native_font_flag = 1;
    const DocumentLiteralContext context{&fixture_.document(), 0, slot, &service_, false};
    const std::size_t before = sink_.commands().size();
    auto painted = paint_literal_label(slot, view_, kFormulaLabelColor, 0x0000FF, context, std::nullopt,
                                       *registry_, sink_);
    EXPECT_TRUE(painted.has_value()) << painted.error().structured();
    // An unchanged count means the Label added nothing. Without this test, back() would return an
    // earlier Label's command.
    if (sink_.commands().size() == before) return nullptr;
    // Points into the sink's own list, which the next paint may move, so callers read what they
    // need before painting again.
    return std::get_if<paint_ir::DrawText>(&sink_.commands().back().kind);
  }
  static std::string color_of(const paint_ir::DrawText& text) { return std::get<paint_ir::SolidBrush>(text.brush).color; }

  sch::FontTable fonts_;
  std::unique_ptr<FontRegistry> registry_;
  PaintSink sink_ = testing::test_sink();
  SourceDocumentFixture fixture_;
  SourceViewTables tables_;
  SourceView view_;
  const RuntimeSystemService service_{{.document_path = "C:\\b\\Sheet1.SchDoc"}};
};

TEST_F(LabelPainting, FormulasDrawTheirValueOrThemselvesInTheFormulaColour) {
  const Slot resolved = label("=Title");
  const Slot unresolved = label("=Missing");
  const auto* abc = paint(resolved);
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(abc->text, "ABC");
  // The native colour 0x0000FF has red in its low byte, so it comes out as red with full alpha,
  // not blue.
  EXPECT_EQ(color_of(*abc), "#ff0000ff");
  const auto* missing = paint(unresolved);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->text, "=Missing");
  EXPECT_EQ(color_of(*missing), "#808080ff");
  EXPECT_EQ(sink_.commands().size(), 3u);  // the root group and one draw_text per Label
}

TEST_F(LabelPainting, LongTextsAreMeasuredOnTheirFirst8192Units) {
  // Right-justified, so the anchor moves with the measured width.
  const auto anchor_x = [&](std::size_t length) {
    // The name matches no parameter, so the formula itself is drawn and its length is fully under
    // the test's control: one "=" plus length letters.
    const Slot slot = label("=" + std::string(length, 'i'), "|Justification=2");
    const auto* text = paint(slot);
    EXPECT_NE(text, nullptr);
    if (text == nullptr) return 0.0;
    EXPECT_EQ(text->text.size(), length + 1);  // drawn whole, as stored
    return text->anchor_mil[0];
  };
  const double at_8191 = anchor_x(8191);
  const double at_10000 = anchor_x(9999);
  // The texts have 10000 and 8292 units, both over the limit, so both are measured on the same
  // 8192 units and share an anchor.
  EXPECT_EQ(at_10000, anchor_x(8191 + 100));
  // Guards against a constant anchor: 8192 and 8001 units are both measured whole, so their widths
  // must differ.
  EXPECT_NE(at_8191, anchor_x(8000));
}

TEST_F(LabelPainting, AnEmptyLabelDrawsNothingAndThePlainPainterRefusesFormulas) {
  // Has no Text field at all, which must paint successfully as an empty text.
  const Slot empty = fixture_.add("|RECORD=4|Location.X=1|Location.Y=2|FontID=1");
  tables_ = source_view_tables(fixture_.document());
  view_ = document_view(fixture_.document(), nullptr, tables_, NativeShapeFrame::standard());
  const std::size_t before = sink_.commands().size();
  EXPECT_TRUE(paint_plain_label(empty, view_, 0, std::nullopt, *registry_, sink_).has_value());
  EXPECT_EQ(sink_.commands().size(), before);
  const Slot formula = label("=Title");
  // The formula Label was added after the first view was built, so tables and view are made anew
  // before it is painted.
  tables_ = source_view_tables(fixture_.document());
  view_ = document_view(fixture_.document(), nullptr, tables_, NativeShapeFrame::standard());
  const auto refused = paint_plain_label(formula, view_, 0, std::nullopt, *registry_, sink_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().reason(), "unqualified_label_formula_context");
  EXPECT_FALSE(refuses_font0_labels(*registry_));
}

}  // namespace
}  // namespace norvex::schematic::source_document_literal_native
