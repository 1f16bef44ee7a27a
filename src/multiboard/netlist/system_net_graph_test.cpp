// The system net graph over small documents: links and shared board nets closed into nets,
// names through harness far ends, loops reported once per pin, and the joins of module pins to
// the nets of a hand-made board behind a lookup that counts its calls.

#include <gtest/gtest.h>

#include <map>

#include "multiboard/netlist/child_join_index.hpp"
#include "multiboard/netlist/closure.hpp"
#include "multiboard/netlist/net_graph_pins.hpp"
#include "multiboard/netlist/net_graph_test_support.hpp"
#include "multiboard/netlist/system_net_graph.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::netlist {
namespace {

using namespace mbsdoc::testing;
using namespace netlist::testing;
using project::ChildJoinReason;

ObjectId path_id(const std::vector<std::int32_t>& path) { return {"SYS", mbsdoc::ObjectIdPath(path.begin(), path.end())}; }

project::NetGraphPin keyed_pin(ObjectId pin, ObjectId module, std::optional<std::string> net) {
  project::NetGraphPin row;
  row.pin_id = pin;
  row.owner_id = module;
  project::ChildNetJoin join;
  join.pin_id = pin;
  join.module_id = module;
  join.member_path = "B/B.PrjPcb";
  join.net_key = "N1";
  join.net_name = std::move(net);
  join.unresolved = false;
  join.reason = ChildJoinReason::joined;
  row.child_join = join;
  return row;
}

TEST(NetlistClosure, LinksChainAndSharedBoardNetsJoinWithinOneModuleOnly) {
  const ObjectId a = path_id({1, 1, 1}), b = path_id({1, 1, 2}), c = path_id({1, 1, 3}), d = path_id({1, 1, 4});
  std::vector<project::NetGraphPin> pins(4);
  for (std::size_t i = 0; i < 4; ++i) pins[i].pin_id = std::vector{d, c, b, a}[i];
  std::vector<project::NetGraphLink> links(2);
  links[0].id = path_id({9, 1});
  links[0].members = {a, b, c};
  links[0].name = "L";
  links[1].id = path_id({9, 2});
  links[1].members = {c, d};
  links[1].name = "L";
  auto nets = close_system_nets(pins, links, {});
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].pins, (std::vector{d, c, b, a}));  // input pin order
  EXPECT_EQ(nets[0].links, (std::vector{links[0].id, links[1].id}));
  EXPECT_EQ(nets[0].names.size(), 2u);  // same name, two link ids

  // Two pins of one module on one named board net: one net with the key once. The same net
  // through a second module stays apart; an unnamed board net joins nothing.
  const ObjectId m1 = path_id({1}), m2 = path_id({2});
  std::vector<project::NetGraphPin> keyed = {keyed_pin(path_id({1, 5, 1}), m1, "SIG"), keyed_pin(path_id({1, 5, 2}), m1, "SIG"),
                                             keyed_pin(path_id({2, 5, 1}), m2, "SIG"), keyed_pin(path_id({2, 5, 2}), m2, std::nullopt)};
  project::ChildNetFacts facts;
  facts.label = "B/B.PrjPcb";
  facts.net_key = "N1";
  facts.net_name = "SIG";
  facts.name_sources = {{"SIG_LABEL", "L1", "OBJ", project::NameSourceKind::net_label}};
  nets = close_system_nets(keyed, {}, std::vector{facts});
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[0].pins.size(), 2u);
  ASSERT_EQ(nets[0].child_net_keys.size(), 1u);
  EXPECT_EQ(nets[0].child_net_keys[0].module_id, m1);
  EXPECT_EQ(nets[1].pins, std::vector{path_id({2, 5, 1})});
  ASSERT_EQ(nets[1].names.size(), 2u);
  EXPECT_EQ(nets[1].names[0].name, "SIG");
  EXPECT_EQ(nets[1].names[1].name, "SIG_LABEL");
  EXPECT_EQ(nets[1].index, 1u);
}

