// Sheets our own SchDoc writer stores, drawn whole through the page driver, for what the suite's
// prints show and a first drawing got wrong: the texts of turned and mirrored parts, the line
// breaks of a note, the fill of a transparent part body and the weight of a no-connect cross.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "schematic/page/source_document_import/written_page_test_support.hpp"
#include "schematic/page_drawing_test_support.hpp"
#include "schematic/source/source_view/page_approximations.hpp"
#include "schematic/svg/svg_render.hpp"

namespace norvex::schematic {
namespace {

using source_document_import::testing::written;

std::string svg_of(const paint_ir::PaintIrDocument& page) {
  const auto svg = svg::render_paint_ir_svg(page, {}, svg::kSvgOutputCeiling);
  EXPECT_TRUE(svg.has_value());
  return svg ? *svg : std::string();
}

// The first text of the page with that text, or drawn for the record of that UniqueID.
const paint_ir::DrawText* text_named(const paint_ir::PaintIrDocument& page, const std::string& name) {
  for (const auto& command : page.commands) {
    const auto* draw = std::get_if<paint_ir::DrawText>(&command.kind);
    if (draw != nullptr && (draw->text == name || (draw->source && draw->source->unique_id == name))) return draw;
  }
  return nullptr;
}

// A part's own texts read from left to right or from bottom to top and keep the box their stored
// turn gives them: a text stored at a half turn is drawn unturned, ending where the stored one
// begins; one stored at three quarter turns reads upwards and ends at its location. A label of
// the sheet itself keeps its stored turn. Each text is the same two letters (each record found by
// its UniqueID), so that all have the same width W and height H (mil): the cases tie each anchor
// to the location by them.
TEST(WrittenPrintFaithfulness, PartTextsAreDrawnUprightInTheirStoredBox) {
  const auto label = [](int owner, const std::string& id, int x, int y, int turns) {
    return "|RECORD=4|OwnerIndex=" + std::to_string(owner) + (owner != 0 ? "|OwnerPartId=1" : "") +
           "|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) +
           "|Orientation=" + std::to_string(turns) + "|FontID=1|Text=AB|UniqueID=" + id;
  };
  const std::vector<std::string> records = {
      // slot 1: a part turned by three quarter turns, its labels, designator, a parameter and a pin
      "|RECORD=1|OwnerIndex=0|Location.X=300|Location.Y=400|Orientation=3|CurrentPartId=1|DisplayModeCount=1"
      "|PartCount=2|LibReference=T|UniqueID=TURNED",
      label(1, "A0", 200, 600, 0), label(1, "A1", 300, 600, 1), label(1, "A2", 400, 600, 2),
      label(1, "A3", 500, 600, 3),
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=AB|Location.X=600|Location.Y=600|Orientation=2|FontID=1"
      "|UniqueID=AD",
      "|RECORD=41|OwnerIndex=1|Name=Value|Text=AB|Location.X=700|Location.Y=600|Orientation=3|FontID=1|UniqueID=AV",
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=800|Location.Y=600|PinLength=20|PinConglomerate=25"
      "|Name=AP|Designator=7|UniqueID=PIN",
      // slot 9: a mirrored part and its labels
      "|RECORD=1|OwnerIndex=0|Location.X=300|Location.Y=200|Orientation=1|IsMirrored=T|CurrentPartId=1"
      "|DisplayModeCount=1|PartCount=2|LibReference=M|UniqueID=MIRROR",
      label(9, "M0", 200, 200, 0), label(9, "M1", 300, 200, 1), label(9, "M2", 400, 200, 2),
      label(9, "M3", 500, 200, 3), "|RECORD=34|OwnerIndex=9|Name=Designator|Text=M|IsHidden=T",
      // a label of the sheet
      label(0, "S2", 700, 200, 2)};
  const auto drawn = testing::draw_page(written("", records), {});
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  const paint_ir::PaintIrDocument& page = *drawn.page;
  const paint_ir::DrawText* a0 = text_named(page, "A0");
  const paint_ir::DrawText* a2 = text_named(page, "A2");
  ASSERT_TRUE(a0 != nullptr && a2 != nullptr);
  const double h = a0->anchor_mil[1] - 6000;  // stored unturned: drawn from its top left corner
  const double w = 4000 - a2->anchor_mil[0];  // stored at a half turn: it ends at its location
  ASSERT_GT(h, 50);
  ASSERT_GT(w, 50);

  struct Case {
    const char* text;
    double x, y;        // the location, mil
    double rotation;    // as drawn
    double dx, dy;      // the anchor less the location
  };
  for (const char* part : {"A", "M"}) {
    const double y = part[0] == 'A' ? 6000 : 2000;
    const std::string p(part);
    for (const Case& c : {Case{"0", 2000, y, 0, 0, h}, Case{"1", 3000, y, 90, -h, 0}, Case{"2", 4000, y, 0, -w, 0},
                          Case{"3", 5000, y, 90, 0, -w}}) {
      SCOPED_TRACE(p + c.text);
      const paint_ir::DrawText* text = text_named(page, p + c.text);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->font.rotation_degree, c.rotation);
      EXPECT_NEAR(text->anchor_mil[0] - c.x, c.dx, 0.01);
      EXPECT_NEAR(text->anchor_mil[1] - c.y, c.dy, 0.01);
    }
  }
  // The designator and the parameter turn the same way as the part's labels.
  const paint_ir::DrawText* designator = text_named(page, "AD");
  const paint_ir::DrawText* value = text_named(page, "AV");
  ASSERT_TRUE(designator != nullptr && value != nullptr);
  EXPECT_EQ(designator->font.rotation_degree, 0);
  EXPECT_NEAR(designator->anchor_mil[0], 6000 - w, 0.01);
  EXPECT_NEAR(designator->anchor_mil[1], 6000, 0.01);
  EXPECT_EQ(value->font.rotation_degree, 90);
  EXPECT_NEAR(value->anchor_mil[0], 7000, 0.01);
  EXPECT_NEAR(value->anchor_mil[1], 6000 - w, 0.01);
  // The upward pin's name and number read upwards too.
  std::vector<std::string> pin_texts;
  for (const auto& command : page.commands) {
    const auto* draw = std::get_if<paint_ir::DrawText>(&command.kind);
    if (draw == nullptr || !draw->source || draw->source->unique_id != "PIN") continue;
    pin_texts.push_back(draw->text);
    EXPECT_EQ(draw->font.rotation_degree, 90) << draw->text;
  }
  EXPECT_EQ(pin_texts, (std::vector<std::string>{"AP", "7"}));
  // The sheet's own label keeps its half turn.
  const paint_ir::DrawText* sheet_label = text_named(page, "S2");
  ASSERT_NE(sheet_label, nullptr);
  EXPECT_EQ(sheet_label->font.rotation_degree, 180);
}

// A note 140 units wide with a margin of 5 (1300 mil for its text), as the suite lays it out:
// "Every line of this note stays inside," is 1266.5 mil at the face's own advances (1306.7 on the
// print's raster) and stays on the first line, as the print keeps such a line. A sheet of a later
// release sets each line as wide as the layout made it, so none runs past the clip; an earlier
// one's on the raster. A note too low for its second line draws it hidden by its clip, and the
// page records the note as drawn approximately.
TEST(WrittenPrintFaithfulness, NotesBreakTheirLinesAsTheLayoutDoes) {
  const std::string text = "Every line of this note stays inside, as printed by the suite.";
  const auto note = [&](int top, int height, const std::string& id) {
    return "|RECORD=209|OwnerIndex=0|Location.X=240|Location.Y=" + std::to_string(top - height) +
           "|Corner.X=380|Corner.Y=" + std::to_string(top) + "|Text=" + text +
           "|FontID=1|AreaColor=9895935|IsSolid=T|ShowBorder=T|Alignment=1|WordWrap=T|ClipToRect=T|TextMargin=5"
           "|UniqueID=" + id;
  };
  const std::vector<std::string> records = {note(730, 60, "TALL"), note(300, 20, "LOW")};
  struct Case {
    const char* sheet;
    bool laid_out;
    double min_length, max_length;  // of the first line, mil
  };
  for (const Case& c : {Case{"", false, 1300, 1320}, Case{"|FileVersionInfo=later", true, 1260, 1300}}) {
    SCOPED_TRACE(c.sheet);
    PageApproximations approximations;
    testing::PageDrawing drawing;
    drawing.approximations = &approximations;
    const auto drawn = testing::draw_page(written(c.sheet, records), drawing);
    ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;

    std::vector<const paint_ir::PaintCommand*> lines;
    for (const auto& command : drawn.page->commands) {
      const auto* draw = std::get_if<paint_ir::DrawText>(&command.kind);
      if (draw != nullptr && draw->source && draw->source->unique_id == "TALL") lines.push_back(&command);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::get<paint_ir::DrawText>(lines[0]->kind).text, "Every line of this note stays inside, ");
    EXPECT_EQ(std::get<paint_ir::DrawText>(lines[1]->kind).text, "as printed by the suite.");
    EXPECT_EQ(lines[0]->extensions.contains(paint_ir::kLaidOutTextExtension), c.laid_out);

    const std::string svg = svg_of(*drawn.page);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(svg, match, std::regex("textLength=\"([0-9.]+)\"[^>]*>Every line of this note")));
    EXPECT_GT(std::stod(match[1].str()), c.min_length);
    EXPECT_LT(std::stod(match[1].str()), c.max_length);

    ASSERT_EQ(approximations.objects().size(), 1u);
    EXPECT_EQ(approximations.objects()[0].reason, "frame_text_line_outside_clip");
    ASSERT_TRUE(approximations.objects()[0].source.has_value());
    EXPECT_EQ(approximations.objects()[0].source->unique_id, "LOW");
  }
}

