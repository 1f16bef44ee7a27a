/*
 * Writes small rows and reads them back through their describe overloads, which state the JSON
 * members once for both directions. The written helper turns a row into text, and read_both_ways
 * reads a text directly and again through a tape, so that both readers are held to the same
 * outcome and the same failure messages. Part covers the kinds of member, Holder nests it in a
 * list and an optional, and SharedPart is its double with shared texts.
 */
#include "core/json_read/described_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/json_documents.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::json_input {
namespace {

using json_output::JsonByteVec;
using json_output::RowOf;

struct Part {
  std::string id;
  std::optional<std::string> note;   // left out when absent
  std::optional<std::string> alias;  // null when absent
  std::int64_t count = 0;
  std::vector<std::string> tags;
  bool operator==(const Part&) const = default;
};

struct Holder {
  std::vector<Part> parts;
  std::optional<Part> spare;
  bool operator==(const Holder&) const = default;
};

constexpr auto describe(RowOf<Part>) {
  using namespace json_output;
  // The order of this list is the order of writing, the order of names in failures and the
  // positions of the array form. The constant type has no member in Part but takes the first
  // place, so a Part has 6 elements.
  return row_fields("Part", constant("type", "part"), field("id", &Part::id), omitted("note", &Part::note),
                    nullable("alias", &Part::alias, "NullableText"), field("count", &Part::count),
                    field("tags", &Part::tags));
}
constexpr auto describe(RowOf<Holder>) {
  using namespace json_output;
  return row_fields("Holder", field("parts", &Holder::parts), omitted("spare", &Holder::spare));
}

// A part whose texts are shared: it is written and read as a part of plain texts is.
struct SharedPart {
  core::SharedText id;
  std::optional<core::SharedText> note;
  std::optional<core::SharedText> alias;
  std::int64_t count = 0;
  std::vector<core::SharedText> tags;
  bool operator==(const SharedPart&) const = default;
};

constexpr auto describe(RowOf<SharedPart>) {
  using namespace json_output;
  using R = SharedPart;
  // Described under the same name and members as Part, so that output and failure texts of the two
  // can be compared word for word.
  return row_fields("Part", constant("type", "part"), field("id", &R::id), omitted("note", &R::note),
                    nullable("alias", &R::alias, "NullableText"), field("count", &R::count),
                    field("tags", &R::tags));
}

template <class T>
std::string written(const T& row) {
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(json_output::write_json(buffer, row));
  return buffer.bytes();
}

// The failure of reading `text` as a T from the text and from a tape of it, or "ok" and the
// value read.
template <class T>
std::pair<std::string, std::string> read_both_ways(std::string_view text, T* value = nullptr) {
  core::JsonTextReader reader(text);
  auto from_text = core::json_read::read_json<T>(reader);
  core::JsonTextReader again(text);
  core::JsonTape tape;
  // The tape must accept the text even where the row fails, so failing cases have to be
  // well-formed JSON. It gets a reader of its own because the first one has already been read
  // from.
  EXPECT_TRUE(tape.read(again)) << text;
  auto from_tape = core::json_read::read_json<T>(tape.root());
  // The value handed out is the one read from the text; on failure the caller's object is left as
  // it was.
  if (value && from_text) *value = *from_text;
  return {from_text ? "ok" : from_text.error().message, from_tape ? "ok" : from_tape.error().message};
}

TEST(DescribedRows, WriteMembersInTheirOrderWithAbsentOnesLeftOutOrNull) {
  struct Case {
    Part part;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"a", std::nullopt, std::nullopt, 3, {}}, R"({"type":"part","id":"a","alias":null,"count":3,"tags":[]})"},
           {{"b\"", "n", "x", -1, {"t", "u"}},
            R"({"type":"part","id":"b\"","note":"n","alias":"x","count":-1,"tags":["t","u"]})"}}) {
    EXPECT_EQ(written(c.part), c.text);
  }
  EXPECT_EQ(written(Holder{{}, std::nullopt}), R"({"parts":[]})");
}

