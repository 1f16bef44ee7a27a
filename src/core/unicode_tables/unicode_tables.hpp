#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norvex::core::unicode_tables {

// Character data of fixed Unicode versions. Names, orderings and keys that stored files and
// products depend on must not shift when the system's own character library is updated, so
// each lookup here answers from tables generated from one version's data (the suffix names it)
// and committed with the sources. A code point without an entry maps to itself.

// The characters one character becomes under a full case mapping: one to three.
struct FullCaseMapping {
  std::array<char32_t, 3> chars{};
  std::uint8_t length = 0;

  // Only on a named mapping: the view of a temporary would dangle in a range-for.
  std::u32string_view view() const& { return {chars.data(), length}; }
  std::u32string_view view() const&& = delete;
};

// Unicode 15.1: the simple uppercase and lowercase mappings (one character to one).
char32_t simple_uppercase_15_1(char32_t c);
char32_t simple_lowercase_15_1(char32_t c);

// Unicode 16.0: the full lowercase mapping (the unconditional special casings included, so
// U+0130 becomes U+0069 U+0307) and the full case folding (common and full foldings, no
// Turkic ones, so U+00DF becomes "ss").
FullCaseMapping full_lowercase_16_0(char32_t c);
FullCaseMapping full_case_fold_16_0(char32_t c);
// Unicode 16.0: the simple uppercase mapping (one character to one).
char32_t simple_uppercase_16_0(char32_t c);

// Unicode 10.0: the full case folding. Case pairs added later (the Georgian Mtavruli capitals
// among them) do not fold.
FullCaseMapping full_case_fold_10_0(char32_t c);

// Unicode general categories, in the order of the Unicode Character Database.
enum class GeneralCategory : std::uint8_t {
  UppercaseLetter,
  LowercaseLetter,
  TitlecaseLetter,
  ModifierLetter,
  OtherLetter,
  NonspacingMark,
  SpacingMark,
  EnclosingMark,
  DecimalNumber,
  LetterNumber,
  OtherNumber,
  ConnectorPunctuation,
  DashPunctuation,
  OpenPunctuation,
  ClosePunctuation,
  InitialPunctuation,
  FinalPunctuation,
  OtherPunctuation,
  MathSymbol,
  CurrencySymbol,
  ModifierSymbol,
  OtherSymbol,
  SpaceSeparator,
  LineSeparator,
  ParagraphSeparator,
  Control,
  Format,
  Surrogate,
  PrivateUse,
  Unassigned,
};

// Unicode 16.0: the general category of a code point (Unassigned beyond U+10FFFF).
GeneralCategory general_category_16_0(char32_t c);
// Unicode 16.0: whether a code point is a letter (category Lu, Ll, Lt, Lm or Lo).
bool is_letter_16_0(char32_t c);
// Unicode 16.0: the value 0 to 9 of a decimal digit (category Nd) of any script, or -1. The
// digits of the Basic Multilingual Plane are the same 37 runs of ten in every version since 10.0.
int decimal_digit_value_16_0(char32_t c);

// Unicode 16.0: the Numeric_Type of a code point. Decimal are the decimal digits of every
// script; Digit the digits that take no part in decimal numbers (superscripts, circled digits);
// Numeric every other character with a numeric value (fractions, Roman numerals, many CJK
// ideographs).
enum class NumericType : std::uint8_t { None, Decimal, Digit, Numeric };
NumericType numeric_type_16_0(char32_t c);

// Unicode 16.0: the Case_Ignorable and Cased properties, by which a capital sigma is known to
// end a word.
bool is_case_ignorable_16_0(char32_t c);
bool is_cased_16_0(char32_t c);

// An inclusive range of code points.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Unicode 15.0: the letters and decimal digits (categories Lu, Ll, Lt, Lm, Lo and Nd) of the
// Basic Multilingual Plane, as the sorted ranges the lenient JSON of the multi-board documents
// takes unquoted names from; nothing above U+FFFF counts. Unicode 16.0 added letters to the
// plane, which that dialect does not accept.
std::span<const CodePointRange> letter_or_digit_ranges_15_0();
bool is_bmp_letter_or_digit_15_0(char32_t c);

// Unicode 16.0: the Alphabetic property, by which identifiers of query texts are known.
bool is_alphabetic_16_0(char32_t c);

// The white space trimmed around number texts: the White_Space characters and also the
// information separators U+001C to U+001F.
bool is_number_text_white_space(char32_t c);

}  // namespace norvex::core::unicode_tables
