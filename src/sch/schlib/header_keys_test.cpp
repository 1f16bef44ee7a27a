/*
 * Checks both key tests against lists of keys that must pass and keys that must fail, printing the
 * key on a mismatch.
 */
#include "sch/schlib/header_keys.hpp"

#include <gtest/gtest.h>

namespace norvex::sch::schlib {
namespace {

TEST(HeaderKeys, RecognisesSymbolIndexKeys) {
  for (const char* key : {"CompCount", "COMPCOUNT", "LibRef0", "LIBREF12", "%UTF8%LibRef0", "%utf8%CompDescr3",
                          "PartCount1", "AliasCount0", "Comp0Alias1", "comp12alias0", "%UTF8%Comp0Alias0"}) {
    EXPECT_TRUE(is_symbol_index_key(key)) << key;
  }
  // Near misses: a sign, a missing number, trailing text, or a value beyond 64 bits.
  for (const char* key : {"%UTF8%CompCount", "LibRef", "LibRef+1", "LibRef-1", "LibRef1x", "Comp0Alias",
                          "CompAlias0", "Comp0Alias0x", "LibRef99999999999999999999", "Weight", "CompCounts"}) {
    EXPECT_FALSE(is_symbol_index_key(key)) << key;
  }
}

TEST(HeaderKeys, RecognisesFontKeys) {
  for (const char* key : {"FontName1", "SIZE2", "Rotation10", "underline1", "Italic3", "Bold4", "StrikeOut5"}) {
    EXPECT_TRUE(is_font_key(key)) << key;
  }
  // The prefix that symbol keys may carry rules a font key out, and Sizes1 has a letter before its
  // digit.
  for (const char* key : {"FontIdCount", "%UTF8%FontName1", "FontName", "Size1a", "Sizes1"}) {
    EXPECT_FALSE(is_font_key(key)) << key;
  }
}

}  // namespace
}  // namespace norvex::sch::schlib
