/*
 * Runs the publication of flattened nets end to end on small designs. PublicationDesign holds the
 * input and takes it through flattening, naming and publishing in that order, and the tests then
 * read the published nets. They cover grouping and ids, the refusal of a second run, the removal
 * of child ports by hierarchy mode, and the nets that labels without terminals give. Relations
 * between net ids decide which source nets form one group.
 */
#include "design/flattened/publication_parts/publish.hpp"

#include <gtest/gtest.h>

#include "design/flattened/compiler_parts/flat_test_support.hpp"
#include "design/flattened/compiler_parts/flatten.hpp"
#include "design/flattened/naming/flat_naming.hpp"

namespace norvex::design::flattened {
namespace {

using testing::endpoint;
using testing::name_source;
using testing::names_of;
using testing::physical_net;
using testing::relation;
using testing::RelationKind;
using testing::terminal;

struct PublicationDesign {
  std::vector<CompiledNet> nets;
  std::vector<physical_hierarchy::PhysicalDocument> documents;
  std::vector<physical_hierarchy::PhysicalSheetSymbol> symbols;
  std::vector<SheetInterfaceEntry> entries;
  project::ProjectOptions options;
  project::DesignLimits limits;

  // The three steps build on one another: flattening makes the groups, naming works on that
  // result, and publishing reads both. An error of any step ends the run and is returned, so a
  // test that calls value() needs all three to succeed. The context refers to this object's own
  // lists and options, which live through the call.
  DesignResult<FlatConnectivity> publish(const std::vector<testing::Relation>& relations) {
    auto flat = flatten_connectivity(limits, nets, {}, relations, options.effective_hierarchy_mode);
    if (!flat) return flat;
    if (auto r = name_flattened_nets(limits, *flat, nets, {}, {}, {}); !r) return std::unexpected(r.error());
    const PublicationContext context{documents, symbols, entries, &options, nullptr};
    if (auto r = publish_flattened_nets(*flat, nets, {}, context, limits); !r) return std::unexpected(r.error());
    return flat;
  }
};

// Gives a net one label and one terminal, both made from the net id, so that nets of equal name
// still have different parts. The id is moved into the net first, which is why the later lines
// read net.net_id and not id.
CompiledNet labelled_net(std::string id, std::string name, std::vector<std::string> documents) {
  CompiledNet net = physical_net(std::move(id), name, std::move(documents));
  net.name_source = name_source(name, 1);
  net.endpoints = {endpoint("net_label", name, net.net_id + ":label")};
  net.terminals = {terminal("R" + net.net_id, "1", net.net_id + ":terminal:0")};
  return net;
}

TEST(PublishFlattenedNets, GroupsArePublishedOrderedAndIdentifiedOnce) {
  PublicationDesign design;
  design.options.effective_hierarchy_mode = "GLOBAL";
  for (const char* id : {"P1", "P2"}) {
    physical_hierarchy::PhysicalDocument document;
    document.id = id;
    design.documents.push_back(document);
  }
  design.nets = {labelled_net("a", "N1", {"P1"}), labelled_net("b", "N10", {"P1"}), labelled_net("c", "N2", {"P2"}),
                 labelled_net("d", "N1", {"P2"})};
  // The relation joins a and d, so four source nets make three groups. The joined group comes out
  // last, although N1 is before N10 and N2 as plain text.
  auto flat = design.publish({relation("a", "d", RelationKind::PowerRelative)}).value();
  EXPECT_EQ(names_of(flat.published_nets), (std::vector<std::string>{"N10", "N2", "N1"}));
  // The number in the id is the position in the published list, so ids depend on the final order
  // and can be given only once it is settled.
  EXPECT_EQ(flat.published_nets[0].net_id, "compiled_net:0:N10");
  EXPECT_EQ(flat.published_nets[2].net_id, "compiled_net:2:N1");
  EXPECT_EQ(flat.published_nets[2].source_net_ids, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(flat.published_totals.compiled_nets, 3u);
  // Joining loses no terminal: each of the four source nets brings one, and the group of a and d
  // keeps two.
  EXPECT_EQ(flat.published_totals.terminals, 4u);
  // Equal counts mean that all generated text counted in this run was charged by publication.
  EXPECT_EQ(flat.publication_generated_string_bytes, flat.counters.total_generated_string_bytes);

  const PublicationContext context{design.documents, {}, {}, &design.options, nullptr};
  // The second call gets no source nets and still fails with the invariant error, so the refusal
  // rests on flat itself.
  EXPECT_EQ(publish_flattened_nets(flat, {}, {}, context, {}).error().structured(),
            invariant_failed(kPublicationPhase, "flattened nets were already published").structured());
}

TEST(PublishFlattenedNets, AnEmptyPublicationStillRunsOnce) {
  FlatConnectivity flat;
  project::ProjectOptions options;
  const PublicationContext context{{}, {}, {}, &options, nullptr};
  ASSERT_TRUE(publish_flattened_nets(flat, {}, {}, context, {}));
  EXPECT_TRUE(flat.published_nets.empty());
  EXPECT_EQ(flat.published_totals, NetUsageCounts{});
  // The published list is empty after the first run, so its being empty can't serve as the sign
  // that publication hasn't run yet.
  EXPECT_FALSE(publish_flattened_nets(flat, {}, {}, context, {}).has_value());
}

TEST(PublishFlattenedNets, ChildPortsOfAParentEntryAreRemovedInHierarchicalModes) {
  for (const char* mode : {"HIERARCHICAL", "FLAT"}) {
    PublicationDesign design;
    design.options.effective_hierarchy_mode = mode;
    physical_hierarchy::PhysicalDocument child;
    child.id = "CH";
    child.logical_document_id = "logical:1:child";
    child.parent_sheet_symbol_id = "sym";
    design.documents = {child};
    physical_hierarchy::PhysicalSheetSymbol symbol;
    // The chain that has to hold: the entry names symbol S, the symbol names the child's logical
    // document, and physical document CH carries that logical id and has a parent symbol. A break
    // at any link would leave the port without a parent entry.
    symbol.logical_sheet_symbol_id = "S";
    symbol.child_logical_document_id = "logical:1:child";
    symbol.owner_physical_document_id = "TOP";
    design.symbols = {symbol};
    // The entry is written Repeat(D) and the items are named d, so the match has to look inside
    // the repeat form and ignore case.
    design.entries = {{"S", "Repeat(D)", "", 1}};
    CompiledNet net = labelled_net("a", "D", {"CH"});
    // Both items have the same name and document and differ in kind, so the result shows that the
    // kind decides which one goes.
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
      // The port isn't lost: it moves to the removed items and carries the removed mark.
      ASSERT_EQ(published.removed_items.size(), 1u);
      EXPECT_TRUE(published.removed_items[0].removed);
    } else {
      // The same design in FLAT mode keeps the port beside the label.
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
  // Net b has a label and a harness entry but no terminal; its terminal comes from the group with
  // a. The entry is there to show which endpoints a recovered net keeps.
  label_only.endpoints = {endpoint("net_label", "SIG2", "b:label"), entry};
  CompiledNet bus_a = physical_net("c", "D[0..3]", {"P1"});
  bus_a.endpoints = {endpoint("net_label", "D[0..3]", "c:label")};
  bus_a.mutable_rare_members().bus_range = {4, 0};
  // The bus names differ in case alone and no relation joins c and d, so their becoming one net is
  // the work of publication and not of flattening.
  CompiledNet bus_b = physical_net("d", "d[0..3]", {"P1"});
  bus_b.endpoints = {endpoint("net_label", "d[0..3]", "d:label")};
  bus_b.mutable_rare_members().bus_range = {4, 0};
  design.nets = {with_pin, label_only, bus_a, bus_b};
  const auto flat = design.publish({relation("a", "b", RelationKind::PowerRelative)}).value();
  // The group of a and b, the recovered label net of b, the two bus label nets as one.
  ASSERT_EQ(flat.published_nets.size(), 3u);
  // Nets are looked up by source ids or name, since their place in the list isn't the point here.
  // Net b is a source of the group with a as well, so the full source list has to equal b alone.
  const auto recovered = std::find_if(flat.published_nets.begin(), flat.published_nets.end(),
                                      [](const CompiledNet& n) { return n.source_net_ids == std::vector<std::string>{"b"}; });
  ASSERT_NE(recovered, flat.published_nets.end());
  // One of b's two endpoints remains: the label is kept and the harness entry is left out.
  EXPECT_EQ(recovered->endpoints.size(), 1u);
  EXPECT_EQ(recovered->active_items.at(0).item_kind, "net_label");
  const auto bus = std::find_if(flat.published_nets.begin(), flat.published_nets.end(),
                                [](const CompiledNet& n) { return n.net_name == "D[0..3]"; });
  ASSERT_NE(bus, flat.published_nets.end());
  // The merged net has the spelling of c, the first of the two, and keeps the sources and label
  // endpoints of both.
  EXPECT_EQ(bus->source_net_ids, (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(bus->endpoints.size(), 2u);
}

}  // namespace
}  // namespace norvex::design::flattened
