/*
 * Drives the row engine through five small row types declared here, each with its own JsonRow
 * specialisation. The rule tests go through both_ways, which reads one text twice, straight from
 * the text and from a tape of it, and returns both outcomes as strings, so a test can demand equal
 * wording or pin down where the routes differ. Places in the text, document values and long lists
 * are tested by calling read_from_text or read_from_value directly. Failure messages are compared
 * whole, so rewording one breaks these tests.
 */
#include "core/json_read/row_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace norvex::core::json_read {
namespace {

struct Instance {
  std::string id;
  std::optional<std::string> definition_ref;
};

// The optional member stands between two required ones, which lets the array tests show that
// values are matched by position alone.
struct Net {
  std::string id;
  std::optional<std::string> name;
  std::vector<std::string> members;
};

// Holds no data: reading it just checks that its one member is the expected tag.
struct Marker {};

// `label` may be null but may not be left out, since the shape below marks no member optional.
// `kind` holds a position in kKinds, not a text.
struct Numbers {
  std::int32_t small = 0;
  std::int64_t large = 0;
  std::optional<std::string> label;
  std::size_t kind = 0;
};

// The engine detects a member named `additional_properties` at compile time; having it turns on
// keeping unnamed members and turns off the array form for document values.
struct Loose {
  std::int64_t index = 0;
  SortedNameMap<JsonValue> additional_properties;
};

}  // namespace

// The unnamed namespace is closed before this point because a specialisation must be declared in a
// namespace that encloses its primary template.
template <>
struct JsonRow<Instance> {
  static constexpr std::string_view kMembers[] = {"id", "definition_ref"};
  // Position 1 gives the mask 0b10, so fail_missing passes over a missing `definition_ref` but not
  // a missing `id`.
  static constexpr RowShape shape{"StructuralInstance", kMembers, optional_members({1})};
  template <class In>
  static bool member(In& in, std::size_t i, Instance& row, ReadContext& ctx) {
    if (i == 0) return read_text(in, row.id, ctx);
    // emplace() engages the optional before the read, so a null is refused as a non-string rather
    // than taken as none.
    return read_text(in, row.definition_ref.emplace(), ctx);
  }
};

template <>
struct JsonRow<Net> {
  static constexpr std::string_view kMembers[] = {"id", "name", "members"};
  static constexpr RowShape shape{"StructuralNet", kMembers, optional_members({1})};
  template <class In>
  static bool member(In& in, std::size_t i, Net& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_text(in, row.id, ctx);
      case 1: return read_text(in, row.name.emplace(), ctx);
      // Stands for index 2; the engine passes only positions inside kMembers.
      default: return read_text_list(in, row.members, ctx);
    }
  }
};

template <>
struct JsonRow<Marker> {
  static constexpr std::string_view kMembers[] = {"status"};
  static constexpr RowShape shape{"NoPinEndpoint", kMembers};
  template <class In>
  static bool member(In& in, std::size_t, Marker&, ReadContext& ctx) {
    return read_constant_tag(in, "no_pin", ctx);
  }
};

template <>
struct JsonRow<Numbers> {
  static constexpr std::string_view kMembers[] = {"small", "large", "label", "kind"};
  static constexpr std::string_view kKinds[] = {"authored", "generated", "derived"};
  static constexpr RowShape shape{"Numbers", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, Numbers& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_i32(in, row.small, ctx);
      case 1: return read_i64(in, row.large, ctx);
      case 2: return read_nullable_text(in, row.label, "NullableText", ctx);
      // Stores the matched position, so "derived" gives 2.
      default: return read_tag(in, kKinds, row.kind, ctx);
    }
  }
};

template <>
struct JsonRow<Loose> {
  static constexpr std::string_view kMembers[] = {"index"};
  static constexpr RowShape shape{"HierarchyDocument", kMembers};
  template <class In>
  static bool member(In& in, std::size_t, Loose& row, ReadContext& ctx) {
    return read_i64(in, row.index, ctx);
  }
};

