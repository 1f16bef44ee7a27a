#include "design/internal/compiled_graph/projection_parts/local_nets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "design/internal/compiled_graph/projection_parts/projection_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {
namespace {

using compiled_design::CompiledNetRow;
using testing::projection_state;
using testing::recount;

// The terminal stage of the projection, reduced to what the local nets see of it: one terminal
// occurrence per net terminal and page occurrence, with the id `terminal_ids` gives it (its own
// id by default), charged as the projection charges it.
struct FakeTerminalStage : LocalNetTerminalStage {
  std::map<std::string, std::string> terminal_ids;
  std::set<std::pair<std::string, std::string>> aggregate_seen;
  std::vector<std::string> linked_nets;
  // (net, element, owner, whether both hashes are their texts') of each drawn member handed on.
  std::vector<std::tuple<std::string, std::string, std::string, bool>> drawn_members;
  // (net, terminals, port-like endpoints) of each net the rows are sized for.
  std::vector<std::tuple<std::string, std::size_t, std::size_t>> sized_nets;
  // (net, document, its page occurrences, whether both hashes are their texts') of each place
  // handed to the drawing links.
  std::vector<std::tuple<std::string, std::string, std::vector<std::string>, bool>> placed_nets;

  DesignResult<void> reserve_terminal_rows(GraphProjectionState&, std::span<const CompiledNetRow* const> nets,
                                           std::span<const NetTerminalCounts> counts) override {
    for (std::size_t n = 0; n < nets.size(); ++n) {
      sized_nets.emplace_back(nets[n]->id, counts[n].terminals, counts[n].port_like_endpoints);
    }
    return {};
  }
  DesignResult<std::vector<std::uint64_t>> project_net_page_terminal_occurrences(
      GraphProjectionState& state, const CompiledNetRow& net, std::string_view, std::string_view page,
      const TextPairSet& aggregate_elements) override {
    for (const auto& pair : aggregate_elements) aggregate_seen.emplace(pair.first, pair.second);
    std::vector<std::uint64_t> positions;
    for (const auto& terminal : net.terminals) {
      json_output::GraphTerminalOccurrence row;
      const auto named = terminal_ids.find(terminal.id);
      row.id = (named != terminal_ids.end() ? named->second : terminal.id.text()) + std::string(page.substr(1));
      row.page_occurrence_ref = std::string(page);
      std::uint64_t size = 0;
      (void)add_projection_size(size, row);
      if (auto charged = charge_graph_strings(state, size); !charged) return platform::forward_error(charged);
      if (auto pushed = push_graph_terminal_occurrence(state.graph.terminal_occurrences, positions, std::move(row)); !pushed) {
        return platform::forward_error(pushed);
      }
    }
    return positions;
  }
  DesignResult<void> project_local_net_drawing_links(GraphProjectionState&, std::vector<LocalNetPlace> places,
                                                     const TextPairSet&, const LocalNetReferenceIndex&,
                                                     LocalNetDrawings drawings) override {
    for (std::size_t n = 0; n < places.size(); ++n) {
      const LocalNetPlace& place = places[n];
      const std::string net_id(place.id.text);
      linked_nets.push_back(net_id);
      placed_nets.emplace_back(net_id, place.document.text,
                               place.pages == nullptr ? std::vector<std::string>{} : *place.pages,
                               place.id.hash == core::hash_bytes(place.id.text) &&
                                   place.document.hash == core::hash_bytes(place.document.text));
      (void)drawings.for_each_of_net(n, [&](const HashedText& element, const HashedText& owner) -> DesignResult<void> {
        const bool hashed = element.hash == core::hash_bytes(element.text) && owner.hash == core::hash_bytes(owner.text);
        drawn_members.emplace_back(net_id, element.text, owner.text, hashed);
        return {};
      });
    }
    return {};
  }
};

CompiledNetRow local_net(std::string id, std::string document, std::vector<std::string> terminals,
                         std::vector<std::string> items = {}) {
  CompiledNetRow net;
  net.id = id;
  net.name = id;
  net.scope = "physical_local";
  net.physical_document_ids = {document};
  for (const std::string& t : terminals) {
    compiled_design::CompiledNetTerminal terminal;
    terminal.id = id + "." + t;
    terminal.designator = t;
    terminal.pin = "1";
    net.terminals.push_back(terminal);
  }
  for (const std::string& e : items) net.items.push_back(compiled_design::CompiledNetItem{.kind = "wire", .element_id = e});
  return net;
}

struct Projection {
  compiled_design::CompiledDesign design;
  GraphProjectionState state;
  FakeTerminalStage stage;

