/*
 * Exercises the net, link and field explanations and the source selection on small views that
 * first pass admission. Tests that need a state or limit the fixtures lack either edit the view
 * before admission or alter the admitted one. Refusals are checked by their full message, so
 * rewording an error or changing which check comes first shows up here. Several tests also pin the
 * budget count and the order of the results, and two compare queries that share indexes with
 * queries that build their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/internal/compiled_view/queries/field_explanation.hpp"
#include "design/internal/compiled_view/queries/link_explanation.hpp"
#include "design/views.hpp"
#include "design/internal/compiled_view/queries/source_selection.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

namespace jo = json_output;
using compilation::CompiledViewC0;
using compilation::DerivedRelationshipBudget;
using compilation::ValidatedCompiledView;
using compilation::testing::design_source;
using compilation::testing::small_view;
using compilation::testing::sys;
using compilation::testing::system_view;
using compilation::testing::uid_key;
using O = jo::SystemObjectKind;
using K = jo::SchematicObjectKind;

// Throws when admission refuses the view, so a broken fixture ends the test with the refusal's
// message before an empty result is dereferenced. The view is taken by value: a test that wants to
// go on editing its view passes a copy, as the budget test does.
ValidatedCompiledView admitted(CompiledViewC0 v) {
  auto r = compilation::check_compiled_view_c0(std::move(v), {});
  if (!r) throw std::runtime_error("view not admitted: " + r.error().message());
  return std::move(*r);
}

// Reduces a result to text, with "ok" for success, so one table can hold accepted and refused
// cases. It says nothing about the value, which needs its own expectation.
template <class T>
std::string message_of(const compile_errors::GraphContractResult<T>& r) {
  return r ? "ok" : r.error().message();
}

// Needs definition 0 to have a System source; std::get throws on another kind. Edits made through
// the reference come after admission and are not checked again, which is how tests reach states
// such as a link whose pin is missing.
jo::SystemSource& system_of(ValidatedCompiledView& v) { return std::get<jo::SystemSource>(*v.view.definitions[0].source); }

TEST(NetExplanation, FollowsTheNetThroughSystemAndBoardDefinitions) {
  const ValidatedCompiledView view = admitted(system_view());
  // The empty path with "SN" is the net in the root definition. The walk goes from there to N1 at
  // B1 and on to C1 at B1/S1, so one query meets a System source, a Design source and a definition
  // with no source.
  const auto explained = explain_net(view, {{}, "SN"});
  ASSERT_TRUE(explained) << explained.error().message();
  EXPECT_EQ(explained->primary_name, "SYS");

  ASSERT_EQ(explained->system_links.size(), 1u);
  const LinkExplanation& link = explained->system_links[0];
  EXPECT_EQ(link.effective_name, "LINK");
  EXPECT_EQ(link.connection_designator, "W1");
  EXPECT_EQ(link.system_net_binding, (QueryNetBinding{ExactNetOccurrence{{{}, "SN"}}}));
  ASSERT_EQ(link.endpoints.size(), 2u);
  // The end without a pin keeps its place in the list, so endpoint positions still match those of
  // the link.
  EXPECT_EQ(link.endpoints[1], (ExplainedLinkEndpoint{jo::NoPinEndpoint{}}));
  const EndpointExplanation& pin = std::get<PresentEndpointExplanation>(link.endpoints[0]).endpoint;
  EXPECT_EQ(pin.module, "M");
  EXPECT_EQ(pin.connector, "J1");
  EXPECT_EQ(pin.child_binding, (QueryTerminalBinding{ExactTerminalOccurrence{{{"B1"}, "T1"}}}));
  ASSERT_TRUE(pin.child_net);
  EXPECT_EQ(pin.child_net->target, (jo::NetOccurrence{{"B1"}, "N1"}));
  EXPECT_EQ(pin.child_net->name, "VCC");

  // SN reaches the board's N1, and through the sheet the child's C1, which has no source.
  ASSERT_EQ(explained->design_nets.size(), 1u);
  EXPECT_EQ(explained->design_nets[0].target, (jo::NetOccurrence{{"B1"}, "N1"}));
  EXPECT_EQ(explained->design_nets[0].naming.aliases, (std::vector<std::string>{"PWR"}));
  EXPECT_TRUE(explained->design_nets[0].naming_complete);
  ASSERT_EQ(explained->fields.size(), 1u);
  const FieldExplanation& field = explained->fields[0];
  EXPECT_EQ(field.key, (FieldKey{"root", uid_key(K::Port, "P1"), jo::SourceFieldName::Name}));
  EXPECT_EQ(field.impacts, (std::vector<FieldImpact>{{{{"B1"}, "N1"}, "C:\\proj\\board.PrjPcb", "VCC", "PG1", "PD1", "VCC", false}}));
  // With no source there is no source key to report, so the issue names just the net occurrence.
  EXPECT_EQ(explained->issues,
            (std::vector<jo::QueryIssue>{{std::nullopt, jo::NetOccurrence{{"B1", "S1"}, "C1"}, std::nullopt,
                                          "source coverage unavailable"}}));
  EXPECT_EQ(explain_net(view, {{}, "SN"}).value(), *explained);
}

// Indexes kept across the queries of one view give each net the explanation it gets alone.
TEST(NetExplanation, SharedIndexesGiveTheSameExplanations) {
  const ValidatedCompiledView view = admitted(system_view());
  QueryIndexes indexes(view);
  // SN is asked again at the end, when the indexes have already served the other nets, to show
  // that earlier queries leave nothing behind that changes an answer.
  for (const auto& target : std::vector<jo::NetOccurrence>{{{}, "SN"}, {{"B1"}, "N1"}, {{"B1", "S1"}, "C1"}, {{}, "SN"}}) {
    const auto alone = explain_net(view, target);
    ASSERT_TRUE(alone.has_value()) << target.net_ref << ": " << alone.error().message();
    EXPECT_EQ(explain_net(view, indexes, target), alone) << target.net_ref;
  }
}

TEST(NetExplanation, CollectsGapsUnpagedContextsAndViewIssuesOfTheReachedNets) {
  CompiledViewC0 v = small_view();
  auto& graph = design_source(v).schematic_graph;
  // The first gap names no net, the second names N1. Both are expected for N1, and they leave its
  // naming incomplete.
  graph.naming_gaps = {{std::nullopt, uid_key(K::NetLabel, "L1"), "unnamed label"}, {"N1", std::nullopt, "on this net"}};
  graph.fields[0].contexts.push_back({std::nullopt, "PD1", "N1", "VCC", false});
  // The issue is on C1 inside S1, not on the queried net. It is still listed because N1 reaches C1
  // through the sheet.
  v.issues = {{std::nullopt, jo::NetOccurrence{{"S1"}, "C1"}, std::nullopt, "child issue"}};
  const ValidatedCompiledView view = admitted(std::move(v));
  const auto explained = explain_net(view, {{}, "N1"}).value();
  ASSERT_EQ(explained.design_nets.size(), 1u);
  EXPECT_FALSE(explained.design_nets[0].naming_complete);
  std::vector<std::string> reasons;
  for (const auto& issue : explained.issues) reasons.push_back(issue.reason);
  // The order is part of the expectation. The root net comes first with its gaps and then its
  // unpaged context, next the child without a source, and last the issue held by the view.
  EXPECT_EQ(reasons, (std::vector<std::string>{"unnamed label", "on this net", "source page association unavailable",
                                               "source coverage unavailable", "child issue"}));
}

TEST(NetExplanation, CountsEverythingItDerivesAgainstOneBudget) {
  CompiledViewC0 v = small_view();
  // With T1 as its only member, N1 leads into no child, so the root net is all there is to walk.
  // At a limit of 1 the net uses the single unit and its field would be the second, which is
  // refused. Once the fields are cleared the count stops at 1, and reaching the limit exactly is
  // accepted.
  v.definitions[0].nets[0].members = {jo::StructuralTerminalMember{"T1"}};
  ValidatedCompiledView view = admitted(v);
  view.limits.max_endpoints = 1;
  EXPECT_EQ(message_of(explain_net(view, {{}, "N1"})), "collection_limit at /query: derived relationship count exceeds limit");
  design_source(v).schematic_graph.fields.clear();
  design_source(v).net_naming[0].origin = jo::UnavailableNamingOrigin{"no field"};
  ValidatedCompiledView bare = admitted(std::move(v));
  bare.limits.max_endpoints = 1;
  EXPECT_EQ(message_of(explain_net(bare, {{}, "N1"})), "ok");
  // An unknown net is refused while the target is resolved, ahead of any charge, so the low limit
  // plays no part in this message.
  EXPECT_EQ(message_of(explain_net(bare, {{}, "N7"})), "net unavailable in definition scope");
}

TEST(LinkExplanation, RefusesBrokenReferencesOfItsSystemSource) {
  struct Case {
    const char* name;
    std::function<void(jo::SystemSource&)> mutate;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no physical connection", [](auto& s) { s.physical_connections.clear(); }, "link physical connection unavailable"},
      {"no logical connection", [](auto& s) { s.connections.clear(); }, "logical connection unavailable"},
      {"no pin", [](auto& s) { s.pins.clear(); }, "link pin unavailable"},
      {"terminal not in child",
       [](auto& s) { s.pins[0].child_binding = jo::ExactChildTerminal{{{"B1"}, "T9"}}; },
       "terminal unavailable in definition scope"},
      {"child path broken",
       [](auto& s) { s.pins[0].child_binding = jo::ExactChildTerminal{{{"B7"}, "T1"}}; },
       "composite instance path unavailable"},
  };
  // Each case starts from a newly admitted view, so one broken reference cannot hide the next.
  // Asking through explain_net also shows that an error met inside a link reaches the caller with
  // its message unchanged.
  for (const Case& c : cases) {
    ValidatedCompiledView view = admitted(system_view());
    c.mutate(system_of(view));
    EXPECT_EQ(message_of(explain_net(view, {{}, "SN"})), c.message) << c.name;
  }
  // Names and a terminal on no net of a board.
  ValidatedCompiledView view = admitted(system_view());
  // Without a defined name the link's effective name falls back to the derived one.
  system_of(view).links[0].defined_name.reset();
  system_of(view).links[0].derived_name = "DERIVED";
  view.view.definitions[1].nets[0].members.erase(view.view.definitions[1].nets[0].members.begin());
  // The net index is derived from the members just edited, so it is cleared and rebuilt; otherwise
  // it would still place the erased terminal on its net. The query indexes are created after that
  // for the same reason.
  view.net_index.clear();
  compilation::build_definition_net_indexes(view);
  QueryIndexes indexes(view);
  const auto link = explain_system_link(view, indexes, {}, 0, system_of(view).links[0]).value();
  EXPECT_EQ(link.effective_name, "DERIVED");
  const auto& pin = std::get<PresentEndpointExplanation>(link.endpoints[0]).endpoint;
  // A terminal that exists but lies on no net is a valid answer: the binding stays exact and the
  // child net is empty. A terminal the child does not have, such as T9 above, is an error.
  EXPECT_FALSE(pin.child_net);
  EXPECT_TRUE(std::holds_alternative<ExactTerminalOccurrence>(pin.child_binding));
}

// The root places the child twice; the child authors a Text field of port Q in its own sheet,
// which the root authors too under a path written with backslashes.
CompiledViewC0 shared_field_view() {
  CompiledViewC0 v = small_view();
  // The child is already placed as S1, so with S2 its net C1 occurs twice. The field's two equal
  // contexts on C1 are there to tell what is counted from what is listed.
  v.definitions[0].instances.push_back({"S2", "child"});
  jo::DesignSource child;
  child.project_path = "C:/proj/board.PrjPcb";
  child.compile_context = jo::UnavailableCompileContext{"none"};
  child.net_naming = {{"C1", true, {}, std::nullopt, std::nullopt, jo::UnavailableNamingOrigin{"auto"}}};
  child.schematic_graph.pages = {{"CP", "sheets/c.SchDoc", "CD"}};
  child.schematic_graph.fields = {{uid_key(K::NetLabel, "Q", "sheets/c.SchDoc"), jo::SourceFieldName::Text, "X",
                                   {{"CP", "CD", "C1", "X", false}, {"CP", "CD", "C1", "X", false}}}};
  v.definitions[1].source = jo::DefinitionSource{child};
  // The root authors the same record of the same document, written with backslashes.
  design_source(v).schematic_graph.fields.push_back(
      {uid_key(K::NetLabel, "Q", "sheets\\c.SchDoc"), jo::SourceFieldName::Text, "X", {{std::nullopt, "PD1", "N1", "Y", true}}});
  return v;
}

TEST(FieldExplanation, ListsTheFieldAtEveryInstantiationOfItsDocument) {
  const ValidatedCompiledView view = admitted(shared_field_view());
  DerivedRelationshipBudget budget{0, 100};
  const FieldKey key{"child", uid_key(K::NetLabel, "Q", "sheets/c.SchDoc"), jo::SourceFieldName::Text};
  // The key names the child definition, yet the root's own context is expected too. The field is
  // followed by its document, and the two spellings of the path have to come out as one.
  const auto impacts = explain_field(view, key, budget).value();
  std::vector<jo::NetOccurrence> targets;
  for (const auto& impact : impacts) targets.push_back(impact.target);
  EXPECT_EQ(targets, (std::vector<jo::NetOccurrence>{{{}, "N1"}, {{"S1"}, "C1"}, {{"S2"}, "C1"}}));
  EXPECT_TRUE(impacts[0].removed);
  // The root has one context and S1 and S2 have two each, so 1 + 2 + 2 = 5 units are charged for
  // three listed impacts.
  EXPECT_EQ(budget.count, 5u);  // the equal contexts at one occurrence are listed once, counted twice
  EXPECT_EQ(explain_field(view, key, budget).value(), impacts);

  struct Case {
    FieldKey key;
    std::uint64_t levels;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"nowhere", key.source_key, key.field}, 64, "definition scope unavailable"},
      {{"child", key.source_key, jo::SourceFieldName::Name}, 64, "authored field unavailable"},
      {key, 3, "ok"},
      {key, 2, "collection_limit at /query: instantiated occurrence traversal exceeds limit"},
  };
  // The level cases show what the limit counts. The hierarchy is only two deep, but the root, S1
  // and S2 are three instantiated occurrences, so 3 passes and 2 is refused. Each case gets its
  // own budget, so charges from one cannot fail another.
  for (const Case& c : cases) {
    ValidatedCompiledView limited = admitted(shared_field_view());
    limited.limits.max_hierarchy_levels = c.levels;
    DerivedRelationshipBudget fresh{0, 100};
    EXPECT_EQ(message_of(explain_field(limited, c.key, fresh)), c.message);
  }
  // A limit of 2 lies below the 5 units this field needs, so the query is refused and does not
  // return a shortened list.
  DerivedRelationshipBudget tight{0, 2};
  EXPECT_EQ(message_of(explain_field(view, key, tight)), "collection_limit at /query: derived relationship count exceeds limit");
}

TEST(FieldExplanation, NeedsADesignSource) {
  const ValidatedCompiledView view = admitted(system_view());
  DerivedRelationshipBudget budget{0, 100};
  // The key is looked up in the definition it names. "sys" has a System source, so the query is
  // refused even though the board below it has this port field.
  EXPECT_EQ(message_of(explain_field(view, {"sys", uid_key(K::Port, "P1"), jo::SourceFieldName::Name}, budget)),
            "field requires Design source");
}

TEST(SourceSelection, SelectsWhatASchematicRecordTouches) {
  const ValidatedCompiledView view = admitted(small_view());
  DerivedRelationshipBudget budget{0, 100};
  const auto port = select_source(view, uid_key(K::Port, "P1"), {}, std::nullopt, budget).value();
  ASSERT_EQ(port.fields.size(), 1u);
  EXPECT_EQ(port.nets, (std::vector<jo::NetOccurrence>{{{}, "N1"}}));
  EXPECT_TRUE(port.issues.empty());
  // C1 here is a component of the root sheet, not the child's net of that name. It selects the net
  // it touches without any authored field, and the requested page is handed back in the selection.
  const auto part = select_source(view, uid_key(K::Component, "C1"), {}, "PG1", budget).value();
  EXPECT_TRUE(part.fields.empty());
  EXPECT_EQ(part.nets, (std::vector<jo::NetOccurrence>{{{}, "N1"}}));
  EXPECT_EQ(part.page_ref, "PG1");

  struct Case {
    jo::CompiledSourceKey key;
    std::vector<std::string> path;
    std::optional<std::string> page;
    const char* message;
  };
  const std::vector<Case> cases = {
      {uid_key(K::Port, "P9"), {}, std::nullopt, "source association unavailable"},
      {uid_key(K::Port, "P1"), {}, "PG9", "page reference unavailable"},
      {sys(O::Module, {1}), {}, std::nullopt, "source unavailable in owning definition"},
      {uid_key(K::Port, "P1"), {"S1"}, std::nullopt, "source unavailable in owning definition"},
      {uid_key(K::Port, "P1"), {"U1"}, std::nullopt, "composite instance path unavailable"},
  };
  // The third and fourth cases share a message for different reasons: the first of them asks a
  // Design definition for a System object, the other asks for a schematic record at S1, whose
  // definition has no source. The path U1 fails earlier, as no instance has that name.
  for (const Case& c : cases) {
    DerivedRelationshipBudget fresh{0, 100};
    EXPECT_EQ(message_of(select_source(view, c.key, c.path, c.page, fresh)), c.message);
  }
}

TEST(SourceSelection, SelectsThePinsAndLinksOfASystemObject) {
  const ValidatedCompiledView view = admitted(system_view());
  DerivedRelationshipBudget budget{0, 100};
  const auto module = select_source(view, sys(O::Module, {1}), {}, std::nullopt, budget).value();
  ASSERT_EQ(module.pins.size(), 2u);
  ASSERT_EQ(module.links.size(), 1u);
  // The expansion counts as complete although the module's pins bring the issues "no child" and
  // "no net". An issue by itself does not make a selection incomplete.
  EXPECT_TRUE(module.expansion_complete);
  EXPECT_EQ(module.nets, (std::vector<jo::NetOccurrence>{{{}, "SN"}, {{"B1"}, "N1"}}));
  std::vector<std::string> reasons;
  for (const auto& issue : module.issues) reasons.push_back(issue.reason);
  EXPECT_EQ(reasons, (std::vector<std::string>{"no child", "no net"}));

  // The connection reaches the pin at its link's present end only.
  const auto cable = select_source(view, sys(O::Connection, {5}), {}, std::nullopt, budget).value();
  ASSERT_EQ(cable.pins.size(), 1u);
  EXPECT_EQ(cable.pins[0].pin_name, "A");

  struct Case {
    jo::CompiledSourceKey key;
    std::optional<std::string> page;
    const char* message;
  };
  const std::vector<Case> cases = {
      {sys(O::Module, {9}), std::nullopt, "System source unavailable"},
      {sys(O::Module, {1}), "PG1", "System selection has no schematic page"},
      {jo::SystemDrawingSourceKey{"s.MbsDoc", "page1", 4}, "PG1", "System drawing selection has no schematic page"},
      {jo::SystemDrawingSourceKey{"s.MbsDoc", "page1", 4}, std::nullopt, "drawing source association unavailable"},
      {uid_key(K::Port, "P1"), std::nullopt, "source unavailable in owning definition"},
  };
  // The drawing key appears twice to fix the order of checks: given a page it is refused for the
  // page, and only without one does the lookup of its association decide the message.
  for (const Case& c : cases) {
    DerivedRelationshipBudget fresh{0, 100};
    EXPECT_EQ(message_of(select_source(view, c.key, {}, c.page, fresh)), c.message);
  }
  DerivedRelationshipBudget tight{0, 3};
  EXPECT_EQ(message_of(select_source(view, sys(O::Module, {1}), {}, std::nullopt, tight)),
            "collection_limit at /query: derived relationship count exceeds limit");
}

TEST(SourceSelection, UnitesTheLogicalObjectsBehindADrawingItem) {
  CompiledViewC0 v = system_view();
  const jo::SystemDrawingSourceKey item{"s.MbsDoc", "page1", 4};
  // The pin pair and the module both lead to the same link and pin. The selection is their union,
  // so two pins and one link are expected. The association's own issue follows those of the
  // selected objects and carries the drawing key as its source.
  std::get<jo::SystemSource>(*v.definitions[0].source).drawing_associations =
      std::vector<jo::SystemDrawingAssociation>{
          {item, {sys(O::PinPair, {5, 1}), sys(O::Module, {1})}, {{std::nullopt, "drawn loosely"}}}};
  const ValidatedCompiledView view = admitted(std::move(v));
  DerivedRelationshipBudget budget{0, 100};
  const auto drawn = select_source(view, item, {}, std::nullopt, budget).value();
  EXPECT_EQ(drawn.pins.size(), 2u);  // the link's pin once, though both objects select it
  EXPECT_EQ(drawn.links.size(), 1u);
  EXPECT_EQ(drawn.nets, (std::vector<jo::NetOccurrence>{{{}, "SN"}, {{"B1"}, "N1"}}));
  ASSERT_FALSE(drawn.issues.empty());
  EXPECT_EQ(drawn.issues.back(), (jo::QueryIssue{jo::SourceOccurrence{{}, item}, std::nullopt, std::nullopt, "drawn loosely"}));
  DerivedRelationshipBudget again{0, 100};
  EXPECT_EQ(select_source(view, item, {}, std::nullopt, again).value(), drawn);
}

// Indexes kept across the selections of one view give each source the selection it gets alone,
// a refusal too, and charge the budget as much.
TEST(SourceSelection, SharedIndexesGiveTheSameSelections) {
  struct Case {
    std::size_t view;
    jo::CompiledSourceKey key;
    std::optional<std::string> page;
  };
  // The number in front picks the view: 0 is the small view, 1 the System view. Each view repeats
  // its first source at the end, after a refusal and other selections have used the same indexes.
  const std::vector<Case> cases = {
      {0, uid_key(K::Port, "P1"), std::nullopt},   {0, uid_key(K::Component, "C1"), "PG1"},
      {0, uid_key(K::Port, "P1"), "PG9"},          {0, uid_key(K::Port, "P9"), std::nullopt},
      {0, uid_key(K::Port, "P1"), std::nullopt},   {1, sys(O::Module, {1}), std::nullopt},
      {1, sys(O::Connection, {5}), std::nullopt},  {1, sys(O::Module, {9}), std::nullopt},
      {1, sys(O::Module, {1}), std::nullopt},
  };
  // Both views are in the vector before a reference to either is taken, since growing the vector
  // could move its elements.
  std::vector<ValidatedCompiledView> views;
  views.push_back(admitted(small_view()));
  views.push_back(admitted(system_view()));
  for (std::size_t at = 0; at < views.size(); ++at) {
    const ValidatedCompiledView& view = views[at];
    QueryIndexes indexes(view);
    std::size_t selected = 0;
    for (const Case& c : cases) {
      if (c.view != at) continue;
      DerivedRelationshipBudget alone_budget{0, 100};
      DerivedRelationshipBudget kept_budget{0, 100};
      const auto alone = select_source(view, c.key, {}, c.page, alone_budget);
      const auto kept = select_source(view, indexes, c.key, {}, c.page, kept_budget);
      EXPECT_EQ(message_of(kept), message_of(alone));
      EXPECT_EQ(kept_budget.count, alone_budget.count);
      // A refusal has no value to compare, so equal messages and equal budget counts are all that
      // is checked for it.
      if (!alone) continue;
      ASSERT_TRUE(kept.has_value());
      EXPECT_EQ(*kept, *alone);
      ++selected;
    }
    // Guards against a table whose cases are all refused. Each view has exactly three that
    // succeed: P1 twice and C1 in the first, module 1 twice and connection 5 in the second.
    EXPECT_GE(selected, 3u);
  }
}

TEST(SourceSelection, TakesTheSystemIssuesOfWhatItSelected) {
  ValidatedCompiledView view = admitted(system_view());
  jo::SystemSource& s = system_of(view);
  s.links[0].endpoints.push_back(jo::UnresolvedEndpoint{std::nullopt, "loose end"});
  // The issues differ in how their key relates to the selected one. One without a key belongs to
  // every selection of the System, and one with a schematic key to none here. The rest go by
  // prefix: module {1} takes {1, 2, 1} and {1, 7} but not {2, 1}, while entry {1, 2} takes just
  // {1, 2, 1}.
  s.issues = {{std::nullopt, "whole system"},
              {jo::CompiledSourceKey{uid_key(K::Port, "P1")}, "schematic side"},
              {jo::CompiledSourceKey{sys(O::Pin, {1, 2, 1})}, "on the pin"},
              {jo::CompiledSourceKey{sys(O::Pin, {1, 7})}, "below the module, not listed"},
              {jo::CompiledSourceKey{sys(O::Pin, {2, 1})}, "elsewhere"}};
  struct Case {
    jo::SystemSourceKey key;
    std::vector<std::string> reasons;
    bool complete;
  };
  const std::vector<Case> cases = {
      {sys(O::Module, {1}),
       {"loose end", "no child", "no net", "whole system", "on the pin", "below the module, not listed"},
       false},
      {sys(O::Entry, {1, 2}), {"loose end", "whole system", "on the pin"}, false},
  };
  for (const Case& c : cases) {
    DerivedRelationshipBudget budget{0, 100};
    const auto selected = select_source(view, c.key, {}, std::nullopt, budget).value();
    std::vector<std::string> reasons;
    for (const auto& issue : selected.issues) reasons.push_back(issue.reason);
    EXPECT_EQ(reasons, c.reasons);
    // Both selections are incomplete here, whereas the same module without the added endpoint and
    // issues is complete in the earlier test.
    EXPECT_EQ(selected.expansion_complete, c.complete);
  }
}

}  // namespace
}  // namespace norvex::design::internal::compiled_view
