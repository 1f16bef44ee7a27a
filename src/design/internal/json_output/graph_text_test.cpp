#include "design/json_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {
namespace {

// A text reads as itself however it was made, wherever it went and whatever it was assigned
// over: one of the fixed texts, a text that only starts like one or extends one, a short text
// and the empty text.
TEST(GraphText, ReadsAsItsOwnTextHoweverMadeCopiedOrMoved) {
  struct Case {
    std::string text;
    bool fixed;
  };
  const std::vector<Case> cases = {
      {std::string(kSourceUuidKey), true},
      {"design_net_unresolved", true},
      {"sch.source_key.source_uuid_2", false},
      {"sch.source_key.source_uui", false},
      // Alike in their first and last eight bytes, unlike in between.
      {"sch.source-key.source_uuid", false},
      {"sch.terminal_xccurrence", false},
      {"sch.terminal_occurrence ", false},
      {"port", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphText::is_fixed(c.text), c.fixed) << c.text;
    const std::optional<GraphText> held = GraphText::of_fixed(c.text);
    EXPECT_EQ(held.has_value(), c.fixed) << c.text;
    if (held) EXPECT_EQ(held->view(), c.text);
    std::string moved_in = c.text;
    const std::vector<GraphText> made = {GraphText(std::string_view(c.text)), GraphText(c.text),
                                         GraphText(std::move(moved_in)), GraphText(c.text.c_str())};
    for (const GraphText& text : made) {
      EXPECT_EQ(text.view(), c.text);
      EXPECT_EQ(text.held_fixed(), c.fixed) << c.text;
      EXPECT_EQ(text.size(), c.text.size());
      EXPECT_TRUE(text == c.text && text == std::string_view(c.text) && text == c.text.c_str());
      GraphText copy = text;
      GraphText moved = std::move(copy);
      EXPECT_EQ(moved.view(), c.text);
      EXPECT_EQ(static_cast<const std::string&>(moved), c.text);
      EXPECT_TRUE(moved == text);
      // Assigned over a text of each kind (and over itself), it still reads as itself.
      for (const Case& before : cases) {
        GraphText assigned(before.text);
        assigned = text;
        EXPECT_EQ(assigned.view(), c.text);
        GraphText taken(before.text);
        GraphText source = text;
        taken = std::move(source);
        EXPECT_EQ(taken.view(), c.text);
      }
      GraphText self = text;
      const GraphText& same = self;
      self = same;
      EXPECT_EQ(self.view(), c.text);
    }
    EXPECT_FALSE(GraphText(c.text) == c.text + "x") << c.text;
  }
}

// An identity of one member, held in place, is the identity a list of that one member makes: it
// finds, compares and writes alike; a name given twice keeps its last value however the
// identity was made, and fixed and other names sort together by their bytes.
TEST(GraphSourceIdentity, AnIdentityOfOneMemberIsTheIdentityOfAListOfIt) {
  using Entry = GraphSourceIdentity::Entry;
  const auto one = GraphSourceIdentity::of_one(kSourceUuidKey, std::string("U1"));
  const auto listed = GraphSourceIdentity::from_entries({Entry{std::string(kSourceUuidKey), std::string("U1")}});
  const auto repeated = GraphSourceIdentity::from_entries(
      {Entry{kSourceUuidKey, std::string("U0")}, Entry{kSourceUuidKey, std::string("U1")}});
  for (const GraphSourceIdentity* identity : {&one, &listed, &repeated}) {
    EXPECT_EQ(*identity, one);
    ASSERT_EQ(identity->size(), 1u);
    ASSERT_NE(identity->find(kSourceUuidKey), nullptr);
    EXPECT_EQ(std::get<std::string>(*identity->find(kSourceUuidKey)), "U1");
    EXPECT_EQ(identity->find(kSourcePathKey), nullptr);
    JsonByteVec sink = JsonByteVec::growable();
    ASSERT_TRUE(write_json(sink, *identity));
    EXPECT_EQ(sink.bytes(), R"({"sch.source_key.source_uuid":"U1"})");
  }
  EXPECT_FALSE(one == GraphSourceIdentity::of_one(kSourceUuidKey, std::string("U2")));
  EXPECT_FALSE(one == GraphSourceIdentity{});

  const auto mixed = GraphSourceIdentity::from_entries({Entry{kSourceUuidKey, std::string("U")},
                                                        Entry{"sch.source_key.a", std::int64_t{2}},
                                                        Entry{kSourcePathKey, std::string("P")}});
  std::vector<std::string> names;
  for (const auto& [name, value] : mixed) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"sch.source_key.a", std::string(kSourcePathKey),
                                             std::string(kSourceUuidKey)}));
  JsonByteVec sink = JsonByteVec::growable();
  ASSERT_TRUE(write_json(sink, mixed));
  EXPECT_EQ(sink.bytes(), R"({"sch.source_key.a":2,"sch.source_key.source_path":"P","sch.source_key.source_uuid":"U"})");
}

}  // namespace
}  // namespace norvex::design::internal::json_output