  explicit Projection(std::vector<CompiledNetRow> nets, project::DesignLimits limits = {}, int pages_per_document = 1)
      : state(projection_state(limits)) {
    design.nets = std::move(nets);
    std::set<std::string> documents;
    for (const auto& net : design.nets) documents.insert(net.physical_document_ids.begin(), net.physical_document_ids.end());
    for (const std::string& document : documents) {
      for (int i = 0; i < pages_per_document; ++i) {
        testing::add_page(state, document + std::to_string(i), "U" + document + std::to_string(i),
                          "P" + document + std::to_string(i), document);
      }
    }
  }

  DesignResult<LocalNetPages> run() { return project_local_nets(state, design, stage); }

  std::vector<std::string> row_names() const {
    std::vector<std::string> names;
    for (const auto& row : state.graph.local_net_occurrences) names.push_back(row.display_name + "@" + std::string(row.page_occurrence_ref));
    return names;
  }
};

TEST(LocalNets, ANetCoveredByAnotherOfItsPageIsLeftOut) {
  CompiledNetRow empty = local_net("E", "d1", {});
  empty.items.push_back(compiled_design::CompiledNetItem{.kind = "wire"});  // no drawing element: no evidence
  Projection p({local_net("N1", "d1", {}, {"w1", "w2"}), local_net("N2", "d1", {}, {"w2", "w1"}),
                local_net("S", "d1", {}, {"w3"}), local_net("B", "d1", {}, {"w3", "w4"}), empty,
                local_net("O", "d2", {}, {"w1", "w2"})});
  ASSERT_TRUE(p.run());
  EXPECT_EQ(p.row_names(), (std::vector<std::string>{"N1@Pd10", "B@Pd10", "O@Pd20"}));
  EXPECT_EQ(p.stage.linked_nets, (std::vector<std::string>{"N1", "B", "O"}));
  EXPECT_EQ(recount(p.state), p.state.graph_string_bytes);
}

TEST(LocalNets, EveryTerminalIsEvidenceEvenWithAllItsPartsEmpty) {
  CompiledNetRow first = local_net("N1", "d1", {});
  CompiledNetRow second = local_net("N2", "d1", {});
  first.terminals.edit().resize(1);
  second.terminals.edit().resize(1);
  second.terminals.edit()[0].id = "other";
  Projection p({first, second});
  ASSERT_TRUE(p.run());
  EXPECT_EQ(p.row_names(), std::vector<std::string>{"N1@Pd10"});
  // Each evidence key is "terminal" and five separators, 13 bytes: with room for exactly the
  // header and the two keys, the first terminal row (23 + 3 + 4 bytes) is the charge refused.
  project::DesignLimits limits;
  limits.total_generated_string_bytes = 100 + 2 * 13;
  Projection exact({first, second}, limits);
  EXPECT_EQ(exact.run().error().structured(),
            R"(LimitExceeded { phase: "compiled_schematic_graph_projection", resource: "total_generated_string_bytes", actual: 156, limit: 126, source_identity: None })");
}

TEST(LocalNets, ComparisonsAreChargedBeforeTheyAreMade) {
  // a is held by three nets and b by five: the net {a, b} is compared with the two others of a's
  // bucket, for each of its two keys.
  std::vector<CompiledNetRow> nets = {local_net("X", "d", {}, {"a", "b"}), local_net("A1", "d", {}, {"a", "z1"}),
                                      local_net("A2", "d", {}, {"a", "z2"})};
  for (int i = 0; i < 4; ++i) nets.push_back(local_net("B" + std::to_string(i), "d", {}, {"b", "y" + std::to_string(i)}));
  Projection measured(nets);
  ASSERT_TRUE(measured.run());
  EXPECT_EQ(measured.state.candidate_test_count, 4u);

  // Five nets of one key: the first stands for the other four, and each of them yields that
  // one candidate alone, 4 comparisons in all.
  std::vector<CompiledNetRow> same;
  for (int i = 0; i < 5; ++i) same.push_back(local_net("S" + std::to_string(i), "d", {}, {"k"}));
  Projection five(same);
  ASSERT_TRUE(five.run());
  EXPECT_EQ(five.row_names(), std::vector<std::string>{"S0@Pd0"});
  EXPECT_EQ(five.state.candidate_test_count, 4u);

  // Every pair of five keys: each net's smallest bucket holds four nets, so each is charged three
  // comparisons for each of its two keys, 60 in all over 20 index entries, though none covers
  // another.
  std::vector<CompiledNetRow> pairs;
  for (char a = 'a'; a < 'e'; ++a) {
    for (char b = static_cast<char>(a + 1); b <= 'e'; ++b) {
      pairs.push_back(local_net(std::string{a, b}, "d", {}, {std::string(1, a), std::string(1, b)}));
    }
  }
  project::DesignLimits limits;
  limits.name_resolution_candidate_tests = 60;
  Projection exact(pairs, limits);
  ASSERT_TRUE(exact.run());
  EXPECT_EQ(exact.stage.linked_nets.size(), 10u);
  limits.name_resolution_candidate_tests = 59;
  Projection over(pairs, limits);
  EXPECT_EQ(over.run().error().structured(),
            R"(LimitExceeded { phase: "compiled_schematic_graph_projection", resource: "local_net_redundancy_candidate_tests", actual: 60, limit: 59, source_identity: None })");

  limits.name_resolution_candidate_tests = 13;  // 14 evidence keys in all
  Projection too_many(nets, limits);
  EXPECT_EQ(too_many.run().error().structured(),
            R"(LimitExceeded { phase: "compiled_schematic_graph_projection", resource: "local_net_redundancy_index_entries", actual: 14, limit: 13, source_identity: None })");
}

TEST(LocalNets, TheSearchYieldsCandidatesLinearlyInTheMembersOfOneBus) {
  // Every member of a bus holds the bus's drawing elements and nothing else: each is covered by
  // the first, and the comparisons charged grow with the members, not with their pairs.
  for (const int members : {1000, 2000}) {
    std::vector<CompiledNetRow> nets;
    for (int i = 0; i < members; ++i) nets.push_back(local_net("D" + std::to_string(i), "d", {}, {"bus", "label", "port"}));
    Projection p(nets);
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.row_names(), std::vector<std::string>{"D0@Pd0"});
    EXPECT_EQ(p.state.candidate_test_count, 3u * (members - 1));
  }
}

