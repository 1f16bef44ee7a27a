#include "core/json_read/described_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/sorted_name_map.hpp"
#include "core/json_tape.hpp"
#include "core/json_text_reader.hpp"

namespace norvex::core::json_rows {
namespace {

struct Item {
  std::string name;
  std::optional<std::string> note;
  std::vector<std::string> tags;
  std::string answer;  // edited by hand
  bool operator==(const Item&) const = default;
};

struct Sheet {
  std::string title;
  std::vector<Item> items;
  bool operator==(const Sheet&) const = default;
};

constexpr std::string_view refuse_empty(const std::string& text) {
  return text.empty() ? std::string_view("must not be empty") : std::string_view();
}

constexpr auto describe(RowOf<Item>) {
  return row_fields("Item", field("name", &Item::name), null_or_kind("note", &Item::note), field("tags", &Item::tags),
                    editable(field("answer", &Item::answer)));
}
constexpr auto describe(RowOf<Sheet>) {
  return row_fields("Sheet", checked("title", &Sheet::title, refuse_empty), constant("kind", "sheet"),
                    field("items", &Sheet::items));
}

struct Counts {
  std::int64_t zeta = 0;
  std::optional<std::string> beta;
  std::map<std::string, std::string> origins;
  bool alpha = false;
  bool operator==(const Counts&) const = default;
};

constexpr auto describe(RowOf<Counts>) {
  return row_fields("Counts", field("zeta", &Counts::zeta), omitted("beta", &Counts::beta),
                    constant("Kind", "counts"), field("origins", &Counts::origins), field("alpha", &Counts::alpha));
}

struct Holder {
  InNameOrder<Counts> counts;
  bool operator==(const Holder&) const = default;
};

constexpr auto describe(RowOf<Holder>) { return row_fields("Holder", field("counts", &Holder::counts)); }

struct StringSink {
  std::string text;
  bool write(std::string_view piece) {
    text.append(piece);
    return true;
  }
};

template <class Row, class Place = CompactPlace>
std::string written(const Row& row, Place place = {}) {
  StringSink sink;
  if constexpr (std::is_same_v<Place, CompactPlace>) {
    EXPECT_TRUE(write_row(sink, row));
  } else {
    EXPECT_TRUE(write_row(sink, row, place));
  }
  return sink.text;
}

const Sheet kSheet{"S", {{"a", std::nullopt, {}, "x"}, {"b", "n", {"t"}, ""}}};

// One description gives the compact form, the pretty form (each container one level further in,
// "[]" for an empty list, null for an absent text) and the read-only form without the editable
// member.
TEST(DescribedRows, OneDescriptionWritesEveryForm) {
  EXPECT_EQ(written(kSheet),
            R"({"title":"S","kind":"sheet","items":[{"name":"a","note":null,"tags":[],"answer":"x"},)"
            R"({"name":"b","note":"n","tags":["t"],"answer":""}]})");
  EXPECT_EQ(written(kSheet, PrettyPlace<true>{}),
            "{\n  \"title\": \"S\",\n  \"kind\": \"sheet\",\n  \"items\": [\n    {\n      \"name\": \"a\",\n"
            "      \"note\": null,\n      \"tags\": [],\n      \"answer\": \"x\"\n    },\n    {\n"
            "      \"name\": \"b\",\n      \"note\": \"n\",\n      \"tags\": [\n        \"t\"\n      ],\n"
            "      \"answer\": \"\"\n    }\n  ]\n}");
  EXPECT_EQ(written(kSheet, PrettyPlace<false>{}),
            "{\n  \"title\": \"S\",\n  \"kind\": \"sheet\",\n  \"items\": [\n    {\n      \"name\": \"a\",\n"
            "      \"note\": null,\n      \"tags\": []\n    },\n    {\n      \"name\": \"b\",\n"
            "      \"note\": \"n\",\n      \"tags\": [\n        \"t\"\n      ]\n    }\n  ]\n}");
}

// A row held in name order has its members sorted by their bytes (capitals first), an absent
// member left out as in its described order, and a map of texts in its own order; a pretty place
// nests it as any other row.
TEST(DescribedRows, ARowInNameOrderSortsItsMembersByName) {
  const Counts counts{-2, std::nullopt, {{"b", "x"}, {"a", "y"}}, true};
  EXPECT_EQ(written(counts), R"({"zeta":-2,"Kind":"counts","origins":{"a":"y","b":"x"},"alpha":true})");

  Holder holder{{counts}};
  EXPECT_EQ(written(holder), R"({"counts":{"Kind":"counts","alpha":true,"origins":{"a":"y","b":"x"},"zeta":-2}})");
  holder.counts.row.beta = "n";
  EXPECT_EQ(written(holder),
            R"({"counts":{"Kind":"counts","alpha":true,"beta":"n","origins":{"a":"y","b":"x"},"zeta":-2}})");
  EXPECT_EQ(written(holder, PrettyPlace<true>{}),
            "{\n  \"counts\": {\n    \"Kind\": \"counts\",\n    \"alpha\": true,\n    \"beta\": \"n\",\n"
            "    \"origins\": {\n      \"a\": \"y\",\n      \"b\": \"x\"\n    },\n    \"zeta\": -2\n  }\n}");
}

std::string read_failure(std::string_view text, Sheet* out = nullptr) {
  JsonTextReader in(text);
  auto read = json_read::read_json<Sheet>(in);
  if (!read) return read.error().message;
  if (out != nullptr) *out = *read;
  return "ok";
}

// The reader walks the same description: what is written reads back equal, the editable member
// is required, a null-or-text member fails as a text fails, a checked member gives its refusal
// and the constant member takes only its text.
TEST(DescribedRows, TheReaderTakesBackWhatTheDescriptionWrites) {
  Sheet read;
  EXPECT_EQ(read_failure(written(kSheet, PrettyPlace<true>{}), &read), "ok");
  EXPECT_EQ(read, kSheet);
  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"title":"S","kind":"sheet","items":[{"name":"a","note":null,"tags":[]}]})", "missing field `answer`"},
           {R"({"title":"S","kind":"sheet","items":[{"name":"a","note":3,"tags":[],"answer":""}]})",
            "invalid type: integer `3`, expected a string"},
           {R"({"title":"","kind":"sheet","items":[]})", "must not be empty"},
           {R"({"title":"S","kind":"page","items":[]})", "unknown variant `page`, expected `sheet`"},
       }) {
    EXPECT_EQ(read_failure(c.text), c.failure) << c.text;
  }
}

