#include "core/case_mapping.hpp"
#include "core/lowercase_text.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace norvex::core {
namespace {

TEST(CaseMapping, SystemMappingsAndFoldings) {
  struct Case {
    const char* in;
    const char* upper;
    const char* folded;
  };
  for (const Case& c : {Case{"abc", "ABC", "abc"}, Case{"Straße", "STRASSE", "strasse"}, Case{"ǆ", "Ǆ", "ǆ"},
                        Case{"İi", "İI", "i̇i"}, Case{"\xFF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}}) {
    EXPECT_EQ(full_uppercase_system(c.in), c.upper) << c.in;
    EXPECT_EQ(full_case_fold_system(c.in), c.folded) << c.in;
  }
  for (const Case& c : {Case{"ABC", "", "abc"}, Case{"ſ", "", "s"}, Case{"Straße", "", "straße"}, Case{"İI", "", "İi"},
                        Case{"ΣΑΣ", "", "σασ"}, Case{"ẞ", "", "ẞ"}, Case{"\u1F88", "", "\u1F88"}}) {
    EXPECT_EQ(simple_case_fold_system(c.in), c.folded) << c.in;
  }
  EXPECT_EQ(single_bmp_uppercase_system(U'ß'), U'ß');
  EXPECT_EQ(single_bmp_uppercase_system(U'\u1F80'), U'\u1F80');  // full uppercase is two characters
  EXPECT_EQ(single_bmp_uppercase_system(U'ÿ'), U'Ÿ');
}

TEST(CaseMapping, CompoundPathFolding) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"FileHeader/x", "FILEHEADER/X"}, Case{"straße", "STRAßE"}, Case{"ǆ", "Ǆ"},
                        Case{"\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8"},  // uppercase beyond the BMP: kept
                        Case{"ﬀ", "ﬀ"}, Case{"ÿ", "Ÿ"}, Case{"ı", "I"}}) {
    EXPECT_EQ(fold_compound_path(c.in), c.out) << c.in;
  }
  // Paths match under this folding only: simple lower-casing would pair the other way round.
  struct Pair {
    const char* a;
    const char* b;
    bool match;
  };
  for (const Pair& p : {Pair{"\xC4\xB1" "con", "Icon", true}, Pair{"\xC5\xBF" "ym", "Sym", true},
                        Pair{"\xC4\xB0" "con", "icon", false}, Pair{"\xE2\x84\xAA" "ey", "key", false}}) {
    EXPECT_EQ(fold_compound_path(p.a) == fold_compound_path(p.b), p.match) << p.a << " " << p.b;
  }
}

TEST(CaseMapping, CaseFoldTextOf10_0) {
  struct Case { const char* in; const char* out; };
  for (const Case& c : std::initializer_list<Case>{
           {"", ""},
           {"Pad_12 A-b", "pad_12 a-b"},
           {"Stra\u00DFe", "strasse"},
           {"\u0130", "i\u0307"},
           {"\uFB03", "ffi"},
           {"\u03A3\u03C2\u03C3", "\u03C3\u03C3\u03C3"},
           {"\u10A0", "\u2D00"},                     // Georgian Asomtavruli folds
           {"\u1C90\u1CBF", "\u1C90\u1CBF"},         // Mtavruli came after 10.0
           {"\uA7B8", "\uA7B8"},                     // a pair added in 11.0
           {"\xC3(", "\uFFFD("},
       }) {
    EXPECT_EQ(case_fold_text(c.in), c.out) << c.in;
  }
}

TEST(CaseMapping, FullLowercaseTextOf16_0) {
  struct Case { const char* in; const char* out; };
  for (const Case& c : std::initializer_list<Case>{
           {"Times New ROMAN", "times new roman"},
           {"Stra\u00DFe", "stra\u00DFe"},        // lower-casing keeps sharp s, folding would not
           {"\u0130", "i\u0307"},
           {"\u03A3", "\u03C3"},
           {"\u1C90", "\u10D0"},                   // Mtavruli lower-cases under 16.0
           {"\xC3(", "\uFFFD("},
       }) {
    EXPECT_EQ(full_lowercase_text_16_0(c.in), c.out) << c.in;
  }
}

// The two character-by-character equalities part where one case of a pair has no simple mapping.
TEST(CaseMapping, EqualitiesAfterSimpleLowerAndUpperCasing) {
  struct Case {
    const char* a;
    const char* b;
    bool lower_equal;
    bool upper_equal;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Name", "nAME", true, true},
           {"\u00DF", "\u1E9E", true, false},  // sharp s has no simple uppercase
           {"\u017F", "s", false, true},        // long s has no simple lowercase
           {"Name", "Names", false, false},
           {"", "", true, true},
           {"\u212A", "k", true, false},        // the Kelvin sign lowercases to an ASCII letter
           {"ohm \u212A", "OHM K", true, false},
           {"@[", "`{", false, false},           // ASCII apart by the case bit but not letters
           {"a\u00C9b", "A\u00E9B", true, true},
       }) {
    EXPECT_EQ(eq_ignore_case(c.a, c.b), c.lower_equal) << c.a << " " << c.b;
    EXPECT_EQ(eq_after_simple_uppercase_system(c.a, c.b), c.upper_equal) << c.a << " " << c.b;
  }
}

// The two rules part on the letters that would read as ASCII and on the pairs Unicode 16.0 added;
// both keep a character whose uppercase is several.
TEST(CaseMapping, SimpleUppercaseByRule) {
  using enum SimpleUppercaseRule;
  struct Case {
    const char* in;
    const char* under_15_1;
    const char* under_16_0;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"abc\u00e9", "ABC\u00c9", "ABC\u00c9"},
           {"\u0131\u017f", "\u0131\u017f", "IS"},              // dotless i, long s
           {"\u019b", "\u019b", "\ua7dc"},                         // a pair added in 16.0
           {"\u00df\u1f80\u1fb3", "\u00df\u1f88\u1fbc", "\u00df\u1f88\u1fbc"},  // sharp s; iota subscripts
           {"", "", ""},
       }) {
    EXPECT_EQ(simple_uppercase_text(c.in, Unicode15_1), c.under_15_1) << c.in;
    EXPECT_EQ(simple_uppercase_text(c.in, Unicode16_0), c.under_16_0) << c.in;
  }
}

// Texts compare as their upper-cased forms would, whatever their lengths in bytes.
TEST(CaseMapping, SameSimpleUppercaseAgreesWithTheTexts) {
  using enum SimpleUppercaseRule;
  const std::pair<const char*, const char*> pairs[] = {
      {"Connector", "CONNECTOR"}, {"s\u0131ze", "SIZE"}, {"\u1f80x", "\u1f88X"}, {"Name", "Names"},
      {"Names", "Name"},          {"\u00e9t\u00e9", "\u00c9T\u00c8"}, {"\u00df", "SS"}, {"", ""}};
  for (const auto& [a, b] : pairs) {
    for (const SimpleUppercaseRule rule : {Unicode15_1, Unicode16_0}) {
      EXPECT_EQ(same_simple_uppercase(a, b, rule), simple_uppercase_text(a, rule) == simple_uppercase_text(b, rule))
          << a << " / " << b;
    }
  }
  EXPECT_TRUE(same_simple_uppercase("s\u0131ze", "SIZE", Unicode16_0));
  EXPECT_FALSE(same_simple_uppercase("s\u0131ze", "SIZE", Unicode15_1));
}

}  // namespace
}  // namespace norvex::core
