/*
 * Checks the whole-graph validation by building one small graph that passes, changing it in a
 * chosen way and comparing the outcome as text. The tables pair a change with the exact reason
 * expected, and a fresh graph is built for each entry, so changes never add up. Further tests
 * break two rules at once to pin the order of the checks, stretch a list to more than seventy rows
 * to reach later runs, and collect the rows handed to a reader. Many changes address rows by
 * position or id, so reordering the rows of the shared graph changes what those cases test.
 */
#include "design/internal/compiled_graph/graph_validation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace norvex::design::internal::compiled_graph {
namespace {

// Builds an identity with one entry, the value under the source path key. For the page definition
// that value is what a refusal carries as its document: identity("pd") yields the prefix "pd: " in
// the case of a selector with two targets.
json_output::GraphSourceIdentity identity(std::string value) {
  return json_output::GraphSourceIdentity::from_entries({{"sch.source_key.source_path", std::move(value)}});
}

// One unit placed twice: the root occurrence U0 on page P0 places the child U1 (page P1)
// through H. P0 holds a component, a component pin and a sheet entry bound to the child's port.
CompiledSchematicGraph valid_graph() {
  CompiledSchematicGraph g;
  // Both unit occurrences use this one definition, and both page occurrences use PD. Clearing its
  // page list therefore breaks the definition-level rule while the lists held by the occurrences
  // stay right.
  g.unit_definitions = {{"UD", "a.SchDoc", {"PD"}, identity("ud")}};
  g.page_definitions = {{"PD", "UD", "a.SchDoc", identity("pd")}};
  // U0 has no parent hierarchy and is the root. U1 names H, and H below names U1 as its child; the
  // two directions must agree, so a case that changes one side alone meets the inverse rule.
  g.unit_occurrences = {{"U0", "UD", "top", {"P0"}, std::nullopt, identity("u0")},
                        {"U1", "UD", "top\\S1", {"P1"}, "H", identity("u1")}};
  g.page_occurrences = {{"P0", "PD", "U0", "a.SchDoc", "1", 0, identity("p0")},
                        {"P1", "PD", "U1", "a.SchDoc", "", 1, identity("p1")}};
  // H belongs to U0 and stands on P0, which U0 lists. P0 is also the page a drawing of H must be
  // on, not the page P1 of the child.
  g.hierarchy_occurrences = {{"H", "U0", "P0", "U1", identity("h")}};
  g.component_occurrences = {{"C0", "P0", "R1", "R1", "R1", 1, 0, identity("c0")}};
  g.local_net_occurrences = {{"L0", "P0", "N", "N", {}, identity("l0")}, {"L1", "P1", "N", "S1_N", {}, identity("l1")}};
  // T0 and T2 pass without a design net or a logical pin only because their diagnostics say so;
  // clearing those lists is how two of the refusals are produced. The position of a terminal
  // matters too: the cases use index 0 for the sheet entry, 1 for the port and 2 for the pin.
  g.terminal_occurrences = {
      {"T0", "P0", "L0", std::nullopt, std::nullopt, std::nullopt, "sheet_entry", "A", "", {"design_net_unresolved"}, identity("t0")},
      {"T1", "P1", "L1", std::nullopt, std::nullopt, std::nullopt, "port", "A", "", {"design_net_unresolved"}, identity("t1")},
      {"T2", "P0", "L0", "C0", std::nullopt, std::nullopt, "component_pin", "1", "1", {"logical_pin_unresolved"}, identity("t2")}};
  // B joins the sheet entry T0 on the parent page P0 to the port T1 on the child's page P1, and
  // leaves its own design net unset.
  g.hierarchy_terminal_bindings = {{"B", "H", "T0", "T1", std::nullopt, identity("b")}};
  // A selector is the page together with the element id, so e1 and e2 keep these two apart on P0.
  // Giving G1 the element e1 makes one selector name both C0 and H.
  g.graphical_artifact_links = {{"G0", "P0", "sch.component_occurrence", "C0", "e1", identity("g0")},
                                {"G1", "P0", "sch.hierarchy_occurrence", "H", "e2", identity("g1")}};
  return g;
}

// The graph without its component, so that the lists after the empty one stand where the
// components would begin; a link to a terminal stands among them.
void drop_components(CompiledSchematicGraph& g) {
  // The pin T2 and the link G0 both name C0, so they must go with it or the graph would be refused
  // for a dangling reference. The removals rely on T2 being the last terminal and G0 the first
  // link. What remains is the links G1 and G2, so index 1 means G2 in the cases that call this.
  g.component_occurrences.clear();
  g.terminal_occurrences.pop_back();
  g.graphical_artifact_links.erase(g.graphical_artifact_links.begin());
  g.graphical_artifact_links.push_back({"G2", "P1", "sch.terminal_occurrence", "T1", "e3", identity("g2")});
}

// Turns a validation result into text that a table can compare: "ok", the bare reason of a
// Contract error, or the structured form of any other error. An error of an unexpected kind thus
// shows up as a readable mismatch.
std::string outcome(const CompiledSchematicGraph& g) {
  const auto r = validate_compiled_schematic_graph(g);
  if (r) return "ok";
  const auto* contract = std::get_if<DesignError::Contract>(&r.error().kind);
  return contract ? contract->reason : r.error().structured();
}

// The baseline for the refusals: a changed graph says something about one rule only while the
// unchanged graph passes. The empty graph has no rows, so no rule can be broken.
TEST(CompiledSchematicGraphValidation, AcceptsAConsistentGraphAndAnEmptyOne) {
  EXPECT_EQ(outcome(valid_graph()), "ok");
  EXPECT_EQ(outcome({}), "ok");
}

// Notes the id of each row it is handed.
struct RowIds {
  template <class Row>
  void add(std::span<const Row> rows) {
    // Appends across calls, since one list may arrive in several runs, and copies the id into a
    // string of its own so that it doesn't depend on the span after the call.
    for (const Row& row : rows) ids.emplace_back(row.id.view());
  }
  std::vector<std::string> ids;
};

// Comparing the full sequence catches a row that is skipped, repeated or out of place, which a
// count alone would miss.
TEST(CompiledSchematicGraphValidation, HandsEveryRowOfAGraphThatPassesToItsReaderOnceInGraphOrder) {
  // Lists of one row, of a few, and of some runs and a part.
  CompiledSchematicGraph g = valid_graph();
  // Written in the order of the graph's lists. The loop adds N0 to N69 after L1, because they
  // extend the local nets, and the terminals, binding and links follow: 10 + 70 + 6 = 86 ids.
  std::vector<std::string> expected{"UD", "PD", "U0", "U1", "P0", "P1", "H", "C0", "L0", "L1"};
  for (int n = 0; n < 70; ++n) {
    const std::string id = "N" + std::to_string(n);
    g.local_net_occurrences.push_back({id, "P0", "N", "N", {}, identity(id)});
    expected.push_back(id);
  }
  expected.insert(expected.end(), {"T0", "T1", "T2", "B", "G0", "G1"});
  RowIds seen;
  GraphRowsTo reader(seen);
  ASSERT_TRUE(validate_compiled_schematic_graph(g, &reader));
  EXPECT_EQ(seen.ids, expected);
}

struct Fault {
  const char* name;
  // Changes a freshly built graph in place. It may touch several rows when one change alone would
  // meet an earlier rule first.
  std::function<void(CompiledSchematicGraph&)> apply;
  // The whole text expected from outcome, "ok" included, so the tables can also hold graphs that
  // must pass.
  std::string reason;
};

// An entry has to leave the rules checked before its own intact, or a different reason comes back.
// This is why some entries move two fields together.
TEST(CompiledSchematicGraphValidation, RefusesEachBrokenRuleWithItsReason) {
  // Reasons are compared to the last character. An empty required reference ends in "reference: "
  // with nothing after it, since the empty id is what gets printed. An empty component reference
  // on a terminal is answered differently, by the terminal rule about an absent owner.
  const std::vector<Fault> faults = {
      {"id shared across kinds", [](auto& g) { g.terminal_occurrences[0].id = "P1"; },
       "graph row IDs and source identities must be non-empty and IDs unique"},
      {"empty source identity", [](auto& g) { g.local_net_occurrences[1].source_identity = {}; },
       "graph row IDs and source identities must be non-empty and IDs unique"},
      {"empty required reference", [](auto& g) { g.component_occurrences[0].page_occurrence_ref = ""; },
       "unresolved graph reference: "},
      {"reference of another kind", [](auto& g) { g.terminal_occurrences[1].local_net_occurrence_ref = "P1"; },
       "graph reference P1 must target sch.local_net_occurrence"},
      {"page definition unlisted", [](auto& g) { g.unit_definitions[0].page_definition_refs = {}; },
       "page definition is not listed by its owning unit"},
      {"page occurrence unlisted", [](auto& g) { g.unit_occurrences[1].page_occurrence_refs = {"P0"}; },
       "page occurrence is not listed by its owning unit occurrence"},
      {"hierarchy parent page", [](auto& g) { g.hierarchy_occurrences[0].parent_page_occurrence_ref = "P1"; },
       "hierarchy parent page has the wrong unit owner"},
      {"two incoming owners",
       [](auto& g) {
         // H2 repeats the owner and page of H, which are valid, so the only thing wrong is that U1
         // now has two hierarchy rows placing it.
         g.hierarchy_occurrences.push_back({"H2", "U0", "P0", "U1", identity("h2")});
       },
       "unit occurrence has multiple incoming hierarchy owners"},
      {"inverse missing", [](auto& g) { g.unit_occurrences[1].parent_hierarchy_occurrence_ref.reset(); },
       "unit occurrence hierarchy inverse is inconsistent"},
      {"cycle",
       [](auto& g) {
         // Both directions of the new link are filled in, and H0 stands on P1, a page of U1, so
         // the page and inverse rules hold. What is left is the loop from U0 through H to U1 and
         // through H0 back to U0.
         g.unit_occurrences[0].parent_hierarchy_occurrence_ref = "H0";
         g.hierarchy_occurrences.push_back({"H0", "U1", "P1", "U0", identity("h0")});
       },
       "schematic hierarchy occurrences must be acyclic"},
      {"role", [](auto& g) { g.terminal_occurrences[2].role = "pin"; }, "terminal occurrence has an invalid role or diagnostic"},
      {"diagnostic", [](auto& g) { g.terminal_occurrences[2].resolution_diagnostics.push_back("other"); },
       "terminal occurrence has an invalid role or diagnostic"},
      {"empty component owner", [](auto& g) { g.terminal_occurrences[2].component_occurrence_ref = ""; },
       "terminal component owner is absent"},
      {"component on another page", [](auto& g) { g.terminal_occurrences[2].page_occurrence_ref = "P1"; },
       "terminal and component occurrence owners differ"},
      {"local net on another page", [](auto& g) { g.terminal_occurrences[1].local_net_occurrence_ref = "L0"; },
       "terminal and local-net occurrence owners differ"},
      {"pin without component or diagnostic", [](auto& g) { g.terminal_occurrences[2].component_occurrence_ref.reset(); },
       "component-pin terminal needs component ownership or a diagnostic"},
      {"pin without logical pin or diagnostic", [](auto& g) { g.terminal_occurrences[2].resolution_diagnostics.clear(); },
       "component-pin terminal needs logical-pin ownership or a diagnostic"},
      {"binding roles", [](auto& g) { std::swap(g.terminal_occurrences[0].role, g.terminal_occurrences[1].role); },
       "hierarchy binding must connect a sheet_entry to a port"},
      {"binding parent page",
       [](auto& g) {
         // The net moves with the terminal, because T0 on P1 with L0 of P0 would already be
         // refused for differing owners. The binding rule then sees a parent terminal on P1 while
         // H stands on P0.
         g.terminal_occurrences[0].page_occurrence_ref = "P1";
         g.terminal_occurrences[0].local_net_occurrence_ref = "L1";
       },
       "hierarchy binding parent terminal has wrong page owner"},
      {"binding child unit",
       [](auto& g) {
         // Moved together with its net for the same reason. P0 belongs to U0, but the child of H
         // is U1.
         g.terminal_occurrences[1].page_occurrence_ref = "P0";
         g.terminal_occurrences[1].local_net_occurrence_ref = "L0";
       },
       "hierarchy binding child terminal has wrong unit owner"},
      {"binding nets differ",
       [](auto& g) {
         // Neither n1 nor n2 is a row of the graph, yet the refusal is about their difference and
         // not about an unresolved reference. Both have to be set: an unset net doesn't count as a
         // different one.
         g.terminal_occurrences[0].design_net_ref = "n1";
         g.hierarchy_terminal_bindings[0].design_net_ref = "n2";
       },
       "hierarchy binding resolves to different design nets"},
      {"sheet entry without net or diagnostic", [](auto& g) { g.terminal_occurrences[0].resolution_diagnostics.clear(); },
       "hierarchy sheet-entry terminal needs a design net or diagnostic"},
      {"sheet entry without binding or diagnostic", [](auto& g) { g.hierarchy_terminal_bindings.clear(); },
       "hierarchy sheet-entry terminal needs a binding or diagnostic"},
      {"empty element", [](auto& g) { g.graphical_artifact_links[0].element_id = ""; },
       "graphical artifact selector and target fields must be non-empty"},
      // Named by the document of the page the two share (its page definition's source path).
      {"selector with two targets", [](auto& g) { g.graphical_artifact_links[1].element_id = "e1"; },
       "pd: graphical artifact selector resolves to multiple targets"},
      {"target missing", [](auto& g) { g.graphical_artifact_links[0].target_ref = "X"; },
       "graphical artifact target_ref does not resolve"},
      {"target type", [](auto& g) { g.graphical_artifact_links[0].target_type = "sch.local_net_occurrence"; },
       "graphical artifact target type does not match target row"},
      {"target without page",
       [](auto& g) {
         // U0 exists and its type matches, so the resolving and type rules pass. A unit occurrence
         // has no page of its own to match the link's P0, even though U0 lists that page.
         g.graphical_artifact_links[0].target_type = "sch.unit_occurrence";
         g.graphical_artifact_links[0].target_ref = "U0";
       },
       "graphical artifact target has wrong page owner"},
      {"hierarchy drawn on the child page", [](auto& g) { g.graphical_artifact_links[1].page_occurrence_ref = "P1"; },
       "graphical artifact target has wrong page owner"},
      // Past an empty list, every row is still found as its own kind.
      {"no components, a net named as a page", [](auto& g) { drop_components(g); g.terminal_occurrences[0].page_occurrence_ref = "L0"; },
       "graph reference L0 must target sch.page_occurrence"},
      {"no components, a terminal named as a net", [](auto& g) { drop_components(g); g.terminal_occurrences[1].local_net_occurrence_ref = "T0"; },
       "graph reference T0 must target sch.local_net_occurrence"},
      {"no components, a link named as a terminal", [](auto& g) { drop_components(g); g.hierarchy_terminal_bindings[0].child_terminal_occurrence_ref = "G2"; },
       "graph reference G2 must target sch.terminal_occurrence"},
      {"no components, a terminal drawn as a net", [](auto& g) { drop_components(g); g.graphical_artifact_links[1].target_type = "sch.local_net_occurrence"; },
       "graphical artifact target type does not match target row"},
      {"no components, one named", [](auto& g) { drop_components(g); g.terminal_occurrences[0].component_occurrence_ref = "C0"; },
       "unresolved graph reference: C0"},
  };
  for (const Fault& fault : faults) {
    CompiledSchematicGraph g = valid_graph();
    fault.apply(g);
    EXPECT_EQ(outcome(g), fault.reason) << fault.name;
  }
}

// References are settled for the whole graph before terminal roles are judged, so a binding to X
// is reported ahead of the bad role. A link's target is looked up only in the last stage, so there
// the bad role comes first.
TEST(CompiledSchematicGraphValidation, ReportsTheFirstBrokenRuleInTheOrderOfTheChecks) {
  // Each graph has a broken terminal role and one more fault: of a rule checked before the
  // terminals, of one checked after them, or of an earlier terminal.
  const std::vector<Fault> faults = {
      {"a binding's reference", [](auto& g) { g.hierarchy_terminal_bindings[0].hierarchy_occurrence_ref = "X"; },
       "unresolved graph reference: X"},
      {"an unlisted page", [](auto& g) { g.unit_definitions[0].page_definition_refs = {}; },
       "page definition is not listed by its owning unit"},
      {"a missing inverse", [](auto& g) { g.unit_occurrences[1].parent_hierarchy_occurrence_ref.reset(); },
       "unit occurrence hierarchy inverse is inconsistent"},
      {"an earlier terminal", [](auto& g) { g.terminal_occurrences[1].local_net_occurrence_ref = "L0"; },
       "terminal and local-net occurrence owners differ"},
      {"a link's target", [](auto& g) { g.graphical_artifact_links[0].target_ref = "X"; },
       "terminal occurrence has an invalid role or diagnostic"},
  };
  for (const Fault& fault : faults) {
    CompiledSchematicGraph g = valid_graph();
    // T2 is the last terminal, so a fault in T1 counts as the earlier one.
    g.terminal_occurrences[2].role = "pin";
    fault.apply(g);
    EXPECT_EQ(outcome(g), fault.reason) << fault.name;
  }
}

// Finding a fault in a later run must not cut the walk short or change which fault is reported; an
// earlier stage still has precedence over it.
TEST(CompiledSchematicGraphValidation, ChecksTerminalsPastTheFirstRunsOfTheIndexWalkInTheOrderOfTheChecks) {
  // Seventy more pins after the three terminals, so that the terminals span several runs of
  // rows handed on by the index walk; the faults stand in later runs.
  const auto many_terminals = [] {
    CompiledSchematicGraph g = valid_graph();
    for (int n = 0; n < 70; ++n) {
      // The offset of 3 makes index and id agree: terminal_occurrences[60] is T60, and the list
      // ends with T72 at index 72.
      const std::string id = "T" + std::to_string(n + 3);
      // The same page, net, component and diagnostic as T2, so the longer graph still passes, as
      // the first entry confirms. Many pins may share one component and one pin number.
      g.terminal_occurrences.push_back({id, "P0", "L0", "C0", std::nullopt, std::nullopt, "component_pin", "1", "1",
                                        {"logical_pin_unresolved"}, identity(id)});
    }
    return g;
  };
  const std::vector<Fault> faults = {
      {"none", [](auto&) {}, "ok"},
      {"two terminal faults",
       [](auto& g) {
         // L1 is on P1 while T60 is on P0. The fault in T50 is set second but stands earlier in
         // the list, so its reason is the one expected.
         g.terminal_occurrences[60].local_net_occurrence_ref = "L1";
         g.terminal_occurrences[50].role = "pin";
       },
       "terminal occurrence has an invalid role or diagnostic"},
      {"a terminal fault and a later page rule",
       [](auto& g) {
         g.terminal_occurrences[50].role = "pin";
         g.unit_definitions[0].page_definition_refs = {};
       },
       "page definition is not listed by its owning unit"},
      {"a reference to a row listed after the terminals",
       [](auto& g) {
         // G1 is a link, listed after the terminals. The answer must be that it is of the wrong
         // kind, not that it is unresolved, so the reference can't be judged until the links have
         // been read as well.
         g.terminal_occurrences[40].role = "pin";
         g.terminal_occurrences[60].local_net_occurrence_ref = "G1";
       },
       "graph reference G1 must target sch.local_net_occurrence"},
      {"an unresolved reference after a terminal fault",
       [](auto& g) {
         // X names no row at all, which belongs to the reference stage and so outranks the bad
         // role of T40, although T40 comes first in the list.
         g.terminal_occurrences[40].role = "pin";
         g.terminal_occurrences[60].component_occurrence_ref = "X";
       },
       "unresolved graph reference: X"},
      {"a late sheet entry without a binding",
       [](auto& g) {
         // Makes T70 a sheet entry shaped like T0, with no component and with the diagnostic that
         // excuses a missing design net. It stands on P0, where H places a child, and no binding
         // names it, so only the binding rule is left to fail.
         g.terminal_occurrences[70].role = "sheet_entry";
         g.terminal_occurrences[70].component_occurrence_ref.reset();
         g.terminal_occurrences[70].resolution_diagnostics = {"design_net_unresolved"};
       },
       "hierarchy sheet-entry terminal needs a binding or diagnostic"},
  };
  for (const Fault& fault : faults) {
    CompiledSchematicGraph g = many_terminals();
    fault.apply(g);
    EXPECT_EQ(outcome(g), fault.reason) << fault.name;
  }
}

// The counterpart of the refusals: these graphs lie close to a refused one and must pass, so that
// a rule isn't tightened by accident.
TEST(CompiledSchematicGraphValidation, AcceptsWhatTheRulesLeaveOpen) {
  const std::vector<Fault> allowed = {
      {"no components", [](auto& g) { drop_components(g); }, "ok"},
      {"one design net through a binding", [](auto& g) { g.terminal_occurrences[1].design_net_ref = "n1"; }, "ok"},
      {"same selector, same target", [](auto& g) { g.graphical_artifact_links.push_back({"G2", "P0", "sch.component_occurrence", "C0", "e1", identity("g2")}); }, "ok"},
      {"a sheet entry on a page placing no child",
       [](auto& g) {
         // T3 has no net, no binding and no diagnostic, which would be refused on P0. No hierarchy
         // row stands on P1, so the sheet-entry rules don't apply there.
         g.terminal_occurrences.push_back({"T3", "P1", "L1", std::nullopt, std::nullopt, std::nullopt, "sheet_entry", "B", "", {}, identity("t3")});
       },
       "ok"},
  };
  for (const Fault& case_ : allowed) {
    CompiledSchematicGraph g = valid_graph();
    case_.apply(g);
    EXPECT_EQ(outcome(g), case_.reason) << case_.name;
  }
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph
