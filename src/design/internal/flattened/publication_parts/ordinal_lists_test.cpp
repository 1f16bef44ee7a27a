#include "design/internal/flattened/publication_parts/ordinal_lists.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"

namespace norvex::design::internal::flattened {
namespace {

TEST(OrdinalLists, FirstOccurrenceSurvivesInAppendOrder) {
  OrdinalList<std::string> list;
  std::vector<std::string> first = {"b", "a"};
  std::vector<std::string> second = {"b", "c", "a"};
  ASSERT_TRUE(append_ordinal(list, first));
  ASSERT_TRUE(append_ordinal(list, second));
  EXPECT_EQ(list[4].ordinal, 4u);
  EXPECT_EQ(unique_ordinal_strings(std::move(list)).value(), (std::vector<std::string>{"b", "a", "c"}));

  CompiledNetItem kept;
  kept.item_id = "i";
  kept.item_name = "first";
  CompiledNetItem dropped = kept;
  dropped.item_name = "second";
  const auto items = unique_coalesced_items({kept, dropped}).value();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].item_name, "first");
}

// Items keep, of each id, the one of the lowest ordinal, in the order of the ordinals, whatever
// the order they stand in the list.
TEST(OrdinalLists, ItemsKeepTheFirstOfEachIdByOrdinal) {
  const auto item = [](const char* id, const char* name, std::uint64_t ordinal) {
    CompiledNetItem row;
    row.item_id = id;
    row.item_name = name;
    return Ordinal<CompiledNetItem>{std::move(row), ordinal};
  };
  OrdinalList<CompiledNetItem> list;
  for (auto& entry : {item("b", "b7", 7), item("a", "a3", 3), item("c", "c9", 9), item("b", "b1", 1),
                      item("a", "a5", 5), item("d", "d0", 0), item("b", "b8", 8), item("a", "a2", 2)}) {
    list.push_back(entry);
  }
  const auto items = unique_ordinal_items(std::move(list)).value();
  std::vector<std::string> names;
  for (const CompiledNetItem& kept : items) names.emplace_back(kept.item_name);
  EXPECT_EQ(names, (std::vector<std::string>{"d0", "b1", "a2", "c9"}));

  OrdinalList<CompiledNetItem> one;
  one.push_back(item("a", "only", 4));
  EXPECT_EQ(unique_ordinal_items(std::move(one)).value().at(0).item_name, "only");
  EXPECT_TRUE(unique_ordinal_items({}).value().empty());
}

// One net's own list of items read in place keeps, of each id, its first item in list order, as
// the views of the same list gathered in order do, short or long.
TEST(OrdinalLists, ItemsOfOneNetReadInPlaceKeepWhatTheirViewsKeep) {
  for (const std::vector<int>& ids : std::initializer_list<std::vector<int>>{
           {}, {1, 1}, {3, 1, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 1, 9, 2, 10}}) {
    std::vector<CompiledNetItem> own;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CompiledNetItem row;
      row.item_id = std::to_string(ids[i]);
      row.item_name = std::to_string(i);
      own.push_back(row);
    }
    OrdinalList<const CompiledNetItem*> views;
    for (std::size_t i = 0; i < own.size(); ++i) views.push_back({&own[i], i});
    const auto viewed = unique_viewed_items(std::move(views));
    const auto listed = unique_listed_items(own);
    ASSERT_TRUE(viewed.has_value() && listed.has_value());
    EXPECT_EQ(*listed, *viewed) << ids.size() << " items";
    EXPECT_EQ(own.size(), ids.size());
  }
}

TEST(OrdinalLists, EndpointKeyLeavesOutTheSourceSheet) {
  CompiledEndpoint a = testing::endpoint("net_label", "A");
  CompiledEndpoint other_sheet = a;
  other_sheet.endpoint_source_sheet = "S2";
  CompiledEndpoint other_occurrence = a;
  other_occurrence.endpoint_occurrence_id = "o2";
  EXPECT_EQ(unique_coalesced_endpoints({a, other_sheet, other_occurrence}).value().size(), 2u);
}

// Of each terminal key the first in list order survives, in list order, for a short list and
// for one long enough to be searched through a table of keys alike; one net's own list read in
// place keeps the same terminals and stays as it is.
TEST(OrdinalLists, TerminalsKeepTheFirstOfEachKeyInListOrderAtAnyLength) {
  struct Case {
    // A terminal per entry on one component, so that its pin decides its key; its id tells its
    // position in the list.
    std::vector<int> pins;
    std::vector<std::size_t> kept;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{}, {}},
           {{1}, {0}},
           {{1, 1}, {0}},
           {{2, 1, 2, 3, 1}, {0, 1, 3}},
           {{1, 2, 3, 4, 5, 6, 7, 1}, {0, 1, 2, 3, 4, 5, 6}},
           {{1, 2, 3, 4, 5, 6, 7, 8, 1}, {0, 1, 2, 3, 4, 5, 6, 7}},
           {{5, 4, 5, 3, 2, 1, 9, 8, 7, 6, 1, 4, 10}, {0, 1, 3, 4, 5, 6, 7, 8, 9, 12}}}) {
    OrdinalList<CompiledTerminal> list;
    std::vector<CompiledTerminal> own;
    for (std::size_t i = 0; i < c.pins.size(); ++i) {
      CompiledTerminal terminal;
      terminal.terminal_id = "N:terminal:" + std::to_string(i);
      terminal.terminal_designator = "R1";
      terminal.terminal_pin = std::to_string(c.pins[i]);
      terminal.terminal_pin_name = "P";
      list.push_back({terminal, i});
      own.push_back(terminal);
    }
    const auto positions_of = [](const DesignResult<std::vector<CompiledTerminal>>& kept) {
      std::vector<std::size_t> positions;
      for (const CompiledTerminal& terminal : *kept) {
        positions.push_back(std::stoul(terminal.terminal_id.substr(terminal.terminal_id.rfind(':') + 1)));
      }
      return positions;
    };
    const auto kept = unique_ordinal_terminals(std::move(list));
    ASSERT_TRUE(kept.has_value()) << kept.error().structured();
    EXPECT_EQ(positions_of(kept), c.kept) << c.pins.size() << " terminals";
    const std::vector<CompiledTerminal> before = own;
    const auto listed = unique_listed_terminals(own);
    ASSERT_TRUE(listed.has_value()) << listed.error().structured();
    EXPECT_EQ(positions_of(listed), c.kept) << c.pins.size() << " terminals in place";
    EXPECT_EQ(own, before);
  }
}