// A value of the test's own kind that writes itself: a number or a text.
struct Cell {
  std::optional<std::int64_t> number;
  std::string_view text;
};
template <class Sink, class Place>
bool write_json(Sink& sink, const Cell& cell, Place) {
  return cell.number ? write_integer(sink, *cell.number) : write_string(sink, cell.text);
}

// A record whose fields are named by its data, between members of fixed names.
struct Record {
  Cell kind;
  std::vector<std::pair<std::string_view, Cell>> fields;
  std::optional<std::uint64_t> owner;
  core::SortedNameMap<std::vector<std::string>> tags;
};
constexpr auto describe(RowOf<Record>) {
  return row_fields("Record", field("Kind", &Record::kind), named_members(&Record::fields),
                    omitted("Owner", &Record::owner), named_members(&Record::tags));
}

TEST(NamedMembers, WrittenInTheirOrderAsMembersOfTheRowItself) {
  Record record{.kind = {.text = "Wire"},
                .fields = {{"Width", {.number = 7}}, {"Na\"me", {.text = "a\tb"}}, {"Color", {.number = -1}}},
                .owner = 3};
  record.tags["b"] = {"x"};
  record.tags["a"] = {};
  EXPECT_EQ(written(record),
            R"({"Kind":"Wire","Width":7,"Na\"me":"a\tb","Color":-1,"Owner":3,"a":[],"b":["x"]})");
  EXPECT_EQ(written(record, PrettyPlace<>{1}), R"({
    "Kind": "Wire",
    "Width": 7,
    "Na\"me": "a\tb",
    "Color": -1,
    "Owner": 3,
    "a": [],
    "b": [
      "x"
    ]
  })");
}

TEST(NamedMembers, NoneLeaveTheRowAsItsFixedMembers) {
  EXPECT_EQ(written(Record{.kind = {.number = 1}}), R"({"Kind":1})");
  EXPECT_EQ(written(Record{.kind = {.number = 1}}, PrettyPlace<>{}), "{\n  \"Kind\": 1\n}");
}

