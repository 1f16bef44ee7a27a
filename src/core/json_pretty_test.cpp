#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "core/json.hpp"
#include "core/json_writer.hpp"

namespace norvex::core {
namespace {

TEST(JsonPretty, IndentsTwoSpacesPerLevel) {
  const auto value = parse_json_strict(R"({"a":1,"b":[],"c":{},"d":[{"e":null,"f":"x\"y"},true],"g":{"h":[2]}})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(write_json_pretty(*value),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [],\n"
            "  \"c\": {},\n"
            "  \"d\": [\n"
            "    {\n"
            "      \"e\": null,\n"
            "      \"f\": \"x\\\"y\"\n"
            "    },\n"
            "    true\n"
            "  ],\n"
            "  \"g\": {\n"
            "    \"h\": [\n"
            "      2\n"
            "    ]\n"
            "  }\n"
            "}");
  EXPECT_EQ(write_json_compact(*value), R"({"a":1,"b":[],"c":{},"d":[{"e":null,"f":"x\"y"},true],"g":{"h":[2]}})");
}

// A sink that takes the pieces one by one, as a sink that counts them does.
class PieceByPieceSink {
 public:
  explicit PieceByPieceSink(std::string& out) : out_(out) {}
  bool write(std::string_view piece) {
    out_.append(piece);
    return true;
  }

 private:
  std::string& out_;
};

// String sinks are handed joined pieces, and one of them writes them in room kept at the string's
// end; the text must be the one written piece by piece, also past the depth up to which pieces are
// joined, for names that need escapes, for empty names and strings, for a piece longer than the
// room kept, into a string reserved far ahead and into one reserved for the text alone.
TEST(JsonPretty, JoinedPiecesWriteTheSameText) {
  std::string nested = R"({"n\tame":"v","":"","a":[1,{"q\"uote":"x"}],"long":")" + std::string(5000, 'w') + R"("})";
  for (int i = 0; i < 40; ++i) nested = R"({"level":[)" + nested + R"(,{"e\"":{}}]})";
  const auto value = parse_json_strict(nested);
  ASSERT_TRUE(value.has_value());
  for (JsonLayout layout : {JsonLayout::Pretty, JsonLayout::Compact}) {
    std::string joined;
    JsonStringSink joined_sink(joined);
    ASSERT_TRUE(write_json_value(joined_sink, *value, layout));
    std::string buffered;
    JsonBufferedStringSink buffered_sink(buffered);
    ASSERT_TRUE(write_json_value(buffered_sink, *value, layout));
    EXPECT_EQ(buffered_sink.size(), joined.size());
    buffered_sink.flush();
    std::string pieces;
    PieceByPieceSink piece_sink(pieces);
    ASSERT_TRUE(write_json_value(piece_sink, *value, layout));
    EXPECT_EQ(joined, pieces);
    EXPECT_EQ(buffered, pieces);
    // The same into a string reserved far ahead, whose room the sink makes ready as it goes.
    std::string reserved = "[";
    reserved.reserve(std::size_t{4} << 20);
    JsonBufferedStringSink reserved_sink(reserved);
    ASSERT_TRUE(write_json_value(reserved_sink, *value, layout));
    reserved_sink.flush();
    EXPECT_EQ(reserved, "[" + pieces);
    // And into a string reserved for the text alone, which the sink fills without making it grow.
    std::string exact;
    exact.reserve(pieces.size());
    const char* const reserved_room = exact.data();
    JsonBufferedStringSink exact_sink(exact);
    ASSERT_TRUE(write_json_value(exact_sink, *value, layout));
    exact_sink.flush();
    EXPECT_EQ(exact, pieces);
    EXPECT_EQ(exact.data(), reserved_room);
  }
  EXPECT_NE(write_json_pretty(*value).find("\n" + std::string(2 * 81, ' ') + "\"n\\tame\": \"v\""), std::string::npos);
}