// Of each endpoint key the first in list order survives, at any length: endpoints of one id
// that differ in any other part of the key are all kept, from a gathered list or from one
// net's own list read in place.
TEST(OrdinalLists, EndpointsKeepTheFirstOfEachKeyInListOrderAtAnyLength) {
  struct Case {
    // An endpoint per entry: its id and the name that, beside the id, tells its key.
    std::vector<std::pair<int, int>> keys;
    std::vector<std::size_t> kept;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{{1, 0}, {1, 1}, {2, 0}, {1, 0}}, {0, 1, 2}},
           {{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {1, 0}}, {0, 1, 2, 3, 4, 5, 6, 7}},
           {{{1, 0}, {1, 1}, {1, 2}, {2, 0}, {1, 1}, {3, 0}, {3, 1}, {4, 0}, {2, 0}, {1, 3}, {3, 1}, {5, 5}},
            {0, 1, 2, 3, 5, 6, 7, 9, 11}}}) {
    OrdinalList<CompiledEndpoint> list;
    std::vector<CompiledEndpoint> own;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      CompiledEndpoint e = testing::endpoint("net_label", std::to_string(c.keys[i].second),
                                             "E" + std::to_string(c.keys[i].first));
      e.endpoint_source_sheet = std::to_string(i);
      list.push_back({e, i});
      own.push_back(e);
    }
    const auto positions_of = [](const DesignResult<std::vector<CompiledEndpoint>>& kept) {
      std::vector<std::size_t> positions;
      for (const CompiledEndpoint& e : *kept) positions.push_back(std::stoul(std::string(e.endpoint_source_sheet)));
      return positions;
    };
    const auto kept = unique_endpoints(std::move(list));
    ASSERT_TRUE(kept.has_value()) << kept.error().structured();
    EXPECT_EQ(positions_of(kept), c.kept) << c.keys.size() << " endpoints";
    const auto listed = unique_listed_endpoints(own);
    ASSERT_TRUE(listed.has_value()) << listed.error().structured();
    EXPECT_EQ(positions_of(listed), c.kept) << c.keys.size() << " endpoints in place";
  }
}

// Endpoints alike in every text are one key only where their places, bus members and repeat
// values are alike too, whichever of those differs.
TEST(OrdinalLists, EndpointsAlikeInTextsAreApartByTheirPlacesAndNumbers) {
  using Change = void (*)(CompiledEndpoint&);
  struct Case {
    const char* label;
    Change change;
    std::size_t kept;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"nothing", [](CompiledEndpoint&) {}, 1},
           {"another place",
            [](CompiledEndpoint& e) { e.set_location(compiled_net::EndpointLocation{{0, 0, 3}, {0, 0, 4}}); }, 2},
           {"no place", [](CompiledEndpoint& e) { e.set_location(std::nullopt); }, 2},
           {"another bus member", [](CompiledEndpoint& e) { e.set_bus_member_index(2); }, 2},
           {"another repeat value", [](CompiledEndpoint& e) { e.set_repeat_value(7); }, 2},
           {"another name", [](CompiledEndpoint& e) { e.endpoint_name = "B"; }, 2},
       }) {
    CompiledEndpoint first = testing::endpoint("net_label", "A", "E1");
    first.set_location(compiled_net::EndpointLocation{{0, 0, 1}, {0, 0, 2}});
    first.set_bus_member_index(1);
    first.set_repeat_value(5);
    CompiledEndpoint second = first;
    c.change(second);
    const std::vector<CompiledEndpoint> own{first, second};
    EXPECT_EQ(unique_listed_endpoints(own).value().size(), c.kept) << c.label;
    EXPECT_EQ(unique_coalesced_endpoints(own).value().size(), c.kept) << c.label;
  }
}

TEST(OrdinalLists, AliasSortChargesOneTestPerComparison) {
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  std::vector<std::string> aliases = {"N10", "N2"};
  ASSERT_TRUE(sort_aliases_by_net_key(aliases, budget));
  EXPECT_EQ(aliases, (std::vector<std::string>{"N2", "N10"}));
  EXPECT_EQ(flat.counters.name_resolution_candidate_tests, 1u);
  std::vector<std::string> ordered = {"A", "B", "C"};
  ASSERT_TRUE(sort_aliases_by_net_key(ordered, budget));
  EXPECT_EQ(flat.counters.name_resolution_candidate_tests, 3u);

  limits.name_resolution_candidate_tests = 3;
  PublicationBudget spent = publication_budget(flat, limits);
  EXPECT_EQ(sort_aliases_by_net_key(aliases, spent).error().structured(),
            limit_exceeded(kPublicationPhase, "name_resolution_candidate_tests", 4, 3).structured());
}

}  // namespace
}  // namespace norvex::design::internal::flattened
