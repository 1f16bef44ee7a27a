/*
 * Runs tables of patterns and names through the expansion and the basename check, covering
 * accepted and refused input in each.
 */
#include "sch/schlib/split_name_pattern.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::sch::schlib {
namespace {

TEST(SplitNamePattern, ExpandsTheOneSymbolNameField) {
  struct Case {
    const char* pattern;
    const char* symbol;
    const char* expansion;  // nullptr: refused with `reason`
    const char* reason;
  };
  // The rows cover both spellings of the field, escaped braces, patterns without a field and each
  // reason for refusal. The empty pattern expands to an empty string here; it is
  // is_relative_basename that turns such a name down.
  for (const Case& c : std::initializer_list<Case>{
           {"{symbol_name}.SchLib", "A", "A.SchLib", nullptr},
           {"{symbol_name:}.SchLib", "B", "B.SchLib", nullptr},
           {"{{{symbol_name}}}", "R1", "{R1}", nullptr},
           {"{{symbol_name}}", "R1", "{symbol_name}", nullptr},
           {"fixed.SchLib", "R1", "fixed.SchLib", nullptr},
           {"a}}b", "R1", "a}b", nullptr},
           {"", "R1", "", nullptr},
           {"{Symbol_Name}", "R1", nullptr, "name pattern permits only a plain symbol_name field"},
           {"{}", "R1", nullptr, "name pattern permits only a plain symbol_name field"},
           {"{symbol_name}{symbol_name}", "R1", nullptr, "name pattern permits at most one symbol_name field"},
           {"{symbol_name", "R1", nullptr, "name pattern has an unterminated field"},
           {"a}b", "R1", nullptr, "name pattern has an unmatched closing brace"},
           {"ab}", "R1", nullptr, "name pattern has an unmatched closing brace"},
       }) {
    auto result = expand_split_name_pattern(c.pattern, c.symbol);
    // A null expansion selects the refusal branch, so the null pointer in either column is never
    // compared.
    if (c.expansion) {
      ASSERT_TRUE(result.has_value()) << c.pattern;
      EXPECT_EQ(*result, c.expansion) << c.pattern;
    } else {
      // Must stop the test on failure, since error() may not be called on a result that holds a
      // value.
      ASSERT_FALSE(result.has_value()) << c.pattern;
      EXPECT_EQ(result.error(), c.reason) << c.pattern;
    }
  }
}

// The bad names include "z:", the shortest drive prefix, and the good ones come close to a refusal
// without meeting it, such as a leading dot or a digit before the colon.
TEST(SplitNamePattern, AcceptsOnlyOneRelativeBasename) {
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:x", "z:"}) EXPECT_FALSE(is_relative_basename(bad)) << bad;
  for (const char* good : {".x", "...", ".R1.SchLib", "1:x", "a"}) EXPECT_TRUE(is_relative_basename(good)) << good;
}

}  // namespace
}  // namespace norvex::sch::schlib