TEST(DescribedRows, WhatIsWrittenReadsBackEqualInBothForms) {
  const Holder holder{{{"a", std::nullopt, std::nullopt, 3, {}}, {"b", "n", "x", 7, {"t"}}},
                      Part{"c", std::nullopt, "y", 0, {"u", "v"}}};
  Holder read;
  EXPECT_EQ(read_both_ways<Holder>(written(holder), &read), std::make_pair(std::string("ok"), std::string("ok")));
  EXPECT_EQ(read, holder);
  // The array form by position: a left-out member may end the array early, a required one not.
  Part part;
  // The six places are type, id, note, alias, count and tags. A note is given here to keep the
  // later ones in place, and null at the fourth leaves alias absent.
  EXPECT_EQ(read_both_ways<Part>(R"(["part","a","n",null,2,[]])", &part).first, "ok");
  EXPECT_EQ(part, (Part{"a", "n", std::nullopt, 2, {}}));
}

TEST(DescribedRows, SharedTextMembersWriteAndReadAsTheirTexts) {
  core::SharedTextTable table;
  const core::SharedText shared = table.share(std::string_view("a text long enough to be held apart \"quoted\""));
  const std::vector<Part> parts{{"", std::nullopt, std::nullopt, 0, {}},
                                {std::string(shared), "n", "", -4, {"t", std::string(shared), ""}}};
  for (const Part& part : parts) {
    // Absent note and alias start as nullopt and are set only when the plain part has them, so
    // absence carries over. The tags go through the table while the other texts are converted
    // directly, which covers both ways of making a SharedText.
    SharedPart row{part.id, std::nullopt, std::nullopt, part.count, {}};
    if (part.note) row.note = *part.note;
    if (part.alias) row.alias = *part.alias;
    for (const std::string& tag : part.tags) row.tags.push_back(table.share(std::string_view(tag)));
    const std::string text = written(row);
    EXPECT_EQ(text, written(part));
    SharedPart read;
    EXPECT_EQ(read_both_ways<SharedPart>(text, &read), std::make_pair(std::string("ok"), std::string("ok"))) << text;
    EXPECT_EQ(read, row) << text;
  }
  // Failures are a text's own, whichever form the member has.
  for (const char* text : {R"({"type":"part","id":5,"alias":null,"count":1,"tags":[]})",
                           R"({"type":"part","id":"a","alias":null,"count":1,"tags":[true]})",
                           R"({"type":"part","id":"a","alias":null,"count":1,"tags":"t"})",
                           R"({"type":"part","id":"a","note":null,"alias":null,"count":1,"tags":[]})",
                           R"({"type":"part","id":"a","alias":5,"count":1,"tags":[]})"}) {
    EXPECT_EQ(read_both_ways<SharedPart>(text), read_both_ways<Part>(text)) << text;
    // Without this check the comparison above would also hold if both types accepted the text.
    EXPECT_NE(read_both_ways<SharedPart>(text).first, "ok") << text;
  }
}

TEST(DescribedRows, ReadFailuresNameTheDescribedMembersAndForms) {
  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"type":"part","id":"a","alias":null,"tags":[]})", "missing field `count`"},
           {R"({"type":"part","id":"a","alias":null,"count":1,"tags":[],"extra":1})",
            "unknown field `extra`, expected one of `type`, `id`, `note`, `alias`, `count`, `tags`"},
           {R"({"type":"part","id":"a","id":"b"})", "duplicate field `id`"},
           {R"({"type":"other","id":"a","alias":null,"count":1,"tags":[]})",
            "unknown variant `other`, expected `part`"},
           {R"({"type":"part","id":"a","alias":5,"count":1,"tags":[]})",
            "data did not match any variant of untagged enum NullableText"},
           {R"({"type":"part","id":"a","note":null,"alias":null,"count":1,"tags":[]})",
            "invalid type: null, expected a string"},
           {R"(["part","a"])", "invalid length 3, expected struct Part with 6 elements"},
           {R"("part")", "invalid type: string \"part\", expected struct Part"}}) {
    // The short array stops at alias: type, id and note are places 0 to 2, note may be absent, and
    // alias at place 3 is the first required member not given, hence length 3. In the duplicate
    // case the repeated id is reported although alias, count and tags are lacking too, so
    // repetition is noticed before completeness.
    const auto [text, tape] = read_both_ways<Part>(c.text);
    EXPECT_EQ(text, c.failure) << c.text;
    EXPECT_EQ(tape, c.failure) << c.text;
  }
}

}  // namespace
}  // namespace norvex::design::internal::json_input
