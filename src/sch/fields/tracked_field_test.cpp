#include "sch/fields/tracked_field.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>


namespace norvex::sch {
namespace {

TEST(CompactText, KeepsItsTextThroughCopiesMovesAndEdits) {
  const std::string long_text = "a text longer than fits inline";
  const std::string kept = "viewed bytes that stay alive";
  // Past the three bytes of length a far text keeps in place: held with its length on the heap,
  // and copied rather than viewed.
  const std::string huge(std::size_t{1} << 24, 'h');
  struct Case {
    const char* name;
    CompactText text;
    std::string expected;
    bool view;
  };
  const Case cases[] = {
      {"empty", CompactText(), "", false},
      {"inline", CompactText("fifteen bytes!!"), "fifteen bytes!!", false},
      {"longest inline", CompactText("eleven byte"), "eleven byte", false},
      {"shortest heap", CompactText("twelve bytes"), "twelve bytes", false},
      {"heap", CompactText(long_text), long_text, false},
      {"view", CompactText::viewing(kept), kept, true},
      {"huge heap", CompactText(huge), huge, false},
      {"huge view", CompactText::viewing(huge), huge, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
    EXPECT_EQ(c.text.is_view(), c.view);
    CompactText copy = c.text;
    EXPECT_EQ(copy, c.expected);
    // A copy of a view views the same bytes; a copy of an owned text has its own.
    EXPECT_EQ(copy.data() == c.text.data(), c.view);
    CompactText moved = std::move(copy);
    EXPECT_EQ(moved, c.expected);
    CompactText assigned("x");
    assigned = moved;
    EXPECT_EQ(assigned, c.expected);
    assigned += "!";
    EXPECT_EQ(assigned, c.expected + "!");
    EXPECT_FALSE(assigned.is_view());
    EXPECT_EQ(moved, c.expected);  // the source of the edited copy is untouched
  }
}

// Absent and empty are different states, kept through copies, moves and the optional string a
// caller may convert it to; an assigned text is owned, never a view of what it came from.
TEST(OptionalText, KeepsAbsentApartFromEmpty) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
  };
  const Case cases[] = {{"absent", std::nullopt}, {"empty", ""}, {"inline", "ABCDEFGH"}, {"heap", "a longer identifier text"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalText held(c.text);
    EXPECT_EQ(held.has_value(), c.text.has_value());
    EXPECT_EQ(static_cast<std::optional<std::string>>(held), c.text);
    EXPECT_TRUE(held == c.text);
    EXPECT_EQ(held.value_or("fallback"), c.text.value_or("fallback"));
    OptionalText copy = held;
    EXPECT_EQ(copy, held);
    const OptionalText moved = std::move(copy);
    EXPECT_EQ(moved, held);
    OptionalText reset = held;
    reset.reset();
    EXPECT_FALSE(reset.has_value());
    EXPECT_EQ(reset == held, !c.text.has_value());
  }
  EXPECT_FALSE(OptionalText() == OptionalText(""));
  std::string source = "SOURCEID";
  const OptionalText assigned(CompactText::viewing(source));
  source = "CHANGED!";
  EXPECT_EQ(assigned, "SOURCEID");
}

// A colour packed into five bytes keeps an absent colour apart from colour 0 and holds every
// 32-bit value, through copies, moves and assignments; a tracked colour counts as changed
// exactly when its two colours differ, absence included.
TEST(OptionalColor, KeepsAbsentApartFromZeroAcrossTheRange) {
  const std::optional<std::uint32_t> colours[] = {std::nullopt, 0u, 1u, 0xFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (const std::optional<std::uint32_t>& colour : colours) {
    SCOPED_TRACE(colour ? std::to_string(*colour) : "absent");
    const OptionalColor held(colour);
    EXPECT_EQ(held.has_value(), colour.has_value());
    EXPECT_EQ(static_cast<bool>(held), colour.has_value());
    if (colour) EXPECT_EQ(*held, *colour);
    EXPECT_EQ(held.value_or(7), colour.value_or(7));
    OptionalColor copy = held;
    EXPECT_EQ(copy, held);
    const OptionalColor moved = std::move(copy);
    EXPECT_EQ(moved, held);
    OptionalColor assigned = 5u;
    assigned = held;
    EXPECT_EQ(assigned, held);
    assigned.reset();
    EXPECT_FALSE(assigned.has_value());
    EXPECT_EQ(assigned == held, !colour.has_value());
    for (const std::optional<std::uint32_t>& other : colours) {
      EXPECT_EQ(OptionalColor(other) == held, other == colour);
      EXPECT_EQ(changed(TrackedColor{held, other}), other != colour);
    }
  }
  EXPECT_FALSE(OptionalColor() == 0u);
  EXPECT_TRUE(OptionalColor(0u) == 0u);
}

// A text that keeps its text as read itself: every edit is seen as one until the text is edited
// back, whatever the lengths (inline, heap, a view of kept bytes), and copies and moves of the
// whole tracked text keep both texts, while assigning one text's value to another sets only the
// current text.
TEST(CompactTrackedText, TellsEditsApartThroughCopiesMovesAndEditsBack) {
  const std::string kept = "a kept text longer than inline";
  struct Case {
    const char* name;
    CompactText as_read;
    std::string edit;
  };
  const Case cases[] = {
      {"empty to inline", CompactText(), "1"},
      {"inline to empty", CompactText("A1"), ""},
      {"inline to heap", CompactText("A1"), "a text longer than fits inline"},
      {"view to inline", CompactText::viewing(kept), "B"},
      {"view to a longer view's text", CompactText::viewing(kept), kept + " and more"},
      {"holding the length bytes", CompactText(std::string("\x04\0\0\0", 4)), std::string("\0", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string read_text(c.as_read.view());
    CompactTrackedText text(c.as_read.is_view()
                                ? TrackedText::from_kept_text_with_flags(c.as_read.view(), true, false, true)
                                : TrackedText::from_text_with_flags(read_text, true, false, true));
    EXPECT_EQ(text.value.is_view(), c.as_read.is_view());
    EXPECT_FALSE(changed(text));
    text.value = read_text;  // the same text is no edit
    EXPECT_FALSE(changed(text));

    text.value = c.edit;
    EXPECT_TRUE(changed(text));
    EXPECT_EQ(text.value, c.edit);
    EXPECT_EQ(text.value_as_read(), read_text);
    EXPECT_TRUE(text.present && text.plain_present && !text.utf8_present);

    CompactTrackedText copy = text;
    CompactTrackedText assigned;
    assigned = copy;
    CompactTrackedText moved = std::move(copy);
    for (const CompactTrackedText* other : {&assigned, &moved}) {
      EXPECT_TRUE(changed(*other));
      EXPECT_EQ(other->value, c.edit);
      EXPECT_EQ(other->value_as_read(), read_text);
      EXPECT_TRUE(other->present && other->plain_present && !other->utf8_present);
    }

    // Assigning the value alone keeps the target's own text as read.
    CompactTrackedText target(TrackedText::from_text("target"));
    target.value = text.value;
    EXPECT_EQ(target.value, c.edit);
    EXPECT_EQ(target.value_as_read(), "target");

    text.value += "x";
    EXPECT_EQ(text.value, c.edit + "x");
    text.value = read_text;
    EXPECT_FALSE(changed(text));
    EXPECT_EQ(text.value, read_text);
    EXPECT_EQ(text.value_as_read(), read_text);
  }

  // A reader's text whose value already differs from its text as read stays an edit.
  TrackedText differing = TrackedText::from_text("read");
  differing.value = "current";
  const CompactTrackedText converted(differing);
  EXPECT_TRUE(changed(converted));
  EXPECT_EQ(converted.value, "current");
  EXPECT_EQ(converted.value_as_read(), "read");
  // Setting the text as read to the current text ends the edit; setting it elsewhere starts one.
  CompactTrackedText settled = converted;
  settled.value.set_as_read("current");
  EXPECT_FALSE(changed(settled));
  settled.value.set_as_read("other");
  EXPECT_TRUE(changed(settled));
  EXPECT_EQ(settled.value, "current");
  EXPECT_TRUE(is_unset(CompactTrackedText()));
  EXPECT_FALSE(is_unset(CompactTrackedText(TrackedText::from_text_with_flags("", true, false, true))));
}

// A flag in one byte holds every combination a TrackedBool can, both ways.
TEST(TrackedFlag, HoldsEveryCombinationOfATrackedBool) {
  for (int bits = 0; bits < 8; ++bits) {
    const TrackedBool wide{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    const TrackedFlag flag = wide;
    const TrackedBool back = flag;
    EXPECT_EQ(back.value, wide.value) << bits;
    EXPECT_EQ(back.value_as_read, wide.value_as_read) << bits;
    EXPECT_EQ(back.present, wide.present) << bits;
    EXPECT_EQ(changed(flag), changed(wide)) << bits;
  }
}

}  // namespace
}  // namespace norvex::sch
