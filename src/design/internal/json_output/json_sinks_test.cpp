#include "design/json_documents.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>


namespace norvex::design::internal::json_output {
namespace {

TEST(JsonSinks, LimitedBufferHoldsExactlyItsLimitAndRefusesThePieceBeyond) {
  LimitedJsonBuffer two(2);
  EXPECT_TRUE(two.write("{}"));
  EXPECT_FALSE(two.write("x"));
  EXPECT_EQ(two.bytes(), "{}");
  EXPECT_TRUE(two.exceeded());
  EXPECT_EQ(two.failure(), "JSON byte limit exceeded");
  LimitedJsonBuffer zero(0);
  JsonObjectOut<LimitedJsonBuffer> object(zero);
  EXPECT_FALSE(object.open());
  EXPECT_TRUE(zero.bytes().empty());
}

// Joined pieces are taken at once only where all of them fit; else one by one, so that the
// bytes kept and the refusal are those of the pieces written alone, across the buffer's growth.
TEST(JsonSinks, LimitedBufferTakesJoinedPiecesAsItTakesThemAlone) {
  struct Case {
    std::uint64_t limit;
    bool first, second;
    std::string_view kept;  // after the forty bytes written alone
  };
  const std::string alone(40, 'a');
  for (const Case& c : {Case{100, true, true, "[\"x\"][\"x\"]"}, Case{48, true, false, "[\"x\"]["},
                        Case{44, false, false, "[\"x\""}, Case{40, false, false, ""}}) {
    SCOPED_TRACE(c.limit);
    LimitedJsonBuffer buffer(c.limit);
    ASSERT_TRUE(buffer.write(alone));
    const auto joined = [&] {
      return buffer.write_joined(std::string_view("["), std::string_view("\"x\""), std::string_view("]"));
    };
    EXPECT_EQ(joined(), c.first);
    EXPECT_EQ(joined(), c.second);
    EXPECT_EQ(buffer.bytes(), alone + std::string(c.kept));
    EXPECT_EQ(buffer.exceeded(), !c.second);
  }
  // A text that needs an escape, or does not fit the room, leaves the buffer as it was; the
  // room is what the buffer made when it last grew, here by doubling its hundred bytes.
  LimitedJsonBuffer plain(256);
  const std::string hundred(100, 'x');
  ASSERT_TRUE(plain.write(hundred) && plain.write("{"));
  EXPECT_TRUE(plain.write_joined_if_plain("ab", std::string_view("\"k\":\"")));
  EXPECT_FALSE(plain.write_joined_if_plain("a\"b", std::string_view(",\"k\":\"")));
  EXPECT_FALSE(plain.write_joined_if_plain(std::string(120, 'c'), std::string_view(",\"k\":\"")));
  EXPECT_EQ(plain.bytes(), hundred + "{\"k\":\"ab\"");
  EXPECT_FALSE(plain.exceeded());
}

// Room made ahead changes nothing a writer sees: the same bytes kept and the same piece refused
// at the limit, whether the room made is short of the text, past it, or past the limit; made
// after a piece, it keeps what was written.
TEST(JsonSinks, RoomMadeAheadKeepsTheBytesAndTheLimit) {
  const std::string sixty(60, 'a');
  const std::string thirty(30, 'b');
  for (const std::uint64_t room : {std::uint64_t{0}, std::uint64_t{10}, std::uint64_t{90}, std::uint64_t{1000}}) {
    SCOPED_TRACE(room);
    LimitedJsonBuffer buffer(100);
    buffer.make_room(room);
    EXPECT_TRUE(buffer.write(sixty));
    buffer.make_room(room);
    EXPECT_TRUE(buffer.write(thirty));
    EXPECT_FALSE(buffer.write(std::string(11, 'c')));
    EXPECT_TRUE(buffer.write(std::string(10, 'd')));
    EXPECT_EQ(buffer.take(), sixty + thirty + std::string(10, 'd'));
    EXPECT_TRUE(buffer.exceeded());
  }
}

TEST(JsonSinks, CountersDifferInWhatARefusedPieceLeaves) {
  struct Case {
    std::string_view second;
    std::uint64_t design, graph, b0;
  };
  for (const Case& c : {Case{"xxx", 11, 11, 8}, Case{"xxxxx", 11, 13, 8}}) {
    CompiledDesignByteCounter design(10);
    CompiledGraphByteCounter graph(10);
    DesignB0ByteCounter b0(10);
    EXPECT_TRUE(design.write("12345678") && graph.write("12345678") && b0.write("12345678"));
    EXPECT_FALSE(design.write(c.second));
    EXPECT_FALSE(graph.write(c.second));
    EXPECT_FALSE(b0.write(c.second));
    EXPECT_EQ(design.count(), c.design);
    EXPECT_EQ(graph.count(), c.graph);
    EXPECT_EQ(b0.count(), c.b0);
    EXPECT_TRUE(design.exceeded() && graph.exceeded() && b0.exceeded());
    EXPECT_EQ(design.failure(), "compiled-design JSON output limit exceeded");
    EXPECT_EQ(graph.failure(), "compiled-graph JSON output limit exceeded");
    EXPECT_EQ(b0.failure(), "Design b0 output limit exceeded");
  }
  NetlistByteCounter netlist;
  EXPECT_TRUE(netlist.count_bytes(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_FALSE(netlist.count_bytes(1));
  EXPECT_EQ(netlist.count(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(netlist.failure(), "netlist JSON byte count overflow");
  EXPECT_TRUE(netlist.count_bytes(0) || netlist.failed());
  HierarchyByteCounter hierarchy;
  EXPECT_TRUE(hierarchy.count_bytes(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_FALSE(hierarchy.write("x"));
  EXPECT_EQ(hierarchy.count(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(hierarchy.failure(), "hierarchy output length overflow");
}

TEST(JsonSinks, EscapesAreCountedAsTheyAreWritten) {
  const std::string text = "\"\\\n\x01\x7f\xC3\xA9";
  auto buffer = JsonByteVec::growable();
  HierarchyByteCounter counter;
  ASSERT_TRUE(write_string(buffer, text) && write_string(counter, text));
  EXPECT_EQ(buffer.bytes(), "\"\\\"\\\\\\n\\u0001\x7f\xC3\xA9\"");
  EXPECT_EQ(buffer.bytes().size(), 17u);
  EXPECT_EQ(counter.count(), 17u);
}

TEST(JsonSinks, MeasuredBufferNeverGrows) {
  auto fixed = JsonByteVec::with_capacity(3);
  ASSERT_TRUE(fixed.has_value());
  EXPECT_TRUE(fixed->write("abc"));
  EXPECT_FALSE(fixed->write("d"));
  EXPECT_EQ(fixed->failure(), JsonByteVec::kOutgrown);

  const auto document = [](auto& sink) {
    JsonObjectOut object(sink);
    return object.open() && object.str("a", "x\ty") && object.f64("b", 1e16) && object.str_array("c", {}) &&
           object.close();
  };
  CompiledDesignByteCounter counter(100);
  auto text = write_measured(counter, document);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, R"({"a":"x\ty","b":1e+16,"c":[]})");
  EXPECT_EQ(counter.count(), text->size());
  CompiledDesignByteCounter small(10);
  auto refused = write_measured(small, document);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().exceeded);
  EXPECT_EQ(refused.error().error.message, "compiled-design JSON output limit exceeded");
}

}  // namespace
}  // namespace norvex::design::internal::json_output
