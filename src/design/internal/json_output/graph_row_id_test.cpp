#include "design/json_rows.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/internal/json_output/graph_rows.hpp"
#include "design/json_documents.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::json_output {
namespace {

// An id reads as its own text however it was made, copied, moved or assigned, whether it is held
// in place (up to the inline room, a stable identity's text among them) or apart, however long:
// the view never points into another id, and the one a move leaves behind is empty. An id takes
// no more room than its inline text and its length.
TEST(GraphRowId, ReadsAsItsOwnTextHoweverMadeCopiedMovedOrAssigned) {
  const std::string uuid = "019fd985-0000-7abc-8def-0123456789ab";
  const std::vector<std::string> texts = {"",
                                          "T1",
                                          uuid,
                                          std::string(GraphRowId::kInlineBytes, 'x'),
                                          std::string(GraphRowId::kInlineBytes + 1, 'y'),
                                          std::string(100, 'z'),
                                          std::string(255, 'w'),
                                          std::string(256, 'v')};
  EXPECT_LE(sizeof(GraphRowId), GraphRowId::kInlineBytes + 1);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string moved_in = text;
    const std::vector<GraphRowId> made = {GraphRowId(std::string_view(text)), GraphRowId(text),
                                          GraphRowId(std::move(moved_in)), GraphRowId(text.c_str())};
    for (const GraphRowId& id : made) {
      EXPECT_EQ(id, text);
      EXPECT_EQ(id.size(), text.size());
      EXPECT_TRUE(id == std::string_view(text) && id == text.c_str() && text == id);
      const std::string owned(id);
      EXPECT_EQ(owned, text);

      GraphRowId copy = id;
      GraphRowId moved = std::move(copy);
      EXPECT_EQ(moved, text);
      EXPECT_TRUE(copy.empty());
      EXPECT_NE(moved.data(), id.data());

      for (const std::string& before : texts) {
        GraphRowId assigned(before);
        assigned = id;
        EXPECT_EQ(assigned, text);
        GraphRowId taken(before);
        GraphRowId source = id;
        taken = std::move(source);
        EXPECT_EQ(taken, text);
        EXPECT_TRUE(source.empty());
      }
      GraphRowId self = id;
      const GraphRowId& same = self;
      self = same;
      EXPECT_EQ(self, text);
    }
    EXPECT_FALSE(GraphRowId(text) == text + "x");
  }

  // An id made from a view of no bytes at all (as a default one is) copies like any other.
  const GraphRowId unset;
  const GraphRowId from_null{std::string_view()};
  for (const GraphRowId* id : {&unset, &from_null}) {
    GraphRowId copy = *id;
    EXPECT_TRUE(copy.empty());
    copy = *id;
    EXPECT_EQ(copy, "");
  }

  // A list that grows moves every id it holds: each still reads as its own text.
  std::vector<GraphRowId> grown;
  for (int i = 0; i < 100; ++i) grown.emplace_back(i % 2 == 0 ? uuid + std::to_string(i) : std::to_string(i));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(grown[i], i % 2 == 0 ? uuid + std::to_string(i) : std::to_string(i));
}

// An id is found, ordered and written as its text: by a table keyed by texts, in byte order
// beside other texts, and as a JSON string.
TEST(GraphRowId, IsFoundOrderedAndWrittenAsItsText) {
  const GraphRowId id("019fd985-0000-7abc-8def-0123456789ab");
  std::unordered_map<std::string, int, core::StringHash, std::equal_to<>> by_text;
  by_text.emplace(id, 1);
  EXPECT_EQ(core::StringHash{}(id), core::StringHash{}(std::string_view("019fd985-0000-7abc-8def-0123456789ab")));
  ASSERT_TRUE(by_text.contains(id));
  EXPECT_TRUE(by_text.contains("019fd985-0000-7abc-8def-0123456789ab"));
  std::map<std::string, int, std::less<>> ordered = {{"019fd985-0000-7abc-8def-0123456789aa", 0},
                                                     {"019fd985-0000-7abc-8def-0123456789ac", 2}};
  ordered.emplace(id, 1);
  std::vector<int> order;
  for (const auto& [text, position] : ordered) order.push_back(position);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_LT(GraphRowId("a"), GraphRowId("b"));
  EXPECT_LT(GraphRowId("a"), std::string("ab"));

  JsonByteVec sink = JsonByteVec::growable();
  ASSERT_TRUE(write_json(sink, GraphRowId("T\"1")));
  EXPECT_EQ(sink.bytes(), R"("T\"1")");
}

