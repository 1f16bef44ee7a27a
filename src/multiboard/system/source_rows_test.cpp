// The System source rows of a small document with hand-made endpoints: module, entry, pin and
// link rows with their bindings, in the cases the bindings tell apart.

#include "multiboard/system/source_rows.hpp"

#include <gtest/gtest.h>

#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "multiboard/netlist/net_graph_pins.hpp"
#include "multiboard/project/system_identity.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::system {
namespace {

using namespace mbsdoc::testing;
namespace jo = design::internal::json_output;

// Every pin gets the same name, so rows can only be told apart by id, which is also the last part
// of the pin's key.
Json pin(std::int64_t id) { return obj({{"id", num(id)}, {"name", str("P")}}); }

// The instance is "I" for each endpoint made here, unrelated to the ids in the fixture's
// instances. An exact child terminal in the expectations therefore shows "I" because it was taken
// from the endpoint, not from the module's instance.
project::SystemEndpoint joined_endpoint(std::string key, std::optional<design::EndpointResolution> join) {
  project::SystemEndpoint row;
  row.pin_key = std::move(key);
  row.instance_id = "I";
  row.join = std::move(join);
  return row;
}

// One value serves as both terminal and net identity. Left out, neither is set, which is how the
// joins that give only a reason are made.
design::EndpointResolution join(design::EndpointReasonKind kind, std::optional<std::string> reason,
                                std::optional<std::string> terminal = std::nullopt) {
  design::EndpointResolution row;
  row.reason_kind = kind;
  row.reason = std::move(reason);
  // Copied rather than moved, because the next line reads it again.
  row.terminal_identity = terminal;
  row.net_identity = terminal;
  return row;
}

// A module of four pins with an entry, a module whose resolution is ambiguous, and a cable
// whose one pin pair joins the first pin to the cable's own pin, with hand-made endpoints.
struct SmallSystem {
  project::MultiboardProject project;
  project::SystemNetGraph graph;
  std::vector<project::SystemEndpoint> endpoints;
  std::vector<jo::StructuralInstance> instances;
  project::ModuleResolution ambiguous;

