/*
 * Checks the rules a compiled view must keep by breaking small fixture views in known ways and
 * comparing the exact refusal text. The view tests go through one admission helper, so they pin
 * both what is refused and which rule answers first when several are broken. The later tests call
 * the helpers below admission directly: source key checks, the text store and hash index for
 * finding repeated keys, and the resolution of paths and targets to nets. Data mostly runs from a
 * fixture through a table row's change to a fresh admission, so a row leaves nothing behind for
 * the next.
 */
#include "design/internal/compiled_view/validation/view_validation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/internal/compiled_view/validation/definition_scopes.hpp"
#include "design/internal/compiled_view/validation/source_key_checks.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

namespace jo = json_output;
using compilation::CompiledViewC0;
using compilation::testing::design_source;
using compilation::testing::small_view;
using compilation::testing::uid_key;
using compilation::testing::sys;
using compilation::testing::system_source;
using compilation::testing::system_view;

// Gives "ok" or the refusal's message, so one string comparison covers both outcomes, and a
// reworded message fails the tables below. The view is taken by value: a caller that still needs
// its view passes it as an lvalue and keeps its own copy.
std::string admit(CompiledViewC0 v, const project::ContractLimits& limits = {}) {
  auto r = compilation::check_compiled_view_c0(std::move(v), limits);
  return r ? "ok" : r.error().message();
}

TEST(CompiledViewValidation, AdmitsSoundViews) {
  // A view needs its root definition: the structural graph's gate refuses a graph without one.
  EXPECT_EQ(admit(CompiledViewC0{}), "root definition unavailable");
  // The tables below change these two fixtures one step at a time. Their messages mean something
  // only while the unchanged fixtures are admitted, so look here first when many rows fail
  // together.
  EXPECT_EQ(admit(small_view()), "ok");
  EXPECT_EQ(admit(system_view()), "ok");
}

// The small view with a second field, of port P2 on N1, and the naming rows of N2 and N1 in that
// order: rows to be found at other positions than the first.
CompiledViewC0 view_with_second_rows() {
  // The result must itself be sound, since the "second rows" case admits it as it stands. Each
  // added row therefore brings whatever the rules ask of it.
  CompiledViewC0 v = small_view();
  auto& f = design_source(v).schematic_graph.fields;
  // The copy keeps the first field's contexts, so both fields stand on the same net and page.
  // Without the new key on the next line this would be a duplicate authored field.
  f.push_back(f[0]);
  f[1].source_key = uid_key(jo::SchematicObjectKind::Port, "P2");
  // A net needs a naming row; N2 without the one inserted below would be refused with "missing net
  // naming row".
  v.definitions[0].nets.push_back({"N2", std::nullopt, {}});
  auto& naming = design_source(v).net_naming;
  // Inserting at the front moves N1's row from index 0 to index 1. The cases that use this view
  // reach N1 through net_naming[1].
  naming.insert(naming.begin(), {"N2", false, {}, std::nullopt, std::nullopt, jo::UnavailableNamingOrigin{"open"}});
  return v;
}

