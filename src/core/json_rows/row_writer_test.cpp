/*
 * Checks the JSON text that write_row and write_value produce from plain structs, and the sequence
 * for_each_row_text reports for them. A struct takes part through a describe overload taking RowOf
 * of it, whose row_fields list names its members in writing order. The tests build rows by
 * position, pass them to a small in-memory sink, and compare the sink's text, and in some tests
 * its failure reason, with literals or with a second writer's result. The sinks that take a limit
 * refuse a piece part way, so the place where writing stops is compared too.
 */
#include "core/json_rows/row_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_texts.hpp"

namespace norvex::core::json_rows::written_rows {
namespace {

struct PartRow {
  std::string name;
  std::string maker;
  std::int64_t index = -1;  // -1: none
  std::vector<std::pair<std::string, std::string>> fields;
  std::map<std::string, std::string> sources;
};

// The fields once per name, at the first place, with the last value; a name "!" cannot be
// listed.
std::expected<NamedPairs<std::vector<std::pair<std::string_view, std::string_view>>>, std::string_view> distinct_fields(
    const PartRow& part) {
  // The pairs are views into part.fields, so the part must outlive the result. For b=1, a=2, b=3
  // the loop adds b and a, then finds b again and overwrites its value, giving b=3, a=2.
  NamedPairs<std::vector<std::pair<std::string_view, std::string_view>>> out;
  for (const auto& [name, value] : part.fields) {
    // The reason is a view of a string literal, so it stays valid after the return. Pairs gathered
    // before the "!" are dropped.
    if (name == "!") return std::unexpected(std::string_view("unlistable field"));
    auto same = std::find_if(out.pairs.begin(), out.pairs.end(), [&](const auto& p) { return p.first == name; });
    if (same == out.pairs.end()) {
      out.pairs.emplace_back(name, value);
    } else {
      same->second = value;
    }
  }
  return out;
}

// The order here is the order in the text. An empty maker yields a null pointer and a negative
// index yields nullopt, and either leaves the member out, key included; label is computed on each
// write and is present even without a maker, as in "C2/".
constexpr auto describe(RowOf<PartRow>) {
  using R = PartRow;
  return row_fields(
      "PartRow", field("name", &R::name),
      derived_omitted<R>("maker", [](const R& p) { return p.maker.empty() ? nullptr : &p.maker; }),
      derived_omitted<R>("index",
                         [](const R& p) { return p.index < 0 ? std::nullopt : std::optional<std::int64_t>(p.index); }),
      derived<R>("label", [](const R& p) { return p.name + "/" + p.maker; }), derived<R>("fields", distinct_fields),
      field("sources", &R::sources));
}

struct CircleForm {
  double radius = 0;
};
struct SquareForm {
  std::int64_t side = 0;
};
struct ShapeRow {
  std::variant<CircleForm, SquareForm> form;
  std::string note;
};

constexpr auto describe(RowOf<CircleForm>) {
  return row_fields("CircleForm", constant("kind", "circle"), field("radius", &CircleForm::radius));
}
constexpr auto describe(RowOf<SquareForm>) {
  return row_fields("SquareForm", constant("kind", "square"), field("side", &SquareForm::side));
}
// The held form has no key of its own: its members stand directly in this row's object ahead of
// note, and the constant "kind" tells a reader which form was held.
constexpr auto describe(RowOf<ShapeRow>) {
  return row_fields("ShapeRow", inlined(&ShapeRow::form), field("note", &ShapeRow::note));
}

// write() accepts whatever it is given, so a false result from write_row with this sink does not
// come from a refused piece. fail() returns false so that it can be handed straight on as the
// result.
struct PartSink {
  std::string text;
  std::string failure;
  bool write(std::string_view piece) {
    text.append(piece);
    return true;
  }
  bool fail(std::string_view reason) {
    failure = reason;
    return false;
  }
};

template <class Row>
std::string row_text(const Row& row) {
  PartSink sink;
  // EXPECT_TRUE does not end the test, so after a failure the partial text is still returned and
  // shows up in the caller's comparison.
  EXPECT_TRUE(write_row(sink, row)) << sink.failure;
  return sink.text;
}

TEST(RowWriter, WritesDerivedMembersAndNamesThatAreData) {
  // The repeated field "b" keeps its first place with the last value, while sources is a std::map
  // and so comes out sorted, "m" before "z", whatever order it is filled in.
  const PartRow full{"R1", "acme", 2, {{"b", "1"}, {"a", "2"}, {"b", "3"}}, {{"z", "default"}, {"m", "project"}}};
  EXPECT_EQ(row_text(full),
            R"({"name":"R1","maker":"acme","index":2,"label":"R1/acme","fields":{"b":"3","a":"2"},)"
            R"("sources":{"m":"project","z":"default"}})");
  // Left-out members leave no separator behind; empty name lists are empty objects.
  EXPECT_EQ(row_text(PartRow{"C2", "", -1, {}, {}}), R"({"name":"C2","label":"C2/","fields":{},"sources":{}})");
  // Index 0 is a real index and is written; only negative values count as none.
  EXPECT_EQ(row_text(PartRow{"C2", "", 0, {}, {}}), R"({"name":"C2","index":0,"label":"C2/","fields":{},"sources":{}})");
}

TEST(RowWriter, WritesTheMembersOfTheHeldFormAsItsOwn) {
  EXPECT_EQ(row_text(ShapeRow{CircleForm{1.5}, "a"}), R"({"kind":"circle","radius":1.5,"note":"a"})");
  EXPECT_EQ(row_text(ShapeRow{SquareForm{2}, ""}), R"({"kind":"square","side":2,"note":""})");
}

TEST(RowWriter, AFailedDerivedValueFailsTheRowBeforeItsKey) {
  PartSink sink;
  // The "!" field makes distinct_fields fail when the writer reaches "fields". What was written
  // before stays in the sink, ending right after the label with no comma and no key, so a caller
  // must not use the text after a false result.
  EXPECT_FALSE(write_row(sink, PartRow{"U1", "", -1, {{"!", "x"}}, {}}));
  EXPECT_EQ(sink.failure, "unlistable field");
  EXPECT_EQ(sink.text, R"({"name":"U1","label":"U1/")");
}

TEST(RowWriter, WritesDerivedMembersAtAPrettyPlace) {
  PartSink sink;
  // The text is only worth comparing if the write succeeded, hence ASSERT. Each level indents by
  // two spaces, and the empty sources stay "{}" on one line.
  ASSERT_TRUE(write_row(sink, PartRow{"R1", "", 1, {{"a", "1"}}, {}}, PrettyPlace<>{}));
  EXPECT_EQ(sink.text,
            "{\n  \"name\": \"R1\",\n  \"index\": 1,\n  \"label\": \"R1/\",\n  \"fields\": {\n    \"a\": \"1\"\n  },\n"
            "  \"sources\": {}\n}");
}

}  // namespace
}  // namespace norvex::core::json_rows::written_rows

