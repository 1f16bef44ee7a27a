/*
 * Checks how the pin text context is built from authored keys, how the displayed name is joined,
 * and how two colours blend. Pins come from text_pin, which parses real record text, so the tests
 * exercise parsed fields rather than a hand-filled struct. Failures are compared as the string
 * render_outcome gives, where an empty string stands for success and a refusal carries the slot
 * passed in, here 7.
 */
#include "schematic/painters/source_placed_context/pin_text_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/pins/pin.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::render_outcome;

// The extra fields are appended directly to the base record, so a non-empty argument must begin
// with "|". Every pin built here is named A with designator 1.
sch::Pin text_pin(const std::string& fields) {
  auto parsed = sch::parse_schematic_record(sch::testing::record("|RECORD=2|Name=A|Designator=1" + fields));
  EXPECT_TRUE(parsed.has_value()) << fields;
  return *parsed->get_if<sch::SchRecordVariant::Pin>();
}

TEST(PinTextContext, RefusesAuthoredKeysTheModelCannotHoldOnShownTextsOnly) {
  struct Case {
    std::string fields;
    bool name_shown;
    bool designator_shown;
    std::string outcome;
  };
  const std::string alias = "appearance 7 unqualified_native_ascii_pin_text_alias";
  // An alias key matters only when its own text is shown: NameFontMode is refused with the name
  // shown and passes with it hidden. NameCustomColor passes once Name_CustomColor is authored
  // beside it.
  const Case cases[] = {
      {"|NameFontMode=1", true, true, alias},
      {"|NameFontMode=1", false, true, ""},
      {"|DesignatorPositionMode=0", false, true, alias},
      {"|NameCustomColor=255", true, false, alias},
      {"|NameCustomColor=255|Name_CustomColor=255", true, false, ""},
      {"", true, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_outcome(pin_text_context(7, text_pin(c.fields), 0x123456, c.name_shown, c.designator_shown)),
              c.outcome)
        << c.fields;
  }
}

TEST(PinTextContext, ACustomFontWithoutIdPassesOnlyWhenThePositionKeyExplainsIt) {
  struct Case {
    std::string fields;
    std::string outcome;
  };
  const std::string refused = "appearance 7 unqualified_native_authored_pin_custom_font_getter";
  // Value 16 sets only bit 4, which accounts for a custom font that has no id, and the blanks
  // around it do not matter. An id authored as 0 is refused even though the same bit is set.
  const Case cases[] = {
      {"|PinName_PositionConglomerate= 16 ", ""},
      {"|PinName_PositionConglomerate=17|Name_CustomPosition_Margin_Frac=5", ""},
      {"|PinName_PositionConglomerate=16|Name_CustomFontID=0", refused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_outcome(pin_text_context(7, text_pin(c.fields), 0, true, false)), c.outcome) << c.fields;
  }
}

TEST(PinTextContext, TakesCustomColoursAndMargins) {
  // Bit 0 custom position, bit 4 own font and colour; the margin 1.25 mil is 12500.
  const sch::Pin pin = text_pin(
      "|PinName_PositionConglomerate=17|Name_CustomFontID=1|Name_CustomColor=255|Name_CustomPosition_Margin=0"
      "|Name_CustomPosition_Margin_Frac=12500");
  auto context = pin_text_context(7, pin, 0x123456, true, true);
  ASSERT_TRUE(context.has_value()) << render_outcome(context);
  EXPECT_EQ(context->name_color, 255u);
  // The designator has no custom colour of its own, so it keeps the colour passed in by the
  // caller.
  EXPECT_EQ(context->designator_color, 0x123456u);
  ASSERT_TRUE(context->name_margin.has_value());
  EXPECT_EQ(context->name_margin->along, 12500);
  EXPECT_FALSE(context->designator_margin.has_value());
  // Without a stored mil value an odd position key explains the margin: the fraction key's value.
  auto from_key = pin_text_context(7, text_pin("|PinName_PositionConglomerate=1"), 0, true, false);
  ASSERT_TRUE(from_key.has_value()) << render_outcome(from_key);
  // Comparing an optional with a value holds only when the optional is engaged, so this separates
  // a margin of zero from no margin at all.
  EXPECT_EQ(from_key->name_margin, (PinMargin{0, 0}));
}

TEST(PinDisplayName, JoinsNameSymbolicNameAndFunctions) {
  struct Case {
    std::string fields;
    std::string shown;
  };
  // HidePinNameAsFunction drops the plain name only when functions are there to replace it; with
  // none selected the pin still shows "A".
  const Case cases[] = {
      {"|PinSelectedFunctionsCount=2|PinSelectedFunction1=X|PinSelectedFunction2=Y", "A/X/Y"},
      {"|PinSelectedFunctionsCount=2|PinSelectedFunction1=X|PinSelectedFunction2=Y|HidePinNameAsFunction=T", "X/Y"},
      {"|HidePinNameAsFunction=T", "A"},
  };
  for (const Case& c : cases) {
    const sch::Pin pin = text_pin(c.fields);  // the plain name is borrowed from the pin
    auto name = pin_display_name(pin);
    ASSERT_TRUE(name.has_value()) << c.fields;
    EXPECT_EQ(name->view(), c.shown) << c.fields;
  }
  // A pin without a name still contributes its empty first part, so the joined text begins with
  // the separator.
  auto parsed = sch::parse_schematic_record(
      sch::testing::record("|RECORD=2|Designator=1|PinSelectedFunctionsCount=1|PinSelectedFunction1=X"));
  const sch::Pin unnamed = *parsed->get_if<sch::SchRecordVariant::Pin>();
  auto empty_name = pin_display_name(unnamed);
  EXPECT_EQ(empty_name->view(), "/X");
}

TEST(BlendNativeColors, MovesSeventyPercentTowardTheSecondTruncating) {
  // The step is truncated, not the result: 70 percent of 255 is 178.5, cut to 178. Going up gives
  // 0 + 178 = 178, going down 255 - 178 = 77. The last case shows both at once in separate
  // channels, 178 being 0xB2 and 77 being 0x4D.
  EXPECT_EQ(blend_native_colors(0, 255), 178u);
  EXPECT_EQ(blend_native_colors(255, 0), 77u);
  EXPECT_EQ(blend_native_colors(0x00FF00, 0xFF0000), 0xB24D00u);
}

}  // namespace
}  // namespace norvex::schematic
