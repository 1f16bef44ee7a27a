/*
 * Checks child keys and channel numbers on hand-written edges, entries and symbols, without
 * building a hierarchy. keys_of runs the table builders and the derivation in the order they
 * depend on each other, so the key tests compare plain lists of texts. The braces of an entry hold
 * the name, parent document, child document, sheet symbol, channel ordinal and channel value.
 */
#include "design/internal/physical_hierarchy/child_keys.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::physical_hierarchy {
namespace {

using logical_hierarchy::LogicalSheetSymbol;
using logical_hierarchy::ManagedHierarchyEdge;

TEST(ChildKey, Texts) {
  struct Case {
    ChildKey key;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{std::nullopt, ChildKey::Kind::Single}, "single"},
           {{1, ChildKey::Kind::Single}, "child:1:single"},
           {{std::nullopt, ChildKey::Kind::Repeat, 3}, "repeat:3"},
           {{0, ChildKey::Kind::Repeat, -3}, "child:0:repeat:-3"},
           {{std::nullopt, ChildKey::Kind::ChannelText, 0, "07"}, "channel:07"},
           {{12, ChildKey::Kind::ChannelRank, 0, {}, 2}, "child:12:channel:2"},
       }) {
    EXPECT_EQ(c.key.text(), c.text);
    // The length is computed apart from the text, so each case checks both; the repeat number -3
    // also shows that the minus sign is counted.
    EXPECT_EQ(c.key.text_length(), std::string_view(c.text).size()) << c.text;
  }
}

// Keys of every entry, with the retained edges and ranks built from the same lists.
std::vector<std::string> keys_of(const std::vector<HierarchyEntry>& entries, const std::vector<ManagedHierarchyEdge>& edges,
                                 const std::vector<LogicalSheetSymbol>& symbols) {
  auto positions = collect_retained_child_positions(edges, symbols.size());
  auto ranks = rank_discrete_instances(entries);
  // The fatal ASSERT_TRUE cannot be used in a function that returns a value, hence the EXPECT
  // form.
  EXPECT_TRUE(positions && ranks);
  std::vector<std::string> keys;
  for (std::uint64_t e = 0; e < entries.size(); ++e) {
    auto key = derive_child_key(e, entries[e], symbols[entries[e].sheet_symbol].repeat_start, *positions, *ranks);
    // A refusal goes into the list as its error text, so one comparison covers keys and errors
    // alike.
    keys.push_back(key ? key->text() : key.error().structured());
  }
  return keys;
}

TEST(ChildKey, DerivedFromRetainedEdgesRanksAndRepeats) {
  std::vector<LogicalSheetSymbol> symbols(4);
  symbols[3].repeat_start = 1;
  symbols[3].repeat_end = 3;
  // Symbol 0 names documents 1 and 2; symbols 1 and 2 both place document 3 with the names
  // U_A2 and U_B; symbol 3 repeats document 4.
  const std::vector<ManagedHierarchyEdge> edges{{0, 1, 0, 1, false}, {0, 2, 0, 1, false}, {0, 3, 1, 1, false},
                                                {0, 3, 2, 1, false}, {0, 4, 3, 3, false}, {0, 5, 3, 3, true}};
  const std::vector<HierarchyEntry> entries{
      {"X", 0, 1, 0, -1, -1},    {"X", 0, 2, 0, -1, -1},   {"U_B", 0, 3, 2, -1, -1}, {"U_A2", 0, 3, 1, -1, -1},
      {"CH1", 0, 4, 3, 0, 1},    {"CH3", 0, 4, 3, 2, 3},   {"CH9", 0, 5, 3, 0, 1}};
  // Both X entries are alone with their child, but symbol 0 has two edges, hence child:0 and
  // child:1. U_A2 ends in 2 and keeps that digit; U_B has no digits and takes its rank, 2, because
  // it sorts after U_A2. CH3 is start 1 plus ordinal 2. CH9 came through the cyclic edge and is
  // refused.
  EXPECT_EQ(keys_of(entries, edges, symbols),
            (std::vector<std::string>{
                "child:0:single", "child:1:single", "channel:2", "channel:2", "repeat:1", "repeat:3",
                "Invariant { phase: \"physical_hierarchy\", reason: \"physical entry has no retained logical child "
                "position\" }"}));
}