namespace norvex::core::json_rows::writer_test {
namespace {

// A row whose extra members may be none of its own names, the constant among them.
struct Tagged {
  std::string id;
  JsonMemberMap additional_properties;
};
constexpr auto describe(RowOf<Tagged>) {
  return row_fields("Tagged", field("id", &Tagged::id), constant("kind", "tag"), extra(&Tagged::additional_properties));
}

struct Sink {
  std::string text;
  std::string failure;
  bool write(std::string_view piece) {
    text.append(piece);
    return true;
  }
  bool fail(std::string_view why) {
    failure = why;
    return false;
  }
};

// Only for literals that parse as a JSON object, since the parse result is dereferenced at once
// and its object moved out.
JsonMemberMap members(std::string_view object) {
  return JsonMemberMap::from_entries(std::move(core::parse_json_strict(object)->as_object()));
}

TEST(RowWriter, ExtraMembersFollowInNameOrderAndMayNotTakeTheRowsOwnNames) {
  Sink sink;
  // The extra members are given as z, b and come out as b, z, after the row's own id and kind.
  ASSERT_TRUE(write_row(sink, Tagged{"a", members(R"({"z":1,"b":[true]})")}));
  EXPECT_EQ(sink.text, R"({"id":"a","kind":"tag","b":[true],"z":1})");
  // The first object clashes with a field and the second with the constant, whose value differs:
  // the name alone decides. The unrelated "y" does not save the second.
  for (std::string_view own : {R"({"id":"b"})", R"({"kind":"x","y":1})"}) {
    Sink refused;
    EXPECT_FALSE(write_row(refused, Tagged{"a", members(own)})) << own;
    EXPECT_EQ(refused.failure, kAdditionalPropertyCollision) << own;
  }
}

}  // namespace
}  // namespace norvex::core::json_rows::writer_test