// A row that breaks one rule shows that the rule exists; a row that breaks two shows which is
// answered first. Read together, the messages fix the order: components, terminals, pages, naming
// rows, authored fields, winning fields, source bindings, naming gaps. Moving a check in the
// validation can change an answer here even though the same views are refused.
TEST(CompiledViewValidation, RefusesEachBrokenDesignRule) {
  using K = jo::SchematicObjectKind;
  struct Case {
    // Printed when a row fails, because several rows share one message and the message alone would
    // not tell which broke.
    const char* name;
    // Works on the whole view by reference, so a row may also replace it altogether, as those
    // built on view_with_second_rows do.
    std::function<void(CompiledViewC0&)> mutate;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty component ref", [](auto& v) { design_source(v).components[0].instance_ref = ""; },
       "duplicate component info"},
      {"unknown component", [](auto& v) { design_source(v).components[0].instance_ref = "X"; },
       "exact instance reference unavailable"},
      {"repeated terminal", [](auto& v) { design_source(v).terminals.push_back({"T1", "1", std::nullopt}); },
       "duplicate terminal info"},
      {"unknown terminal", [](auto& v) { design_source(v).terminals[0].terminal_ref = "X"; },
       "exact terminal reference unavailable"},
      {"repeated page", [](auto& v) { design_source(v).schematic_graph.pages.push_back({"PG1", "b", "PD2"}); },
       "duplicate page identity"},
      {"naming row short",
       [](auto& v) { v.definitions[0].nets.push_back({"N2", std::nullopt, {}}); }, "missing net naming row"},
      {"Text on a port", [](auto& v) { design_source(v).schematic_graph.fields[0].field = jo::SourceFieldName::Text; },
       "wrong Name/Text field family"},
      {"context net", [](auto& v) { design_source(v).schematic_graph.fields[0].contexts[0].net_ref = "X"; },
       "exact net reference unavailable"},
      {"context page", [](auto& v) { design_source(v).schematic_graph.fields[0].contexts[0].page_ref = "X"; },
       "page reference unavailable"},
      {"context foreign document",
       [](auto& v) { design_source(v).schematic_graph.fields[0].contexts[0].physical_document_key = "PD9"; },
       "page/source ownership mismatch"},
      {"field twice",
       [](auto& v) {
         // Key and field name both stay those of the first field, and that is the repeat.
         // Appending a vector's own element is well defined even when the vector has to grow.
         auto& f = design_source(v).schematic_graph.fields;
         f.push_back(f[0]);
       },
       "duplicate authored field"},
      {"generated winner",
       [](auto& v) { std::get<jo::KnownNamingOrigin>(design_source(v).net_naming[0].origin).kind = jo::NamingOriginKind::Generated; },
       "non-authored origin has winning field"},
      {"winner missing",
       [](auto& v) {
         // The winner keeps its source key and changes only its field name. That is enough to find
         // no authored field, so the look-up goes by key and name together.
         std::get<jo::KnownNamingOrigin>(design_source(v).net_naming[0].origin).winning_field->field =
             jo::SourceFieldName::Text;
       },
       "winning field unavailable"},
      {"winner elsewhere",
       [](auto& v) {
         // N2 gets a naming row as well, so the missing row rule passes. Its row is a copy of N1's
         // and names the same winner, which exists but has no context on N2; existing is not
         // enough, a winner must stand on the net it names.
         v.definitions[0].nets.push_back({"N2", std::nullopt, {}});
         design_source(v).net_naming.push_back(design_source(v).net_naming[0]);
         design_source(v).net_naming[1].net_ref = "N2";
       },
       "winning field does not contribute to named net"},
      {"empty origin reason",
       [](auto& v) { design_source(v).net_naming[0].origin = jo::UnavailableNamingOrigin{""}; },
       "empty naming origin reason"},
      {"binding repeats field",
       [](auto& v) {
         // P1 is the key of the authored field. A field's context already ties that key to its
         // page and document, so a binding must not state the same association again.
         design_source(v).schematic_graph.source_bindings[0].source_key = uid_key(K::Port, "P1");
       },
       "source binding duplicates authored field association"},
      {"target twice (before lookup)",
       [](auto& v) {
         // X is also an unknown net, yet the repeat is the answer: a binding's targets are
         // compared with one another before they are looked up.
         design_source(v).schematic_graph.source_bindings[0].targets = {jo::LocalNetTarget{"X"}, jo::LocalNetTarget{"X"}};
       },
       "duplicate source electrical target"},
      {"target unknown",
       [](auto& v) { design_source(v).schematic_graph.source_bindings[0].targets = {jo::LocalTerminalTarget{"X"}}; },
       "exact terminal reference unavailable"},
      {"binding twice, other targets",
       [](auto& v) {
         // The second binding has no targets while the first has some, and they still count as one
         // binding. Targets are no part of a binding's identity.
         auto& b = design_source(v).schematic_graph.source_bindings;
         b.push_back(b[0]);
         b[1].targets = {};
       },
       "duplicate source binding"},
      {"system key on design issue",
       [](auto& v) {
         // A source key on an issue must be of the CAD kind of the definition that owns the issue;
         // here a system pin key stands in a design source.
         design_source(v).schematic_graph.issues = {{jo::CompiledSourceKey{sys(jo::SystemObjectKind::Pin, {1})}, "r"}};
       },
       "diagnostic source CAD kind contradicts owning definition"},
      {"empty local issue", [](auto& v) { design_source(v).schematic_graph.issues = {{std::nullopt, ""}}; },
       "empty local issue reason"},
      {"empty gap", [](auto& v) { design_source(v).schematic_graph.naming_gaps = {{std::nullopt, std::nullopt, ""}}; },
       "empty naming gap reason"},
      {"empty context reason", [](auto& v) { design_source(v).compile_context = jo::UnavailableCompileContext{""}; },
       "empty context reason"},
      {"empty issue", [](auto& v) { v.issues = {{std::nullopt, std::nullopt, std::nullopt, ""}}; }, "empty issue reason"},
      {"issue page without owner", [](auto& v) { v.issues = {{std::nullopt, std::nullopt, "PG1", "r"}}; },
       "issue page has no owning occurrence"},
      {"issue page unknown",
       [](auto& v) { v.issues = {{std::nullopt, jo::NetOccurrence{{}, "N1"}, "PG9", "r"}}; }, "issue page unavailable"},
      {"issue page in sourceless child",
       [](auto& v) { v.issues = {{std::nullopt, jo::NetOccurrence{{"S1"}, "C1"}, "PG1", "r"}}; },
       "issue page requires Design source"},
      {"issue target through leaf",
       [](auto& v) { v.issues = {{std::nullopt, jo::NetOccurrence{{"U1"}, "C1"}, std::nullopt, "r"}}; },
       "composite instance path unavailable"},
      // Where rows break several rules, the answer is the first rule's wherever each break
      // stands: ids are unique before they are looked up, and every field is checked before
      // fields are compared with one another.
      {"unknown component, then one twice",
       [](auto& v) { design_source(v).components = {{"X", "X"}, {"U1", "U1"}, {"U1", "U1"}}; },
       "duplicate component info"},
      {"unknown component, then an empty one",
       [](auto& v) { design_source(v).components = {{"X", "X"}, {"", "U1"}}; }, "duplicate component info"},
      {"unknown terminal, then one twice",
       [](auto& v) { design_source(v).terminals = {{"X", "1", std::nullopt}, {"T1", "1", "VCC"}, {"T1", "1", "VCC"}}; },
       "duplicate terminal info"},
      {"field twice, then a field on an unknown net",
       [](auto& v) {
         // Fields 0 and 1 are equal, while field 2 has its own key and an unknown net. The answer
         // comes from field 2, so a check that looked for repeats while walking the fields would
         // stop too early.
         auto& f = design_source(v).schematic_graph.fields;
         f.push_back(f[0]);
         f.push_back(f[0]);
         f[2].source_key = uid_key(K::Port, "P2");
         f[2].contexts[0].net_ref = "X";
       },
       "exact net reference unavailable"},
      // The fields and bindings are read first, yet what they break is answered only after
      // every rule before theirs has passed.
      {"unknown component, then a field on an unknown net",
       [](auto& v) {
         // Both breaks are look-ups that fail, one for an instance and one for a net; the
         // component's is answered because component rows come before fields.
         design_source(v).components[0].instance_ref = "X";
         design_source(v).schematic_graph.fields[0].contexts[0].net_ref = "X";
       },
       "exact instance reference unavailable"},
      {"naming row short, then a Text field on a port",
       [](auto& v) {
         // N2 has no naming row, and a Text field on a port is wrong by itself. The naming row
         // count is answered before any field's own fault.
         v.definitions[0].nets.push_back({"N2", std::nullopt, {}});
         design_source(v).schematic_graph.fields[0].field = jo::SourceFieldName::Text;
       },
       "missing net naming row"},
      {"repeated page, then a binding on an unknown terminal",
       [](auto& v) {
         // The second page repeats the id PG1 with another title and document, so the id alone
         // makes a page a duplicate.
         design_source(v).schematic_graph.pages.push_back({"PG1", "b", "PD2"});
         design_source(v).schematic_graph.source_bindings[0].targets = {jo::LocalTerminalTarget{"X"}};
       },
       "duplicate page identity"},
      {"field twice, then a binding repeating it",
       [](auto& v) {
         // The binding has the key of the very field that stands twice. Fields are compared with
         // one another before bindings are compared with fields.
         auto& f = design_source(v).schematic_graph.fields;
         f.push_back(f[0]);
         design_source(v).schematic_graph.source_bindings[0].source_key = uid_key(K::Port, "P1");
       },
       "duplicate authored field"},
      {"winner missing, then a binding on an unknown terminal",
       [](auto& v) {
         // Winning fields are settled after the authored fields and before the bindings, so the
         // unknown terminal further down is not reached.
         std::get<jo::KnownNamingOrigin>(design_source(v).net_naming[0].origin).winning_field->field =
             jo::SourceFieldName::Text;
         design_source(v).schematic_graph.source_bindings[0].targets = {jo::LocalTerminalTarget{"X"}};
       },
       "winning field unavailable"},
      {"field on an unknown page, then a binding repeating it",
       [](auto& v) {
         // The field's page is refused first, although the binding also takes the field's key.
         design_source(v).schematic_graph.fields[0].contexts[0].page_ref = "X";
         design_source(v).schematic_graph.source_bindings[0].source_key = uid_key(K::Port, "P1");
       },
       "page reference unavailable"},
      {"binding on an unknown terminal, then a second binding twice",
       [](auto& v) {
         // Bindings 0 and 2 are equal and binding 1 has an unknown target. As with the fields,
         // each binding's own check comes before bindings are compared, so the target is the
         // answer and not the repeat.
         auto& b = design_source(v).schematic_graph.source_bindings;
         b.push_back(b[0]);
         b.push_back(b[0]);
         b[1].targets = {jo::LocalTerminalTarget{"X"}};
       },
       "exact terminal reference unavailable"},
      // Bindings refused for different reasons: the first refused one decides, wherever the
      // others stand.
      {"binding on an unknown terminal, then one on an unknown instance",
       [](auto& v) {
         // Binding 0 is sound, binding 1 fails on a terminal and binding 2 on an instance.
         // Checking targets kind by kind over all bindings could answer with the instance; the
         // rule is row order.
         auto& b = design_source(v).schematic_graph.source_bindings;
         b.push_back(b[0]);
         b.push_back(b[0]);
         b[1].targets = {jo::LocalTerminalTarget{"X"}};
         b[2].targets = {jo::LocalInstanceTarget{"X"}};
       },
       "exact terminal reference unavailable"},
      {"binding on an unknown instance, then one on an unknown terminal",
       [](auto& v) {
         // The mirror of the case before: the instance fails at binding 0 and the terminal at
         // binding 2. With both orders tested, no fixed preference between target kinds can pass.
         auto& b = design_source(v).schematic_graph.source_bindings;
         b.push_back(b[0]);
         b.push_back(b[0]);
         b[0].targets = {jo::LocalInstanceTarget{"X"}};
         b[2].targets = {jo::LocalTerminalTarget{"X"}};
       },
       "exact instance reference unavailable"},
      {"binding with an empty UID, then one on an unknown net, then one repeating a field",
       [](auto& v) {
         // Three different rules are broken in three rows: key form at binding 0, a target at
         // binding 1, a field's association at binding 2. The first row decides, so each binding
         // runs through its own rules before the next is answered for.
         auto& b = design_source(v).schematic_graph.source_bindings;
         b.push_back(b[0]);
         b.push_back(b[0]);
         b[0].source_key = uid_key(K::Wire, "");
         b[1].targets = {jo::LocalNetTarget{"X"}};
         b[2].source_key = uid_key(K::Port, "P1");
       },
       "empty persisted UID"},
      {"binding twice, then an empty gap",
       [](auto& v) {
         // The empty gap would be refused on its own; repeated bindings are answered before the
         // naming gaps are read.
         auto& b = design_source(v).schematic_graph.source_bindings;
         b.push_back(b[0]);
         design_source(v).schematic_graph.naming_gaps = {{std::nullopt, std::nullopt, ""}};
       },
       "duplicate source binding"},
      // Fields and naming rows are found at any position, and only the contexts that are not
      // removed stand for their field's association.
      {"second rows", [](auto& v) { v = view_with_second_rows(); }, "ok"},
      {"N1 won by the second field",
       [](auto& v) {
         // Index 1 is N1's naming row after the insertion. P2 was copied with P1's contexts, so it
         // stands on N1 and may win there.
         v = view_with_second_rows();
         std::get<jo::KnownNamingOrigin>(design_source(v).net_naming[1].origin).winning_field->source_key =
             uid_key(K::Port, "P2");
       },
       "ok"},
      {"binding repeats the second field",
       [](auto& v) {
         // The same break as "binding repeats field", but against the field at index 1, so a
         // comparison with the first field alone would miss it.
         v = view_with_second_rows();
         design_source(v).schematic_graph.source_bindings[0].source_key = uid_key(K::Port, "P2");
       },
       "source binding duplicates authored field association"},
      {"binding repeats a removed context",
       [](auto& v) {
         // The binding is the one refused in the case before; marking the context removed is the
         // sole difference and turns the answer into "ok".
         v = view_with_second_rows();
         design_source(v).schematic_graph.fields[1].contexts[0].removed = true;
         design_source(v).schematic_graph.source_bindings[0].source_key = uid_key(K::Port, "P2");
       },
       "ok"},
      {"second naming row on an unknown net",
       [](auto& v) {
         // N2's row at index 0 resolves, so the refusal has to come from the second row. There are
         // still as many rows as nets, and the answer is the unknown net, not a missing row for
         // N1.
         v = view_with_second_rows();
         design_source(v).net_naming[1].net_ref = "X";
       },
       "exact net reference unavailable"},
  };
  // Each row starts from a new view, since a change left over from the row before would alter
  // which rule answers first.
  for (const Case& c : cases) {
    CompiledViewC0 v = small_view();
    c.mutate(v);
    EXPECT_EQ(admit(std::move(v)), c.message) << c.name;
  }
}