// The sinks a plain id is written to: one that takes every piece by itself, and one that joins
// them; each keeps the pieces it was given, in order.
struct PieceSink {
  std::vector<std::string> pieces;
  bool write(std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  }
};
struct JoiningPieceSink {
  static constexpr bool kJoinsPieces = true;
  std::vector<std::string> pieces;
  bool write(std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  }
  template <class... Pieces>
  bool write_joined(Pieces... parts) {
    pieces.push_back((std::string() + ... + std::string(parts)));
    return true;
  }
};

// An id made as a plain text reads, copies, moves and is written exactly as one made from the
// same text: the same pieces go to every sink. It keeps its mark through copies and moves where
// its text is held in place, never where it is held apart, and a new text assigned over it
// drops the mark.
TEST(GraphRowId, PlainIdReadsAndWritesAsAnyIdOfItsText) {
  const std::string uuid = "019fd985-0000-7abc-8def-0123456789ab";
  struct Case {
    std::string text;
    bool marked;
  };
  const std::vector<Case> cases = {{uuid, true},
                                   {"a", true},
                                   {std::string(GraphRowId::kInlineBytes, 'x'), true},
                                   {std::string(GraphRowId::kInlineBytes + 1, 'y'), false},
                                   {"", false}};
  for (const Case& c : cases) {
    const GraphRowId plain = GraphRowId::of_plain_text(c.text);
    const GraphRowId ordinary(c.text);
    EXPECT_EQ(plain.known_plain(), c.marked) << c.text;
    EXPECT_FALSE(ordinary.known_plain()) << c.text;
    EXPECT_EQ(plain.view(), c.text);
    EXPECT_EQ(plain.size(), c.text.size());
    EXPECT_EQ(plain.empty(), c.text.empty());
    EXPECT_TRUE(plain == ordinary.view());

    GraphRowId copy = plain;
    GraphRowId assigned("other");
    assigned = plain;
    GraphRowId source = plain;
    GraphRowId moved = std::move(source);
    for (const GraphRowId* id : {&copy, &assigned, &moved}) {
      EXPECT_EQ(id->view(), c.text);
      EXPECT_EQ(id->known_plain(), c.marked) << c.text;
    }
    copy = GraphRowId(c.text);
    EXPECT_FALSE(copy.known_plain());
    EXPECT_EQ(copy.view(), c.text);

    PieceSink apart_plain;
    PieceSink apart_ordinary;
    ASSERT_TRUE(write_json(apart_plain, plain));
    ASSERT_TRUE(write_json(apart_ordinary, ordinary));
    EXPECT_EQ(apart_plain.pieces, apart_ordinary.pieces) << c.text;
    JoiningPieceSink joined_plain;
    JoiningPieceSink joined_ordinary;
    ASSERT_TRUE(write_json(joined_plain, plain));
    ASSERT_TRUE(write_json(joined_ordinary, ordinary));
    EXPECT_EQ(joined_plain.pieces, joined_ordinary.pieces) << c.text;
    JsonByteVec bytes = JsonByteVec::growable();
    ASSERT_TRUE(write_json(bytes, plain));
    EXPECT_EQ(bytes.bytes(), "\"" + c.text + "\"");
  }
}

}  // namespace
}  // namespace norvex::design::internal::json_output