// Modules' pins on one board net, chained by links into one system net: every module's key
// reaches the same board-net facts, so the board net's two names come once per module, after
// as many distinct stored names, fewer or more than a short list holds; with sixteen the board
// net's first name is the one that fills it.
TEST(NetlistClosure, ManyNameCandidatesOfOneNetAreKeptOnceInFirstOrder) {
  for (const std::int32_t modules : {15, 16, 17, 30}) {
    std::vector<project::NetGraphPin> pins;
    std::vector<project::NetGraphLink> links;
    std::vector<std::string> expected;
    for (std::int32_t m = 1; m <= modules; ++m) {
      pins.push_back(keyed_pin(path_id({m, 5, 1}), path_id({m}), "SIG"));
      pins.back().snapshot_name = "S" + std::to_string(m);
      expected.push_back("S" + std::to_string(m));
      if (m > 1) {
        links.emplace_back();
        links.back().id = path_id({90, m});
        links.back().members = {path_id({m - 1, 5, 1}), path_id({m, 5, 1})};
      }
    }
    expected.insert(expected.end(), {"SIG", "SIG_LABEL"});
    project::ChildNetFacts facts;
    facts.label = "B/B.PrjPcb";
    facts.net_key = "N1";
    facts.net_name = "SIG";
    facts.name_sources = {{"SIG_LABEL", "L1", "OBJ", project::NameSourceKind::net_label}};
    const auto nets = close_system_nets(pins, links, std::vector{facts});
    ASSERT_EQ(nets.size(), 1u);
    EXPECT_EQ(nets[0].child_net_keys.size(), static_cast<std::size_t>(modules));
    std::vector<std::string> names;
    for (const project::NetNameCandidate& candidate : nets[0].names) names.push_back(candidate.name);
    EXPECT_EQ(names, expected) << modules << " modules";
  }
}

TEST(NetlistClosure, ClosureGroupsKeepTheFirstEndpointOfEachMemberKey) {
  project::SystemEndpoint joined;
  joined.pin_key = "SYS\\1\\2\\3";
  joined.join = design::EndpointResolution{};
  joined.join->terminal_identity = "T";
  joined.join->net_identity = "N";
  project::SystemEndpoint unjoined;
  unjoined.pin_key = "SYS\\1\\2\\4";
  ClosureGroups groups{{"g", {&joined, &unjoined, &joined}}, {"empty", {}}};
  const std::vector<std::string> keys = {"missing", "g", "empty", "g"};
  const auto result = next_closure_groups(keys, groups);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].members, (std::vector<NetMemberKey>{{"SYS\\1\\2\\3", "T", "N"}}));
  EXPECT_TRUE(groups.empty());
}

// Module 2's pin 211 is linked to harness pin 511, whose internal pair leads to 513 ("FAR");
// harness 6 pairs its own two system pins 611 and 612 with each other, a loop.
Json harness_system() {
  const Json module = obj({{"$type", str("__logicalModule")},
                           {"id", num(2)},
                           {"components", arr({obj({{"id", num(21)}, {"pins", arr({pin(211, {{"ExternalNetName", "OLD"}})})}})})},
                           {"entries", arr({obj({{"id", num(22)}})})},
                           {"entryPinMap", obj({{"map", arr({obj({{"key", num(211)}, {"value", num(22)}})})}})}});
  const Json harness = obj({
      {"$type", str("__logicalHarnessConnection")},
      {"id", num(5)},
      {"components", arr({obj({{"id", num(51)},
                               {"pins", arr({pin(511, {{"ExternalNetName", "MID"}}), pin(513, {{"ExternalNetName", "FAR"}})})}})})},
      {"entries", arr({obj({{"id", num(52)}, {"isInterConnection", boolean(true)}}), obj({{"id", num(53)}})})},
      {"entryPinMap", obj({{"map", arr({obj({{"key", num(511)}, {"value", num(52)}}), obj({{"key", num(513)}, {"value", num(53)}})})}})},
      {"entriesConnections",
       arr({obj({{"id", num(60)}, {"entry1", num(22)}, {"entry2", num(52)},
                 {"physicalConnections", arr({pin_pair(61, "__logicalPinToPinConnection", 211, 511)})}})})},
      {"connectionEntriesConnections",
       arr({obj({{"id", num(70)}, {"physicalConnections", arr({pin_pair(71, "__logicalInternalConnection", 511, 513)})}})})},
  });
  const Json loop = obj({
      {"$type", str("__logicalHarnessConnection")},
      {"id", num(6)},
      {"components", arr({obj({{"id", num(61)},
                               {"pins", arr({pin(611, {{"ExternalNetName", "A"}}), pin(612, {{"ExternalNetName", "B"}})})}})})},
      {"entries", arr({obj({{"id", num(62)}, {"isSystem", boolean(true)}})})},
      {"entryPinMap", obj({{"map", arr({obj({{"key", num(611)}, {"value", num(62)}}), obj({{"key", num(612)}, {"value", num(62)}})})}})},
      {"connectionEntriesConnections",
       arr({obj({{"id", num(80)}, {"physicalConnections", arr({pin_pair(81, "__logicalInternalConnection", 611, 612)})}})})},
  });
  return obj({{"uniqueId", str("SYS")}, {"modules", arr({module})}, {"connections", arr({harness, loop})}});
}

TEST(NetGraphPins, NamesFollowHarnessFarEndsAndLoopsAreReportedOncePerPin) {
  const mbsdoc::MbsDocument document = load(harness_system());
  const NetGraphPins rows = build_net_graph_pins(document);
  std::map<std::string, std::optional<std::string>> resolved;
  for (const auto& pin : rows.pins) resolved[mbsdoc::format_object_id(pin.pin_id)] = pin.resolved_snapshot_name;
  EXPECT_EQ(resolved.at("SYS\\2\\21\\211"), "FAR");
  EXPECT_EQ(resolved.at("SYS\\5\\51\\513"), "FAR");
  EXPECT_EQ(resolved.at("SYS\\6\\61\\611"), std::nullopt);
  EXPECT_EQ(rows.pins.front().snapshot_name, "OLD");
  ASSERT_EQ(rows.diagnostics.size(), 2u);  // the loop's two pins, each once though links asked too
  EXPECT_EQ(rows.diagnostics[0].message,
            "the ExternalNetName of system pin SYS\\6\\61\\611 resolves through a harness far-end chain that returns to itself");
  EXPECT_EQ(rows.diagnostics[1].object_id, "SYS\\6\\61\\612");
  // The pin-to-pin link carries its pins' resolved names; the harness's internal pairs are links too.
  ASSERT_EQ(rows.links.size(), 3u);
  EXPECT_EQ(rows.links[0].name, "FAR/MID");  // the harness side keeps its own name: its entry is not a system one
  EXPECT_EQ(rows.links[0].name_flag, 1);
  ASSERT_EQ(rows.connections.size(), 2u);
  ASSERT_EQ(rows.connections[0].entries.size(), 2u);
  EXPECT_EQ(rows.connections[0].entries[0].linked_pins, 1u);
}

TEST(NetGraphPins, EachPinListsTheLinksThatNameItInLinkOrder) {
  const mbsdoc::MbsDocument document = load(harness_system());
  const NetGraphPins rows = build_net_graph_pins(document);
  ASSERT_EQ(rows.links.size(), 3u);
  std::map<std::string, std::vector<ObjectId>> links_of;
  for (const auto& pin : rows.pins) links_of[mbsdoc::format_object_id(pin.pin_id)] = pin.links;
  // 511 ends the pin-to-pin pair and starts the harness's internal one; 513 and 612 end one each.
  EXPECT_EQ(links_of.at("SYS\\5\\51\\511"), (std::vector{rows.links[0].id, rows.links[1].id}));
  EXPECT_EQ(links_of.at("SYS\\2\\21\\211"), (std::vector{rows.links[0].id}));
  EXPECT_EQ(links_of.at("SYS\\5\\51\\513"), (std::vector{rows.links[1].id}));
  EXPECT_EQ(links_of.at("SYS\\6\\61\\612"), (std::vector{rows.links[2].id}));
}

TEST(SimpleUppercaseText, MapsOneCharacterToOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"connector", "CONNECTOR"},
      {"\u0131", "I"},             // dotless i takes its simple mapping
      {"\u00df", "\u00df"},        // sharp s has only a full mapping
      {"\u1f80", "\u1f88"},        // Greek with ypogegrammeni adds 8
      {"\u1fb3", "\u1fbc"},        // and adds 9
      {"\u00e9t\u00e9", "\u00c9T\u00c9"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(simple_uppercase_text(in), out) << in;
}

// Parameter names are matched by this comparison: it must agree with the upper-cased texts,
// including texts of different lengths in bytes and texts one of which is a prefix.
TEST(SimpleUppercaseText, ComparesTwoTextsAsTheirUppercaseForms) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"SourceId", "sourceid", true},
      {"SourceId", "SourceIds", false},
      {"SourceIds", "SourceId", false},
      {"", "", true},
      {"s\u0131ze", "SIZE", true},           // the two-byte dotless i against one byte
      {"\u00df", "SS", false},               // no simple mapping to two letters
      {"\u1f80x", "\u1f88X", true},
      {"\u00e9t\u00e9", "\u00c9T\u00c8", false},
      {"Connector", "CONNECTOR", true},
      {"Connector", "CONNECTOS", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_simple_uppercase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(same_simple_uppercase(c.a, c.b), simple_uppercase_text(c.a) == simple_uppercase_text(c.b)) << c.a;
  }
}