// Source rows that list their definition's instances and terminals in the definition's own
// order, as a built view's do, are answered as rows in any other order: every rule still
// refuses what it refuses, whether the rows are checked alone or before the text over a
// proved graph.
TEST(CompiledViewValidation, AnswersRowsInTheDefinitionsOrderAsAnyOther) {
  using Components = std::vector<jo::ComponentInfo>;
  using Terminals = std::vector<jo::TerminalInfo>;
  // Shared by the rows that vary components, so that a refusal there can come from the components
  // alone.
  const Terminals t1 = {{"T1", "1", "VCC"}};
  struct Case {
    const char* name;
    Components components;
    Terminals terminals;
    const char* message;
  };
  // The definition holds U1 and then S1. The rows cover lists that match it wholly, begin it,
  // start later, run past it or leave it at the last place. Two U1 rows are as many as the
  // instances, so equal counts prove nothing, and "T" against "T1" must be compared to its full
  // length.
  const std::vector<Case> cases = {
      {"every instance in order", {{"U1", "U1"}, {"S1", "S1"}}, t1, "ok"},
      {"every instance, other order", {{"S1", "S1"}, {"U1", "U1"}}, t1, "ok"},
      {"the first instance alone", {{"U1", "U1"}}, t1, "ok"},
      {"the last instance alone", {{"S1", "S1"}}, t1, "ok"},
      {"every instance, then one again", {{"U1", "U1"}, {"S1", "S1"}, {"S1", "S1"}}, t1, "duplicate component info"},
      {"every instance, the last one empty", {{"U1", "U1"}, {"", "S1"}}, t1, "duplicate component info"},
      {"every instance, the last one unknown", {{"U1", "U1"}, {"X", "S1"}}, t1, "exact instance reference unavailable"},
      {"one instance twice in place of two", {{"U1", "U1"}, {"U1", "U1"}}, t1, "duplicate component info"},
      {"no terminal", {{"U1", "U1"}}, {}, "ok"},
      {"the terminal, then again", {{"U1", "U1"}}, {{"T1", "1", "VCC"}, {"T1", "1", "VCC"}}, "duplicate terminal info"},
      {"the terminal by a prefix of its id", {{"U1", "U1"}}, {{"T", "1", "VCC"}}, "exact terminal reference unavailable"},
  };
  // Builds the proved graph from the view's root and definitions alone, leaving the design sources
  // out. The cases change source rows only, so the graph is accepted in each of them and value()
  // has a result to give.
  const auto structural_graph = [](const CompiledViewC0& v) {
    compiled_graph::StructuralGraphC0 g;
    g.root_definition_ref = v.root_definition_ref;
    for (const auto& d : v.definitions) g.definitions.push_back({d.id, d.instances, d.terminals, d.nets});
    return compiled_graph::render_structural_graph_c0_json(std::move(g), {}).value();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledViewC0 v = small_view();
    design_source(v).components = c.components;
    design_source(v).terminals = c.terminals;
    // Passes a copy, because the same view is needed again for the second way in.
    EXPECT_EQ(admit(v), c.message);
    // Has to be rendered before the view is moved into the next call, which takes both.
    auto proved = structural_graph(v);
    const auto over = compilation::render_compiled_view_c0_json(std::move(v), std::move(proved), {});
    // Both ways in must give the same words, so a shortcut taken for rows in the definition's
    // order or over a proved graph cannot change an answer.
    EXPECT_EQ(over ? "ok" : over.error().message(), c.message);
  }
}

// The same method for system sources: one change to a sound view for each row. Since the change
// receives just the system source, a case that also needs another net in the definition is written
// out after the loop.
TEST(CompiledViewValidation, RefusesEachBrokenSystemRule) {
  using O = jo::SystemObjectKind;
  struct Case {
    const char* name;
    std::function<void(jo::SystemSource&)> mutate;
    const char* message;
  };
  // The first row gives a pin the module's key, whose kind is wrong for a pin too; the repeat is
  // what is answered, so keys are unique over the whole source and not within one record type.
  const std::vector<Case> cases = {
      {"pin equals module key", [](auto& s) { s.pins[1].source_key = sys(O::Module, {1}); }, "duplicate System source key"},
      {"empty owner path", [](auto& s) { s.modules[0].source_key.owner_path.clear(); }, "empty System owner path"},
      {"module kind", [](auto& s) { s.connections[0].source_key.object_kind = O::Module; },
       "System source record kind mismatch"},
      {"module on leaf", [](auto& s) { s.modules[0].instance_binding = jo::ExactInstance{"X"}; },
       "exact instance reference unavailable"},
      {"entry owner", [](auto& s) { s.entries[0].owner_source_key = sys(O::Module, {9}); }, "entry owner unavailable"},
      {"entry too deep", [](auto& s) { s.entries[0].source_key.owner_path = {1, 2, 3}; },
       "System source direct owner path mismatch"},
      {"pin entry", [](auto& s) { s.pins[0].entry_source_key = sys(O::Entry, {7, 7}); }, "pin entry unavailable"},
      {"empty child path",
       [](auto& s) { s.pins[0].child_binding = jo::ExactChildTerminal{{{}, "T1"}}; }, "child binding requires child occurrence"},
      {"child terminal unknown", [](auto& s) { s.pins[0].child_binding = jo::ExactChildTerminal{{{"B1"}, "X"}}; },
       "exact terminal reference unavailable"},
      {"inexact module",
       [](auto& s) { s.modules[0].instance_binding = jo::Unresolved{"not placed"}; }, "exact child binding requires exact module"},
      {"child off net",
       [](auto& s) {
         // The path goes through B1 and then S1, so the terminal lies two levels down. SN has to
         // reach it through child nets at both levels for the binding to hold.
         s.pins[0].child_binding = jo::ExactChildTerminal{{{"B1", "S1"}, "CT1"}};
         s.pins[0].system_net_binding = jo::ExactNet{"SN"};
       },
       "ok"},
      {"physical owner path", [](auto& s) { s.physical_connections[0].source_key.owner_path = {6}; },
       "physical connection owner path mismatch"},
      {"three slots", [](auto& s) { s.links[0].endpoints.push_back(jo::NoPinEndpoint{}); },
       "link must retain exactly two endpoint slots"},
      {"empty link name", [](auto& s) { s.links[0].defined_name = ""; }, "empty link name"},
      {"endpoint pin", [](auto& s) { s.links[0].endpoints[1] = jo::PresentEndpoint{sys(O::Pin, {1, 2, 9})}; },
       "link endpoint pin unavailable"},
      {"empty endpoint reason", [](auto& s) { s.links[0].endpoints[1] = jo::UnresolvedEndpoint{std::nullopt, ""}; },
       "empty endpoint reason"},
      {"drawing logical unknown",
       [](auto& s) {
         // The association is well formed, but its logical source is a module key the system does
         // not have. A drawing association must lead back to a logical record of the same source.
         s.drawing_associations = std::vector<jo::SystemDrawingAssociation>{
             {jo::SystemDrawingSourceKey{"s.MbsDoc", "page1", 4}, {sys(O::Module, {8})}, {}}};
       },
       "drawing logical source unavailable"},
      {"schematic key on system issue",
       [](auto& s) { s.issues = {{jo::CompiledSourceKey{uid_key(jo::SchematicObjectKind::Port, "P1")}, "r"}}; },
       "diagnostic source CAD kind contradicts owning definition"},
  };
  for (const Case& c : cases) {
    CompiledViewC0 v = system_view();
    c.mutate(system_source(v));
    EXPECT_EQ(admit(std::move(v)), c.message) << c.name;
  }
  // The child terminal CT1 is reached by SN only through N1's child net, so binding it while the
  // pin's net is another fails the membership check.
  CompiledViewC0 v = system_view();
  // SN2 exists and has no members, so the pin's net resolves and the refusal can come only from
  // membership.
  v.definitions[0].nets.push_back({"SN2", std::nullopt, {}});
  system_source(v).pins[0].system_net_binding = jo::ExactNet{"SN2"};
  // The link's net is left open, so the pin's is the exact net claim being tested against the
  // child.
  system_source(v).links[0].system_net_binding = jo::Unresolved{"open"};
  EXPECT_EQ(admit(std::move(v)), "exact System binding contradicts child membership");
}