namespace norvex::core::json_rows::walked_texts {
namespace {

struct GroupCounts {
  std::string mode;
  std::uint64_t count = 0;
};
constexpr auto describe(RowOf<GroupCounts>) {
  using R = GroupCounts;
  return row_fields("GroupCounts", constant("policy", "fixed"), field("mode", &R::mode), field("count", &R::count));
}

struct WalkedStats {
  std::optional<std::string> top;
  std::optional<std::string> note;
  GroupCounts counts;
  std::string kind;
};
// Listed as kind, top, note, counts, but the tests wrap the row in InNameOrder, so the walk meets
// counts, kind, note, top.
constexpr auto describe(RowOf<WalkedStats>) {
  using R = WalkedStats;
  return row_fields("WalkedStats", field("kind", &R::kind), nullable("top", &R::top), omitted("note", &R::note),
                    field("counts", &R::counts));
}

// What a walk met: each text, and each value's depth.
std::vector<std::string> walk(const InNameOrder<WalkedStats>& stats, std::size_t stop_after = 100) {
  // Texts and depths go into one list, so their relative order is checked as well. A callback that
  // returns false ends the walk; the default of 100 is more than the walks here reach.
  std::vector<std::string> met;
  for_each_row_text(
      stats, 2,
      [&](std::string_view text) {
        met.push_back(std::string(text));
        return met.size() < stop_after;
      },
      [&](std::size_t depth) {
        met.push_back("@" + std::to_string(depth));
        return met.size() < stop_after;
      });
  return met;
}

TEST(RowTexts, WalksNamesAndTextsAsTheWriterWritesThem) {
  // Starting at depth 2, the outer members report @2 and those inside counts @3. The inner row
  // keeps its described order, policy, mode, count, as only the outer one is wrapped. The number 4
  // and the null top give a depth but no text, and the absent note gives nothing at all.
  const InNameOrder<WalkedStats> stats{{std::nullopt, std::nullopt, {"flat", 4}, "k"}};
  EXPECT_EQ(walk(stats), (std::vector<std::string>{"counts", "@2", "policy", "@3", "fixed", "mode", "@3", "flat", "count",
                                                   "@3", "kind", "@2", "k", "top", "@2"}));
  const InNameOrder<WalkedStats> noted{{std::string("T"), std::string("n"), {}, ""}};
  const std::vector<std::string> met = walk(noted);
  // The last three members give a name, a depth and a text each, which makes nine entries. The
  // empty kind is still reported, as an empty text.
  const std::vector<std::string> tail(met.end() - 9, met.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"kind", "@2", "", "note", "@2", "n", "top", "@2", "T"}));
  // The third entry is a name whose callback returns false, so even the depth of its value is not
  // reported.
  EXPECT_EQ(walk(stats, 3), (std::vector<std::string>{"counts", "@2", "policy"}));
}

}  // namespace
}  // namespace norvex::core::json_rows::walked_texts

