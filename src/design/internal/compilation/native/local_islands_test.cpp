#include "design/internal/compilation/native/local_islands.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;

jo::GraphLocalNetOccurrence local_net(std::string id, std::optional<jo::GraphSourceIdentityValue> compiled_net) {
  jo::GraphLocalNetOccurrence l;
  l.id = id;
  l.page_occurrence_ref = "page";
  l.display_name = id + "-name";
  l.qualified_name = "q/" + id;
  l.aliases = {id + "-alias"};
  if (compiled_net) l.source_identity = jo::GraphSourceIdentity::from_entries({{"sch.source_key.compiled_net", *compiled_net}});
  return l;
}

jo::GraphTerminalOccurrence terminal(std::string id, std::string local) {
  jo::GraphTerminalOccurrence t;
  t.id = std::move(id);
  t.local_net_occurrence_ref = std::move(local);
  return t;
}

jo::SchematicContact contact(std::string id) {
  jo::SchematicContact c;
  c.id = std::move(id);
  return c;
}

struct Terminal {
  const char* id;
  const char* local;
};

// The islands of the local nets L1 and L2 over these terminals and contacts of these ids, each
// contact made from the terminal at its place in `made_from` when that is given, and with a copy
// of each contact's id handed on when `with_copies` is.
std::vector<jo::LocalIsland> islands_of(const std::vector<Terminal>& terminals, const std::vector<std::string>& ids,
                                        std::span<const std::uint32_t> made_from = {}, bool with_copies = false) {
  compiled_graph::CompiledSchematicGraph graph;
  graph.local_net_occurrences = {local_net("L1", std::nullopt), local_net("L2", std::nullopt)};
  for (const Terminal& t : terminals) graph.terminal_occurrences.push_back(terminal(t.id, t.local));
  std::vector<jo::SchematicContact> contacts;
  std::vector<core::SharedText> copies;
  for (const std::string& id : ids) {
    contacts.push_back(contact(id));
    if (with_copies) copies.push_back(contacts.back().id);
  }
  core::SharedTextTable texts;
  return realize_local_islands({}, {}, graph, contacts, texts, made_from, copies);
}

TEST(LocalIslands, EachLocalNetIsBoundToTheOneCanonicalNetItIsReachedFrom) {
  // C alone; A and B share the source net S; D and E link each other; F reaches X, and X and Y
  // link each other in a cycle; Q is no compiled net at all. A bound island names its canonical
  // net as the definition does: C is "net-C".
  const std::vector<CompiledNetLinks> nets{
      {"A", {"S"}, {}}, {"B", {"S"}, {}}, {"C", {}, {}},    {"D", {}, {"E"}},
      {"E", {}, {"D"}}, {"F", {"X"}, {}}, {"X", {}, {"Y"}}, {"Y", {}, {"X"}},
  };
  const std::map<std::string, std::string, std::less<>> canonical{
      {"A", "A"}, {"B", "B"}, {"C", "net-C"}, {"D", "D"}, {"E", "E"}, {"F", "F"}, {"Q", "Q"}};
  compiled_graph::CompiledSchematicGraph graph;
  graph.local_net_occurrences = {
      local_net("L1", std::string("C")), local_net("L2", std::string("S")),   local_net("L3", std::nullopt),
      local_net("L4", std::int64_t{7}),  local_net("L5", std::string("D")),   local_net("L6", std::string("Y")),
      local_net("L7", std::string("Q")), local_net("L8", std::string("nothing")),
  };
  graph.terminal_occurrences = {terminal("t1", "L6"), terminal("t2", "L6"), terminal("t3", "L6"), terminal("t4", "L1")};
  // t2's role was not admitted, so it has no contact.
  const std::vector<jo::SchematicContact> contacts{contact("t1"), contact("t3"), contact("t4")};

  core::SharedTextTable texts;
  const std::vector<jo::LocalIsland> islands = realize_local_islands(nets, canonical, graph, contacts, texts);
  const jo::NetBinding none = jo::Unresolved{std::string(kIslandWithoutCanonicalNet)};
  const jo::NetBinding several = jo::Ambiguous{std::string(kIslandWithSeveralCanonicalNets)};
  const struct {
    jo::NetBinding binding;
    std::vector<core::SharedText> contacts;
  } expected[] = {
      {jo::ExactNet{"net-C"}, {"t4"}}, {several, {}}, {none, {}}, {none, {}},
      {several, {}}, {jo::ExactNet{"F"}, {"t1", "t3"}}, {jo::ExactNet{"Q"}, {}}, {none, {}},
  };
  ASSERT_EQ(islands.size(), std::size(expected));
  for (std::size_t i = 0; i < islands.size(); ++i) {
    SCOPED_TRACE(graph.local_net_occurrences[i].id);
    EXPECT_EQ(islands[i].net_binding, expected[i].binding);
    EXPECT_EQ(islands[i].contact_refs, expected[i].contacts);
  }
  EXPECT_EQ(islands[0], (jo::LocalIsland{"L1", "page", "L1-name", "q/L1", {"L1-alias"}, {"t4"}, jo::ExactNet{"net-C"}}));
}