// Limits are set at a collection's count and one below it: the count itself passes, so limits are
// inclusive. Net members and pins share max_endpoints but are counted apart: 4 and 5 pass a limit
// of 5, though together they make 9. Bindings are summed instead: 10 system rows, 1 binding and 1
// target fill a limit of 12 exactly.
TEST(CompiledViewValidation, CountsCollectionsBeforeAnyRow) {
  struct Case {
    std::function<void(project::ContractLimits&)> set;
    const char* message;
  };
  const std::vector<Case> cases = {
      // Four net members; the system has five pins.
      {[](auto& l) { l.max_endpoints = 5; }, "ok"},
      {[](auto& l) { l.max_endpoints = 4; }, "collection_limit at /definitions: native pins count exceeds limit"},
      {[](auto& l) { l.max_source_pages = 0; }, "collection_limit at /definitions: source pages count exceeds limit"},
      {[](auto& l) { l.max_aliases = 0; }, "collection_limit at /definitions: aliases count exceeds limit"},
      {[](auto& l) { l.max_parameter_pairs = 0; },
       "collection_limit at /definitions: authored fields count exceeds limit"},
      // 10 system rows and the design's binding with its one target.
      {[](auto& l) { l.max_graphical_links = 12; }, "ok"},
      {[](auto& l) { l.max_graphical_links = 11; },
       "collection_limit at /definitions: source bindings count exceeds limit"},
  };
  // One view serves all the rows; the loop below changes limits only, and admit works on a copy.
  CompiledViewC0 v = system_view();
  // Adds pins 3, 4 and 5 to the fixture's two, which makes the five the cases count on. The
  // numbers must not meet existing pin keys, or the "ok" rows would be refused as duplicates.
  for (std::int32_t i = 3; i <= 5; ++i) {
    // Neither binding applies to these pins, and each says why in a reason. They need no entry,
    // net or child, so they raise the count without touching another rule.
    system_source(v).pins.push_back({sys(jo::SystemObjectKind::Pin, {1, i}), std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, jo::NotApplicable{"spare"}, jo::NotApplicable{"spare"}});
  }
  for (const Case& c : cases) {
    project::ContractLimits limits;
    c.set(limits);
    EXPECT_EQ(admit(v, limits), c.message);
  }
}

