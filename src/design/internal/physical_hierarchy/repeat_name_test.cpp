/*
 * Runs the reader over a table of texts and expected inner names, with std::nullopt for texts that
 * are not the form.
 */
#include "design/internal/physical_hierarchy/repeat_name.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace norvex::design::internal::inter_sheet_scalar {
namespace {

TEST(RepeatName, ReadsTheInnerNameOfTheForm) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> inner;
  };
  // REPEAT(A(B)) gives A(B because the name ends at the first closing bracket, not at the matching
  // one.
  for (const Case& c : std::initializer_list<Case>{
           {"REPEAT(DATA)", "DATA"},
           {" Repeat ( data ) ", "data"},
           {"REPEAT()", ""},
           {"REPEAT(   )", ""},
           {"REPEAT(A(B))", "A(B"},
           {"REPEAT(DATA)[0..3]", "DATA"},
           {"REPEAT(DATA) and more", "DATA"},
           {"REPEAT(\xC2\xA0X\xE2\x80\x83)", "X"},  // no-break space and em space trimmed
           {"REPEAT(DATA", std::nullopt},
           {"DATA", std::nullopt},
           {"REPEATED(DATA)", std::nullopt},
           {"RE PEAT(DATA)", std::nullopt},
           {"(DATA)", std::nullopt},
       }) {
    const std::optional<std::string_view> inner = parse_repeat_name(c.text);
    // Comparing the optionals keeps REPEAT(), which gives an empty name, apart from DATA, which
    // gives no name.
    EXPECT_EQ(inner, c.inner) << c.text;
    if (inner) {
      // The answer lies inside the text it was read from.
      EXPECT_GE(inner->data(), c.text.data()) << c.text;
      EXPECT_LE(inner->data() + inner->size(), c.text.data() + c.text.size()) << c.text;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_scalar
