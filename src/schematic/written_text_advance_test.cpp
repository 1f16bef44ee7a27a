// Text on a sheet written by our own SchDoc writer, drawn whole through the page driver and
// written as SVG: each line is set as wide as the suite prints it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "schematic/page/source_document_import/written_page_test_support.hpp"
#include "schematic/page_drawing_test_support.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"

namespace norvex::schematic {
namespace {

using source_document_import::testing::written;

struct SetText {
  double x = 0;                       // the anchor, mil
  std::optional<double> text_length;  // the SVG element's, mil
};

// The anchor of every text command of the page by its text, and the length its SVG element asks for.
std::optional<SetText> set_text(const paint_ir::PaintIrDocument& page, const std::string& svg, const std::string& text) {
  std::optional<SetText> out;
  for (const auto& command : page.commands) {
    const auto* draw = std::get_if<paint_ir::DrawText>(&command.kind);
    if (draw != nullptr && draw->text == text) out = SetText{draw->anchor_mil[0], std::nullopt};
  }
  if (!out) return out;
  const std::regex element("<text [^>]*textLength=\"([0-9.]+)\"[^>]*>" + text + "</text>");
  std::smatch match;
  if (std::regex_search(svg, match, element)) out->text_length = std::strtod(match[1].str().c_str(), nullptr);
  return out;
}

// Times New Roman at 10 points: as the suite prints it, "shorting" is 304.1 mil from the start of
// its first glyph to the end of its last, "missing" 287.9 and "Technology" 440.5, each about 3%
// wider than the face's own advances make it (296.0, 281.0 and 431.3): every glyph advances by a
// whole number of the print's dots. The right-aligned copy ends at its anchor as the print's does,
// not 8 to 10 mil beyond it.
TEST(WrittenTextAdvance, LinesAreSetAsWideAsPrinted) {
  struct Case {
    const char* text;
    double printed;  // mil
  };
  const std::vector<Case> cases = {{"shorting", 304.1}, {"missing", 287.9}, {"Technology", 440.5}};
  std::vector<std::string> records;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string y = std::to_string(200 + 100 * i);
    records.push_back("|RECORD=4|OwnerIndex=0|Location.X=100|Location.Y=" + y + "|FontID=1|Color=0|Text=" +
                      cases[i].text);
    records.push_back("|RECORD=4|OwnerIndex=0|Location.X=900|Location.Y=" + y +
                      "|Justification=2|FontID=1|Color=0|Text=" + cases[i].text + "R");
  }
  const auto drawn = testing::draw_page(written("", records), {});
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  const auto svg = svg::render_paint_ir_svg(*drawn.page, {}, svg::kSvgOutputCeiling);
  ASSERT_TRUE(svg.has_value()) << svg.error().structured();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto left = set_text(*drawn.page, *svg, c.text);
    ASSERT_TRUE(left && left->text_length);
    EXPECT_NEAR(left->x, 1000, 1e-3);
    EXPECT_NEAR(*left->text_length, c.printed, 1.5);

    const auto right = set_text(*drawn.page, *svg, std::string(c.text) + "R");
    ASSERT_TRUE(right && right->text_length);
    // The end of the last glyph's ink: its advance less its right side bearing (R's is small).
    EXPECT_NEAR(right->x + *right->text_length, 9000, 3);
  }
}

}  // namespace
}  // namespace norvex::schematic
