/*
 * Exercises the validators of colours, strokes, dash arrays and extension objects with one
 * accepted form and several refused forms close to it. The stroke cases start from one valid
 * stroke, change a few fields and compare the refusal as text, so a case also pins which rule
 * speaks first. The extension cases share the entry budget as their limit, and a new budget is
 * made wherever a count has to start from zero.
 */
#include "schematic/document/paint_validation/styles/style_validation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "schematic/document/paint_validation/paint_ir_test_support.hpp"

namespace norvex::schematic::paint_validation {
namespace {

using namespace paint_ir;
using paint_ir::test_values::valid_stroke;

// Gives path, a space and reason of a refusal, or an empty string when the stroke is accepted. The
// budget is made anew on each call, so no case is charged for an earlier one.
std::string stroke_failure(const Stroke& stroke) {
  PaintValidationBudget budget;
  const auto result = validate_stroke(stroke, budget);
  return result ? "" : std::string(result.error().path) + " " + std::string(result.error().reason);
}

TEST(StyleValidation, ColoursHaveOneLowercaseForm) {
  EXPECT_TRUE(check_rgba_color("#e3e3e3ff", "/c").has_value());
  // Each string breaks one rule: upper-case digits, no alpha pair, nine characters but no leading
  // '#', and a last character that is not a hex digit.
  for (const char* bad : {"#E3E3E3FF", "#e3e3e3", "e3e3e3ff0", "#e3e3e3fg"}) {
    const auto result = check_rgba_color(bad, "/stroke/color");
    ASSERT_FALSE(result.has_value()) << bad;
    EXPECT_EQ(result.error().reason, "invalid lowercase RGBA color");
    EXPECT_EQ(result.error().code, "validation");
    EXPECT_EQ(result.error().error_class, PaintValidationClass::Color);
  }
}

TEST(StyleValidation, StrokeWidthsMustBeTheFloat32ProjectionsPaintersMake) {
  EXPECT_EQ(stroke_failure(valid_stroke()), "");
  // Changes a copy of the valid stroke, so no case sees what another one set.
  const auto with = [](auto change) {
    Stroke s = valid_stroke();
    change(s);
    return stroke_failure(s);
  };
  // The realized width follows from the pen width: an antialiased stroke draws it as it is.
  const auto antialiased = [](Stroke& s, double tw) {
    s.antialias = true;
    s.transformed_width_mil = tw;
    // The product is rounded to float32 before it is divided back in double; without that rounding
    // the realized width would not be a projection itself and would spoil the case.
    s.realized_width_mil = static_cast<double>(static_cast<float>(kStrokeScale * tw)) / kStrokeScale;
  };
  EXPECT_EQ(with([&](Stroke& s) { antialiased(s, 0.10000000029103831); }), "");
  // 0.1 is only about 3e-10 away from the width accepted above and its realized width is derived
  // in the same way, so the refusal comes from the pen width not being a projection.
  EXPECT_EQ(with([&](Stroke& s) { antialiased(s, 0.1); }), "/stroke stroke values are not float32 projections");
  EXPECT_EQ(with([](Stroke& s) { s.device_pixels_per_mil = 1; }), "/stroke stroke values are not float32 projections");
  EXPECT_EQ(with([](Stroke& s) { s.miter_limit = 4; }), "/stroke invalid stroke widths or A0 miter limit");
  EXPECT_EQ(with([](Stroke& s) { s.realized_width_mil = 0; }),
            "/stroke/realized_width_mil inconsistent realized stroke width");
  // Thin dotted strokes drawn without antialiasing need the round join and square caps.
  EXPECT_EQ(with([](Stroke& s) {
              s.dash_style = DashStyle::Dot;
              s.dash_values = {0, 2};
            }),
            "/stroke thin dotted cap/join override is not effective");
  EXPECT_EQ(with([](Stroke& s) {
              s.dash_style = DashStyle::Dot;
              s.dash_values = {0, 2};
              s.start_cap = s.end_cap = s.dash_cap = LineCap::Square;
            }),
            "");
}

TEST(StyleValidation, DashArraysAreCanonicalForTheirStyle) {
  struct Case {
    DashStyle style;
    std::vector<double> values;
    const char* failure;
  };
  for (const Case& c : {Case{DashStyle::Dash, {2, 2}, ""},
                        Case{DashStyle::Dash, {2, 2.0000001}, "named dash array is not canonical"},
                        Case{DashStyle::Solid, {1, 1}, "named dash array is not canonical"},
                        Case{DashStyle::Custom, {3, 0}, ""},
                        Case{DashStyle::Custom, {0, 0, 3, 1}, "custom dash has invalid shape or zero cycle"},
                        Case{DashStyle::Custom, {1, 2, 3}, "custom dash has invalid shape or zero cycle"}}) {
    Stroke s = valid_stroke();
    // With antialiasing on, the cap and join rule for thin dotted strokes stays out of these
    // cases. The realized width depends on that flag, so it is set along with it.
    s.antialias = true;
    s.realized_width_mil = 0;
    s.dash_style = c.style;
    s.dash_values = c.values;
    const std::string failure = stroke_failure(s);
    // Only the reason is compared: the path ends at the first space, and that space is skipped
    // too.
    EXPECT_EQ(failure.empty() ? "" : failure.substr(failure.find(' ') + 1), c.failure);
  }
}

TEST(StyleValidation, ExtensionKeysAreNamespacedAndEntriesBounded) {
  // Among the refused keys are a namespace without a dot, one with a capital, an empty name and a
  // name that starts with a hyphen.
  for (const auto& [key, ok] : {std::pair{"org.example:a-b/c.d_e", true}, std::pair{"org.ex-ample:x", true},
                                std::pair{"example:x", false}, std::pair{"org.Example:x", false},
                                std::pair{"org-x.example:1", false}, std::pair{"org.example:", false},
                                std::pair{"org.example:-x", false}}) {
    EXPECT_EQ(is_namespaced_extension_key(key), ok) << key;
  }
  std::vector<PaintExtensions::Entry> entries;
  // Exactly 10000 entries with null-like default values: the largest count that still passes.
  for (int i = 0; i < 10000; ++i) entries.emplace_back("org.example:k" + std::to_string(i), core::JsonValue());
  PaintValidationBudget budget;
  EXPECT_EQ(validate_paint_extensions(PaintExtensions::from_entries(entries), "/extensions", budget).value_or(0),
            10000u);
  entries.pop_back();
  // Now 9999 entries remain and the last one holds an object of two members, which count as well:
  // 9999 + 2 = 10001, one past the limit.
  entries.back().second = core::JsonValue::object({{"a", {}}, {"b", {}}});
  PaintValidationBudget over;
  const auto failure = validate_paint_extensions(PaintExtensions::from_entries(entries), "/extensions", over);
  ASSERT_FALSE(failure.has_value());
  EXPECT_EQ(failure.error().reason, "extension_entry_limit");
  PaintValidationBudget arrays;
  // Array elements are not entries: 20000 numbers under one key pass.
  core::JsonValue::Array numbers(20000, core::JsonValue::integer(1));
  EXPECT_TRUE(validate_paint_extensions(
                  PaintExtensions::from_entries({{"org.example:a", core::JsonValue::array(numbers)}}), "/e", arrays)
                  .has_value());
}

}  // namespace
}  // namespace norvex::schematic::paint_validation