namespace {

// The text of the failure of reading `text` as a Row, from the text and from a tape of it (both
// without the place in the text), or "ok".
template <class Row>
std::pair<std::string, std::string> both_ways(std::string_view text) {
  JsonTextReader reader(text);
  auto from_text = read_from_text<Row>(reader, [](JsonTextReader& in, Row& row, ReadContext& ctx) {
    // The result of finish() is dropped, so whatever follows a row that read well cannot turn "ok"
    // into a failure.
    return read_row(in, row, ctx) && (in.finish() || true);
  });
  JsonTextReader again(text);
  JsonTape tape;
  // Stays as the result when the tape refuses the text itself, in which case no row rule was tried
  // on that route.
  std::string from_tape = "unreadable";
  if (tape.read(again)) {
    auto value = read_from_value<Row>(tape.root(), [](JsonTapeValue in, Row& row, ReadContext& ctx) {
      return read_row(in, row, ctx);
    });
    // Takes the bare message rather than text(), so both routes can be compared without a place.
    from_tape = value ? "ok" : value.error().message;
  }
  return {from_text ? "ok" : from_text.error().message, from_tape};
}

TEST(RowReader, ObjectFormRules) {
  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({})", "missing field `id`"},
           {R"({"id":"a","id":"b"})", "duplicate field `id`"},
           {R"({"id":"a","x":1})", "unknown field `x`, expected `id` or `definition_ref`"},
           {R"({"ID":"a"})", "unknown field `ID`, expected `id` or `definition_ref`"},
           {R"({"id":"a","definition_ref":null})", "invalid type: null, expected a string"},
           {R"({"i\u0064":"a"})", "ok"},
           {R"({"id":"a"})", "ok"},
           {R"(5)", "invalid type: integer `5`, expected struct StructuralInstance"},
           {R"("x")", "invalid type: string \"x\", expected struct StructuralInstance"},
       }) {
    const auto [text, tape] = both_ways<Instance>(c.text);
    EXPECT_EQ(text, c.failure) << c.text;
    EXPECT_EQ(tape, c.failure) << c.text;
  }
  // Here `id` and `name` set bits 0 and 1, so the first clear required bit is 2, `members`. In the
  // next case bit 1 is clear, but it is optional.
  EXPECT_EQ(both_ways<Net>(R"({"id":"a","name":"n"})").first, "missing field `members`");
  EXPECT_EQ(both_ways<Net>(R"({"id":"a","members":[]})").first, "ok");
}

TEST(RowReader, ArrayFormRules) {
  // The number is the position of the first required member without a value, here 0.
  EXPECT_EQ(both_ways<Instance>("[]").first, "invalid length 0, expected struct StructuralInstance with 2 elements");
  EXPECT_EQ(both_ways<Instance>(R"(["a"])").second, "ok");
  // Surplus elements: the text reader wants the bracket, a value in memory counts the elements.
  EXPECT_EQ(both_ways<Instance>(R"(["a","b","c"])"),
            (std::pair<std::string, std::string>{"trailing characters",
                                                 "invalid length 3, expected 2 elements in sequence"}));
  // Both members are read before the comma is met, so the fault comes from the check for the
  // closing bracket.
  EXPECT_EQ(both_ways<Instance>(R"(["a","b",])").first, "trailing comma");
  // An optional member in the middle is never skipped: the next element takes its place.
  EXPECT_EQ(both_ways<Net>(R"(["a",["b"]])").first, "invalid type: sequence, expected a string");
  // The array has one element, yet the message says 2: position 1 is optional and passed over, and
  // position 2 is the first required member left without a value.
  EXPECT_EQ(both_ways<Net>(R"(["a"])").second, "invalid length 2, expected struct StructuralNet with 3 elements");
  EXPECT_EQ(both_ways<Marker>(R"([])").first, "invalid length 0, expected struct NoPinEndpoint with 1 element");
  EXPECT_EQ(both_ways<Marker>(R"(["no_pin","x"])").second, "invalid length 2, expected 1 element in sequence");
}