class CountingLookup : public ChildCompileLookup {
 public:
  std::expected<const project::PreparedChildDefinition*, ChildCompileError> compile(std::string_view path) override {
    ++calls;
    if (child && path == "/w/Power/Power.PrjPcb") return &*child;
    return std::unexpected(ChildCompileError{ChildCompileError::NotPrepared{}});
  }
  std::optional<project::PreparedChildDefinition> child;
  int calls = 0;
};

Json connector_module(std::int64_t module, std::initializer_list<Json> pins) {
  return obj({{"$type", str("__logicalModule")},
              {"id", num(module)},
              {"components", arr({obj({{"id", num(module * 10 + 1)},
                                       {"parameters", parameters({{"SourceId", "CMP1"}, {"ParentSourceId", "DOC1"}}, module * 1000)},
                                       {"pins", Json::array(Json::Array(pins))}})})}});
}

project::ModuleResolution resolved_to_power(std::int32_t module) {
  project::ModuleResolution resolution;
  resolution.module_id = path_id({module});
  prjmbd::PrjMbdMember member;
  member.normalized_path = "Power/Power.PrjPcb";
  member.resolved_path = "/w/Power/Power.PrjPcb";
  resolution.resolved = member;
  resolution.outcome = project::ResolutionOutcome::resolved;
  return resolution;
}

TEST(SystemNetGraph, ModulePinsJoinTheirBoardNetsOnce) {
  const Json logical = obj({{"uniqueId", str("SYS")},
                            {"modules", arr({connector_module(1, {pin(111, {{"SourceId", "P1"}, {"ExternalNetName", "SIG"}}),
                                                                  pin(112, {{"SourceId", "P1"}}),
                                                                  pin(113, {{"sourceid", "P2"}, {"ExternalNetName", "X"}})}),
                                             connector_module(2, {pin(211, {{"SourceId", "P1"}, {"ExternalNetName", "SIG"}})}),
                                             obj({{"$type", str("__logicalModule")}, {"id", num(3)},
                                                  {"components", arr({obj({{"id", num(31)}, {"pins", arr({pin(311, {})})}})})}})})}});
  const mbsdoc::MbsDocument document = load(logical);
  CountingLookup lookup;
  lookup.child = project::PreparedChildDefinition{
      "/w/Power/Power.PrjPcb", "d", board_with_connector({{"P1", "SIG"}, {"P2", "LONE", 1}})};
  const std::vector resolutions = {resolved_to_power(1), resolved_to_power(2)};
  const project::SystemNetGraph graph = build_system_net_graph(&document, resolutions, lookup);

  EXPECT_EQ(lookup.calls, 1);  // one board behind two modules
  ASSERT_EQ(graph.pins.size(), 5u);
  EXPECT_EQ(graph.pins[0].child_join->reason, ChildJoinReason::joined);
  EXPECT_EQ(graph.pins[0].child_join->net_name, "SIG");
  EXPECT_EQ(graph.pins[1].child_join->reason, ChildJoinReason::pin_not_found);  // second pin of one SourceId
  EXPECT_EQ(graph.pins[2].child_join->net_key, "LONE");
  EXPECT_EQ(graph.pins[2].child_join->net_name, std::nullopt);  // one pin alone counts as unnamed
  EXPECT_EQ(graph.pins[3].child_join->reason, ChildJoinReason::joined);
  EXPECT_EQ(graph.pins[4].child_join->reason, ChildJoinReason::module_unresolved);
  EXPECT_FALSE(graph.complete);

  std::vector<std::string> messages;
  for (const auto& diagnostic : graph.diagnostics) {
    if (diagnostic.code.fixed() >= MultiboardCode::child_compile_failed) messages.push_back(diagnostic.message);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "no child pin in Power/Power.PrjPcb for system pin SYS\\1\\11\\112 (pin_not_found)",
                          "system pin SYS\\1\\11\\113 stores 'X'; the child net is now None",
                      }));
  EXPECT_EQ(graph.child_nets.size(), 2u);  // SIG once though two modules reach it
  ASSERT_EQ(graph.modules.size(), 3u);
  EXPECT_EQ(graph.modules[2].member_path, std::nullopt);
  // Module 1's SIG and module 2's SIG stay two nets; LONE is unnamed and joins nothing.
  EXPECT_EQ(graph.nets.size(), 2u);

  // With the board gone: one compile failure for the member path, every pin of both modules.
  CountingLookup failing;
  const project::SystemNetGraph failed = build_system_net_graph(&document, resolutions, failing);
  std::size_t compile_failures = 0;
  for (const auto& diagnostic : failed.diagnostics) {
    if (diagnostic.code == MultiboardDiagnosticCode(MultiboardCode::child_compile_failed)) {
      ++compile_failures;
      EXPECT_EQ(diagnostic.message, "child project Power/Power.PrjPcb did not compile (compile)");
    }
  }
  EXPECT_EQ(compile_failures, 1u);
  EXPECT_EQ(failed.pins[3].child_join->reason, ChildJoinReason::child_compile_failed);
}

