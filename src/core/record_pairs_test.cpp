#include "core/record_pairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace norvex::core {
namespace {

using namespace std::string_literals;

// Every field a walk yields, as "key=value" (a field without '=' as its key alone).
std::vector<std::string> walked(std::string_view text, const PairWalk& walk) {
  std::vector<std::string> out;
  RecordPairWalker walker(text, walk);
  while (const auto field = walker.next()) {
    out.push_back(std::string(field->key) + (field->has_equals ? "=" + std::string(field->value) : ""));
  }
  return out;
}

TEST(RecordPairWalk, EachCombinationCutsEndsTrimsAndPassesOverAsItSays) {
  using V = std::vector<std::string>;
  const PairWalk marked{FieldCut::AtEveryBar, TextEnd::FirstNul, "|MARK=X", WalkedFields::Every, PropertyTrim::Raw};
  const PairWalk keyed_to_nul{FieldCut::AtEveryBar, TextEnd::FirstNul, {}, WalkedFields::Keyed, PropertyTrim::TrimKey};
  const PairWalk keyed_to_last_nul{FieldCut::AtEveryBar, TextEnd::OneTrailingNul, {}, WalkedFields::Keyed,
                                   PropertyTrim::Raw};
  struct Case {
    std::string text;
    PairWalk walk;
    V fields;
  };
  const Case cases[] = {
      // Schematic records: a run of bars is empty fields, '=' is looked for across bars, NULs are bytes.
      {"", kRecordSpanWalk, {}},
      {"|", kRecordSpanWalk, {}},
      {"||", kRecordSpanWalk, {""}},
      {"|A=1||B=2", kRecordSpanWalk, {"A=1", "", "B=2"}},
      {"|A|B=1", kRecordSpanWalk, {"A|B=1"}},
      {"|A=1|B|C", kRecordSpanWalk, {"A=1", "B|C"}},
      {"|=X|B=1", kRecordSpanWalk, {"X|B=1"}},
      {"|A=1|||", kRecordSpanWalk, {"A=1", "", ""}},
      {"|A=1\0|B=2"s, kRecordSpanWalk, {"A=1\0"s, "B=2"}},
      // Board records: one leading and one closing bar dropped, every field kept, cut at the NUL.
      {"|A=1|B=2|", kBoardRecordWalk, {"A=1", "B=2"}},
      {"A=1||B", kBoardRecordWalk, {"A=1", "", "B"}},
      {"\0|A=1"s, kBoardRecordWalk, {}},
      {"||", kBoardRecordWalk, {""}},
      {"|MARK=X|A=1|", marked, {"A=1"}},
      {"|MARK=XA=1|", marked, {"A=1"}},
      {"|mark=X|A=1", marked, {"mark=X", "A=1"}},
      // Keyed pairs: empty fields and fields without '=' passed over, the text ended as asked.
      {"| K =1|noeq||=2|B=2\0|C=3"s, keyed_to_nul, {"K=1", "B=2"}},
      {"|A=1\0|B=2\0"s, keyed_to_last_nul, {"A=1\0"s, "B=2"}},
      {"| K = 5\0 |"s, property_pair_walk(PropertyTrim::TrimAsciiNul), {"K=5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(walked(c.text, c.walk), c.fields) << c.text;
}

// The schematic cut looks at 64 bytes at a time; fields, key ends and ASCII marks must not depend
// on where a block begins. Each payload lies in a heap block of its exact size, so that a read
// past its end is caught.
TEST(RecordPairWalk, SchematicFieldsCarryTheirKeyEndAndAsciiWhereverBlocksBegin) {
  struct Span {
    std::string text;
    std::size_t equals;
    bool ascii;
    bool operator==(const Span&) const = default;
  };
  struct Case {
    std::string payload;
    std::vector<Span> spans;
  };
  const std::string k60(60, 'k');
  const std::string v90(90, 'v');
  const std::string a63(63, 'a');
  const Case cases[] = {
      {"|A=1|B=\xE9|C=2", {{"A=1", 1, true}, {"B=\xE9", 1, false}, {"C=2", 1, true}}},
      {"|A|B=1", {{"A|B=1", 3, true}}},
      {"|\xC4|B=1|NoEquals", {{"\xC4|B=1", 3, false}, {"NoEquals", 8, true}}},
      {"|=X=1|Y=2", {{"X=1", 1, true}, {"Y=2", 1, true}}},
      {"A=1=2|", {{"A=1=2", 1, true}}},
      {std::string(15, 'x'), {{std::string(15, 'x'), 15, true}}},
      {"|" + std::string(15, 'x'), {{std::string(15, 'x'), 15, true}}},
      // A key running past the first block, a long value, and a field starting at byte 64.
      {"|" + k60 + "=" + v90 + "|Z=1", {{k60 + "=" + v90, 60, true}, {"Z=1", 1, true}}},
      {"|" + std::string(61, 'a') + "=" + "|B=2", {{std::string(61, 'a') + "=", 61, true}, {"B=2", 1, true}}},
      // A high byte in an earlier block, after the span in the same block, and in a later block.
      {"|A=\xE9" + v90 + "|B=1|C=2\xE9", {{"A=\xE9" + v90, 1, false}, {"B=1", 1, true}, {"C=2\xE9", 1, false}}},
      {"|" + a63 + "=1|B=\xE9", {{a63 + "=1", 63, true}, {"B=\xE9", 1, false}}},
      {"|B=\xE9|" + a63 + "=" + v90, {{"B=\xE9", 1, false}, {a63 + "=" + v90, 63, true}}},
      {"|" + a63 + "=" + v90 + "\xE9", {{a63 + "=" + v90 + "\xE9", 63, false}}},
      // Runs of bars across a block boundary stand for empty fields.
      {"|" + a63 + "=" + std::string(3, '|') + "B=1", {{a63 + "=", 63, true}, {"", 0, true}, {"", 0, true}, {"B=1", 1, true}}},
      {std::string(130, '|'), std::vector<Span>(129, Span{"", 0, true})},
  };
  for (const Case& c : cases) {
    const auto exact = std::make_unique<char[]>(c.payload.size());
    std::memcpy(exact.get(), c.payload.data(), c.payload.size());
    std::vector<RecordField> fields;
    split_record_fields(std::string_view(exact.get(), c.payload.size()), fields);
    std::vector<Span> got;
    for (const RecordField& field : fields) got.push_back(Span{std::string(field.text), field.key.size(), field.ascii});
    EXPECT_EQ(got.size(), c.spans.size()) << c.payload;
    for (std::size_t i = 0; i < std::min(got.size(), c.spans.size()); ++i) {
      EXPECT_EQ(got[i].text, c.spans[i].text) << c.payload << " span " << i;
      EXPECT_EQ(got[i].equals, c.spans[i].equals) << c.payload << " span " << i;
      EXPECT_EQ(got[i].ascii, c.spans[i].ascii) << c.payload << " span " << i;
    }
  }
}

// The classes of a payload's bytes, a word of 64 bytes at a time, are those its bytes have one by
// one, whatever the payload's length and wherever in a word a '|', '=' or high byte stands, with no
// bit past its end; each payload lies in a heap block of its exact size, so that a read past its
// end is caught.
TEST(RecordPairWalk, ClassesEachByteOfAPayloadAsItIs) {
  for (std::size_t size = 1; size <= 200; ++size) {
    std::string payload(size, 'a');
    for (std::size_t i = 0; i < size; ++i) {
      if (i % 7 == 0 || i + 1 == size) payload[i] = '|';
      if (i % 11 == 3) payload[i] = '=';
      if (i % 13 == 5 || (i == 63 && size > 64)) payload[i] = '\xC4';
    }
    const auto exact = std::make_unique<char[]>(size);
    std::memcpy(exact.get(), payload.data(), size);
    const std::size_t words = (size + 63) / 64;
    std::vector<std::uint64_t> bars(words, ~std::uint64_t{0});
    std::vector<std::uint64_t> equals(words, ~std::uint64_t{0});
    std::vector<std::uint64_t> high(words, ~std::uint64_t{0});
    const bool any_high = classify_payload_bytes(std::string_view(exact.get(), size), bars.data(), equals.data(),
                                                 high.data());
    std::vector<std::uint64_t> want_bars(words, 0);
    std::vector<std::uint64_t> want_equals(words, 0);
    std::vector<std::uint64_t> want_high(words, 0);
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << (i % 64);
      if (payload[i] == '|') want_bars[i / 64] |= bit;
      if (payload[i] == '=') want_equals[i / 64] |= bit;
      if ((static_cast<unsigned char>(payload[i]) & 0x80) != 0) want_high[i / 64] |= bit;
    }
    EXPECT_EQ(bars, want_bars) << size;
    EXPECT_EQ(equals, want_equals) << size;
    EXPECT_EQ(high, want_high) << size;
    EXPECT_EQ(any_high, size > 5) << size;
  }
}

TEST(RecordPairWalk, ListsKeepOnePairPerKeyByTheirRule) {
  struct Case {
    PairRules rules;
    FieldList fields;
    std::string_view lookup;
    std::optional<std::string_view> found;
  };
  const FieldList met{{"A", "1"}, {"B", "2"}, {"a", "3"}, {"A", "4"}};
  const Case cases[] = {
      {{RepeatedKey::FirstWins, KeyMatch::AsciiCase}, {{"A", "1"}, {"B", "2"}}, "b", "2"},
      {{RepeatedKey::LastValueAtFirstPlace, KeyMatch::Exact}, {{"A", "4"}, {"B", "2"}, {"a", "3"}}, "b", std::nullopt},
      {{RepeatedKey::LastValueAtFirstPlace, KeyMatch::AsciiCase}, {{"A", "4"}, {"B", "2"}}, "a", "4"},
  };
  for (const Case& c : cases) {
    RecordFields list(c.rules);
    for (const auto& [key, value] : met) list.add(key, value);
    EXPECT_EQ(list.get(c.lookup), c.found);
    EXPECT_EQ(list.take(), c.fields);
  }
  RecordFields set;
  set.set("A", "1");
  set.set("A", "2");
  EXPECT_EQ(set.fields, (FieldList{{"A", "2"}}));
  EXPECT_EQ(set.get("a"), std::nullopt);
}

TEST(RecordPairWalk, FindTakesTheFirstKeyIgnoringAsciiCase) {
  RecordPairWalker walker("|X=1|ROTATION=90|rotation=180", PropertyTrim::Raw);
  EXPECT_EQ(find_pair_value(walker, "rotation"), "90");
  EXPECT_EQ(find_pair_value(walker, "rotation"), "180");
  EXPECT_EQ(find_pair_value(walker, "rotation"), std::nullopt);
}

}  // namespace
}  // namespace norvex::core