TEST(RowReader, ScalarsTagsAndNullables) {
  struct Case {
    const char* text;
    const char* failure;
  };
  // A number's written form decides its type: `1.0`, `1e2` and `-0` are held as floating point and
  // refused as integers even though their values are whole. A plain integer outside the range is
  // an invalid value instead.
  for (const Case& c : std::initializer_list<Case>{
           {R"([2147483647,-9223372036854775808,null,"derived"])", "ok"},
           {R"([-2147483648,0,"x",{"authored":null}])", "ok"},
           {R"([2147483648,0,null,"derived"])", "invalid value: integer `2147483648`, expected i32"},
           {R"([1.0,0,null,"derived"])", "invalid type: floating point `1.0`, expected i32"},
           {R"([0,9223372036854775808,null,"derived"])", "invalid value: integer `9223372036854775808`, expected i64"},
           {R"([0,-0,null,"derived"])", "invalid type: floating point `-0.0`, expected i64"},
           {R"([0,1e2,null,"derived"])", "invalid type: floating point `100.0`, expected i64"},
           {R"([0,"1",null,"derived"])", "invalid type: string \"1\", expected i64"},
           {R"([0,0,5,"derived"])", "data did not match any variant of untagged enum NullableText"},
           {R"([0,0,null,"Derived"])", "unknown variant `Derived`, expected one of `authored`, `generated`, `derived`"},
           {R"([0,0,null,{"derived":1}])", "invalid type: integer `1`, expected unit"},
           {R"([0,0,null,{"nope":1}])", "unknown variant `nope`, expected one of `authored`, `generated`, `derived`"},
       }) {
    // Only the tape outcome is checked, since tags in text report some of these faults in other
    // words.
    EXPECT_EQ(both_ways<Numbers>(c.text).second, c.failure) << c.text;
  }
  // What only the forms in memory can hold.
  EXPECT_EQ(both_ways<Numbers>(R"([0,0,null,{}])").second, "invalid value: map, expected map with a single key");
  // The members are counted before any name is looked up, so the unknown `b` is not what gets
  // reported.
  EXPECT_EQ(both_ways<Numbers>(R"([0,0,null,{"a":null,"b":null}])").second,
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(both_ways<Numbers>(R"([0,0,null,null])").second, "invalid type: null, expected string or map");
  // In text the object form of a tag is read token by token.
  EXPECT_EQ(both_ways<Marker>(R"([{"no_pin":null}])").first, "ok");
  // From text, an empty object and a second member are both syntax faults, whereas the tape cases
  // above give "map with a single key".
  EXPECT_EQ(both_ways<Marker>(R"([{}])").first, "expected value");
  EXPECT_EQ(both_ways<Marker>(R"([{"no_pin":null,"x":1}])").first, "expected value");
  EXPECT_EQ(both_ways<Marker>(R"([{1:null}])").first, "key must be a string");
  EXPECT_EQ(both_ways<Marker>(R"([{"no_pin":0}])").first, "invalid type: integer `0`, expected unit");
}

TEST(RowReader, FailuresInTextCarryTheirPlace) {
  const std::string text = "[\n  \"a\",\n  \"b\", \"c\"]";
  JsonTextReader reader(text);
  auto read = read_from_text<Instance>(reader, [](JsonTextReader& in, Instance& row, ReadContext& ctx) {
    return read_row(in, row, ctx);
  });
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().text(), "trailing characters at line 3 column 8");
  // An unknown name is the context's failure, not a reader fault, so this checks that error_at
  // gives that kind a place as well.
  JsonTextReader second("{\"id\":\"a\",\n\"x\":1}");
  auto unknown = read_from_text<Instance>(second, [](JsonTextReader& in, Instance& row, ReadContext& ctx) {
    return read_row(in, row, ctx);
  });
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().position->line, 2u);
}

TEST(RowReader, DocumentRowsKeepWhatTheyDoNotNameSorted) {
  // Held in a named, non-const variable because the read moves parts out of the document. The
  // unnamed members stand on both sides of `index` and in descending order, so the expected order
  // can come only from sorting.
  JsonValue doc = *parse_json_strict(R"({"zeta":1,"index":-1,"alpha":[true]})");
  auto row = read_from_value<Loose>(doc, [](JsonValue& in, Loose& r, ReadContext& ctx) { return read_row(in, r, ctx); });
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->index, -1);
  ASSERT_EQ(row->additional_properties.size(), 2u);
  EXPECT_EQ(row->additional_properties.entries()[0].first, "alpha");
  EXPECT_EQ(row->additional_properties.entries()[1].first, "zeta");
  // One integer would fill `index` by position, but a row that keeps other members is read from an
  // object only.
  JsonValue array = *parse_json_strict("[1]");
  auto refused = read_from_value<Loose>(array, [](JsonValue& in, Loose& r, ReadContext& ctx) { return read_row(in, r, ctx); });
  EXPECT_EQ(refused.error().text(), "invalid type: sequence, expected struct HierarchyDocument");
}

TEST(RowReader, ListsFromMemoryReserveAtMostOneMebibyteAhead) {
  // With a 32-byte std::string, 20000 need 640000 bytes and fit in one mebibyte, while 100000 do
  // not and are cut to 32768.
  EXPECT_EQ(reservation_cap<std::string>(20000), 20000u);
  EXPECT_EQ(reservation_cap<std::string>(100000), (std::size_t{1} << 20) / sizeof(std::string));
  std::string text = "[";
  // Each row is the array form with just its `id`, so the optional member stays none.
  for (int i = 0; i < 20000; ++i) text += i ? ",[\"r\"]" : "[\"r\"]";
  text += "]";
  JsonTextReader reader(text);
  JsonTape tape;
  ASSERT_TRUE(tape.read(reader));
  // If an Instance takes 72 bytes, one mebibyte holds 14563 of them; 20000 rows go beyond that and
  // must still all arrive.
  auto rows = read_from_value<std::vector<Instance>>(tape.root(), [](JsonTapeValue in, std::vector<Instance>& out,
                                                                      ReadContext& ctx) {
    return read_row_list(in, out, ctx);
  });
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 20000u);
}

}  // namespace
}  // namespace norvex::core::json_read