// A board that gives no join index is told once per member path with why in brackets: a member
// without a file on disk is "missing"; a board that was not prepared, or whose connector pin
// names a net that is no flat net of its compile, did not "compile".
TEST(SystemNetGraph, ABoardWithoutAJoinIndexTellsWhy) {
  const Json logical =
      obj({{"uniqueId", str("SYS")}, {"modules", arr({connector_module(1, {pin(111, {{"SourceId", "P1"}})})})}});
  const mbsdoc::MbsDocument document = load(logical);
  struct Case {
    const char* what;
    bool on_disk;
    bool prepared;
    const char* net_scope;
    const char* why;
  };
  const Case cases[] = {
      {"no file on disk", false, true, "compiled_flat", "missing"},
      {"not prepared", true, false, "compiled_flat", "compile"},
      {"pin off the flat nets", true, true, "compiled_hierarchical", "compile"},
  };
  for (const Case& c : cases) {
    CountingLookup lookup;
    if (c.prepared) {
      lookup.child = project::PreparedChildDefinition{"/w/Power/Power.PrjPcb", "d", board_with_connector({{"P1", "SIG"}})};
      lookup.child->design.compiled_design.nets.front().scope = c.net_scope;
    }
    project::ModuleResolution resolution = resolved_to_power(1);
    if (!c.on_disk) resolution.resolved->resolved_path.reset();
    const project::SystemNetGraph graph = build_system_net_graph(&document, std::vector{resolution}, lookup);
    std::vector<std::string> failures;
    for (const auto& diagnostic : graph.diagnostics) {
      if (diagnostic.code == MultiboardDiagnosticCode(MultiboardCode::child_compile_failed)) {
        failures.push_back(diagnostic.message);
      }
    }
    EXPECT_EQ(failures, std::vector<std::string>{"child project Power/Power.PrjPcb did not compile (" +
                                                 std::string(c.why) + ")"})
        << c.what;
    ASSERT_EQ(graph.pins.size(), 1u) << c.what;
    EXPECT_EQ(graph.pins[0].child_join->reason, ChildJoinReason::child_compile_failed) << c.what;
  }
}

// Pins are found by their id's key text, so a repeated id finds the first pin of that id: the
// second row joins through the first pin's SourceId, already claimed, and keeps its own name.
TEST(SystemNetGraph, ARepeatedPinIdJoinsThroughTheFirstPinOfThatId) {
  const Json logical = obj({{"uniqueId", str("SYS")},
                            {"modules", arr({connector_module(1, {pin(111, {{"SourceId", "P2"}, {"ExternalNetName", "A"}}),
                                                                  pin(111, {{"SourceId", "P1"}, {"ExternalNetName", "B"}})})})}});
  const mbsdoc::MbsDocument document = load(logical);
  CountingLookup lookup;
  lookup.child = project::PreparedChildDefinition{"/w/Power/Power.PrjPcb", "d", board_with_connector({{"P1", "SIG"}, {"P2", "LONE"}})};
  const project::SystemNetGraph graph = build_system_net_graph(&document, std::vector{resolved_to_power(1)}, lookup);
  ASSERT_EQ(graph.pins.size(), 2u);
  EXPECT_EQ(graph.pins[0].child_join->pin_source_id, "P2");
  EXPECT_EQ(graph.pins[0].child_join->reason, ChildJoinReason::joined);
  EXPECT_EQ(graph.pins[1].child_join->pin_source_id, "P2");
  EXPECT_EQ(graph.pins[1].child_join->reason, ChildJoinReason::pin_not_found);
  EXPECT_EQ(graph.pins[1].snapshot_name, "B");
}

TEST(SystemNetGraph, WithoutADocumentIsEmptyAndIncomplete) {
  CountingLookup lookup;
  const auto graph = build_system_net_graph(nullptr, {}, lookup);
  EXPECT_TRUE(graph.pins.empty() && graph.nets.empty() && graph.diagnostics.empty());
  EXPECT_FALSE(graph.complete);
}

}  // namespace
}  // namespace norvex::multiboard::netlist