// A member whose value is a string is written as its name and then the string would be, into
// every kind of sink and layout, first or not, with a name or a text that needs escapes or not.
TEST(JsonPretty, WritesAStringMemberAsANameAndAString) {
  const std::string long_text(5000, 'w');
  struct Case {
    std::string_view name;
    std::string_view text;
  };
  const std::vector<Case> cases = {
      {"plain", "text"}, {"", ""}, {"q\"uote", "text"}, {"plain", "tab\there"},
      {"n\name", "back\\slash"}, {"plain", long_text}, {"\x7f\xc3\xa9", "\xe2\x82\xac"},
  };
  for (const JsonLayout layout : {JsonLayout::Compact, JsonLayout::Pretty}) {
    const auto write = [&](auto& sink, bool as_string_member) {
      using Sink = std::remove_reference_t<decltype(sink)>;
      JsonContainerWriter<Sink> object(sink, JsonContainerWriter<Sink>::Kind::Object, layout, 0);
      bool written = object.open();
      for (const Case& c : cases) {
        written = written && (as_string_member ? object.next_string_member(JsonKey(c.name), c.text)
                                               : object.next_member(JsonKey(c.name)) && write_json_string(sink, c.text));
      }
      return written && object.close();
    };
    const auto written = [&]<class Sink>(bool as_string_member) {
      std::string out;
      Sink sink(out);
      EXPECT_TRUE(write(sink, as_string_member));
      if constexpr (requires { sink.flush(); }) sink.flush();
      return out;
    };
    const std::string expected = written.template operator()<PieceByPieceSink>(false);
    EXPECT_EQ(written.template operator()<PieceByPieceSink>(true), expected);
    EXPECT_EQ(written.template operator()<JsonStringSink>(true), expected);
    EXPECT_EQ(written.template operator()<JsonBufferedStringSink>(true), expected);
  }
}

// Texts are looked at sixteen or eight bytes at a time for a byte that needs an escape: one must
// be found wherever it stands, among neighbours of any value, and none where there is none.
TEST(JsonPretty, FindsEveryByteThatNeedsAnEscape) {
  const std::string fillers("a !#[]\x7f\x80\xff", 9);
  for (char filler : fillers) {
    for (std::size_t length = 1; length <= 40; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string text(length, filler);
          text[at] = static_cast<char>(byte);
          const bool expected = json_writer_detail::kNeedsEscape[static_cast<unsigned char>(byte)];
          ASSERT_EQ(json_writer_detail::text_needs_escape(text), expected)
              << "byte " << byte << " at " << at << " of " << length << " among " << int(filler);
        }
      }
    }
  }
  EXPECT_FALSE(json_writer_detail::text_needs_escape(""));
}

// A name in the program's text is looked at when the program is built, one made at run time when
// it is made; either way a name that needs an escape is written escaped.
TEST(JsonPretty, EscapesMemberNamesMadeEitherWay) {
  static_assert(JsonKey("plain").plain() && JsonKey("").plain());
  static_assert(!JsonKey("quo\"te").plain() && !JsonKey("back\\slash").plain() && !JsonKey("tab\t").plain());
  static_assert(JsonKey("\x7f\x80").plain());
  for (int byte = 0; byte < 256; ++byte) {
    const std::string name = "n" + std::string(1, static_cast<char>(byte));
    EXPECT_EQ(JsonKey(name).plain(), !json_writer_detail::kNeedsEscape[static_cast<unsigned char>(byte)]) << byte;
  }
  const std::string made_at_run_time = "line\nbreak";
  for (const JsonLayout layout : {JsonLayout::Compact, JsonLayout::Pretty}) {
    std::string out;
    JsonStringSink sink(out);
    JsonContainerWriter<JsonStringSink> object(sink, JsonContainerWriter<JsonStringSink>::Kind::Object, layout, 0);
    ASSERT_TRUE(object.open() && object.next_member("quo\"te") && sink.write("1") && object.next_member("plain") &&
                sink.write("2") && object.next_member(made_at_run_time) && sink.write("3") && object.close());
    EXPECT_EQ(out, layout == JsonLayout::Compact ? R"({"quo\"te":1,"plain":2,"line\nbreak":3})"
                                                 : "{\n  \"quo\\\"te\": 1,\n  \"plain\": 2,\n  \"line\\nbreak\": 3\n}");
  }
}

}  // namespace
}  // namespace norvex::core
