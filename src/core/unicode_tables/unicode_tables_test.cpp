#include "core/unicode_tables/unicode_tables.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/unicode_tables/section_name.hpp"

namespace norvex::core::unicode_tables {
namespace {

// The system's character library (Unicode 15.0 here) is the independent reader the generated
// tables are checked against, over every code point where the pinned version's data agree with
// it; where they differ, the pinned answer is checked entry by entry.

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The version in which the system's library says a code point was assigned (0 when it is not
// assigned there).
int age_of(char32_t c) {
  UVersionInfo age;
  u_charAge(static_cast<UChar32>(c), age);
  return age[0] * 10 + age[1];
}

std::u32string from_library(char32_t c, bool fold) {
  UChar in[2];
  int32_t in_length = 0;
  U16_APPEND_UNSAFE(in, in_length, static_cast<UChar32>(c));
  UChar out[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t out_length = fold ? u_strFoldCase(out, 8, in, in_length, U_FOLD_CASE_DEFAULT, &status)
                                  : u_strToLower(out, 8, in, in_length, "", &status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::u32string chars;
  for (int32_t i = 0; i < out_length;) {
    UChar32 ch;
    U16_NEXT(out, i, out_length, ch);
    chars.push_back(static_cast<char32_t>(ch));
  }
  return chars;
}

std::u32string one(char32_t c) { return std::u32string(1, c); }

TEST(UnicodeTables, SimpleMappingsOf15_1AgreeWithTheLibraryEverywhere) {
  // Unicode 15.1 changed no case mapping of 15.0, so every code point must agree.
  int differences = 0;
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    const auto expected_upper = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
    const auto expected_lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    if (simple_uppercase_15_1(c) != expected_upper || simple_lowercase_15_1(c) != expected_lower) {
      if (++differences < 10) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(UnicodeTables, SimpleMappingsOf15_1PinnedEntries) {
  struct Case { char32_t in, upper, lower; };
  for (const Case& c : std::initializer_list<Case>{
           {U'a', U'A', U'a'},
           {0x0131, 0x0049, 0x0131},     // dotless i: the data upper-cases it to I
           {0x017F, 0x0053, 0x017F},     // long s: the data upper-cases it to S
           {0x0130, 0x0130, 0x0069},     // capital I with dot: simple lowercase is plain i
           {0x00DF, 0x00DF, 0x00DF},     // sharp s has no simple uppercase
           {0x01C6, 0x01C4, 0x01C6},     // dz digraph
           {0x0250, 0x2C6F, 0x0250},     // two bytes become three
           {0x1F80, 0x1F88, 0x1F80},     // iota subscript keeps the simple mapping
           {0x212A, 0x212A, 0x006B},     // Kelvin sign
           {0x019B, 0x019B, 0x019B},     // case pairs added in Unicode 16.0 are absent
           {0x0264, 0x0264, 0x0264},
           {0xA7CB, 0xA7CB, 0xA7CB},
           {0x1C89, 0x1C89, 0x1C89},
           {0x10D70, 0x10D70, 0x10D70},
           {0x10400, 0x10400, 0x10428},  // beyond the Basic Multilingual Plane
       }) {
    EXPECT_EQ(simple_uppercase_15_1(c.in), c.upper) << std::hex << static_cast<unsigned>(c.in);
    EXPECT_EQ(simple_lowercase_15_1(c.in), c.lower) << std::hex << static_cast<unsigned>(c.in);
  }
}

TEST(UnicodeTables, FullMappingsOf16_0AgreeWithTheLibraryWhereItKnowsTheCharacter) {
  // Unicode 16.0 gave no character of 15.0 a new lowercase mapping or folding; its new pairs
  // are all among its new characters.
  int differences = 0;
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    if (is_surrogate(c) || age_of(c) == 0) continue;
    const FullCaseMapping lower = full_lowercase_16_0(c);
    const FullCaseMapping fold = full_case_fold_16_0(c);
    if (lower.view() != from_library(c, false) || fold.view() != from_library(c, true)) {
      if (++differences < 10) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(UnicodeTables, FullMappingsOf16_0PinnedEntries) {
  struct Case { char32_t in; std::u32string lower, fold; };
  for (const Case& c : std::initializer_list<Case>{
           {0x0130, U"i\u0307", U"i\u0307"},
           {0x03A3, one(0x03C3), one(0x03C3)},  // no final form without context
           {0x03C2, one(0x03C2), one(0x03C3)},
           {0x00DF, one(0x00DF), U"ss"},
           {0x1E9E, one(0x00DF), U"ss"},
           {0x13A0, one(0xAB70), one(0x13A0)},  // Cherokee folds to its capitals
           {0xAB70, one(0xAB70), one(0x13A0)},
           {0xFB03, one(0xFB03), U"ffi"},
           {0xA7CB, one(0x0264), one(0x0264)},  // added in 16.0
           {0xA7DC, one(0x019B), one(0x019B)},
           {0x1C89, one(0x1C8A), one(0x1C8A)},
           {0x10D50, one(0x10D70), one(0x10D70)},
           {0xA7CE, one(0xA7CE), one(0xA7CE)},  // added after 16.0: unchanged
           {0xA7D2, one(0xA7D2), one(0xA7D2)},
           {0x16EA0, one(0x16EA0), one(0x16EA0)},
       }) {
    const FullCaseMapping lower = full_lowercase_16_0(c.in);
    const FullCaseMapping fold = full_case_fold_16_0(c.in);
    EXPECT_EQ(lower.view(), c.lower) << std::hex << static_cast<unsigned>(c.in);
    EXPECT_EQ(fold.view(), c.fold) << std::hex << static_cast<unsigned>(c.in);
  }
}

TEST(UnicodeTables, CaseFoldingOf10_0AgreesWithTheLibraryAndLeavesLaterCharactersAlone) {
  int differences = 0;
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    if (is_surrogate(c)) continue;
    const int age = age_of(c);
    const std::u32string expected = age != 0 && age <= 100 ? from_library(c, true) : one(c);
    const FullCaseMapping fold = full_case_fold_10_0(c);
    if (fold.view() != expected) {
      if (++differences < 10) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differences, 0);
}

// The category names as the Unicode Character Database abbreviates them, in enum order.
constexpr std::array<const char*, 30> kShortNames = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl",
                                                     "No", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc",
                                                     "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};

std::string short_name(GeneralCategory category) { return kShortNames[static_cast<std::size_t>(category)]; }

TEST(UnicodeTables, GeneralCategoriesOf16_0AgreeWithTheLibraryWhereItKnowsTheCharacter) {
  int differences = 0;
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    const std::string expected = u_getPropertyValueName(UCHAR_GENERAL_CATEGORY, u_charType(static_cast<UChar32>(c)),
                                                        U_SHORT_PROPERTY_NAME);
    if (expected == "Cn" || c == 0x1171E) continue;  // unknown to the library, or recategorized in 16.0
    if (short_name(general_category_16_0(c)) != expected) {
      if (++differences < 10) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differences, 0);
  struct Case { char32_t in; const char* category; };
  for (const Case& c : std::initializer_list<Case>{
           {0x1171E, "Mc"},  // a nonspacing mark until 15.1
           {0x1C89, "Lu"},
           {0x10D50, "Lu"},
           {0x0378, "Cn"},
           {0xD800, "Cs"},
           {0xE000, "Co"},
           {0x10FFFF, "Cn"},
           {0x110000, "Cn"},
       }) {
    EXPECT_EQ(short_name(general_category_16_0(c.in)), c.category) << std::hex << static_cast<unsigned>(c.in);
  }
}

// The letters and digits of the plane under 15.0: the library holds the same version, so its
// categories are the independent answer for every code point; 16.0 added letters here, which
// stay out.
TEST(UnicodeTables, LettersAndDigitsOf15_0AreTheLibraryCategoriesOfThePlane) {
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    const bool expected = c <= 0xFFFF && (type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER ||
                                          type == U_TITLECASE_LETTER || type == U_MODIFIER_LETTER ||
                                          type == U_OTHER_LETTER || type == U_DECIMAL_DIGIT_NUMBER);
    if (is_bmp_letter_or_digit_15_0(c) != expected) {
      if (++differences < 10) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differences, 0);
  const auto ranges = letter_or_digit_ranges_15_0();
  ASSERT_EQ(ranges.size(), 401u);
  const std::vector<std::pair<char32_t, char32_t>> head = {
      {'0', '9'}, {'A', 'Z'}, {'a', 'z'}, {0xAA, 0xAA}, {0xB5, 0xB5}, {0xBA, 0xBA}, {0xC0, 0xD6}};
  for (std::size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(ranges[i].first, head[i].first);
    EXPECT_EQ(ranges[i].last, head[i].second);
  }
  EXPECT_EQ(ranges.back().first, 0xFFDAu);
  EXPECT_EQ(ranges.back().last, 0xFFDCu);
  EXPECT_FALSE(is_bmp_letter_or_digit_15_0(0x1C89));  // a capital letter new in 16.0
  EXPECT_FALSE(is_bmp_letter_or_digit_15_0(0x10400));  // a letter beyond the plane
}

// The characters allowed in a project section header, built from the categories: letters,
// marks, decimal digits, punctuation and separators of the Basic Multilingual Plane, the
// controls U+0009 to U+000D and U+0085, and "$", "+", "=" and "~". Its known shape pins the
// 16.0 categories of the whole plane.
TEST(UnicodeTables, SectionNameCharactersFormTheirKnownRanges) {
  const auto allowed = [](char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == '$' || c == '+' || c == '=' || c == '~') return true;
    const std::string name = short_name(general_category_16_0(c));
    return name[0] == 'L' || name[0] == 'M' || name == "Nd" || name[0] == 'P' || name[0] == 'Z';
  };
  std::vector<std::pair<char32_t, char32_t>> ranges;
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (!allowed(c)) continue;
    if (!ranges.empty() && ranges.back().second + 1 == c) {
      ranges.back().second = c;
    } else {
      ranges.emplace_back(c, c);
    }
  }
  ASSERT_EQ(ranges.size(), 428u);
  const std::vector<std::pair<char32_t, char32_t>> first = {{0x09, 0x0D}, {0x20, 0x3B}, {0x3D, 0x3D}, {0x3F, 0x5D},
                                                            {0x5F, 0x5F}, {0x61, 0x7B}, {0x7D, 0x7E}, {0x85, 0x85},
                                                            {0xA0, 0xA1}, {0xA7, 0xA7}};
  EXPECT_EQ(std::vector(ranges.begin(), ranges.begin() + 10), first);
  EXPECT_EQ(ranges.back(), std::make_pair(char32_t{0xFFDA}, char32_t{0xFFDC}));
}

// The generated table of section-name characters: the library's 15.0 categories agree with
// 15.1 on every code point of the plane that the set can hold, so they are the independent
// answer; the table's shape is the one the project files' readers know.
TEST(UnicodeTables, SectionNameCharactersOf15_1AreTheLibraryCategoriesOfThePlane) {
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    const bool category = type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
                          type == U_MODIFIER_LETTER || type == U_OTHER_LETTER || type == U_NON_SPACING_MARK ||
                          type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK ||
                          type == U_DECIMAL_DIGIT_NUMBER || type == U_CONNECTOR_PUNCTUATION ||
                          type == U_DASH_PUNCTUATION || type == U_START_PUNCTUATION || type == U_END_PUNCTUATION ||
                          type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION ||
                          type == U_OTHER_PUNCTUATION || type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR ||
                          type == U_PARAGRAPH_SEPARATOR;
    const bool extra = (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == '$' || c == '+' || c == '=' || c == '~';
    const bool expected = c <= 0xFFFF && (category || extra);
    if (is_section_name_char_15_1(c) != expected) {
      if (++differences < 10) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differences, 0);
  const auto ranges = section_name_ranges_15_1();
  ASSERT_EQ(ranges.size(), 429u);
  const std::vector<std::pair<char32_t, char32_t>> head = {{0x09, 0x0D}, {0x20, 0x3B}, {0x3D, 0x3D}, {0x3F, 0x5D},
                                                           {0x5F, 0x5F}, {0x61, 0x7B}, {0x7D, 0x7E}};
  for (std::size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(ranges[i].first, head[i].first);
    EXPECT_EQ(ranges[i].last, head[i].second);
  }
  EXPECT_EQ(ranges.back().first, 0xFFDAu);
  EXPECT_EQ(ranges.back().last, 0xFFDCu);
  for (const char32_t refused : {U'<', U'>', U'^', U'`', U'|', U'\u00B2', U'\u200B', U'\uE000'}) {
    EXPECT_FALSE(is_section_name_char_15_1(refused)) << std::hex << static_cast<unsigned>(refused);
  }
}

TEST(UnicodeTables, DecimalDigitsOf16_0) {
  std::vector<char32_t> zeros;
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    const int value = decimal_digit_value_16_0(c);
    ASSERT_EQ(value >= 0, general_category_16_0(c) == GeneralCategory::DecimalNumber) << std::hex << static_cast<unsigned>(c);
    if (value == 0) zeros.push_back(c);
    // The library knows the value of every digit it knows.
    if (value >= 0 && age_of(c) != 0) {
      ASSERT_EQ(u_charDigitValue(static_cast<UChar32>(c)), value);
    }
  }
  ASSERT_EQ(zeros.size(), 76u);
  EXPECT_EQ(zeros.back(), 0x1FBF0u);
  // The runs of the Basic Multilingual Plane, as name ordering and numbered keys list them.
  const std::vector<char32_t> bmp_zeros = {
      0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
      0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
      0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
  EXPECT_EQ(std::vector(zeros.begin(), zeros.begin() + 37), bmp_zeros);
  EXPECT_GT(zeros[37], 0xFFFFu);
  EXPECT_EQ(decimal_digit_value_16_0(0x0663), 3);
  EXPECT_EQ(decimal_digit_value_16_0(0x1FBF9), 9);
  EXPECT_EQ(decimal_digit_value_16_0(0x00B2), -1);  // superscript two is no decimal digit
}

// The code points, among those the library knows, where the pinned 16.0 answer differs from
// the library's: changes the database made after the library's version.
std::vector<char32_t> differences_from_library(auto pinned, auto library) {
  std::vector<char32_t> found;
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    if (age_of(c) != 0 && pinned(c) != library(c)) found.push_back(c);
  }
  return found;
}

TEST(UnicodeTables, NumericTypesOf16_0) {
  const auto library = [](char32_t c) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE)) {
      case U_NT_DECIMAL: return NumericType::Decimal;
      case U_NT_DIGIT: return NumericType::Digit;
      case U_NT_NUMERIC: return NumericType::Numeric;
      default: return NumericType::None;
    }
  };
  // Ideographs that the database gave numeric readings after the library's version.
  const std::vector<char32_t> changed = {0x4E24, 0x4EAC, 0x4FE9, 0x5006, 0x62D0,
                                         0x6D1E, 0x7695, 0x79ED, 0x920E, 0x94A9};
  EXPECT_EQ(differences_from_library(numeric_type_16_0, library), changed);
  for (char32_t c : changed) EXPECT_EQ(numeric_type_16_0(c), NumericType::Numeric) << std::hex << static_cast<unsigned>(c);
  struct Case { char32_t in; NumericType type; };
  for (const Case& c : std::initializer_list<Case>{
           {U'7', NumericType::Decimal},
           {0x0663, NumericType::Decimal},
           {0x00B2, NumericType::Digit},    // superscript two
           {0x2460, NumericType::Digit},    // circled digit one
           {0x00BD, NumericType::Numeric},  // one half
           {0x2163, NumericType::Numeric},  // Roman numeral four
           {0x4E00, NumericType::Numeric},  // the ideograph one
           {U'A', NumericType::None},
           {0x1FBF9, NumericType::Decimal},
           {0x110000, NumericType::None},
       }) {
    EXPECT_EQ(numeric_type_16_0(c.in), c.type) << std::hex << static_cast<unsigned>(c.in);
  }
  // Every decimal digit is of type Decimal and nothing else is.
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    ASSERT_EQ(numeric_type_16_0(c) == NumericType::Decimal, decimal_digit_value_16_0(c) >= 0) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeTables, CasePropertiesOf16_0) {
  const auto library_ignorable = [](char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASE_IGNORABLE) != 0; };
  const auto library_cased = [](char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED) != 0; };
  // A nonspacing mark until 15.1, a spacing one since, and so no longer case-ignorable.
  EXPECT_EQ(differences_from_library(is_case_ignorable_16_0, library_ignorable), (std::vector<char32_t>{0x1171E}));
  EXPECT_FALSE(is_case_ignorable_16_0(0x1171E));
  EXPECT_EQ(differences_from_library(is_cased_16_0, library_cased), (std::vector<char32_t>{}));
  EXPECT_TRUE(is_cased_16_0(0x03A3));
  EXPECT_TRUE(is_cased_16_0(U'a'));
  EXPECT_FALSE(is_cased_16_0(U'1'));
  EXPECT_TRUE(is_case_ignorable_16_0(U'\''));
  EXPECT_TRUE(is_case_ignorable_16_0(0x0301));  // combining acute accent
  EXPECT_FALSE(is_case_ignorable_16_0(U' '));
  EXPECT_TRUE(is_cased_16_0(0x1C89));  // a capital added in 16.0
  EXPECT_FALSE(is_cased_16_0(0x110000));
}

TEST(UnicodeTables, NumberTextWhiteSpace) {
  std::u32string expected = U"\t\n\v\f\r\x1C\x1D\x1E\x1F \u0085\u00A0\u1680\u2028\u2029\u202F\u205F\u3000";
  for (char32_t c = 0x2000; c <= 0x200A; ++c) expected.push_back(c);
  std::u32string found;
  for (char32_t c = 0; c <= 0x10000; ++c) {
    if (is_number_text_white_space(c)) found.push_back(c);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace norvex::core::unicode_tables
