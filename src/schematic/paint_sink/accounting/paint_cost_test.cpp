/*
 * Pins the exact costs of small styles, commands and sources, and the edges at which counting
 * turns into a refusal. Expected totals are written as sums of text lengths, so a changed wire
 * name or a field left out of the count shows up as a wrong number. Refusals are checked by their
 * reason text.
 */
#include "schematic/paint_sink/accounting/paint_cost.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic {
namespace {

using namespace paint_ir;

Stroke round_join_stroke() {
  Stroke s;
  s.color = "#000000ff";
  s.line_join = LineJoin::Round;
  return s;
}

// Another kind of refusal gives an empty reason, so comparing it with a limit's name fails instead
// of reading the wrong variant.
std::string_view limit_reason(const SourceRenderError& e) {
  const auto* limit = std::get_if<SourceRenderError::Limit>(&e.kind);
  return limit != nullptr ? limit->reason : "";
}

TEST(PaintCost, StylesAndCommandsCountTheirWireNamesAndTexts) {
  // A refusal would become an all-zero cost here and fail the comparison. The 14 is 5 for the
  // brush plus nine characters of color.
  EXPECT_EQ(brush_cost(SolidBrush{"#e3e3e3ff", {}}).value_or(PaintCost{}), (PaintCost{0, 0, 14, 1}));
  const auto stroke = stroke_cost(round_join_stroke());
  ASSERT_TRUE(stroke.has_value());
  EXPECT_EQ(*stroke, (PaintCost{0, 0, 52, 1}));
  EXPECT_EQ(paint_cost(StrokePaint{round_join_stroke()})->utf16_units, 58u);
  EXPECT_EQ(draw_lines_cost(2, *stroke, std::nullopt, {}).value_or(PaintCost{}), (PaintCost{1, 2, 62, 1}));
  const Brush solid = SolidBrush{"#e3e3e3ff", {}};
  EXPECT_EQ(filled_paint_cost(PolygonFill{solid, PaintFillRule::Winding})->utf16_units, 14u + 4 + 7);
  EXPECT_EQ(filled_paint_cost(PolygonFill{solid, PaintFillRule::Alternate})->utf16_units, 14u + 4 + 9);
  EXPECT_EQ(filled_paint_cost(StrokePaint{round_join_stroke()})->utf16_units, 58u);
}

// Each source counts its own texts, whichever was counted before it and whether or not that one
// is still held by anyone.
TEST(PaintCost, EachSourceCountsItsOwnTexts) {
  const auto made = [](std::string key) {
    PaintSource source;
    source.source_key = std::move(key);
    source.locator = SourceOrdinalLocator{std::nullopt, PaintRecordKind::Line, 0};
    return SharedPaintSource(std::move(source));
  };
  const SharedPaintSource short_key = made("k");
  const std::uint64_t short_units = source_cost(short_key).value_or(0);
  std::uint64_t last_units = 0;
  // Each source is a temporary dropped by the test after its count, so a later one could reuse its
  // address if the count did not hold it. Keys of 8 to 11 characters are 7 + i longer than "k".
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t units = source_cost(made(std::string(8 + i, 'k'))).value_or(0);
    EXPECT_EQ(units, short_units + 7 + i) << i;
    EXPECT_NE(units, last_units);
    last_units = units;
  }
  EXPECT_EQ(source_cost(short_key).value_or(0), short_units);
  // One character of four UTF-8 bytes outside the basic plane takes two UTF-16 units, one more
  // than "k".
  EXPECT_EQ(source_cost(made("\xf0\x9f\x98\x80")).value_or(0), short_units + 1);
  EXPECT_EQ(source_cost(std::nullopt).value_or(1), 0u);
}

TEST(PaintCost, ExtensionsAndDashesAreBounded) {
  const auto ext = [](core::JsonValue value) {
    return extensions_cost(PaintExtensions::from_entries({{"org.example:k", std::move(value)}}));
  };
  EXPECT_EQ(ext(core::JsonValue::string("ab")).value_or(0), 2u);
  EXPECT_EQ(ext(core::JsonValue::object({{"m", core::JsonValue::string("\xf0\x9f\x98\x80")}})).value_or(0), 2u);
  core::JsonValue deep = core::JsonValue::array();
  // The innermost array is level 64 after 63 wrappings, the deepest that passes; one more wrapping
  // below is refused.
  for (int i = 1; i < 64; ++i) deep = core::JsonValue::array({deep});
  EXPECT_TRUE(ext(deep).has_value());
  const auto too_deep = ext(core::JsonValue::array({deep}));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(limit_reason(too_deep.error()), "json_depth_limit");

  Stroke dashed = round_join_stroke();
  dashed.dash_values.assign(99999, 1.0);
  EXPECT_EQ(stroke_cost(dashed)->style_elements, 100000u);
  dashed.dash_values.push_back(1.0);
  const auto over = stroke_cost(dashed);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(limit_reason(over.error()), "style_element_limit");

  // The command count wraps first, and the reason shows which of the two sum functions was called.
  const auto overflow = add_geometry_cost(PaintCost{UINT64_MAX, 0, 0, 0}, PaintCost{1, 0, 0, 0});
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(limit_reason(overflow.error()), "geometry_command_limit");
  EXPECT_EQ(limit_reason(add_paint_cost(PaintCost{0, 0, UINT64_MAX, 0}, PaintCost{0, 0, 1, 0}).error()),
            "utf16_unit_limit");
}

}  // namespace
}  // namespace norvex::schematic