// A part body stored solid and Transparent is filled as solidly as any other on a sheet of an
// earlier release, in its own colour: the print shows (255, 255, 176) for the stored 0xB0FFFF; a
// later release's print shows it see-through. The thin no-connect cross is drawn as a hairline,
// the thick one at its own weight.
TEST(WrittenPrintFaithfulness, TransparentBodiesAsPrintedAndThinCrossesHairlines) {
  const std::vector<std::string> records = {
      "|RECORD=1|OwnerIndex=0|Location.X=100|Location.Y=100|CurrentPartId=1|DisplayModeCount=1|PartCount=2"
      "|LibReference=B|UniqueID=BODY",
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=B|IsHidden=T",
      "|RECORD=14|OwnerIndex=1|OwnerPartId=1|Location.X=100|Location.Y=100|Corner.X=200|Corner.Y=160"
      "|Color=128|AreaColor=11599871|IsSolid=T|Transparent=T|UniqueID=RECT",
      "|RECORD=22|OwnerIndex=0|Location.X=400|Location.Y=100|Color=255|Symbol=Thin Cross|IsActive=T|UniqueID=THIN",
      "|RECORD=22|OwnerIndex=0|Location.X=500|Location.Y=100|Color=255|Symbol=Thick Cross|IsActive=T"
      "|UniqueID=THICK"};
  const auto body_fills = [&](const std::string& sheet) {
    const auto drawn = testing::draw_page(written(sheet, records), {});
    EXPECT_TRUE(drawn.page.has_value()) << drawn.refusal;
    std::vector<std::string> fills;
    for (const auto& command : drawn.page ? drawn.page->commands : std::vector<paint_ir::PaintCommand>{}) {
      const auto* rect = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind);
      const auto* fill = rect == nullptr ? nullptr : std::get_if<paint_ir::FillPaint>(&rect->paint);
      if (fill != nullptr && rect->source && rect->source->unique_id == "RECT") {
        fills.push_back(std::get<paint_ir::SolidBrush>(fill->brush).color);
      }
    }
    return fills;
  };
  EXPECT_EQ(body_fills(""), std::vector<std::string>{"#ffffb0ff"});
  EXPECT_EQ(body_fills("|FileVersionInfo=later"), std::vector<std::string>{"#ffffb07d"});
  const auto drawn = testing::draw_page(written("", records), {});
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;

  const std::string svg = svg_of(*drawn.page);
  const auto cross_lines = [&](const std::string& id) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(svg, match, std::regex("<g id=\"" + id + "\"[^>]*>(<line [^>]*>)")));
    return match.size() > 1 ? match[1].str() : std::string();
  };
  const std::string thin = cross_lines("THIN");
  EXPECT_NE(thin.find("class=\"h\""), std::string::npos) << thin;
  EXPECT_EQ(thin.find("stroke-width"), std::string::npos) << thin;
  const std::string thick = cross_lines("THICK");
  EXPECT_NE(thick.find("stroke-width="), std::string::npos) << thick;
}

}  // namespace
}  // namespace norvex::schematic