  SmallSystem() {
    // The numbers make up the keys used below: pin 111 in component 11 of module 1 is
    // "SYS\1\11\111", and the cable's own pin is "SYS\5\51\511". The pin map ties pin 111 to entry
    // 12, which gives the first pin row its entry key. The entry's defined designator is empty, so
    // the expected "J3" can only come from the calculated one. Module 2 has no components and adds
    // no pins.
    const Json logical = obj({
        {"uniqueId", str("SYS")},
        {"modules", arr({obj({{"$type", str("__logicalModule")}, {"id", num(1)}, {"designator", str("A1")},
                              {"components", arr({obj({{"id", num(11)}, {"pins", arr({pin(111), pin(112), pin(113), pin(114)})}})})},
                              {"entries", arr({obj({{"id", num(12)}, {"definedDesignator", str("")}, {"calculatedDesignator", str("J3")}})})},
                              {"entryPinMap", obj({{"map", arr({obj({{"key", num(111)}, {"value", num(12)}})})}})}}),
                         obj({{"$type", str("__logicalModule")}, {"id", num(2)}})})},
        {"connections", arr({obj({{"$type", str("__logicalCableConnection")}, {"id", num(5)}, {"designator", str("C1")},
                                  {"components", arr({obj({{"id", num(51)}, {"pins", arr({pin(511)})}})})},
                                  {"entriesConnections",
                                   arr({obj({{"id", num(6)},
                                             {"physicalConnections",
                                              arr({obj({{"$type", str("__logicalPinToPinConnection")}, {"id", num(61)},
                                                        {"pinPair", obj({{"id", num(62)}, {"pin1", num(111)}, {"pin2", num(511)}})}})})}})})}})})},
    });
    project.path = "/w/S.PrjMbd";
    prjmbd::MemoryFileProbe probe;
    // This is the project directory "/w" joined with the DocumentPath of the project text parsed
    // next, so the two have to change together.
    probe.add_file("/w/S.MbsDoc");
    project.prjmbd = prjmbd::parse_prjmbd("[Document1]\nDocumentPath=S.MbsDoc\n", std::string("/w"), std::string("S.PrjMbd"), probe);
    project.system_document = mbsdoc::load_mbsdoc(system_archive(logical, false), "S.MbsDoc");

    // The pin rows come out as 111, 112, 113, 114 and then 511. The tests index pins by this
    // order, and the per-row nets of the second test follow it too.
    const auto raw = netlist::build_net_graph_pins(*project.system_document);
    graph.pins = raw.pins;
    graph.links = raw.links;
    using K = design::EndpointReasonKind;
    // Four endpoints stand against five pins: 114 is left out to get the binding for a missing
    // endpoint. From there on an endpoint's position no longer equals its pin's row, since 511 is
    // endpoint 3 but pin row 4. The cable pin has a full join with "T9" so that the test can show
    // it is not used for a pin owned by a connection.
    endpoints = {
        joined_endpoint("SYS\\1\\11\\111", join(K::Membership, std::nullopt, "T1")),
        joined_endpoint("SYS\\1\\11\\112", join(K::Ambiguous, std::nullopt)),
        joined_endpoint("SYS\\1\\11\\113", join(K::PinSource, "")),
        joined_endpoint("SYS\\5\\51\\511", join(K::Membership, std::nullopt, "T9")),
    };
    // The id is derived from the key "SYS\1", so module 1 finds its instance by identity. Module 2
    // gets no instance, only the ambiguous resolution below.
    instances = {{project::system_identity_uuid("instance", "SYS\\1"), "B"}};
    ambiguous.module_id = {"SYS", {2}};
    ambiguous.outcome = project::ResolutionOutcome::ambiguous;
  }
};

TEST(SystemSourceRows, BindingsTellEachCaseApart) {
  const SmallSystem small;
  // The names bind to the members of SmallSystem by declaration order, so adding or reordering a
  // field there means changing this line.
  const auto& [project, graph, endpoints, instances, ambiguous] = small;
  // Only the cable pin has a net. Pin 111 stays without one, which makes the link fall back to its
  // second end.
  const auto nets = core::SortedNameMap<std::string>::from_entries({{"SYS\\5\\51\\511", "net-w"}});
  using K = design::EndpointReasonKind;

  const jo::SystemSource source = project_system_sources(project, std::vector{ambiguous}, graph, endpoints, instances, nets);
  EXPECT_EQ(source.project_path, "/w/S.PrjMbd");
  ASSERT_EQ(source.modules.size(), 2u);
  EXPECT_EQ(source.modules[0].instance_binding, jo::InstanceBinding(jo::ExactInstance{instances[0].id}));
  EXPECT_EQ(source.modules[1].instance_binding, jo::InstanceBinding(jo::Ambiguous{"Native module project resolution is ambiguous"}));
  ASSERT_EQ(source.entries.size(), 1u);
  EXPECT_EQ(source.entries[0].designator, "J3");

  // An assertion rather than an expectation, because the lines below index up to row 4.
  ASSERT_EQ(source.pins.size(), 5u);
  // One binding per pin row, in the order 111, 112, 113, 114, 511.
  const std::vector<jo::ChildBinding> bindings = {
      jo::ExactChildTerminal{{{"I"}, "T1"}},
      jo::Ambiguous{"Child terminal association is ambiguous"},
      jo::Unresolved{""},  // a present but empty reason stays empty
      jo::Unresolved{"Native module pin has no prepared child endpoint"},
      jo::NotApplicable{"Connection-owned pin has no physical child terminal"},
  };
  for (std::size_t i = 0; i < bindings.size(); ++i) EXPECT_EQ(source.pins[i].child_binding, bindings[i]) << i;
  EXPECT_TRUE(source.pins[0].entry_source_key.has_value());
  // Pin 111 has an exact child terminal and still no system net: the net is looked up in the nets
  // map, not taken from the net identity of the join.
  EXPECT_EQ(source.pins[0].system_net_binding,
            jo::NetBinding(jo::Unresolved{"Native pin has no admitted canonical System membership"}));
  EXPECT_EQ(source.pins[4].system_net_binding, jo::NetBinding(jo::ExactNet{"net-w"}));

  ASSERT_EQ(source.links.size(), 1u);
  EXPECT_EQ(source.links[0].system_net_binding, jo::NetBinding(jo::ExactNet{"net-w"}));  // the first pin with a net
  EXPECT_TRUE(std::holds_alternative<jo::PresentEndpoint>(source.links[0].endpoints[1]));
  // The path runs from the outside in: connection 5, its entries connection 6, physical connection
  // 61 and pin pair 62.
  EXPECT_EQ(source.links[0].source_key.owner_path, (std::vector<std::int32_t>{5, 6, 61, 62}));
  EXPECT_TRUE(source.drawing_associations == std::nullopt);

  // A key given twice binds its first endpoint, also where the second sits at the pin's row.
  const std::vector<project::SystemEndpoint> repeated = {joined_endpoint("SYS\\1\\11\\112", join(K::Membership, std::nullopt, "T1")),
                                                         joined_endpoint("SYS\\1\\11\\112", join(K::Membership, std::nullopt, "T2"))};
  const jo::SystemSource twice = project_system_sources(project, std::vector{ambiguous}, graph, repeated, instances, nets);
  ASSERT_EQ(twice.pins.size(), 5u);
  // Pin 112 is row 1, where the "T2" endpoint sits, so a lookup that trusted the position without
  // checking for an earlier duplicate would give "T2" here.
  EXPECT_EQ(twice.pins[1].child_binding, jo::ChildBinding(jo::ExactChildTerminal{{{"I"}, "T1"}}));
}

// A composition that gives each pin row's net reads them by row, and the link ends that are
// pins by their pin's row; what it makes is what the nets read by key make.
TEST(SystemSourceRows, NetsReadByRowAreTheNetsReadByKey) {
  const SmallSystem small;
  const auto none = project::SystemComposition::kNoSystemNet;
  project::SystemComposition composition;
  auto& system = composition.structural_graph.definitions.emplace_back();
  system.instances = small.instances;
  // The order matters: by_row below holds positions in this list, 0 for "net-a" and 1 for "net-w".
  system.nets = {{"net-a", std::nullopt, {}}, {"net-w", std::nullopt, {}}};
  struct Case {
    std::vector<std::pair<std::string, std::string>> by_key;
    // One entry per pin row, with kNoSystemNet for a pin without a net. It has to describe the
    // same nets as by_key, or the comparison below means nothing.
    std::vector<std::uint32_t> by_row;
    const char* pin_net;   // of the module's first pin
    const char* link_net;  // the first end with a net: the first pin, else the cable's
  };
  // In the first case pin 111 has "net-a", so the link takes it from its first end. In the second
  // "net-a" sits on pin 114, which is no end of the link, so pin 111 has no net and the link takes
  // "net-w" from pin 511.
  const Case cases[] = {
      {{{"SYS\\1\\11\\111", "net-a"}, {"SYS\\5\\51\\511", "net-w"}}, {0, none, none, none, 1}, "net-a", "net-a"},
      {{{"SYS\\1\\11\\114", "net-a"}, {"SYS\\5\\51\\511", "net-w"}}, {none, none, none, 0, 1}, nullptr, "net-w"},
  };
  for (const Case& c : cases) {
    const auto by_key_map = core::SortedNameMap<std::string>::from_entries(c.by_key);
    // Both forms are filled from the same case, so the composition agrees with itself.
    composition.pin_nets = by_key_map;
    composition.pin_net_positions = c.by_row;
    const jo::SystemSource by_row =
        project_system_sources(small.project, std::vector{small.ambiguous}, small.graph, small.endpoints, composition);
    const jo::SystemSource by_key = project_system_sources(small.project, std::vector{small.ambiguous}, small.graph,
                                                           small.endpoints, small.instances, by_key_map);
    // The link net labels a failure, since it differs between the cases and is never null, unlike
    // pin_net.
    EXPECT_EQ(by_row.pins, by_key.pins) << c.link_net;
    EXPECT_EQ(by_row.links, by_key.links) << c.link_net;
    EXPECT_EQ(by_row.modules, by_key.modules);
    ASSERT_EQ(by_row.pins.size(), 5u);
    // The fixed values are checked as well, because two results that were wrong in the same way
    // would still compare equal.
    if (c.pin_net != nullptr) {
      EXPECT_EQ(by_row.pins[0].system_net_binding, jo::NetBinding(jo::ExactNet{c.pin_net}));
    } else {
      EXPECT_TRUE(std::holds_alternative<jo::Unresolved>(by_row.pins[0].system_net_binding));
    }
    ASSERT_EQ(by_row.links.size(), 1u);
    EXPECT_EQ(by_row.links[0].system_net_binding, jo::NetBinding(jo::ExactNet{c.link_net}));
  }
}

}  // namespace
}  // namespace norvex::multiboard::system