// A member with three states: left out, null, or a value; each is written as it is held and read
// back the same, and a present value of neither kind names its wrapper.
struct Level {
  std::optional<std::optional<std::int64_t>> index;
  bool operator==(const Level&) const = default;
};
constexpr auto describe(RowOf<Level>) {
  return row_fields("Level", omitted_nullable("index", &Level::index, "NullableInt64"));
}

TEST(DescribedRows, ALeftOutMemberMayBeNull) {
  struct Case {
    Level level;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{{{std::nullopt}, "{}"},
                                                   {{std::optional<std::int64_t>()}, R"({"index":null})"},
                                                   {{std::optional<std::int64_t>(7)}, R"({"index":7})"}}) {
    StringSink sink;
    ASSERT_TRUE(write_row(sink, c.level));
    EXPECT_EQ(sink.text, c.text);
    JsonTextReader in(sink.text);
    auto read = json_read::read_json<Level>(in);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(*read, c.level) << c.text;
  }
  JsonTextReader in(R"({"index":"7"})");
  auto read = json_read::read_json<Level>(in);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message, "data did not match any variant of untagged enum NullableInt64");
}

// A row whose reader skips the members it does not name, whole, in text and on a tape, while its
// own members keep every rule; its writer writes only its own.
struct Open {
  std::string name;
  bool operator==(const Open&) const = default;
};
constexpr auto describe(RowOf<Open>) { return row_fields("Open", field("name", &Open::name), others_skipped()); }

TEST(DescribedRows, AReaderMaySkipTheMembersARowDoesNotName) {
  StringSink sink;
  ASSERT_TRUE(write_row(sink, Open{"n"}));
  EXPECT_EQ(sink.text, R"({"name":"n"})");
  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"later":[1,{"x":"}"}],"name":"n","more":null})", "ok"},
           {R"({"later":1})", "missing field `name`"},
           {R"({"name":"n","name":"m"})", "duplicate field `name`"},
           {R"({"name":1})", "invalid type: integer `1`, expected a string"},
       }) {
    JsonTextReader in(c.text);
    auto read = json_read::read_json<Open>(in);
    EXPECT_EQ(read ? std::string("ok") : read.error().message, c.failure) << c.text;
    if (read) {
      EXPECT_EQ(*read, Open{"n"});
    }
    JsonTape tape;
    JsonTextReader again(c.text);
    ASSERT_TRUE(tape.read(again)) << c.text;
    auto from_tape = json_read::read_json<Open>(tape.root());
    EXPECT_EQ(from_tape ? std::string("ok") : from_tape.error().message, c.failure) << c.text;
  }
}

// A row that keeps nothing beyond its own members, read from a document value: an object of its
// members, or an array of exactly one value per member, its length checked before any value; a
// member of any JSON value is kept whole.
struct Pair {
  std::string name;
  std::optional<std::int64_t> count;
  JsonValue value;
  bool operator==(const Pair&) const = default;
};
constexpr auto describe(RowOf<Pair>) {
  return row_fields("Pair", field("name", &Pair::name), omitted("count", &Pair::count), field("value", &Pair::value));
}

TEST(DescribedRows, ADocumentValueReadsAsARowOfItsOwnMembersOnly) {
  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"value":{"b":[1],"a":null},"name":"n"})", "ok"},
           {R"(["n",2,{"b":[1],"a":null}])", "ok"},
           {R"({"name":"n","value":1,"other":2})", "unknown field `other`, expected one of `name`, `count`, `value`"},
           {R"({"name":"n"})", "missing field `value`"},
           {R"(["n",2])", "invalid length 2, expected struct Pair with 3 elements"},
           {R"([1])", "invalid length 1, expected struct Pair with 3 elements"},
           {R"(["n",2,null,4])", "invalid length 4, expected fewer elements in array"},
           {R"([1,2,null])", "invalid type: integer `1`, expected a string"},
           {R"("n")", "invalid type: string \"n\", expected struct Pair"},
       }) {
    JsonValue value = parse_json_strict(c.text).value();
    auto read = json_read::read_json<Pair>(value);
    EXPECT_EQ(read ? std::string("ok") : read.error().message, c.failure) << c.text;
    if (read) {
      EXPECT_EQ(read->name, "n");
      EXPECT_EQ(write_json_compact(read->value), R"({"b":[1],"a":null})") << c.text;
    }
  }
}

}  // namespace
}  // namespace norvex::core::json_rows