TEST(SourceKeyChecks, ApplyTheKeyRulesInOrder) {
  using K = jo::SchematicObjectKind;
  const std::string hex64(64, 'a');
  struct Case {
    jo::SchematicSourceKey key;
    const char* message;
  };
  // Where a key breaks two rules, the message shows the order: document path, then UID, then owner
  // key. The largest ordinal allowed is 2^53 - 1, up to which a double holds every integer
  // exactly; one more is refused, as is -1. The owner rows each spoil one thing: 63 digits, an
  // upper-case digit, another prefix.
  const std::vector<Case> cases = {
      {{"a", jo::SourceOrdinalLocator{std::nullopt, K::Pin, 9007199254740991}}, "ok"},
      {{"a", jo::SourceOrdinalLocator{std::nullopt, K::Pin, 9007199254740992}}, "source ordinal outside JSON-safe bounds"},
      {{"a", jo::SourceOrdinalLocator{std::nullopt, K::Pin, -1}}, "source ordinal outside JSON-safe bounds"},
      {{"", jo::PersistedUidLocator{std::nullopt, K::Pin, ""}}, "source document path is empty"},
      {{"a", jo::PersistedUidLocator{"bad", K::Pin, ""}}, "empty persisted UID"},
      {{"a", jo::PersistedUidLocator{"source:sha256:" + hex64, K::Pin, "U"}}, "ok"},
      {{"a", jo::PersistedUidLocator{"source:sha256:" + hex64.substr(1), K::Pin, "U"}}, "invalid owner source key"},
      {{"a", jo::PersistedUidLocator{"source:sha256:A" + hex64.substr(1), K::Pin, "U"}}, "invalid owner source key"},
      {{"a", jo::PersistedUidLocator{"source:sha512:" + hex64, K::Pin, "U"}}, "invalid owner source key"},
  };
  for (const Case& c : cases) {
    const auto r = validate_schematic_source_key(c.key);
    EXPECT_EQ(r ? "ok" : r.error().message(), c.message);
  }
  // Path and page are both empty here; the path is answered first, as for schematic keys.
  const auto drawing = validate_compiled_source_key(jo::SystemDrawingSourceKey{"", "", 0});
  EXPECT_EQ(drawing.error().message(), "source document path is empty");
}

// The owner key's digits are tested a word at a time: every digit passes, and a byte just
// outside either range, or with its high bit set, fails wherever it stands among the 64.
TEST(SourceKeyChecks, OwnerKeyDigitsAreLowerHexAtEveryPlace) {
  using K = jo::SchematicObjectKind;
  // Four times the sixteen digits gives the 64 the key needs, with each digit present in more than
  // one place.
  std::string digits;
  for (int i = 0; i < 4; ++i) digits += "0123456789abcdef";
  const auto check = [](const std::string& hex) {
    const auto r = validate_schematic_source_key({"a", jo::PersistedUidLocator{"source:sha256:" + hex, K::Pin, "U"}});
    return r ? std::string("ok") : r.error().message();
  };
  EXPECT_EQ(check(digits), "ok");
  // '/' and ':' lie just outside '0' to '9', and '`' and 'g' just outside 'a' to 'f'. '\xe6' is
  // 'f' with its high bit set, which a test that masks that bit would let through. '\0' does not
  // shorten the string, so the length stays 64 and the digit test must catch it.
  for (const char bad : {'/', ':', '`', 'g', 'A', 'F', ' ', '\0', '\x80', '\xe6', '\xff'}) {
    // With words of eight bytes, 0 and 7 are the ends of the first word, 8 begins the second, 31
    // ends the fourth, and 56 and 63 are the ends of the last.
    for (const std::size_t place : {0, 7, 8, 31, 56, 63}) {
      std::string hex = digits;
      hex[place] = bad;
      EXPECT_EQ(check(hex), "invalid owner source key") << static_cast<int>(bad) << " at " << place;
    }
  }
}

// Texts keep their bytes however they fall across blocks: one cut by a block's end moves whole
// into the next, one longer than a block gets a block of its own, and views of earlier texts
// hold while more are written.
TEST(KeyTexts, KeepEveryTextWhereverItIsCut) {
  KeyTexts texts;
  std::vector<std::string> expected;
  std::vector<std::string_view> early;
  for (std::size_t i = 0; i < 3000; ++i) {
    // Lengths change from text to text, so block ends fall at many offsets. Text 0 is "key0:" and
    // 120 letters, 125 bytes in all; number and letter make a text read from the wrong place show
    // up.
    std::string text = "key" + std::to_string(i) + ":" + std::string(i % 7 == 0 ? 120 : 40, static_cast<char>('a' + i % 26));
    // A single text of 307200 bytes in the middle, so ordinary texts are written both before and
    // after the one that needs its own block.
    if (i == 1500) text = std::string(300 * 1024, 'x');
    // Written in two parts, as a key made of several fields is: text 0 goes in as 62 and then 63
    // bytes. A text is what lies between two end_text calls, however many writes it took.
    texts.write(std::string_view(text).substr(0, text.size() / 2));
    texts.write(std::string_view(text).substr(text.size() / 2));
    texts.end_text();
    // These views are kept while nearly 3000 further texts are written. Storage that moved its
    // bytes when growing would leave them dangling.
    if (i < 10) early.push_back(texts[i]);
    expected.push_back(std::move(text));
  }
  // Ending a text with nothing written still adds one, an empty text. Skipping it would shift the
  // position of each text after it, and positions are how rows are found.
  texts.end_text();
  expected.emplace_back();
  ASSERT_EQ(texts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(texts[i], expected[i]) << i;
  for (std::size_t i = 0; i < early.size(); ++i) EXPECT_EQ(early[i], expected[i]) << i;
  // After clear, numbering starts again at 0. The early views are not read past this point.
  texts.clear();
  texts.write("again");
  texts.end_text();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "again");
}

