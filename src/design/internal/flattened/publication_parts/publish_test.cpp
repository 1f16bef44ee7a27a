/*
 * Runs compiled nets through flattening, naming and publication, in that order, and compares the
 * published rows, totals and errors with expected values. PublicationDesign holds the input
 * records and runs the three steps in one call. Tests that need the state between naming and
 * publication run the first two steps themselves and publish copies of the result, because one
 * FlatConnectivity can be published only once. The label recovery cases use nets that have a label
 * and a harness entry but no terminal, grouped with a net that has one.
 */
#include "design/internal/flattened/publication_parts/publish.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"
#include "design/internal/flattened/compiler_parts/flatten.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/flattened/naming/flat_naming.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::name_source;
using testing::names_of;
using testing::physical_net;
using testing::relation;
using testing::RelationKind;
using testing::terminal;

// The inputs of one design. A test fills in what it needs and leaves the rest empty or at its
// defaults, then calls publish, which can be repeated because each call builds a new
// FlatConnectivity from these members.
struct PublicationDesign {
  std::vector<CompiledNet> nets;
  std::vector<physical_hierarchy::PhysicalDocument> documents;
  std::vector<physical_hierarchy::PhysicalSheetSymbol> symbols;
  std::vector<SheetInterfaceEntry> entries;
  project::ProjectOptions options;
  project::DesignLimits limits;

  // The order is fixed: naming works on the groups that flattening made, and publication reads
  // both. The first step that fails ends the run and its error is handed on, so a test calling
  // value() on the result stops there instead of checking a half-built one. No link nets are
  // passed.
  DesignResult<FlatConnectivity> publish(const std::vector<testing::Relation>& relations) {
    auto flat = flatten_connectivity(limits, nets, {}, relations, options.effective_hierarchy_mode);
    if (!flat) return flat;
    if (auto r = name_flattened_nets(limits, *flat, nets, {}, {}, {}); !r) return platform::forward_error(r);
    // The context points at this design's own options, so the design has to outlive the
    // publication call.
    const PublicationContext context{documents, symbols, entries, &options, nullptr};
    if (auto r = publish_flattened_nets(*flat, nets, {}, context, limits); !r) return platform::forward_error(r);
    return flat;
  }
};

// A design in the GLOBAL mode with the physical documents P1 and P2.
PublicationDesign global_design_of_two_documents() {
  // Only the mode and the two document ids are set. The nets built by the tests refer to the
  // documents by these ids.
  PublicationDesign design;
  design.options.effective_hierarchy_mode = "GLOBAL";
  for (const char* id : {"P1", "P2"}) {
    physical_hierarchy::PhysicalDocument document;
    document.id = id;
    design.documents.push_back(document);
  }
  return design;
}

// Builds a net that has both a label and a terminal. Every id in it is derived from the net id, so
// net a gets a:label, a:terminal:0 and a terminal on Ra, and two such nets stay distinct when they
// land in one group.
CompiledNet labelled_net(std::string id, std::string name, std::vector<std::string> documents) {
  // The id is moved away here, so the lines below read net.net_id. The name is copied, because
  // they still need it.
  CompiledNet net = physical_net(std::move(id), name, std::move(documents));
  net.name_source = name_source(name, 1);
  net.endpoints = {endpoint("net_label", name, net.net_id + ":label")};
  net.terminals = {terminal("R" + net.net_id, "1", net.net_id + ":terminal:0")};
  return net;
}