// The nets left are those of the rule itself, over every pair: a net goes when another net of
// its page holds all of its evidence and more, or the same and comes earlier.
TEST(LocalNets, TheNetsLeftAreThoseNoOtherNetCovers) {
  std::mt19937 random(7);
  std::vector<CompiledNetRow> nets;
  std::vector<std::set<std::string>> evidence;
  for (int i = 0; i < 300; ++i) {
    std::vector<std::string> items;
    const int count = static_cast<int>(random() % 4);
    for (int k = 0; k < count; ++k) items.push_back("e" + std::to_string(random() % 6));
    nets.push_back(local_net("N" + std::to_string(i), random() % 2 ? "d1" : "d2", {}, items));
    evidence.emplace_back(items.begin(), items.end());
  }
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    bool covered = evidence[i].empty();
    for (std::size_t j = 0; j < nets.size() && !covered; ++j) {
      covered = j != i && nets[j].physical_document_ids == nets[i].physical_document_ids &&
                std::ranges::includes(evidence[j], evidence[i]) && (j < i || evidence[i].size() < evidence[j].size());
    }
    if (!covered) expected.push_back(nets[i].id);
  }
  Projection p(nets);
  ASSERT_TRUE(p.run());
  EXPECT_EQ(p.stage.linked_nets, expected);
  EXPECT_GT(expected.size(), 10u);
}

