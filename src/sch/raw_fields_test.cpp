/*
 * Checks the field map through its public calls and then the rewrite helpers that edit it. Each
 * test builds its own map, so none depends on another, but steps within a test build on the edits
 * before them. Most checks compare the whole field list, which pins order and key spelling as well
 * as values.
 */
#include "sch/raw_fields.hpp"

#include <gtest/gtest.h>

#include <string>

#include "sch/field_rewrite.hpp"

namespace norvex::sch {
namespace {

TEST(CanonicalFieldKey, LowerCasesAllButTheExactTwinPrefix) {
  struct Case {
    const char* key;
    const char* canonical;
  };
  // "%UTF8" lacks the closing percent sign, so it is lowered like a plain key; the non-ASCII bytes
  // C3 84 stay while the X after them is lowered.
  const Case cases[] = {
      {"Text", "text"},          {"TEXT", "text"},          {"%UTF8%Text", "%UTF8%text"},
      {"%UTF8%TEXT", "%UTF8%text"}, {"%utf8%Text", "%utf8%text"}, {"%UTF8%", "%UTF8%"},
      {"%UTF8", "%utf8"},        {"\xC3\x84X", "\xC3\x84x"},
  };
  for (const Case& c : cases) EXPECT_EQ(canonical_field_key(c.key), c.canonical) << c.key;
  EXPECT_FALSE(same_canonical_key("%UTF8%Text", "%utf8%text"));
  EXPECT_TRUE(same_canonical_key("%UTF8%Text", "%UTF8%tEXT"));
}

TEST(RawFields, MergesDuplicatesFirstPlainLastTwin) {
  const RawFields plain = RawFields::from_pairs({{"Name", "a"}, {"NAME", "b"}});
  EXPECT_EQ(plain.fields(), (FieldList{{"Name", "a"}}));
  const RawFields twins = RawFields::from_pairs({{"%UTF8%Name", "a"}, {"X", "1"}, {"%UTF8%NAME", "b"}});
  // The later twin gives its value "b", yet the field stays ahead of X under the first spelling.
  EXPECT_EQ(twins.fields(), (FieldList{{"%UTF8%Name", "b"}, {"X", "1"}}));
}

TEST(RawFields, FindsSetsAndRemovesWithoutRegardToCase) {
  RawFields f = RawFields::from_pairs({{"Name", "a"}, {"B", "2"}, {"C", "3"}});
  EXPECT_EQ(f.get("name"), "a");
  EXPECT_EQ(f.get("NAME"), "a");
  EXPECT_EQ(f.stored_key("NAME"), "Name");
  f.set("NAME", "c");
  EXPECT_EQ(f.fields(), (FieldList{{"Name", "c"}, {"B", "2"}, {"C", "3"}}));
  EXPECT_EQ(f.remove("b"), "2");
  EXPECT_EQ(f.fields(), (FieldList{{"Name", "c"}, {"C", "3"}}));
  // Removing B moved C from position 2 to 1, and lookup must still find it there.
  EXPECT_EQ(f.get("C"), "3");
  EXPECT_EQ(f.remove("missing"), std::nullopt);
  f.set("New", "4");
  EXPECT_EQ(f.fields().back(), (std::pair<std::string, std::string>{"New", "4"}));
}

TEST(RawFields, LargeRecordsStayConsistentThroughManyRemovals) {
  RawFields f;
  // 1000 fields are well past kIndexThreshold (24), so lookups here exercise the hash index.
  for (int i = 0; i < 1000; ++i) f.set("K" + std::to_string(i), std::to_string(i));
  for (int i = 0; i < 1000; i += 2) EXPECT_EQ(f.remove("k" + std::to_string(i)), std::to_string(i));
  EXPECT_EQ(f.size(), 500u);
  EXPECT_EQ(f.get("K999"), "999");
  EXPECT_EQ(f.get("K998"), std::nullopt);
  // A removed key that is set again goes to the end, not back to its old place.
  f.set("K998", "again");
  EXPECT_EQ(f.fields().front().first, "K1");
  EXPECT_EQ(f.fields().back(), (std::pair<std::string, std::string>{"K998", "again"}));
}

TEST(FieldRewrite, TextIntegerAndFlagRewrites) {
  RawFields f = RawFields::from_pairs({{"Text", "a"}, {"%UTF8%Text", "\xC3\xA4"}, {"Flag", "T"}, {"N", "4"}, {"Z", "z"}});
  TrackedText changed = TrackedText::from_text("a");
  changed.value = "b";
  rewrite_text_field(true, false, f, "Text", changed);
  // Writing the changed text also drops the "%UTF8%Text" twin, which would otherwise still hold
  // the old text.
  EXPECT_EQ(f.fields(), (FieldList{{"Text", "b"}, {"Flag", "T"}, {"N", "4"}, {"Z", "z"}}));
  changed.value.clear();
  rewrite_text_field(true, false, f, "Text", changed);
  EXPECT_FALSE(f.contains("Text"));

  rewrite_bool_field(true, false, f, "Flag", false, true);
  EXPECT_FALSE(f.contains("Flag"));
  rewrite_bool_field(true, false, f, "Flag", true, false);
  EXPECT_EQ(f.fields().back(), (std::pair<std::string, std::string>{"Flag", "T"}));

  rewrite_integer_field(true, false, f, "N", 0, 4);
  EXPECT_FALSE(f.contains("N"));
  // With the second flag true, the new key is stored in upper case.
  rewrite_integer_field(true, true, f, "Width", -5, 0);
  EXPECT_EQ(f.fields().back(), (std::pair<std::string, std::string>{"WIDTH", "-5"}));
  // Unchanged fields of a loaded record are left as stored.
  rewrite_integer_field(true, false, f, "Z", 7, 7);
  // The value 7 equals the earlier 7, so the non-numeric "z" survives.
  EXPECT_EQ(f.get("Z"), "z");
}

}  // namespace
}  // namespace norvex::sch
