#include "sch/fields/raw_fields.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_encoding.hpp"
#include "sch/fields/field_rewrite.hpp"

namespace norvex::sch {
namespace {

TEST(CanonicalFieldKey, LowerCasesAllButTheExactTwinPrefix) {
  struct Case {
    const char* key;
    const char* canonical;
  };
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
  EXPECT_EQ(f.get("C"), "3");
  EXPECT_EQ(f.remove("missing"), std::nullopt);
  f.set("New", "4");
  EXPECT_EQ(f.fields().back(), (std::pair<std::string, std::string>{"New", "4"}));
}

TEST(RawFields, FindsTwinsAsTheirWholeKeys) {
  // Keys of every size around the twin prefix, so that the middle byte the key filter takes lies
  // in the prefix or in the key, in either case.
  const RawFields f = RawFields::from_pairs({{"%UTF8%A", "1"},
                                             {"%UTF8%Text", "2"},
                                             {"%UTF8%LongerName.X", "3"},
                                             {"%UTF8%", "4"},
                                             {"Plain", "5"},
                                             {"%utf8%Low", "6"}});
  struct Case {
    const char* key;
    std::optional<std::string_view> twin;
  };
  const Case cases[] = {{"A", "1"},          {"a", "1"},     {"TEXT", "2"},  {"longername.x", "3"},
                        {"", "4"},           {"Plain", {}},  {"Low", {}},    {"Tex", {}},
                        {"LongerName.Y", {}}, {"B", {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.get_twin(c.key), c.twin) << c.key;
    EXPECT_EQ(f.get(std::string("%UTF8%") + c.key), c.twin) << c.key;
  }
  EXPECT_EQ(get_text_preferring_utf8(f, "Plain"), "5");
  EXPECT_EQ(get_text_preferring_utf8(f, "Text"), "2");
}

TEST(RawFields, LargeRecordsStayConsistentThroughManyRemovals) {
  RawFields f;
  for (int i = 0; i < 1000; ++i) f.set("K" + std::to_string(i), std::to_string(i));
  for (int i = 0; i < 1000; i += 2) EXPECT_EQ(f.remove("k" + std::to_string(i)), std::to_string(i));
  EXPECT_EQ(f.size(), 500u);
  EXPECT_EQ(f.get("K999"), "999");
  EXPECT_EQ(f.get("K998"), std::nullopt);
  f.set("K998", "again");
  EXPECT_EQ(f.fields().front().key, "K1");
  EXPECT_EQ(f.fields().back(), (std::pair<std::string, std::string>{"K998", "again"}));
}

// A record's fields read in place from a stream of their own, for the lookup tests.
RawFields read_fields_for_lookup_test(std::string_view payload) {
  auto stream = std::make_shared<const std::string>(payload);
  std::vector<core::RecordField> spans;
  return RawFields::from_stored(stream, std::string_view(*stream), spans);
}

TEST(RawFields, FindsKeysWhateverOrderTheyAreAskedFor) {
  // Stored twice under different case (the first wins), look-alike keys of one size and one
  // last character, a twin, and an empty field read as a placeholder key.
  RawFields f = read_fields_for_lookup_test("|A1=1|b1=2|Location.X=3|LOCATION.x=dup|Location.Y=4||%UTF8%Name=\xC3\xA4|Name=n");
  struct Lookup {
    const char* key;
    std::optional<std::string_view> value;
  };
  // Asked in stored order, backwards, again, out of turn, in other case, and for absent keys.
  const Lookup lookups[] = {
      {"A1", "1"},          {"B1", "2"},         {"location.x", "3"},   {"Location.Y", "4"},   {"UNHANDLED0", ""},
      {"Name", "n"},        {"%UTF8%Name", "\xC3\xA4"}, {"Name", "n"},   {"location.y", "4"},   {"Location.X", "3"},
      {"a1", "1"},          {"a1", "1"},         {"%utf8%name", {}},    {"C1", {}},            {"Location.Z", {}},
      {"Unhandled0", ""},   {"b1", "2"},         {"NAME", "n"},         {"A1", "1"},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(f.get(l.key), l.value) << l.key;
  // The key found last is removed, and a later key then appended: lookups still find each key.
  EXPECT_EQ(f.get("Name"), "n");
  EXPECT_EQ(f.remove("name"), "n");
  EXPECT_EQ(f.get("Name"), std::nullopt);
  EXPECT_EQ(f.get("%UTF8%NAME"), "\xC3\xA4");
  f.set("Added", "5");
  f.set("location.y", "6");
  for (const Lookup& l : {Lookup{"Added", "5"}, Lookup{"A1", "1"}, Lookup{"Location.Y", "6"}, Lookup{"added", "5"},
                          Lookup{"Name", {}}, Lookup{"LOCATION.X", "3"}}) {
    EXPECT_EQ(f.get(l.key), l.value) << l.key;
  }
  // A copy finds the same, starting wherever the original's last lookup ended.
  const RawFields copy = f;
  EXPECT_EQ(copy.get("b1"), "2");
  EXPECT_EQ(copy.get("Added"), "5");
}

TEST(FieldRewrite, TextIntegerAndFlagRewrites) {
  RawFields f = RawFields::from_pairs({{"Text", "a"}, {"%UTF8%Text", "\xC3\xA4"}, {"Flag", "T"}, {"N", "4"}, {"Z", "z"}});
  TrackedText changed = TrackedText::from_text("a");
  changed.value = "b";
  rewrite_text_field(true, false, f, "Text", changed);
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
  rewrite_integer_field(true, true, f, "Width", -5, 0);
  EXPECT_EQ(f.fields().back(), (std::pair<std::string, std::string>{"WIDTH", "-5"}));
  // Unchanged fields of a loaded record are left as stored.
  rewrite_integer_field(true, false, f, "Z", 7, 7);
  EXPECT_EQ(f.get("Z"), "z");
}

// A record's fields read in place from a stream, placed after other bytes in the same buffer.
RawFields read_in_place(std::string_view payload, std::shared_ptr<const std::string>* stream_out = nullptr) {
  auto stream = std::make_shared<const std::string>("\x7F\x01\x02" + std::string(payload));
  std::vector<core::RecordField> spans;
  RawFields fields = RawFields::from_stored(stream, std::string_view(*stream).substr(3), spans);
  if (stream_out != nullptr) *stream_out = stream;
  return fields;
}

TEST(RawFields, ReadsInPlaceWhatTheFieldDecoderGives) {
  // ASCII, Windows-1252, escaped pipes, UTF-8 twins (well formed or not), placeholders of
  // empty fields, fields without '=', duplicates, and a record large enough to be indexed.
  std::string large;
  for (int i = 0; i < 40; ++i) large += "|K" + std::to_string(i) + "=" + std::to_string(i);
  // Plain records of many fields, crossing many 64-byte blocks, with and without a duplicate.
  std::string plain_large;
  for (int i = 0; i < 30; ++i) plain_large += "|Key" + std::to_string(i) + "=" + std::string(static_cast<std::size_t>(i % 7), 'v');
  const std::string plain_large_repeated = plain_large + "|KEY12=again|Other=1";
  std::string plain_small_repeated = "|A=1|B=2|b=3|C=4";
  large += "|k7=dup|%UTF8%K3=\xC3\xA9|%UTF8%k3=\xC3\xA8";
  // Windows-1252 values among many fields, and more of them than one record reads at once.
  std::string many_fields;
  for (int i = 0; i < 70; ++i) many_fields += "|F" + std::to_string(i) + "=" + (i == 60 ? "\xE9" : "1");
  std::string many_decoded;
  for (int i = 0; i < 9; ++i) many_decoded += "|T" + std::to_string(i) + "=\xE9" + std::to_string(i);
  const std::string payloads[] = {
      "|RECORD=4|Text=abc|Location.X=10",
      "|Text=caf\xE9|Name=\x80\x9F",
      "|Text=a\x8E\x8E" "b|Name=x\xA6y",
      "|%UTF8%Text=\xCE\xA9 1|||Text=O 1",
      "|%UTF8%Text=\xCE|||Text=\xD4",
      "|%UTF8%%UTF8%X=\xC3\xA9|%UTF8%X=\xC3\xA8",
      "|A=1||||B|=lead|C=",
      "|Name=a|NAME=b|%UTF8%Name=c|%UTF8%NAME=d",
      large,
      // More empty fields than have placeholder keys kept ready, and exactly as many.
      "|A=1" + std::string(106, '|') + "B=2",
      "|A=1" + std::string(101, '|') + "B=2",
      // Bars at either end, alone, or in runs there.
      "|A=1|",
      "|A=1||",
      "|",
      "||A=1",
      "|||",
      "A=1|B=2",
      "|=x|A=1",
      // A twin of a twin under another case, a twin key of other bytes than ASCII.
      "|%UTF8%%utf8%X=\xC3\xA9|%UTF8%X=\xC3\xA8",
      "|%UTF8%T\xC3\xA9xt=a|B=\xC3",
      // A well-formed twin, then a field of Windows-1252 bytes further on, in the same block and
      // in a later one.
      "|%UTF8%Text=\xCE\xA9|||Text=\xD4|B=1",
      "|%UTF8%Text=\xCE\xA9|||Text=O|" + std::string(70, 'P') + "=1|Name=\xE9",
      // Escaped pipes read by the rule of a field with a twin, the twin before or after it and
      // under another case, or by that of one without (a key that only looks like a twin's).
      "|RECORD=2|%UTF8%SwapIDPart=\xC2\xA6&\xC2\xA6|||SwapIDPart=\xA6&\xA6|Name=A",
      "|Text=\xA6\x8E\x8E@DESIGNATOR|%UTF8%TEXT=x",
      "|Text=\xA6\x8E\x8E@DESIGNATOR",
      "|Text=\xE9\x8E\x8E|%utf8%Text=x",
      // A decoded field repeated, first or later.
      "|Text=\xE9|TEXT=b",
      "|Text=a|TEXT=\xE9|%UTF8%Text=\xC3\xA9",
      many_fields,
      many_decoded,
      plain_large,
      plain_large_repeated,
      plain_small_repeated,
      // A record longer than a few blocks of bytes, and a key too long to keep its size in place.
      "|A=" + std::string(3000, 'x') + "|B=2",
      "|" + std::string(260, 'k') + "=v|B=1",
      // Keys of the longest sizes kept in place and just beyond, read plain and with a field of
      // Windows-1252 bytes beside them, and looked up among look-alike keys of other sizes.
      "|" + std::string(251, 'k') + "=v|" + std::string(252, 'k') + "=w|" + std::string(253, 'k') + "=x",
      "|" + std::string(252, 'k') + "=v|" + std::string(251, 'K') + "=w|N=\xE9|" + std::string(254, 'k') + "=x",
      "|" + std::string(252, 'k') + "=caf\xE9|" + std::string(252, 'K') + "=dup|B=1",
  };
  for (const std::string& payload : payloads) {
    const auto spans = core::split_record_fields(payload);
    const RawFields expected = RawFields::from_pairs(core::decode_record_fields(spans));
    const RawFields read = read_in_place(payload);
    EXPECT_EQ(read.fields(), expected.fields()) << payload;
    for (const auto& [key, value] : expected.fields()) {
      EXPECT_EQ(read.get(key), value) << payload << " " << key;
      EXPECT_EQ(read.stored_key(key), key) << payload;
    }
  }
}

TEST(RawFields, TextsOutliveTheStreamAndEveryOtherCopy) {
  std::shared_ptr<const std::string> stream;
  auto original = std::make_unique<RawFields>(read_in_place("|Text=caf\xE9|Name=plain", &stream));
  const RawFields copy = *original;
  RawFields moved = std::move(*original);
  original.reset();
  stream.reset();
  const RawFields trimmed = moved.with_trimmed_values();
  moved = RawFields();
  EXPECT_EQ(copy.get("text"), "caf\xC3\xA9");
  EXPECT_EQ(copy.get("Name"), "plain");
  EXPECT_EQ(trimmed.get("Name"), "plain");
  EXPECT_TRUE(moved.empty());
}

// The records of one stream share one store, which keeps the texts that are not their own bytes
// for all of them: each record keeps seeing its own texts however many records are read after it
// and however long their texts, and a change of one record leaves the others' texts alone.
TEST(RawFields, TextsDecodedFromAStreamStayWithEveryRecordReadFromIt) {
  std::string bytes;
  std::vector<std::pair<std::size_t, std::size_t>> extents;
  std::vector<std::string> decoded;
  for (int i = 0; i < 3000; ++i) {
    // Values of every length up to a few, one of many thousand bytes now and then, so that the
    // decoded texts fill many rooms of the store and some outgrow one.
    const std::size_t length = i % 500 == 7 ? 70000 : static_cast<std::size_t>(i % 13);
    const std::string value = std::to_string(i) + std::string(length, '\xE9');
    const std::string payload = "|RECORD=41|Name=N" + std::to_string(i) + "|Text=" + value + "|Owner=\xA6&\xA6";
    extents.emplace_back(bytes.size(), payload.size());
    bytes += payload;
    std::string text = std::to_string(i);
    for (std::size_t k = 0; k < length; ++k) text += "\xC3\xA9";
    decoded.push_back(std::move(text));
  }
  const auto stream = std::make_shared<const std::string>(std::move(bytes));
  const RawFields::StoreRef store = RawFields::new_store(stream);
  std::vector<core::RecordField> spans;
  std::vector<RawFields> records;
  std::vector<std::string_view> first_texts;
  for (const auto& [at, size] : extents) {
    records.push_back(RawFields::from_stored(store, std::string_view(*stream).substr(at, size), spans));
    first_texts.push_back(*records.back().get("text"));
  }
  RawFields edited = records[1];
  edited.set("Text", "changed");
  edited.remove("owner");
  records[2].set("Owner", "again");
  const RawFields folded = read_in_place("|%UTF8%Owner=\xC2\xA6|Owner=\xA6").with_twins_folded();
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(first_texts[i], decoded[i]) << i;
    EXPECT_EQ(records[i].get("TEXT"), decoded[i]) << i;
    EXPECT_EQ(records[i].get("Owner"), i == 2 ? "again" : "|&|") << i;
    EXPECT_EQ(records[i].get("Name"), "N" + std::to_string(i)) << i;
  }
  EXPECT_EQ(edited.fields(), (FieldList{{"RECORD", "41"}, {"Name", "N1"}, {"Text", "changed"}}));
  EXPECT_EQ(folded.fields(), (FieldList{{"%UTF8%Owner", "\xC2\xA6"}, {"Owner", "|"}}));
}

// A reader that holds one record of a stream and lets the rest go in turn: the held map, held
// apart, keeps its fields while the stream's store takes its room again for every record after
// it; one holding a text decoded in the store keeps that store, and the text with it.
TEST(RawFields, AMapHeldApartKeepsItsFieldsWhileTheRecordsAfterItShareTheStore) {
  struct Case {
    std::string_view held;
    bool edited;  // changed and changed back before the map is held apart
    FieldList fields;
  };
  const Case cases[] = {
      {"|RECORD=31|Name=sheet||Size=4", false, {{"RECORD", "31"}, {"Name", "sheet"}, {"UNHANDLED0", ""}, {"Size", "4"}}},
      {"|RECORD=31|Name=sheet|Size=4", true, {{"RECORD", "31"}, {"Name", "sheet"}, {"Size", "4"}}},
      {"|RECORD=31|Name=caf\xE9|Size=4", false, {{"RECORD", "31"}, {"Name", "caf\xC3\xA9"}, {"Size", "4"}}},
  };
  for (const Case& c : cases) {
    std::string bytes(c.held);
    std::vector<std::pair<std::size_t, std::size_t>> extents;
    for (int i = 0; i < 2000; ++i) {
      const std::string payload = "|RECORD=27|Location.X=" + std::to_string(i) + "|Name=W" + std::to_string(i);
      extents.emplace_back(bytes.size(), payload.size());
      bytes += payload;
    }
    const auto stream = std::make_shared<const std::string>(std::move(bytes));
    std::vector<core::RecordField> spans;
    RawFields held;
    std::string_view name;
    {
      const RawFields::StoreRef store = RawFields::new_store(stream);
      held = RawFields::from_stored(store, std::string_view(*stream).substr(0, c.held.size()), spans);
      held.set_stored_extent(0, c.held.size());
      if (c.edited) {
        held.set("name", "other");
        held.set("name", "sheet");
      }
      name = *held.get("Name");
      held.hold_apart();
      RawFields::reuse_store_when_unshared(store);
      for (std::size_t i = 0; i < extents.size(); ++i) {
        const RawFields later = RawFields::from_stored(store, std::string_view(*stream).substr(extents[i].first, extents[i].second), spans);
        ASSERT_EQ(later.get("location.x"), std::to_string(i)) << c.held;
        ASSERT_EQ(later.get("Name"), "W" + std::to_string(i)) << c.held;
        RawFields::reuse_store_when_unshared(store);
      }
    }
    EXPECT_EQ(held.fields(), c.fields) << c.held;
    EXPECT_EQ(name, c.fields[1].second) << c.held;
    EXPECT_EQ(held.get("size"), "4") << c.held;
    // An edited map still compares its fields with those it was read as.
    EXPECT_EQ(held.same_as_stored(), true) << c.held;
  }
}

TEST(RawFields, AnEditedFieldOwnsItsText) {
  RawFields fields = read_in_place("|A=1|B=2|C=3");
  {
    std::string value = "changed";
    fields.set("B", value);
    value.assign(32, 'x');
    fields.set("D", std::string("added"));
  }
  // A value set from the map's own texts is copied before the map changes.
  fields.set("E", *fields.get("A"));
  fields.set("A", *fields.get("D"));
  RawFields copy = fields;
  fields.set("B", "again");
  EXPECT_EQ(copy.fields(), (FieldList{{"A", "added"}, {"B", "changed"}, {"C", "3"}, {"D", "added"}, {"E", "1"}}));
  EXPECT_EQ(fields.get("B"), "again");
}

TEST(RawFields, CopiesShareTextsUntilOneChanges) {
  RawFields original = read_in_place("|A=1|B=caf\xE9|C=3");
  const RawFields untouched = original;
  RawFields copy = original;
  copy.set("A", "copy");
  copy.remove("C");
  original.set("B", "original");
  original.set("D", "4");
  EXPECT_EQ(untouched.fields(), (FieldList{{"A", "1"}, {"B", "caf\xC3\xA9"}, {"C", "3"}}));
  EXPECT_EQ(copy.fields(), (FieldList{{"A", "copy"}, {"B", "caf\xC3\xA9"}}));
  EXPECT_EQ(original.fields(), (FieldList{{"A", "1"}, {"B", "original"}, {"C", "3"}, {"D", "4"}}));
}

TEST(RawFields, FoldsTwinsIntoTheirFields) {
  struct Case {
    const char* what;
    FieldList stored;
    FieldList folded;
  };
  const Case cases[] = {
      {"twin value with its escaped bar restored",
       {{"Text", "a?b"}, {"%UTF8%Text", "a\xC2\xA6\xCE\xA9"}},
       {{"Text", "a|\xCE\xA9"}, {"%UTF8%Text", "a\xC2\xA6\xCE\xA9"}}},
      {"keys matched without regard to case", {{"TEXT", "?"}, {"%UTF8%text", "\xC3\xA9"}}, {{"TEXT", "\xC3\xA9"}, {"%UTF8%text", "\xC3\xA9"}}},
      {"a twin without its field adds it at the end",
       {{"%UTF8%Name", "x\xC2\xA6"}, {"A", "1"}},
       {{"%UTF8%Name", "x\xC2\xA6"}, {"A", "1"}, {"Name", "x|"}}},
      {"a twin of a twin merges into that twin",
       {{"%UTF8%X", "a"}, {"%UTF8%%UTF8%X", "b"}},
       {{"%UTF8%X", "b"}, {"%UTF8%%UTF8%X", "b"}, {"X", "a"}}},
      {"... in either order, the added field taking the value as stored",
       {{"%UTF8%%UTF8%X", "b"}, {"%UTF8%X", "a"}},
       {{"%UTF8%%UTF8%X", "b"}, {"%UTF8%X", "b"}, {"X", "a"}}},
      {"a plain key that only looks like a twin's", {{"%utf8%X", "p"}, {"%UTF8%%utf8%x", "q"}}, {{"%utf8%X", "q"}, {"%UTF8%%utf8%x", "q"}}},
  };
  for (const Case& c : cases) {
    std::string payload;
    for (const auto& [key, value] : c.stored) payload += "|" + key + "=" + value;
    std::shared_ptr<const std::string> stream;
    RawFields stored = read_in_place(payload, &stream);
    stored.set_matching_source(RecordSource{stream, 0, stream->size(), nullptr});
    const RawFields folded = stored.with_twins_folded();
    EXPECT_EQ(folded.fields(), c.folded) << c.what;
    EXPECT_FALSE(folded.source().has_value()) << c.what;
    EXPECT_EQ(stored.fields(), c.stored) << c.what;
  }
}

TEST(RawFields, AChangeAfterTrimmingWasSettledTrimsAgain) {
  // Settled because a twin marker keeps the padded value as it is.
  RawFields fields = read_in_place("|A= 1 |%UTF8%B=y");
  fields.mark_trim_settled();
  EXPECT_EQ(trim_field_values(fields).fields(), (FieldList{{"A", " 1 "}, {"%UTF8%B", "y"}}));
  // Each change may leave something to trim that was not there, or take the marker away.
  RawFields removed = fields;
  removed.remove("%UTF8%b");
  EXPECT_EQ(trim_field_values(removed).fields(), (FieldList{{"A", "1"}}));
  RawFields padded = read_in_place("|A=1|B=2");
  padded.mark_trim_settled();
  padded.set("b", " 3 ");
  EXPECT_EQ(trim_field_values(padded).fields(), (FieldList{{"A", "1"}, {"B", "3"}}));
  // A copy of a settled map is settled: the fields are the same.
  RawFields unpadded = read_in_place("|A=1");
  unpadded.mark_trim_settled();
  const RawFields copy = unpadded;
  EXPECT_TRUE(copy.trim_settled());
}

TEST(RawFields, TrimsAndReordersWithoutTheSource) {
  std::shared_ptr<const std::string> stream;
  RawFields fields = read_in_place("|A= 1 |B=2|C=\xA0x", &stream);
  fields.set_matching_source(RecordSource{stream, 0, stream->size(), nullptr});
  fields.set("D", " own ");
  const RawFields trimmed = fields.with_trimmed_values();
  EXPECT_EQ(trimmed.fields(), (FieldList{{"A", "1"}, {"B", "2"}, {"C", "x"}, {"D", "own"}}));
  EXPECT_FALSE(trimmed.source().has_value());
  const std::vector<std::size_t> order{3, *fields.position("c"), 0};
  const RawFields reordered = fields.reordered(order);
  EXPECT_EQ(reordered.fields(), (FieldList{{"D", " own "}, {"C", "\xC2\xA0x"}, {"A", " 1 "}}));
  EXPECT_FALSE(reordered.source().has_value());
  EXPECT_EQ(fields.position("missing"), std::nullopt);
}

}  // namespace
}  // namespace norvex::sch