namespace norvex::core::json_rows::text_maps {
namespace {

// Takes pieces until the text would pass `limit` bytes, then refuses.
struct Sink {
  std::string text;
  std::size_t limit = std::string::npos;
  bool write(std::string_view piece) {
    // A piece that does not fit is refused whole, so the kept text ends at a piece boundary. A
    // writer that went on after a refusal could still get a shorter piece in, and the comparison
    // would show it.
    if (text.size() + piece.size() > limit) return false;
    text.append(piece);
    return true;
  }
  bool fail(std::string_view) { return false; }
};

// Parameters as a component gives them: many, some names and texts past the inline length of a
// string, one that needs escapes.
StringMap parameters(std::size_t count) {
  std::vector<StringMap::Entry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    // The number at the end keeps the names distinct. Entry 0 gets a long name and twenty x's,
    // entry 1 is "P1" with text "1".
    std::string name = (i % 3 == 0 ? "Manufacturer Part Number " : "P") + std::to_string(i);
    std::string text = i % 2 == 0 ? std::string(20 + i, 'x') : std::to_string(i);
    // Present only in maps of six entries or more, so among the counts tested below only 9 and 24
    // cover escapes.
    if (i == 5) text = "say \"hi\"\n";
    entries.emplace_back(std::move(name), std::move(text));
  }
  return StringMap::from_entries(std::move(entries));
}

// The object the map's generic writer writes, `limit` bytes at most.
std::pair<bool, std::string> generic_text(const StringMap& map, JsonLayout layout, std::size_t level,
                                          std::size_t limit) {
  Sink sink{{}, limit};
  const bool written = write_string_map(sink, map, layout, level);
  return {written, sink.text};
}

TEST(TextMaps, WriteAsTheGenericMapWriterAtEveryPlaceAndStopWhereItStops) {
  for (std::size_t count : {0u, 1u, 2u, 3u, 9u, 24u}) {
    const StringMap map = parameters(count);
    const std::string whole = generic_text(map, JsonLayout::Compact, 0, std::string::npos).second;
    // The limits are none, half the compact length, and a single byte. The pretty writers get the
    // same limits, so their half is also measured on the compact text.
    for (std::size_t limit : {std::string::npos, whole.size() / 2, std::size_t{1}}) {
      Sink compact{{}, limit};
      const bool written = write_value(compact, map);
      // The success flag is compared along with the text, so both writers must agree on whether
      // they were stopped as well as on where.
      EXPECT_EQ((std::pair{written, compact.text}), generic_text(map, JsonLayout::Compact, 0, limit))
          << count << " " << limit;
      Sink pretty{{}, limit};
      const bool pretty_written = write_value(pretty, map, PrettyPlace<>{2});
      EXPECT_EQ((std::pair{pretty_written, pretty.text}), generic_text(map, JsonLayout::Pretty, 2, limit))
          << count << " " << limit;
    }
  }
}

struct Part {
  std::string name;
  StringMap parameters;
};
constexpr auto describe(RowOf<Part>) {
  return row_fields("Part", field("name", &Part::name), field("parameters", &Part::parameters));
}
// The same row, which asks for its parameters before it is written.
struct AskingPart {
  std::string name;
  StringMap parameters;
};
constexpr auto describe(RowOf<AskingPart>) {
  return row_fields("Part", field("name", &AskingPart::name), field("parameters", &AskingPart::parameters));
}
// This overload is what sets AskingPart apart from Part for the list writer. Its empty body is
// enough, because the test is about the path taken and the bytes written.
void prefetch_for_writing(const AskingPart&) {}

// What writing the list at the place gives, `limit` bytes at most.
template <class Rows, class Place>
std::pair<bool, std::string> list_text(const Rows& rows, Place place, std::size_t limit) {
  Sink sink{{}, limit};
  const bool written = write_value(sink, rows, place);
  return {written, sink.text};
}

TEST(TextMaps, AListOfRowsThatAskAheadWritesAsAnyListAndStopsWhereItStops) {
  // These two assertions keep the comparison below meaningful: if the overload were no longer
  // recognised, both lists would take the same path and agree trivially.
  static_assert(row_writer_detail::asks_ahead_for_rows<std::vector<AskingPart>>);
  static_assert(!row_writer_detail::asks_ahead_for_rows<std::vector<Part>>);
  for (std::size_t count : {0u, 1u, 4u}) {
    std::vector<Part> plain;
    std::vector<AskingPart> asking;
    for (std::size_t i = 0; i < count; ++i) {
      // Row i holds i * 5 parameters, so a list of four has 0, 5, 10 and 15, with an empty map
      // first. The asking row copies the plain one, so the path is the only difference.
      plain.push_back({"R" + std::to_string(i), parameters(i * 5)});
      asking.push_back({plain.back().name, plain.back().parameters});
    }
    const std::size_t whole = list_text(plain, CompactPlace{}, std::string::npos).second.size();
    for (std::size_t limit : {std::string::npos, whole / 2}) {
      EXPECT_EQ(list_text(asking, CompactPlace{}, limit), list_text(plain, CompactPlace{}, limit)) << count << " " << limit;
      EXPECT_EQ(list_text(asking, PrettyPlace<>{1}, limit), list_text(plain, PrettyPlace<>{1}, limit))
          << count << " " << limit;
    }
  }
}

}  // namespace
}  // namespace norvex::core::json_rows::text_maps
