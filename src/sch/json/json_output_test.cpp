#include "sch/json/json_output.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::sch::json {
namespace {

using core::JsonValue;

TEST(InteropNumbers, DoublesWriteInTheProductsFormAndNonFiniteOnesAsNull) {
  EXPECT_EQ(core::write_json_compact(json_double(2.54)), "2.54");
  EXPECT_EQ(core::write_json_compact(json_double(5.0)), "5.0");
  EXPECT_TRUE(json_double(std::numeric_limits<double>::infinity()).is_null());
}

TEST(InteropRender, PrettyLayoutAndEscapes) {
  JsonValue inner = JsonValue::object();
  JsonValue array = JsonValue::array({JsonValue::object()});
  EXPECT_EQ(render_pretty_json_bounded(JsonValue::object(), 100).value(), "{}");
  EXPECT_EQ(render_pretty_json_bounded(array, 100).value(), "[\n  {}\n]");

  JsonValue doc = JsonValue::object();
  doc.set_member("a", JsonValue::string("x\ty\x01/\xc3\xa9\"\\\x7f"));
  doc.set_member("b", JsonValue::array({json_signed(-3), JsonValue::boolean(true), JsonValue()}));
  doc.set_member("c", JsonValue::array());
  doc.set_member("a", json_unsigned(7));  // replaces in place
  EXPECT_EQ(render_pretty_json_bounded(doc, 1000).value(),
            "{\n  \"a\": 7,\n  \"b\": [\n    -3,\n    true,\n    null\n  ],\n  \"c\": []\n}");

  JsonValue text = JsonValue::string("x\ty\x01/\xc3\xa9\"\\\x7f\x1f");
  EXPECT_EQ(render_pretty_json_bounded(text, 1000).value(), "\"x\\ty\\u0001/\xc3\xa9\\\"\\\\\x7f\\u001f\"");
}

TEST(InteropRender, LimitIsInclusiveAndReportsTheFailingWrite) {
  JsonValue doc = JsonValue::object();
  doc.set_member("name", JsonValue::string("value"));
  std::string text = render_pretty_json_bounded(doc, 1000).value();
  EXPECT_TRUE(render_pretty_json_bounded(doc, text.size()).has_value());
  auto refused = render_pretty_json_bounded(doc, text.size() - 1);
  ASSERT_FALSE(refused.has_value());
  // The last write is the closing brace, one byte past the lowered limit.
  EXPECT_EQ(refused.error().attempted, text.size());
  EXPECT_EQ(refused.error().limit, text.size() - 1);

  auto nothing = render_pretty_json_bounded(doc, 0);
  ASSERT_FALSE(nothing.has_value());
  EXPECT_EQ(nothing.error().attempted, 1u);

  // A string arrives in pieces: quote, run, escape, run, quote.
  JsonValue escaped = JsonValue::string("abc\ndef");
  auto cut = render_pretty_json_bounded(escaped, 5);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().attempted, 6u);
}

TEST(InteropByteCounter, SaturatesAndStaysExceeded) {
  InteropJsonByteCounter counter(10);
  EXPECT_TRUE(counter.write(10).has_value());
  EXPECT_EQ(counter.write(std::numeric_limits<std::uint64_t>::max()).error(), InteropJsonByteCounter::kLimitText);
  EXPECT_EQ(counter.attempted(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(counter.committed(), 10u);
  EXPECT_TRUE(counter.exceeded());
}

// What the bounded output keeps, and what its refused write would have reached, are those of its
// pieces taken one by one, short ones, one that crosses its buffer's end and one longer than the
// buffer alike; pieces are joined only where it has room for them all.
TEST(BoundedJsonOutput, KeepsAndRefusesAsThePiecesOneByOne) {
  const std::string long_piece(5000, 'L');
  const std::string filler(4090, 'f');
  // Each write's pieces; where there are several, they are joined when the output has room.
  const std::vector<std::vector<std::string_view>> writes = {
      {"{"}, {"\n  \"", "name", "\": "}, {filler}, {"\"", "abcdefgh", "\""}, {long_piece},
      {",", "x"}, {""}, {"0123456789abcdefghij"}, {"}"}};
  std::string whole;
  for (const auto& pieces : writes) {
    for (std::string_view piece : pieces) whole += piece;
  }
  for (std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5}, std::uint64_t{4094},
                              std::uint64_t{4096}, std::uint64_t{4102}, std::uint64_t{4103}, std::uint64_t{4104},
                              std::uint64_t{9111}, std::uint64_t{9112}, std::uint64_t{9113},
                              std::uint64_t{whole.size() - 1}, std::uint64_t{whole.size()}}) {
    SCOPED_TRACE(limit);
    InteropJsonByteCounter one_by_one(limit);
    std::string expected;
    std::string text;
    BoundedJsonOutput out(text, limit);
    for (const auto& pieces : writes) {
      std::size_t bytes = 0;
      for (std::string_view piece : pieces) {
        bytes += piece.size();
        if (!one_by_one.exceeded() && one_by_one.write(piece)) expected += piece;
      }
      if (pieces.size() == 3 && out.has_room(bytes)) {
        EXPECT_TRUE(out.write_joined(pieces[0], pieces[1], pieces[2]));
      } else if (pieces.size() == 2 && out.has_room(bytes)) {
        EXPECT_TRUE(out.write_joined(pieces[0], pieces[1]));
      } else {
        for (std::string_view piece : pieces) EXPECT_TRUE(out.write(piece));
      }
      EXPECT_EQ(out.size(), expected.size());
      EXPECT_EQ(out.counter().exceeded(), one_by_one.exceeded());
    }
    out.flush();
    EXPECT_EQ(text, expected);
    EXPECT_EQ(out.counter().committed(), one_by_one.committed());
    EXPECT_EQ(out.counter().attempted(), one_by_one.attempted());
  }
}

}  // namespace
}  // namespace norvex::sch::json
