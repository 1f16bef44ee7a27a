#include "core/json_read/described_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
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

struct StringSink {
  std::string text;
  bool write(std::string_view piece) {
    text.append(piece);
    return true;
  }
};

template <class Place = CompactPlace>
std::string written(const Sheet& sheet, Place place = {}) {
  StringSink sink;
  if constexpr (std::is_same_v<Place, CompactPlace>) {
    EXPECT_TRUE(write_row(sink, sheet));
  } else {
    EXPECT_TRUE(write_row(sink, sheet, place));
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

}  // namespace
}  // namespace norvex::core::json_rows