TEST(PublishFlattenedNets, GroupsArePublishedOrderedAndIdentifiedOnce) {
  PublicationDesign design = global_design_of_two_documents();
  // Two nets share the name N1 but lie in different documents. The relation below joins a and d,
  // so four nets make three groups.
  design.nets = {labelled_net("a", "N1", {"P1"}), labelled_net("b", "N10", {"P1"}), labelled_net("c", "N2", {"P2"}),
                 labelled_net("d", "N1", {"P2"})};
  auto flat = design.publish({relation("a", "d", RelationKind::PowerRelative)}).value();
  // Names go in descending order with their digits compared as numbers: N10 comes before N2, and
  // N2 before N1. A plain text comparison would put N2 first.
  EXPECT_EQ(names_of(flat.published_nets), (std::vector<std::string>{"N10", "N2", "N1"}));
  // The published id is made from the final position and the name, so it can only be given once
  // the order is settled. N1 was first in the input and still gets index 2.
  EXPECT_EQ(flat.published_nets[0].net_id, "compiled_net:0:N10");
  EXPECT_EQ(flat.published_nets[2].net_id, "compiled_net:2:N1");
  EXPECT_EQ(flat.published_nets[2].source_net_ids, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(flat.published_totals.compiled_nets, 3u);
  // N10 and N2 bring one terminal each and the joined N1 row brings two, which makes four.
  EXPECT_EQ(flat.published_totals.terminals, 4u);
  EXPECT_EQ(flat.publication_generated_string_bytes, flat.counters.total_generated_string_bytes);

  // The second call gets no nets at all, so the refusal cannot depend on them. It rests on what
  // the first call left in flat.
  const PublicationContext context{design.documents, {}, {}, &design.options, nullptr};
  EXPECT_EQ(publish_flattened_nets(flat, {}, {}, context, {}).error().structured(),
            invariant_failed(kPublicationPhase, "flattened nets were already published").structured());
}

// The flattening keeps where each group's sources stand, and the publication reads them there:
// it publishes what it publishes when it finds every source by its id, label recoveries
// included, with the same counts, and refuses positions that do not fit the groups or the nets.
TEST(PublishFlattenedNets, SourcePositionsKeptByTheFlatteningPublishAsTheIdsDo) {
  PublicationDesign design = global_design_of_two_documents();
  // Net e has no terminal of its own but is joined to c, which has one. That makes its label a
  // candidate for recovery. Net f below has the same shape but appears in no relation.
  CompiledNet carried = physical_net("e", "N2", {"P2"});
  carried.endpoints = {endpoint("net_label", "N2", "e:label"), endpoint("harness_entry", "H", "e:entry")};
  CompiledNet lone = physical_net("f", "N7", {"P1"});
  lone.endpoints = {endpoint("net_label", "N7", "f:label"), endpoint("harness_entry", "H", "f:entry")};
  design.nets = {labelled_net("a", "N1", {"P1"}), labelled_net("b", "N10", {"P1"}), labelled_net("c", "N2", {"P2"}),
                 carried, labelled_net("d", "N1", {"P2"}), lone};
  const std::vector<testing::Relation> relations{relation("a", "d", RelationKind::PowerRelative),
                                                 relation("e", "c", RelationKind::PowerRelative)};
  // The steps are run one by one here, since the test needs the named state before publication
  // uses it up.
  auto flat = flatten_connectivity(design.limits, design.nets, {}, relations, design.options.effective_hierarchy_mode);
  ASSERT_TRUE(flat.has_value()) << flat.error().structured();
  ASSERT_TRUE(name_flattened_nets(design.limits, *flat, design.nets, {}, {}, {}).has_value());
  // The positions form one list over all groups, group after group and source after source. The
  // nets stand in the order a, b, c, e, d, f, so the group of a and d contributes 0 and 4.
  std::vector<std::uint64_t> expected_positions;
  for (const FlatGroup& group : flat->groups) {
    for (const std::string& source : group.sources) {
      const auto found = std::find_if(design.nets.begin(), design.nets.end(),
                                      [&](const CompiledNet& net) { return net.net_id == source; });
      // A source that matches no net would yield 6, the size of the list, and fail the comparison
      // below.
      expected_positions.push_back(static_cast<std::uint64_t>(found - design.nets.begin()));
    }
  }
  EXPECT_EQ(flat->group_source_positions, expected_positions);
  // So are the hashes of the nets' ids, in the nets' order; the publication orders the nets by
  // them as it would by hashing the ids itself.
  std::vector<std::uint32_t> expected_hashes;
  for (const CompiledNet& net : design.nets) expected_hashes.push_back(net_id_hash(net.net_id));
  EXPECT_EQ(flat->net_id_hashes, expected_hashes);
  const PublicationContext context{design.documents, {}, {}, &design.options, nullptr};
  // Both runs start from copies of the same named state, so any difference between them comes from
  // the kept lists alone. Clearing the positions and the hashes makes this run find its sources by
  // id.
  FlatConnectivity by_id = *flat;
  by_id.group_source_positions.clear();
  by_id.net_id_hashes.clear();
  ASSERT_TRUE(publish_flattened_nets(by_id, design.nets, {}, context, design.limits).has_value());
  FlatConnectivity by_position = *flat;
  ASSERT_TRUE(publish_flattened_nets(by_position, design.nets, {}, context, design.limits).has_value());
  EXPECT_EQ(by_position.published_nets, by_id.published_nets);
  EXPECT_EQ(by_position.counters, by_id.counters);
  EXPECT_EQ(by_position.published_totals, by_id.published_totals);
  // Publication empties both lists. They describe the nets as they stood for this one run and have
  // no use afterwards.
  EXPECT_TRUE(by_position.group_source_positions.empty());
  EXPECT_TRUE(by_position.net_id_hashes.empty());
  // The terminal-less label net of the group with terminals is recovered beside the group's row.
  EXPECT_TRUE(std::any_of(by_id.published_nets.begin(), by_id.published_nets.end(),
                          [](const CompiledNet& net) { return net.net_name == "N2" && net.terminals.empty(); }));

  struct Refusal {
    const char* name;
    std::vector<std::uint64_t> positions;
    const char* reason;
  };
  // The list keeps its right length, so it passes the alignment check and is refused only when
  // label recovery looks up the position. With six nets the last valid position is 5, and this one
  // is 6.
  std::vector<std::uint64_t> past_the_nets = expected_positions;
  past_the_nets.back() = design.nets.size();
  for (const Refusal& r : std::initializer_list<Refusal>{
           {"one position short", {expected_positions.begin(), expected_positions.end() - 1},
            "flattened group source positions are not aligned"},
           {"a position past the nets", past_the_nets, "label recovery references an unknown source net"}}) {
    // Each refusal gets a fresh copy, so neither case sees what the other left behind.
    FlatConnectivity refused = *flat;
    refused.group_source_positions = r.positions;
    const auto published = publish_flattened_nets(refused, design.nets, {}, context, design.limits);
    ASSERT_FALSE(published.has_value()) << r.name;
    EXPECT_EQ(published.error().structured(), invariant_failed(kPublicationPhase, r.reason).structured()) << r.name;
  }
}

// A caller that hands its own list over as spent gets the same publication, and each net keeps its
// rows, names and documents but none of its naming facts; every group is emptied. A list that is
// not the one read is left as it was.
TEST(PublishFlattenedNets, SpentNetsLoseTheirNamingFactsAsTheirGroupsArePublished) {
  PublicationDesign design = global_design_of_two_documents();
  CompiledNet carried = physical_net("e", "N2", {"P2"});
  carried.endpoints = {endpoint("net_label", "N2", "e:label"), endpoint("harness_entry", "H", "e:entry")};
  design.nets = {labelled_net("a", "N1", {"P1"}), labelled_net("b", "N10", {"P1"}), labelled_net("c", "N2", {"P2"}),
                 carried, labelled_net("d", "N1", {"P2"})};
  // The naming facts are spread over different nets, so that the checks after publication have
  // something to see released. The hidden pin name set below is the counterexample: it sits beside
  // the harness candidates but has to survive.
  design.nets[0].scalar_merge_name_sources = {{"N1", local_scalar::MergeKind::Port}};
  design.nets[1].visited_objects = {{"b:port", 7, compiled_net::kPortInterface}};
  compiled_net::HarnessNameCandidate candidate;
  candidate.harness_candidate_value = "H";
  design.nets[2].mutable_rare_members().harness_name_candidates = {candidate};
  design.nets[2].mutable_rare_members().hidden_pin_names = {"VCC"};
  const std::vector<testing::Relation> relations{relation("a", "d", RelationKind::PowerRelative),
                                                 relation("e", "c", RelationKind::PowerRelative)};
  auto named = flatten_connectivity(design.limits, design.nets, {}, relations, design.options.effective_hierarchy_mode);
  ASSERT_TRUE(named.has_value()) << named.error().structured();
  ASSERT_TRUE(name_flattened_nets(design.limits, *named, design.nets, {}, {}, {}).has_value());

  const PublicationContext kept_context{design.documents, {}, {}, &design.options, nullptr};
  // The reference run, with no list handed over as spent. The two later runs are compared with it.
  FlatConnectivity kept = *named;
  ASSERT_TRUE(publish_flattened_nets(kept, design.nets, {}, kept_context, design.limits).has_value());

  // The nets are copied first because this run changes them in place. The same vector is both read
  // and handed over, which is the condition for the release.
  std::vector<CompiledNet> spent_nets = design.nets;
  PublicationContext spent_context = kept_context;
  spent_context.spent_physical_nets = spent_nets;
  FlatConnectivity spent = *named;
  ASSERT_TRUE(publish_flattened_nets(spent, spent_nets, {}, spent_context, design.limits).has_value());
  EXPECT_EQ(spent.published_nets, kept.published_nets);
  EXPECT_EQ(spent.counters, kept.counters);
  EXPECT_EQ(spent.published_totals, kept.published_totals);
  ASSERT_EQ(spent.groups.size(), kept.groups.size());
  // An emptied group stays in the list as a default one, so the number of groups does not change.
  for (const FlatGroup& group : spent.groups) EXPECT_EQ(group, FlatGroup{});
  ASSERT_EQ(spent_nets.size(), design.nets.size());
  for (std::size_t n = 0; n < spent_nets.size(); ++n) {
    const CompiledNet& net = spent_nets[n];
    // The expected net is the untouched original after release_naming_facts. Comparing whole nets
    // also shows that nothing else was lost. The separate checks below make sure the release
    // really cleared these facts, which the comparison alone would not show.
    CompiledNet expected = design.nets[n];
    compiled_net::release_naming_facts(expected);
    EXPECT_EQ(net, expected) << net.net_id;
    EXPECT_FALSE(net.name_source) << net.net_id;
    EXPECT_TRUE(net.scalar_merge_name_sources.empty()) << net.net_id;
    EXPECT_TRUE(net.visited_objects.empty()) << net.net_id;
    EXPECT_TRUE(net.harness_name_candidates().empty()) << net.net_id;
  }
  EXPECT_EQ(spent_nets[2].hidden_pin_names(), (std::vector<std::string>{"VCC"}));

  // Copies of the nets are read, so the list handed over is not the one read.
  std::vector<CompiledNet> own = design.nets;
  PublicationContext other_context = kept_context;
  other_context.spent_physical_nets = own;
  FlatConnectivity other = *named;
  ASSERT_TRUE(publish_flattened_nets(other, design.nets, {}, other_context, design.limits).has_value());
  EXPECT_EQ(other.published_nets, kept.published_nets);
  EXPECT_EQ(other.groups, kept.groups);
  EXPECT_EQ(own, design.nets);
}

TEST(PublishFlattenedNets, AnEmptyPublicationStillRunsOnce) {
  FlatConnectivity flat;
  project::ProjectOptions options;
  const PublicationContext context{{}, {}, {}, &options, nullptr};
  ASSERT_TRUE(publish_flattened_nets(flat, {}, {}, context, {}));
  EXPECT_TRUE(flat.published_nets.empty());
  EXPECT_EQ(flat.published_totals, NetUsageCounts{});
  // The first run published no rows, yet the second is still refused. An empty published_nets is
  // thus no sign that publication has not run.
  EXPECT_FALSE(publish_flattened_nets(flat, {}, {}, context, {}).has_value());
}

TEST(PublishFlattenedNets, ChildPortsOfAParentEntryAreRemovedInHierarchicalModes) {
  for (const char* mode : {"HIERARCHICAL", "FLAT"}) {
    PublicationDesign design;
    design.options.effective_hierarchy_mode = mode;
    // The ids tie the records together: the symbol names the child's logical document, and the
    // entry names the symbol S.
    physical_hierarchy::PhysicalDocument child;
    child.id = "CH";
    child.logical_document_id = "logical:1:child";
    child.parent_sheet_symbol_id = "sym";
    design.documents = {child};
    physical_hierarchy::PhysicalSheetSymbol symbol;
    symbol.logical_sheet_symbol_id = "S";
    symbol.child_logical_document_id = "logical:1:child";
    symbol.owner_physical_document_id = "TOP";
    design.symbols = {symbol};
    // The entry says Repeat(D) and the items below are called d. The removal in HIERARCHICAL mode
    // thus has to look inside the Repeat form and ignore case.
    design.entries = {{"S", "Repeat(D)", "", 1}};
    CompiledNet net = labelled_net("a", "D", {"CH"});
    // The label and the port share name and document and differ only in kind, so the test shows
    // that the entry stands for the port and not for the label.
    for (const char* kind : {"net_label", "port"}) {
      CompiledNetItem item;
      item.item_id = std::string("a:") + kind;
      item.item_kind = kind;
      item.item_name = "d";
      item.item_physical_document = "CH";
      net.active_items.push_back(item);
    }
    design.nets = {net};
    const auto flat = design.publish({}).value();
    const CompiledNet& published = flat.published_nets.at(0);
    if (std::string_view(mode) == "HIERARCHICAL") {
      ASSERT_EQ(published.active_items.size(), 1u);
      EXPECT_EQ(published.active_items[0].item_kind, "net_label");
      // The port is not dropped: it moves to removed_items and is marked as removed. In FLAT mode
      // both items stay active.
      ASSERT_EQ(published.removed_items.size(), 1u);
      EXPECT_TRUE(published.removed_items[0].removed);
    } else {
      EXPECT_EQ(published.active_items.size(), 2u) << mode;
    }
  }
}

TEST(PublishFlattenedNets, LabelNetsOfTerminalGroupsAreRecoveredAndBusLabelNetsCoalesced) {
  PublicationDesign design;
  design.options.effective_hierarchy_mode = "GLOBAL";
  physical_hierarchy::PhysicalDocument document;
  document.id = "P1";
  design.documents = {document};
  CompiledNet with_pin = labelled_net("a", "SIG", {"P1"});
  CompiledNet label_only = physical_net("b", "SIG2", {"P1"});
  CompiledEndpoint entry = endpoint("harness_entry", "H", "b:entry");
  label_only.endpoints = {endpoint("net_label", "SIG2", "b:label"), entry};
  // The bus nets have labels only, and no relation names them. Their names differ just in case.
  CompiledNet bus_a = physical_net("c", "D[0..3]", {"P1"});
  bus_a.endpoints = {endpoint("net_label", "D[0..3]", "c:label")};
  bus_a.mutable_rare_members().bus_range = {4, 0};
  CompiledNet bus_b = physical_net("d", "d[0..3]", {"P1"});
  bus_b.endpoints = {endpoint("net_label", "d[0..3]", "d:label")};
  bus_b.mutable_rare_members().bus_range = {4, 0};
  design.nets = {with_pin, label_only, bus_a, bus_b};
  const auto flat = design.publish({relation("a", "b", RelationKind::PowerRelative)}).value();
  // The group of a and b, the recovered label net of b, the two bus label nets as one.
  ASSERT_EQ(flat.published_nets.size(), 3u);
  // The row of the whole group also lists b among its sources, so only an exact match on b alone
  // finds the recovered row.
  const auto recovered = std::find_if(flat.published_nets.begin(), flat.published_nets.end(),
                                      [](const CompiledNet& n) { return n.source_net_ids == std::vector<std::string>{"b"}; });
  ASSERT_NE(recovered, flat.published_nets.end());
  // Only the label is recovered, and the harness entry of b is left out.
  EXPECT_EQ(recovered->endpoints.size(), 1u);
  EXPECT_EQ(recovered->active_items.at(0).item_kind, "net_label");
  const auto bus = std::find_if(flat.published_nets.begin(), flat.published_nets.end(),
                                [](const CompiledNet& n) { return n.net_name == "D[0..3]"; });
  ASSERT_NE(bus, flat.published_nets.end());
  // The folded row keeps the spelling of c, the first of the two, along with the sources and the
  // endpoints of both.
  EXPECT_EQ(bus->source_net_ids, (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(bus->endpoints.size(), 2u);
}

}  // namespace
}  // namespace norvex::design::internal::flattened