TEST(LocalNets, ABusMemberOfSeveralPagesIsRefusedEvenWhenRedundant) {
  CompiledNetRow bus = local_net("N", "d1", {});
  bus.physical_document_ids.push_back("d2");
  bus.endpoints.push_back(compiled_design::CompiledNetEndpoint{.role = "bus_member", .element_id = "e"});
  Projection p({bus});
  EXPECT_EQ(p.run().error().structured(),
            R"(Contract { schema: "norvex_tembly.compiled_schematic_graph.a0", reason: "physical-local nets must belong to exactly one physical page" })");
}

TEST(LocalNets, SharedElementsHarnessPortsAndBusMembersAreAggregate) {
  CompiledNetRow a = local_net("A", "d", {"R1"}, {"shared"});
  CompiledNetRow b = local_net("B", "d", {"R2"}, {"shared", "own"});
  b.endpoints.push_back(compiled_design::CompiledNetEndpoint{.role = "harness_port", .element_id = "hp", .object_id = "ho"});
  CompiledNetRow c = local_net("C", "d", {"R3"});
  c.endpoints.push_back(compiled_design::CompiledNetEndpoint{.role = "bus_member", .object_id = "bm"});
  Projection p({a, b, c});
  ASSERT_TRUE(p.run());
  EXPECT_EQ(p.stage.aggregate_seen, (std::set<std::pair<std::string, std::string>>{
                                        {"d", "shared"}, {"d", "hp"}, {"d", "ho"}, {"d", "bm"}}));
}