TEST(LocalIslands, ATerminalIsNamedByAnyContactOfItsIdWhereverTheContactsStand) {
  // Contacts are realized in graph order, but a list that is not (or a repeated id) names the
  // same contacts: every terminal with a contact of its id is on its net, by that id.
  const struct {
    const char* name;
    std::vector<Terminal> terminals;
    std::vector<std::string> contacts;
    std::vector<core::SharedText> on_l1, on_l2;
  } cases[] = {
      {"in graph order", {{"a", "L1"}, {"b", "L2"}, {"c", "L1"}}, {"a", "b", "c"}, {"a", "c"}, {"b"}},
      {"a repeated id without its own contact",
       {{"a", "L1"}, {"b", "L2"}, {"a", "L2"}, {"c", "L1"}},
       {"a", "b", "c"},
       {"a", "c"},
       {"b", "a"}},
      {"out of graph order", {{"a", "L1"}, {"b", "L2"}, {"c", "L1"}}, {"c", "a", "b"}, {"a", "c"}, {"b"}},
      {"a terminal no contact names", {{"a", "L1"}, {"x", "L2"}, {"b", "L2"}}, {"a", "b"}, {"a"}, {"b"}},
      {"a contact no terminal names", {{"b", "L2"}}, {"a", "b"}, {}, {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<jo::LocalIsland> islands = islands_of(c.terminals, c.contacts);
    ASSERT_EQ(islands.size(), 2u);
    EXPECT_EQ(islands[0].contact_refs, c.on_l1);
    EXPECT_EQ(islands[1].contact_refs, c.on_l2);
  }
}

TEST(LocalIslands, ContactsKnownByTheirTerminalsNameTheSameContacts) {
  // The realization tells which terminal each contact was made from; the islands are those the
  // ids alone give, whether a terminal has its own contact, shares another's id or has none.
  const struct {
    const char* name;
    std::vector<Terminal> terminals;
    std::vector<std::string> contacts;
    std::vector<std::uint32_t> made_from;
    std::vector<core::SharedText> on_l1, on_l2;
  } cases[] = {
      {"in graph order", {{"a", "L1"}, {"b", "L2"}, {"c", "L1"}}, {"a", "b", "c"}, {0, 1, 2}, {"a", "c"}, {"b"}},
      {"a repeated id without its own contact",
       {{"a", "L1"}, {"b", "L2"}, {"a", "L2"}, {"c", "L1"}},
       {"a", "b", "c"},
       {0, 1, 3},
       {"a", "c"},
       {"b", "a"}},
      {"a repeated id with a contact of each",
       {{"a", "L1"}, {"a", "L2"}},
       {"a", "a"},
       {0, 1},
       {"a"},
       {"a"}},
      {"a terminal without a contact first", {{"x", "L1"}, {"b", "L2"}}, {"b"}, {1}, {}, {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<jo::LocalIsland> islands = islands_of(c.terminals, c.contacts, c.made_from);
    ASSERT_EQ(islands.size(), 2u);
    EXPECT_EQ(islands[0].contact_refs, c.on_l1);
    EXPECT_EQ(islands[1].contact_refs, c.on_l2);
    EXPECT_EQ(islands, islands_of(c.terminals, c.contacts));
    EXPECT_EQ(islands, islands_of(c.terminals, c.contacts, c.made_from, true));
    EXPECT_EQ(islands, islands_of(c.terminals, c.contacts, {}, true));
  }
}

TEST(LocalIslands, AnIslandTakesTheCopyHandedOnForItsContactAndCopiesTheRowWhenItIsGone) {
  // Contact a stands on both nets (a terminal repeats its id): the first island takes its copy,
  // the second copies the row's. Contact c is on no net and keeps its copy; b's id is empty and
  // has no copy to take.
  compiled_graph::CompiledSchematicGraph graph;
  graph.local_net_occurrences = {local_net("L1", std::nullopt), local_net("L2", std::nullopt)};
  graph.terminal_occurrences = {terminal("a", "L1"), terminal("", "L2"), terminal("a", "L2"), terminal("c", "L3")};
  const std::vector<jo::SchematicContact> contacts{contact("a"), contact(""), contact("c")};
  std::vector<core::SharedText> copies{contacts[0].id, contacts[1].id, contacts[2].id};
  const std::vector<std::uint32_t> made_from{0, 1, 3};
  core::SharedTextTable texts;
  const std::vector<jo::LocalIsland> islands =
      realize_local_islands({}, {}, graph, contacts, texts, made_from, copies);
  ASSERT_EQ(islands.size(), 2u);
  EXPECT_EQ(islands[0].contact_refs, (std::vector<core::SharedText>{"a"}));
  EXPECT_EQ(islands[1].contact_refs, (std::vector<core::SharedText>{"", "a"}));
  EXPECT_TRUE(islands[0].contact_refs[0].shares_copy_with(contacts[0].id));
  EXPECT_TRUE(islands[1].contact_refs[1].shares_copy_with(contacts[0].id));
  EXPECT_TRUE(copies[0].shares_copy_with(core::SharedText()));
  EXPECT_TRUE(copies[2].shares_copy_with(contacts[2].id));
}

TEST(LocalIslands, OfTwoCompiledNetsOfOneIdTheLaterIsWalked) {
  const std::vector<CompiledNetLinks> nets{{"A", {"EARLIER"}, {}}, {"A", {"LATER"}, {}}};
  const std::map<std::string, std::string, std::less<>> canonical{{"A", "net-A"}};
  compiled_graph::CompiledSchematicGraph graph;
  graph.local_net_occurrences = {local_net("L1", std::string("EARLIER")), local_net("L2", std::string("LATER"))};
  core::SharedTextTable texts;
  const std::vector<jo::LocalIsland> islands = realize_local_islands(nets, canonical, graph, {}, texts);
  ASSERT_EQ(islands.size(), 2u);
  EXPECT_EQ(islands[0].net_binding, (jo::NetBinding{jo::Unresolved{std::string(kIslandWithoutCanonicalNet)}}));
  EXPECT_EQ(islands[1].net_binding, (jo::NetBinding{jo::ExactNet{"net-A"}}));
}

TEST(LocalIslands, AGraphWithoutLocalNetsHasNoIslands) {
  core::SharedTextTable texts;
  EXPECT_TRUE(realize_local_islands({}, {}, compiled_graph::CompiledSchematicGraph{}, {}, texts).empty());
}

}  // namespace
}  // namespace norvex::design::internal::compilation