// Keys are told apart by their texts, not their hashes: keys whose hashes meet repeat only when
// their texts do, and a look-up finds the first row of a key among rows of the same hash.
TEST(KeyTextIndex, TellsKeysApartByTextWhereHashesMeet) {
  const std::vector<std::string> keys{"a", "b", "a", "c"};
  // Makes the callback the index uses to get the text of the row at a position; a call must end
  // exactly one text. The rows are held by reference, so they have to outlive the callback, which
  // is why each list is a named local.
  const auto writer = [&](const std::vector<std::string>& rows) {
    return [&rows](std::size_t position, KeyTexts& texts) {
      texts.write(rows[position]);
      texts.end_text();
    };
  };
  const std::vector<std::string> distinct{"a", "b", "c"};
  // All hashes are 7, so the rows collide completely. Three distinct texts must still give no
  // repeat, while the list with "a" at positions 0 and 2 must give one.
  EXPECT_FALSE(KeyTextIndex(std::vector<std::uint64_t>(distinct.size(), 7), writer(distinct)).has_repeat());
  EXPECT_TRUE(KeyTextIndex(std::vector<std::uint64_t>(keys.size(), 7), writer(keys)).has_repeat());

  // Given a count instead of hashes, the index works from the texts themselves. "a" is found at 0
  // and not at 2, because a look-up answers with the first row of a key.
  const KeyTextIndex index(keys.size(), writer(keys));
  EXPECT_TRUE(index.has_repeat());
  EXPECT_EQ(index.find("a"), 0u);
  EXPECT_EQ(index.find("c"), 3u);
  EXPECT_FALSE(index.find("d"));
  // Row 0 holds "b" under the hash of "a". Looking up "a" meets that row as a candidate, must
  // reject it by text and go on to row 1; stopping at the first equal hash would give 0.
  const std::vector<std::string> colliding{"b", "a"};
  const KeyTextIndex same_hash({KeyTextIndex::hash_of("a"), KeyTextIndex::hash_of("a")}, writer(colliding));
  EXPECT_EQ(same_hash.find("a"), 1u);
}

// Two binding keys have one key text exactly when they are equal: parts that join into the same
// bytes, an absent page or owner against an empty one, and the two kinds of locator stay apart.
TEST(BindingKeyText, EqualExactlyWhenKeysAre) {
  using K = jo::SchematicObjectKind;
  // The defaulted comparison goes field by field and is the measure the joined key texts are held
  // to. The views in it point at string literals, which outlive the table.
  struct Binding {
    jo::SchematicSourceKey key;
    std::optional<std::string_view> page_ref;
    std::string_view physical_document_key;
    bool operator==(const Binding&) const = default;
  };
  const auto owned = [](std::optional<std::string> owner, std::string uid) {
    return jo::SchematicSourceKey{"a.SchDoc", jo::PersistedUidLocator{std::move(owner), K::Port, std::move(uid)}};
  };
  const auto ordinal = [](std::int64_t n) {
    return jo::SchematicSourceKey{"a.SchDoc", jo::SourceOrdinalLocator{std::nullopt, K::Port, n}};
  };
  // Rows 0 and 1 are equal. Row 2 moves the P from the UID to the document path, and row 3 moves
  // it from the document key to the page, so plain joining would confuse both with row 0. Rows 4
  // and 5 have an absent and an empty page, rows 7 and 8 an absent and an empty owner. Row 9 has
  // ordinal 1 where row 7 has UID "1".
  const std::vector<Binding> bindings{
      {uid_key(K::Port, "P1"), "PG1", "PD1"},
      {uid_key(K::Port, "P1"), "PG1", "PD1"},
      {uid_key(K::Port, "1", "a.SchDocP"), "PG1", "PD1"},
      {uid_key(K::Port, "P1"), "PG1P", "D1"},
      {uid_key(K::Port, "P1"), std::nullopt, "PD1"},
      {uid_key(K::Port, "P1"), "", "PD1"},
      {uid_key(K::Component, "P1"), "PG1", "PD1"},
      {owned(std::nullopt, "1"), "PG1", "PD1"},
      {owned("", "1"), "PG1", "PD1"},
      {ordinal(1), "PG1", "PD1"},
      {ordinal(2), "PG1", "PD1"},
  };
  KeyTexts texts;
  // One call adds one text, so texts and bindings share their positions and can be compared by the
  // same index.
  for (const Binding& b : bindings) add_binding_key_text(texts, b.key, b.page_ref, b.physical_document_key);
  // Every pair is compared, both ways: equal keys with different texts would hide a repeat, and
  // different keys with one text would report a false one.
  for (std::size_t a = 0; a < bindings.size(); ++a) {
    for (std::size_t b = 0; b < bindings.size(); ++b) {
      EXPECT_EQ(texts[a] == texts[b], bindings[a] == bindings[b]) << a << " " << b;
    }
  }
  // Starts the numbering again so that the three field keys stand at 0, 1 and 2. Name and Text on
  // one source key must differ, since they are two authored fields.
  texts.clear();
  add_authored_field_key_text(texts, uid_key(K::Port, "P1"), jo::SourceFieldName::Name);
  add_authored_field_key_text(texts, uid_key(K::Port, "P1"), jo::SourceFieldName::Text);
  add_authored_field_key_text(texts, uid_key(K::Port, "P1"), jo::SourceFieldName::Name);
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_EQ(texts[0], texts[2]);
}

TEST(DefinitionScopes, ResolvePathsAndDeriveTargets) {
  const auto view = compilation::check_compiled_view_c0(small_view(), {}).value();
  // The empty path stands for the root definition itself, at index 0 here. U1 has no definition
  // below it, so a path through it cannot be resolved.
  EXPECT_EQ(resolve_instance_path(view, std::vector<std::string>{}).value(), 0u);
  EXPECT_EQ(resolve_instance_path(view, std::vector<std::string>{"U1"}).error().message(),
            "composite instance path unavailable");
  // The walk starts at N1 in the root and goes down through its child net member into S1. The
  // starting occurrence comes first in the result.
  const auto nets = collect_instantiated_nets(view, {{}, "N1"}).value();
  EXPECT_EQ(nets, (std::vector<jo::NetOccurrence>{{{}, "N1"}, {{"S1"}, "C1"}}));
  const std::vector<std::string> root;
  // What an instance target gives depends on the instance: the part U1 gives the nets of its
  // terminals in the scope itself, while the composite S1 below gives nets inside its child, with
  // S1 added to the path.
  EXPECT_EQ(derive_target_nets(view, "root", root, jo::LocalInstanceTarget{"U1"}).value(),
            (std::vector<jo::NetOccurrence>{{{}, "N1"}}));
  EXPECT_EQ(derive_target_nets(view, "root", root, jo::LocalInstanceTarget{"S1"}).value(),
            (std::vector<jo::NetOccurrence>{{{"S1"}, "C1"}}));
  EXPECT_EQ(derive_target_nets(view, "root", root, jo::LocalTerminalTarget{"T1"}).value(),
            (std::vector<jo::NetOccurrence>{{{}, "N1"}}));
  EXPECT_EQ(derive_target_nets(view, "root", root, jo::LocalInstanceTarget{"X"}).error().message(),
            "source target instance unavailable");
  // Occurrences within a scope reached along a path carry that path.
  const std::vector<std::string> placed{"P"};
  EXPECT_EQ(derive_target_nets(view, "root", placed, jo::LocalInstanceTarget{"S1"}).value(),
            (std::vector<jo::NetOccurrence>{{{"P", "S1"}, "C1"}}));
  EXPECT_EQ(derive_target_nets(view, "root", placed, jo::LocalInstanceTarget{"U1"}).value(),
            (std::vector<jo::NetOccurrence>{{{"P"}, "N1"}}));

  // Parts' targets follow their terminals' nets in net order, each net once however many of
  // its terminals a part has there; a terminal gives its first net.
  CompiledViewC0 parts;
  parts.root_definition_ref = "R";
  // U1 owns T1, T2 and T4, spread over N2 and N3; T5 belongs to no instance; T6 is on no net. N2
  // lists T2 before T1, so member order differs from terminal order.
  parts.definitions.push_back(
      {"R",
       {{"U1", std::nullopt}, {"U2", std::nullopt}, {"U3", std::nullopt}},
       {{"T1", "U1"}, {"T2", "U1"}, {"T3", "U2"}, {"T4", "U1"}, {"T5", std::nullopt}, {"T6", "U3"}},
       {{"N1", std::nullopt, {jo::StructuralTerminalMember{"T3"}}},
        {"N2", std::nullopt, {jo::StructuralTerminalMember{"T2"}, jo::StructuralTerminalMember{"T1"}}},
        {"N3", std::nullopt, {jo::StructuralTerminalMember{"T5"}, jo::StructuralTerminalMember{"T4"}}}},
       {}});
  const auto by_parts = compilation::check_compiled_view_c0(parts, {}).value();
  // Keeps the net names and drops the paths, which are empty for a target in the root scope.
  const auto targets = [&](const jo::LocalElectricalTarget& target) {
    const auto occurrences = derive_target_nets(by_parts, "R", root, target).value();
    std::vector<std::string> nets;
    for (const auto& occurrence : occurrences) nets.push_back(occurrence.net_ref);
    return nets;
  };
  // N2 is met twice, through T2 and T1, and given once; T4 then adds N3. U3's one terminal is on
  // no net, so its result is an empty list and not an error.
  EXPECT_EQ(targets(jo::LocalInstanceTarget{"U1"}), (std::vector<std::string>{"N2", "N3"}));
  EXPECT_EQ(targets(jo::LocalInstanceTarget{"U2"}), (std::vector<std::string>{"N1"}));
  EXPECT_EQ(targets(jo::LocalInstanceTarget{"U3"}), (std::vector<std::string>{}));
  EXPECT_EQ(targets(jo::LocalTerminalTarget{"T1"}), (std::vector<std::string>{"N2"}));
  // T5 has no owning instance and still resolves, because a terminal target goes by net membership
  // alone.
  EXPECT_EQ(targets(jo::LocalTerminalTarget{"T5"}), (std::vector<std::string>{"N3"}));
  EXPECT_EQ(targets(jo::LocalTerminalTarget{"T6"}), (std::vector<std::string>{}));

  // A chain A -> B -> C -> D, one net each continuing into the next: four occurrences.
  CompiledViewC0 chain;
  chain.root_definition_ref = "A";
  // Each definition places the next letter's as instance "i", and its net "n" continues into the
  // child's "n": 'A' + 1 gives "B", and so on to C, which places D.
  for (std::string id : {"A", "B", "C"}) {
    const std::string next(1, static_cast<char>(id[0] + 1));
    chain.definitions.push_back({id, {{"i", next}}, {}, {{"n", std::nullopt, {jo::StructuralChildNetMember{"i", "n"}}}}, {}});
  }
  // D ends the chain with a net that has no members. It must be present, since C's instance refers
  // to it.
  chain.definitions.push_back({"D", {}, {}, {{"n", std::nullopt, {}}}, {}});
  project::ContractLimits three;
  // Admission passes at this limit, as the definitions hold three net members in all. The
  // traversal counts occurrences instead, and takes its limit from the validated view, since the
  // call is given none.
  three.max_endpoints = 3;
  const auto tight = compilation::check_compiled_view_c0(chain, three).value();
  // From the root the net occurs in A, B, C and D, four against a limit of three. Starting at "i"
  // leaves B, C and D, which just fits.
  EXPECT_EQ(collect_instantiated_nets(tight, {{}, "n"}).error().message(),
            "collection_limit at /query: instantiated net traversal exceeds limit");
  EXPECT_EQ(collect_instantiated_nets(tight, {{"i"}, "n"}).value().size(), 3u);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_view