TEST(LocalNets, RowsTakeTheirIdsFromTheirTerminalsOrElsewiseFromTheirDrawings) {
  CompiledNetRow terminals = local_net("VCC", "d", {"x", "y"});
  terminals.aliases = {"A", "B"};
  CompiledNetRow drawn = local_net("W", "d", {}, {"w2", "owned", "w1", "w1", "agg"});
  drawn.items.push_back(compiled_design::CompiledNetItem{.kind = "port", .element_id = "port"});
  drawn.items.push_back(compiled_design::CompiledNetItem{.kind = "wire", .element_id = "gone", .removed = true});
  CompiledNetRow nothing = local_net("Z", "e", {}, {"owned"});
  CompiledNetRow other = local_net("O", "d", {}, {"agg", "o2"});
  Projection p({terminals, drawn, nothing, other}, {}, 2);
  p.stage.terminal_ids = {{"VCC.x", "T2"}, {"VCC.y", "T10"}};
  p.state.component_owned_drawings.insert(TextPairView("d", "owned"));
  p.state.component_owned_drawings.insert(TextPairView("e", "owned"));
  const auto before = p.state.graph_string_bytes;
  auto pages = p.run();
  ASSERT_TRUE(pages);
  EXPECT_EQ(p.row_names(), (std::vector<std::string>{"VCC@Pd0", "VCC@Pd1", "W@Pd0", "W@Pd1", "O@Pd0", "O@Pd1"}));
  ASSERT_EQ(pages->terminal_net_page_order.size(), 8u);
  EXPECT_EQ(pages->terminal_net_page_order[0], (TextPairView("VCC", "Pd0")));
  EXPECT_EQ(pages->terminal_net_page_order[1], (TextPairView("VCC", "Pd1")));

  // The ids are those derived from the topology: terminal ids in byte order, or the drawing
  // selectors of what neither a component nor aggregate connectivity owns.
  GraphProjectionState fresh = projection_state();
  const auto derived = [&](std::string_view topology) {
    return identity::source::derive_graph_row_id(fresh, identity::StableIdentityKind::LocalNetOccurrence,
                                         "sch.local_net_occurrence", core::parse_json_strict(topology).value())
        .value();
  };
  const auto& rows = p.state.graph.local_net_occurrences;
  EXPECT_EQ(rows[0].id, derived(R"({"terminal_occurrence_refs":["T10d0","T2d0"],"page_occurrence_ref":"Pd0"})"));
  EXPECT_EQ(rows[2].id, derived("{\"graphical_selectors\":[\"sch.dwg_scene\\u001fw1\",\"sch.dwg_scene\\u001fw2\"],"
                                "\"page_occurrence_ref\":\"Pd0\"}"));
  EXPECT_EQ(rows[0].aliases, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(std::get<std::string>(*rows[0].source_identity.find("sch.source_key.compiled_net")), "VCC");
  for (const auto& terminal : p.state.graph.terminal_occurrences) {
    EXPECT_EQ(terminal.local_net_occurrence_ref, terminal.page_occurrence_ref == "Pd0" ? rows[0].id : rows[1].id);
  }
  EXPECT_EQ(recount(p.state), p.state.graph_string_bytes);
  EXPECT_GT(p.state.graph_string_bytes, before);
}

TEST(LocalNets, TheDrawingLinksGetEachNetsDrawnMembersWithTheirHashes) {
  using compiled_design::CompiledNetEndpoint;
  using compiled_design::CompiledNetItem;
  CompiledNetRow net = local_net("N", "d", {}, {"w1"});
  for (const CompiledNetEndpoint& endpoint : {
           CompiledNetEndpoint{.role = "port", .element_id = "pe", .object_id = "po"},  // drawn by its object
           CompiledNetEndpoint{.role = "power_port", .element_id = "pp"},               // no object: its element
           CompiledNetEndpoint{.role = "harness_port", .element_id = "hp"},             // drawn by none
           CompiledNetEndpoint{.role = "pin", .object_id = "po2"},                      // no element: its object
           CompiledNetEndpoint{.role = "sheet_entry", .element_id = "s", .object_id = "s"},
           CompiledNetEndpoint{.role = "pin"},                                           // nothing to draw
       }) {
    net.endpoints.push_back(endpoint);
  }
  for (const CompiledNetItem& item : {CompiledNetItem{.kind = "wire", .element_id = "gone", .removed = true},
                                      CompiledNetItem{.kind = "harness_entry", .element_id = "he"},
                                      CompiledNetItem{.kind = "junction", .object_id = "j"}}) {
    net.items.push_back(item);
  }
  Projection p({net, local_net("M", "d", {}, {"w2"})}, {}, 2);
  ASSERT_TRUE(p.run());
  using Drawn = std::tuple<std::string, std::string, std::string, bool>;
  EXPECT_EQ(p.stage.drawn_members, (std::vector<Drawn>{{"N", "pe", "po", true}, {"N", "pp", "pp", true},
                                                        {"N", "po2", "po2", true}, {"N", "s", "s", true},
                                                        {"N", "w1", "w1", true}, {"N", "j", "j", true},
                                                        {"M", "w2", "w2", true}}));
}

// The nets left out are sifted after every candidate's members are listed: each net left
// registers, draws and sizes its terminal rows by its own members, and no member of a net left
// out is registered.
TEST(LocalNets, EachNetLeftRegistersDrawsAndSizesItsOwnMembers) {
  using compiled_design::CompiledNetEndpoint;
  CompiledNetRow covered = local_net("R", "d", {}, {"w1"});  // S holds w1 and more
  CompiledNetRow s = local_net("S", "d", {}, {"w1", "w2"});
  s.endpoints.push_back(CompiledNetEndpoint{.role = "port", .element_id = "pe", .object_id = "po"});
  s.endpoints.push_back(CompiledNetEndpoint{.role = "power_port"});  // a terminal row, though nothing is drawn
  s.endpoints.push_back(CompiledNetEndpoint{.role = "harness_port", .element_id = "hp"});  // no terminal row
  CompiledNetRow t = local_net("T", "d", {"R1"}, {"w3"});
  t.endpoints.push_back(CompiledNetEndpoint{.role = "pin", .element_id = "po"});  // S's port object
  CompiledNetRow later = t;  // the same evidence as T, after it
  later.id = "T2";
  Projection p({covered, s, t, later});
  ASSERT_TRUE(p.run());
  EXPECT_EQ(p.stage.linked_nets, (std::vector<std::string>{"S", "T"}));
  using Drawn = std::tuple<std::string, std::string, std::string, bool>;
  EXPECT_EQ(p.stage.drawn_members, (std::vector<Drawn>{{"S", "pe", "po", true}, {"S", "w1", "w1", true},
                                                        {"S", "w2", "w2", true}, {"T", "po", "po", true},
                                                        {"T", "w3", "w3", true}}));
  // The port's object is met by two nets left, and a harness port is aggregate: w1 and w3 are
  // each one net's.
  EXPECT_EQ(p.stage.aggregate_seen, (std::set<std::pair<std::string, std::string>>{{"d", "po"}, {"d", "hp"}}));
  using Sized = std::tuple<std::string, std::size_t, std::size_t>;
  EXPECT_EQ(p.stage.sized_nets, (std::vector<Sized>{{"S", 0, 2}, {"T", 1, 0}}));
}

// Each net left is handed on with its id, its page's document and that document's page
// occurrences, read from the net and the projection's pages, the texts with their own hashes.
TEST(LocalNets, TheNetsLeftAreHandedOnWithTheirDocumentsAndPages) {
  Projection p({local_net("A", "d", {"R1"}), local_net("B", "e", {}, {"w"}), local_net("C", "d", {}, {"x"})}, {}, 2);
  ASSERT_TRUE(p.run());
  using Placed = std::tuple<std::string, std::string, std::vector<std::string>, bool>;
  const std::vector<std::string> d_pages = {"Pd0", "Pd1"};
  const std::vector<std::string> e_pages = {"Pe0", "Pe1"};
  EXPECT_EQ(p.stage.placed_nets,
            (std::vector<Placed>{{"A", "d", d_pages, true}, {"B", "e", e_pages, true}, {"C", "d", d_pages, true}}));
}

// A net whose page has no page occurrence is refused before any terminal row is made for it,
// after the nets before it have had theirs.
TEST(LocalNets, ANetWhosePageHasNoOccurrenceIsRefused) {
  Projection p({local_net("A", "d", {"R1"}), local_net("B", "e", {"R2"})});
  p.state.physical_page_occurrences.erase("e");
  auto pages = p.run();
  ASSERT_FALSE(pages);
  EXPECT_EQ(pages.error().structured(), invariant_failed(kGraphProjectionPhase, "physical-local net page is absent").structured());
  ASSERT_EQ(p.state.graph.terminal_occurrences.size(), 1u);
  EXPECT_EQ(p.state.graph.terminal_occurrences[0].page_occurrence_ref, "Pd0");
  EXPECT_TRUE(p.stage.linked_nets.empty());
}

TEST(LocalNets, NoPhysicalLocalNetsGiveNothing) {
  CompiledNetRow flat = local_net("F", "d", {"R1"});
  flat.scope = "compiled_flat";
  Projection p({flat});
  p.state.candidate_test_count = 9;
  auto pages = p.run();
  ASSERT_TRUE(pages);
  EXPECT_TRUE(pages->terminal_net_page_order.empty());
  EXPECT_EQ(p.state.candidate_test_count, 0u);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection_parts