TEST(ChildKey, ChannelKeysOfPlainSymbolsSharingAChild) {
  std::vector<LogicalSheetSymbol> symbols(3);
  const std::vector<ManagedHierarchyEdge> edges{{0, 1, 0, 1, false}, {0, 1, 1, 1, false}, {0, 1, 2, 1, false}};
  EXPECT_EQ(keys_of({{"U_A1", 0, 1, 0, -1, -1}, {"U_A2", 0, 1, 1, -1, -1}, {"U_B", 0, 1, 2, -1, -1}}, edges, symbols),
            (std::vector<std::string>{"channel:1", "channel:2", "channel:3"}));
  EXPECT_EQ(keys_of({{"CH07", 0, 1, 0, -1, -1}, {"CH7", 0, 1, 1, -1, -1}}, edges, symbols),
            (std::vector<std::string>{"channel:07", "channel:7"}));
  // Three symbols could place the child, but only one entry does. The rank count goes by entries
  // and not by edges, so the key is single.
  EXPECT_EQ(keys_of({{"U_B", 0, 1, 0, -1, -1}}, edges, symbols), std::vector<std::string>{"single"});
}

TEST(ChildKey, RepeatMemberWithoutRangeIsRefused) {
  // The position is present, so the missing start is the only ground for refusal. The empty ranks
  // are not consulted for a repeat member.
  RetainedChildPositions positions{{SymbolChildPair{0, 1}, RetainedChildPosition{0, 1}}};
  auto key = derive_child_key(0, {"CH1", 0, 1, 0, 0, 1}, std::nullopt, positions, {});
  ASSERT_FALSE(key);
  EXPECT_NE(key.error().structured().find("repeat physical entry has no valid source range"), std::string::npos);
}

TEST(ChannelIndex, OfEntries) {
  // Symbol 0 has the range 2 to 4 and symbol 1 has none, which suits the plain U1 entries, since
  // their symbol's range is not looked at.
  std::vector<LogicalSheetSymbol> symbols(2);
  symbols[0].repeat_start = 2;
  symbols[0].repeat_end = 4;
  struct Case {
    HierarchyEntry entry;
    bool new_indexing;
    std::int64_t index;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"U1", 0, 1, 1, -1, -1}, true, -1},
           {{"U1", 0, 1, 1, -1, -1}, false, 0},
           {{"CH2", 0, 1, 0, 0, 2}, false, 1},
           {{"CH2", 0, 1, 0, 0, 2}, true, 2},
           {{"CH3", 0, 1, 0, 1, 3}, false, 3},
           {{"CH5", 0, 1, 0, 3, 5}, true, -1},
           {{"CH1", 0, 1, 0, 0, 1}, false, 0},
       }) {
    auto index = channel_index_of_entry(c.entry, symbols, c.new_indexing);
    ASSERT_TRUE(index);
    EXPECT_EQ(*index, c.index) << c.entry.physical_instance_name << " " << c.new_indexing;
  }
  // Unlike a value outside the range, which gives the no-index value, these three inputs are
  // errors.
  EXPECT_FALSE(channel_index_of_entry({"CH1", 0, 1, 1, 0, 1}, symbols, true));   // no range
  EXPECT_FALSE(channel_index_of_entry({"CH1", 0, 1, 5, 0, 1}, symbols, true));   // no symbol
  EXPECT_FALSE(channel_index_of_entry({"CH1", 0, 1, 0, 0, -4}, symbols, true));  // negative value
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
