/*
 * Runs the whole projection over small designs built in memory, and its preparation, metadata and
 * measuring steps on their own, checking rows, links, counts and exact refusals. The projection
 * tests start from placed_twice(), whose child document stands on two pages, change a few fields
 * and then call input(). The path and cycle tests build bare documents with pages_design and stop
 * after prepare, which is enough to see occurrence keys and instance paths. Refusals are compared
 * as structured text, so a changed name or number in an error fails a test just as a changed row
 * does.
 */
#include "design/internal/compiled_graph/projection/graph_projection.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/compiled_graph/graph_a0_json.hpp"
#include "design/internal/compiled_graph/projection/finishing.hpp"
#include "design/internal/compiled_graph/projection/preparation.hpp"
#include "design/internal/compiled_graph/projection/projection_test_support.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_test_support.hpp"
#include "design/internal/json_output/graph_rows.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compiled_graph::projection {
namespace {

using compiled_design::CompiledNetItem;
using testing::placed_twice;

// The whole graph as JSON, so that two graphs can be compared in one step, with the order of their
// rows included. A failed write is reported but does not stop the test.
std::string text_of(const CompiledSchematicGraph& graph) {
  auto buffer = json_output::JsonByteVec::growable();
  EXPECT_TRUE(serialize(graph, buffer));
  return std::string(buffer.bytes());
}

// Gives "ok" for success and the structured error otherwise, so one comparison covers both
// outcomes and a wrong refusal prints its own text.
std::string failure(const DesignResult<GraphProjectionOutput>& result) {
  return result ? std::string("ok") : result.error().structured();
}

// The reference case: one top page and one child placed twice. Definitions are counted once per
// document, giving 2, and occurrences once per placement, giving 3 pages. The later tests rely on
// this same shape.
TEST(GraphProjection, ProjectsAChildPlacedTwiceIntoAValidGraphWithStableIds) {
  const auto fixture = placed_twice();
  const auto first = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(first) << first.error().structured();
  const CompiledSchematicGraph& g = first->graph;
  EXPECT_EQ(g.unit_definitions.size(), 2u);
  EXPECT_EQ(g.page_definitions.size(), 2u);
  // Stops the test on a wrong count, because the rows are read by index further down.
  ASSERT_EQ(g.page_occurrences.size(), 3u);
  EXPECT_EQ(g.hierarchy_occurrences.size(), 2u);
  EXPECT_EQ(g.component_occurrences.size(), 3u);
  EXPECT_EQ(g.terminal_occurrences.size(), 7u);
  EXPECT_EQ(g.hierarchy_terminal_bindings.size(), 2u);
  EXPECT_EQ(first->physical_page_metadata.size(), 3u);
  // Twice the number of realized pages: 2 * 3.
  EXPECT_EQ(first->cross_references, 6u);
  EXPECT_TRUE(first->diagnostics.empty());

  // Symbols are realized in the order of their source ids: SYM1 places D1 first.
  EXPECT_EQ(g.unit_occurrences[1].display_name, "Top\\A");
  // Both units come from one definition, so their names differ by the placing symbol alone. The
  // order matters here, since row 1 is the A placement and row 2 the B placement.
  EXPECT_EQ(g.unit_occurrences[2].display_name, "Top\\B");
  EXPECT_EQ(g.page_occurrences[0].sheet_number, "1");
  EXPECT_EQ(g.page_occurrences[1].sheet_number, "");
  EXPECT_EQ(g.component_occurrences[1].unit, 1);  // part number 0
  EXPECT_FALSE(g.unit_occurrences[0].parent_hierarchy_occurrence_ref);
  for (const auto& row : g.terminal_occurrences) {
    EXPECT_TRUE(row.id.starts_with("019fd985-0000-7")) << row.id;
    EXPECT_FALSE(row.local_net_occurrence_ref.empty());
    if (row.role == "sheet_entry") {
      // Bound, so only the net stays unresolved.
      EXPECT_EQ(row.resolution_diagnostics, std::vector<json_output::GraphText>{"design_net_unresolved"});
    }
  }
  // Each sheet entry binds to the port of the page its own symbol placed.
  for (const auto& binding : g.hierarchy_terminal_bindings) {
    using json_output::GraphRowId;
    // Follows the refs from the binding to its hierarchy occurrence, from there to the child unit,
    // and on to that unit's first page. The bound port must stand on that page. If the entry of
    // symbol A were bound to the port of the page B placed, the names would still match but the
    // two pages would differ.
    const auto& h = *std::ranges::find(g.hierarchy_occurrences, GraphRowId(binding.hierarchy_occurrence_ref),
                                       &json_output::GraphHierarchyOccurrence::id);
    const auto& child = *std::ranges::find(g.terminal_occurrences, GraphRowId(binding.child_terminal_occurrence_ref),
                                           &json_output::GraphTerminalOccurrence::id);
    const auto& unit = *std::ranges::find(g.unit_occurrences, GraphRowId(h.child_unit_occurrence_ref),
                                          &json_output::GraphUnitOccurrence::id);
    EXPECT_EQ(unit.page_occurrence_refs.front(), child.page_occurrence_ref);
  }

  // The rows that stand on a page hold one copy of its id among them.
  std::map<std::string_view, const core::SharedText*> page_copies;
  // The first row met for a page records the address of its own ref, and each later row with equal
  // text must share that copy. Equal text held in a second copy fails, which a plain comparison
  // would let pass. The addresses stay good because the graph is not changed while the map is in
  // use.
  const auto holds_its_pages_copy = [&](const core::SharedText& page) {
    const auto [met, first] = page_copies.try_emplace(page.view(), &page);
    return first || met->second->shares_copy_with(page);
  };
  for (const auto& row : g.component_occurrences) EXPECT_TRUE(holds_its_pages_copy(row.page_occurrence_ref)) << row.id;
  for (const auto& row : g.local_net_occurrences) EXPECT_TRUE(holds_its_pages_copy(row.page_occurrence_ref)) << row.id;
  for (const auto& row : g.terminal_occurrences) EXPECT_TRUE(holds_its_pages_copy(row.page_occurrence_ref)) << row.id;
  for (const auto& row : g.graphical_artifact_links) EXPECT_TRUE(holds_its_pages_copy(row.page_occurrence_ref)) << row.id;
  // Three distinct texts in all: each page carries at least one of these rows, and no row names a
  // fourth page.
  EXPECT_EQ(page_copies.size(), 3u);

  // A second run over the same fixture must give the same bytes. Ids and row order may depend on
  // the input alone, not on addresses or on what ran before.
  const auto second = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(second);
  EXPECT_EQ(text_of(first->graph), text_of(second->graph));
  EXPECT_EQ(first->physical_page_metadata, second->physical_page_metadata);
}

// Every drawn element of a page occurrence is linked once, to what stands for it on that page:
// a pin's own drawing and a port to their terminal, a wire to its local net (however often the
// net lists it), an element two nets share to the page itself. The child's port is linked on
// each page occurrence of the child.
TEST(GraphProjection, LinksEachDrawnElementOnceToWhatStandsForItOnItsPage) {
  auto fixture = placed_twice();
  // An item with nothing but its kind and element id set; the other fields keep their defaults.
  const auto drawn = [](std::string kind, std::string element) {
    CompiledNetItem item;
    item.kind = std::move(kind);
    item.element_id = std::move(element);
    return item;
  };
  const CompiledNetItem wire = drawn("wire", "W1");
  const CompiledNetItem junction = drawn("junction", "J1");
  const CompiledNetItem other_wire = drawn("wire", "W9");
  // A reference into the list of nets. It is not used after the push_back of N3 below, which may
  // move the nets to new storage.
  auto& top = fixture.design.nets[0];
  top.endpoints.push_back(testing::endpoint("port", "PORTT", "P"));
  // W1 is listed twice in this net and must still give one link. J1 is listed here and again in
  // N3, so neither net can claim it and its link goes to the page.
  top.items = {wire, wire, junction};
  fixture.design.nets.push_back(testing::local_net("N3", "D0", {}, {}));
  fixture.design.nets.back().items = {junction, other_wire};

  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const CompiledSchematicGraph& g = out->graph;
  // (page occurrence, element) -> the target's type and the page of the row it names.
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> linked;
  // For each link the page of its target is looked up in the table its type names, so that a link
  // to the right kind of row on the wrong page is noticed. With the child placed twice such a
  // mix-up is possible, as both pages draw the same elements.
  for (const auto& link : g.graphical_artifact_links) {
    std::string target_page;
    if (link.target_type == "sch.terminal_occurrence") {
      target_page = std::ranges::find(g.terminal_occurrences, link.target_ref, &json_output::GraphTerminalOccurrence::id)
                        ->page_occurrence_ref;
    } else if (link.target_type == "sch.local_net_occurrence") {
      target_page = std::ranges::find(g.local_net_occurrences, link.target_ref,
                                      &json_output::GraphLocalNetOccurrence::id)
                        ->page_occurrence_ref;
    } else if (link.target_type == "sch.component_occurrence") {
      target_page = std::ranges::find(g.component_occurrences, link.target_ref,
                                      &json_output::GraphComponentOccurrence::id)
                        ->page_occurrence_ref;
    } else if (link.target_type == "sch.page_occurrence") {
      target_page = link.target_ref;
    } else {
      target_page = link.page_occurrence_ref;  // a sheet symbol's link to what it places
    }
    // For targets of the four named types this compares two separate facts. For the remaining
    // types the page was copied from the link itself, so the test holds by construction.
    EXPECT_EQ(target_page, link.page_occurrence_ref) << link.element_id;
    // The key pairs page and element: PORT1 on page 1 and PORT1 on page 2 are two entries, while a
    // second link for PORT1 on one page makes try_emplace return false.
    EXPECT_TRUE(linked.try_emplace({link.page_occurrence_ref, link.element_id}, link.target_type, target_page).second)
        << "linked twice: " << link.element_id;
  }
  // The links that must be there, with the page given as an index into page_occurrences. Further
  // links may exist; they have to pass the page and uniqueness tests above, but are not listed.
  const struct {
    std::size_t page;
    const char* element;
    const char* target_type;
  } cases[] = {
      {0, "PUIDR1", "sch.terminal_occurrence"},  {0, "PORTT", "sch.terminal_occurrence"},
      {0, "W1", "sch.local_net_occurrence"},     {0, "W9", "sch.local_net_occurrence"},
      {0, "J1", "sch.page_occurrence"},          {0, "GR1", "sch.component_occurrence"},
      {1, "PORT1", "sch.terminal_occurrence"},   {2, "PORT1", "sch.terminal_occurrence"},
      {1, "PUIDR2", "sch.terminal_occurrence"},  {2, "PUIDR2", "sch.terminal_occurrence"},
  };
  for (const auto& c : cases) {
    const auto found = linked.find({std::string(g.page_occurrences[c.page].id), c.element});
    ASSERT_NE(found, linked.end()) << c.element << " on page " << c.page;
    EXPECT_EQ(found->second.first, c.target_type) << c.element << " on page " << c.page;
  }
}

// Three realized pages need 2 * 3 = 6 cross references. A ceiling of 6 is met exactly and passes;
// with 5 the refusal names the 6 needed and the 5 allowed.
TEST(GraphProjection, HoldsRealizedPageContextsToTheCrossReferenceCeiling) {
  auto fixture = placed_twice();
  fixture.limits.total_cross_references = 6;
  EXPECT_EQ(failure(project_compiled_schematic_graph(fixture.input())), "ok");
  fixture.limits.total_cross_references = 5;
  EXPECT_EQ(failure(project_compiled_schematic_graph(fixture.input())),
            limit_exceeded("compiled_schematic_graph_projection", "total_cross_references", 6, 5).structured());
}

TEST(GraphProjection, ABodyWithoutUidIsLeftOutWithOneWarning) {
  auto fixture = placed_twice();
  // The fourth value, the source UID, is empty, so the body cannot be traced to a source
  // component. The same body is added twice to show that the warning is given once, and that two
  // empty UIDs are not refused as a duplicate.
  fixture.bodies.push_back({"B.X", "L0", "D0", "", "X1", "X1", "X1", 1, 0});
  fixture.bodies.push_back({"B.X", "L0", "D0", "", "X1", "X1", "X1", 1, 0});
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  ASSERT_EQ(out->diagnostics.size(), 1u);
  EXPECT_EQ(out->diagnostics[0].code, "missing_component_source_identity");
  // The fixture's own three bodies still have their rows, so leaving one body out does not disturb
  // the others.
  EXPECT_EQ(out->graph.component_occurrences.size(), 3u);
}

// A part number below 1 draws unit 1; a component occurrence charges its tag, id, page, three
// designators and its source identity: 24 + 36 + 36 + 2 + 2 + 2 + 26 + 8 bytes for R1 with an
// eight-letter UID (the projection's own recount holds the charge to the row's size).
TEST(GraphProjection, ComponentOccurrencesTakeUnitOneBelowPartOneAndChargeTheirRow) {
  auto fixture = placed_twice();
  // The UID is changed in the body, its source component and the net's terminal together. If one
  // were left behind, the body or its pin would no longer resolve and the charge could not be
  // checked.
  fixture.bodies[0].source_uid = fixture.sources[0].components[0].uid = "UIDRONE1";
  fixture.design.nets[0].terminals.edit()[0].component_uid = "UIDRONE1";
  // Part 2 has to come out as unit 2 and part -3 as unit 1, so the lower bound is tested from both
  // sides.
  fixture.bodies[0].part_number = 2;
  fixture.bodies[1].part_number = -3;
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const auto& rows = out->graph.component_occurrences;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].unit, 2);
  EXPECT_EQ(rows[1].unit, 1);
  EXPECT_EQ(rows[2].unit, 1);
  // Starts from zero and adds one row, so the figure is the size of that row alone: the parts
  // listed above sum to 136.
  std::uint64_t size = 0;
  ASSERT_TRUE(projection_parts::add_projection_size(size, rows[0]));
  EXPECT_EQ(size, 136u);
}

// Bodies hold their document's id by one shared copy and a document's bodies need not stand
// together: each body's rows stand on the pages of its own document.
TEST(GraphProjection, ABodyAfterAnotherDocumentsBodiesTakesItsOwnDocumentsPages) {
  auto fixture = placed_twice();
  // The body id, UID and designators are changed, since a second body with the same UID in D0
  // would be refused. The document id is left as it was copied.
  ComponentBody later = fixture.bodies[0];  // shares the first body's copy of D0
  later.body_id = "B.R3";
  later.source_uid = "UIDR3";
  later.source_designator = later.physical_designator = later.display_designator = "R3";
  fixture.bodies.push_back(later);
  // Without a source component of this UID the new body would be refused as unresolved.
  fixture.sources[0].components.push_back(testing::source_component("UIDR3", "GR3"));
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const auto& rows = out->graph.component_occurrences;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].source_designator, "R3");
  // The new body stands last in the input and gives the last row, yet it has to return to the page
  // of row 0. A lookup that kept the page of the body just before it would put R3 on the child's
  // page and fail here.
  EXPECT_EQ(rows[3].page_occurrence_ref, rows[0].page_occurrence_ref);
  EXPECT_NE(rows[1].page_occurrence_ref, rows[0].page_occurrence_ref);
  EXPECT_NE(rows[2].page_occurrence_ref, rows[0].page_occurrence_ref);
  EXPECT_NE(rows[2].page_occurrence_ref, rows[1].page_occurrence_ref);
}

TEST(GraphProjection, RefusesBodiesThatCannotBeTracedToOneSourceComponent) {
  struct Case {
    const char* name;
    void (*apply)(testing::ProjectionFixture&);
    std::string reason;
  };
  // Each change breaks one step of the trace from a body to its source component, or from a
  // terminal to its pin. A lookup has to find exactly one match, so none and two are both refused,
  // and the reason gives the count. The lambdas capture nothing and so convert to the plain
  // function pointer in Case.
  const Case cases[] = {
      {"two bodies, one document", [](auto& f) { f.bodies.push_back(f.bodies[0]); },
       "duplicate component body source UID in one physical document: D0:UIDR1"},
      {"unknown uid", [](auto& f) { f.bodies[0].source_uid = "NOPE"; },
       "compiled component body has unresolved source UID: L0:NOPE"},
      {"two source components", [](auto& f) { f.sources[0].components.push_back(f.sources[0].components[0]); },
       "duplicate component source UID in one logical document: L0:UIDR1"},
      {"terminal matching no pin", [](auto& f) { f.design.nets[0].terminals.edit()[0].pin = "9"; },
       "compiled schematic terminal must resolve to exactly one source pin: B.R1:9:1 (0 matches)"},
      {"terminal matching two pins",
       [](auto& f) { f.sources[0].components[0].pins.push_back(f.sources[0].components[0].pins[0]); },
       "compiled schematic terminal must resolve to exactly one source pin: B.R1:1:1 (2 matches)"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so the damage done by one change does not reach the next.
    auto fixture = placed_twice();
    c.apply(fixture);
    // The whole structured error is compared, so the schema name and the ids inside the reason
    // have to match too.
    EXPECT_EQ(failure(project_compiled_schematic_graph(fixture.input())),
              (DesignError{DesignError::Contract{kGraphSchema, c.reason}}).structured())
        << c.name;
  }
}

// The pins of one body meet several nets, between which other bodies' pins are met: each
// terminal resolves to its own body's source pin and to that body's component occurrence on
// the terminal's page, and a later pin of a body already met is refused as the first would be.
TEST(GraphProjection, EachTerminalResolvesToItsOwnBodysPinAndOccurrenceWhereverItsNetComes) {
  // Gives each source component a second pin and adds three nets that use it. N4 on D2 comes
  // before N5 on D1, so the two bodies with UID UIDR2 are met in the reverse of their page order.
  // Their UIDs are equal, and the document of the net is what tells them apart.
  const auto with_second_pins = [] {
    auto f = placed_twice();
    for (auto& source : f.sources) {
      for (auto& component : source.components) {
        component.pins.push_back(SourcePin{"2", "2", std::nullopt, "Q" + component.uid.str(), "PIN2" + component.uid.str()});
      }
    }
    using testing::local_net;
    using testing::pin_terminal;
    f.design.nets.push_back(local_net("N3", "D0", {pin_terminal("T.R1.2", "UIDR1", "2")}, {}));
    f.design.nets.push_back(local_net("N4", "D2", {pin_terminal("T.R2.2b", "UIDR2", "2")}, {}));
    f.design.nets.push_back(local_net("N5", "D1", {pin_terminal("T.R2.2", "UIDR2", "2")}, {}));
    return f;
  };
  const auto fixture = with_second_pins();
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const CompiledSchematicGraph& g = out->graph;
  std::map<std::string, std::string> component_on_page;  // every page has one component
  // Maps a page to its component, which works because each page holds one. A second component on a
  // page would overwrite the first and leave fewer than three entries, which the next line would
  // catch.
  for (const auto& row : g.component_occurrences) component_on_page[std::string(row.page_occurrence_ref.view())] = row.id.view();
  ASSERT_EQ(component_on_page.size(), 3u);
  std::vector<std::string> pins;
  for (const auto& row : g.terminal_occurrences) {
    // Ports and sheet entries are passed over, as they have no component to resolve to.
    if (row.role != "component_pin") continue;
    ASSERT_TRUE(row.component_occurrence_ref) << row.id;
    EXPECT_EQ(row.component_occurrence_ref->view(), component_on_page.at(std::string(row.page_occurrence_ref.view())))
        << row.id;
    pins.push_back(row.pin_designator);
  }
  // Terminals follow the order of the nets: the first pins come from the fixture's own nets, the
  // second pins from the three nets added at the end.
  EXPECT_EQ(pins, (std::vector<std::string>{"1", "1", "1", "2", "2", "2"}));

  auto unmatched = with_second_pins();
  // This is N4, which uses the second pin of B.R2b. That body's first pin has already resolved in
  // an earlier net, so the refusal shows that each pin is looked up for itself and a body once
  // found does not vouch for the rest.
  unmatched.design.nets[4].terminals.edit()[0].pin = "9";
  EXPECT_EQ(failure(project_compiled_schematic_graph(unmatched.input())),
            (DesignError{DesignError::Contract{
                 kGraphSchema, "compiled schematic terminal must resolve to exactly one source pin: B.R2b:9:2 (0 matches)"}})
                .structured());
}

// Two degrees of missing identity. With no UID the terminal has nothing to build a stable id from
// and is left out with a warning; with a component UID it is kept, and the gaps are noted on its
// row.
TEST(GraphProjection, APinWithoutAnyIdentityIsAbsorbedAsAWarning) {
  auto fixture = placed_twice();
  // Neither UID: the pin's component is on no page of the net and has no identity of its own.
  fixture.design.nets[0].terminals.push_back(testing::pin_terminal("T.Q1.1", "", "1"));
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  ASSERT_EQ(out->diagnostics.size(), 1u);
  EXPECT_EQ(out->diagnostics[0].code, "missing_terminal_source_identity");
  EXPECT_EQ(out->diagnostics[0].message,
            "Component-pin terminal was omitted from the compiled schematic graph because it has no stable source identity.");
  EXPECT_EQ(out->diagnostics[0].source_id, "T.Q1.1");

  // With a component UID but no body on the page, the pin is kept unresolved.
  fixture.design.nets[0].terminals.edit().back().component_uid = "UIDQ1";
  const auto kept = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(kept) << kept.error().structured();
  // Row 1, because the added pin stands directly after R1's pin in the first net.
  const auto& row = kept->graph.terminal_occurrences[1];
  EXPECT_FALSE(row.component_occurrence_ref);
  // The order of the two texts counts, since the vectors are compared element by element.
  EXPECT_EQ(row.resolution_diagnostics,
            (std::vector<json_output::GraphText>{"component_occurrence_unresolved", "logical_pin_unresolved"}));
}

// A missing `project` makes the scope fall back to the documents; an empty or blank one does not.
struct ScopeCase {
  std::optional<std::string> project;
  std::vector<std::string> documents;
  std::string expected;  // the project_file, or the refusal
};

TEST(GraphDesignScope, TakesTheProjectFileNameLowerCased) {
  // The first case drops the folders of the project path, while the second keeps those of the
  // document's file name. "designs/" is refused although a document with a usable name is there,
  // because a project identity that is present is not passed over.
  const ScopeCase cases[] = {
      {"C:\\designs\\Board.PrjPcb", {"Top.SchDoc"}, "board.prjpcb"},
      {std::nullopt, {"Sub\\Top.SchDoc"}, "sub/top.schdoc"},
      {std::nullopt, {}, "untitled.schdoc"},
      {"designs/", {"Top.SchDoc"}, "compiled schematic identity requires a source project filename or name"},
      {"  ", {}, "compiled schematic identity requires a source project filename or name"},
  };
  for (const ScopeCase& c : cases) {
    compiled_design::CompiledDesign design;
    for (const std::string& file : c.documents) design.logical_documents.push_back({.id = "L", .file_name = file});
    const auto scope = graph_design_scope(c.project, design, {});
    if (!scope) {
      // The kind is tested before the reason is read, so an error of another kind, such as an
      // exceeded limit, stops the test with its text instead of reading through a null pointer.
      const auto* contract = std::get_if<DesignError::Contract>(&scope.error().kind);
      ASSERT_NE(contract, nullptr) << scope.error().structured();
      EXPECT_EQ(contract->reason, c.expected);
      continue;
    }
    const auto& members = scope->as_object();
    ASSERT_EQ(members.size(), 2u);
    // The members come back in name order, although graph_design_scope builds the object with
    // source_cad first. The normalising step sets the order, and ids made from the scope depend on
    // it staying the same.
    EXPECT_EQ(members[0].first, "project_file");
    EXPECT_EQ(members[0].second.as_string(), c.expected);
    EXPECT_EQ(members[1].second.as_string(), "norvex");
  }
}

// A design of the given physical documents, each its own logical document.
compiled_design::CompiledDesign pages_design(std::vector<compiled_design::CompiledPhysicalDocumentRow> documents,
                                             std::vector<compiled_design::CompiledPhysicalSheetSymbolRow> symbols = {}) {
  compiled_design::CompiledDesign d;
  // One logical row is added per physical document, even where ids repeat, as L1 does for three
  // children below. The loop reads `documents` and so has to come before the move.
  for (const auto& p : documents) d.logical_documents.push_back({.id = p.logical_document_id, .file_name = p.file_name});
  d.physical_documents = std::move(documents);
  d.physical_sheet_symbols = std::move(symbols);
  return d;
}

DesignResult<ProjectionContext> prepare(const compiled_design::CompiledDesign& design, project::DesignLimits limits = {}) {
  // Runs the first stage alone, with no text bytes used so far, a small stand-alone scope and no
  // sheet numbers. The scope's content does not matter to these tests, which look at paths and
  // keys and not at ids.
  return prepare_graph_projection(design, limits, 0, core::JsonValue::object({{"p", core::JsonValue::string("x")}}),
                                  nullptr);
}

TEST(PhysicalOccurrencePaths, NamesRootsChildrenAndRepeatedPaths) {
  using testing::physical_document;
  using testing::placement;
  // A document with neither a file name nor a source path, which leaves the root page with nothing
  // to be named by.
  auto blank = physical_document("D0", "L0", "", 0);
  blank.source_path.clear();
  {
    auto design = pages_design({blank});
    // Named after the design is built, so the logical document alone has a file name. The path
    // stays "$root/root", which shows that this name is not used for it.
    design.logical_documents[0].file_name = "Blank.SchDoc";
    auto context = prepare(design);
    ASSERT_TRUE(context) << context.error().structured();
    EXPECT_EQ(context->occurrences[0].occurrence_path, "$root/root");
    EXPECT_EQ(context->occurrences[0].occurrence_key, "$root/root");
  }
  {
    auto top = physical_document("D0", "L0", "Top.SchDoc", 0);
    // The source path wins over the bare file name, and its backslash becomes a slash:
    // "$root/sheets/Top.SchDoc".
    top.source_path = "sheets\\Top.SchDoc";
    top.physical_instance_path = "Top";
    std::vector<compiled_design::CompiledPhysicalDocumentRow> docs = {top};
    // Three pages claim the same unique id, written with blanks around it. The trimmed id "U" goes
    // to the first, the second adds its document id, "U/D2", and the third adds a number as well,
    // "U/D3/2". Keys have to differ, because children name their parent by key.
    for (const char* id : {"D1", "D2", "D3"}) {
      docs.push_back(physical_document(id, "L1", "Child.SchDoc", 1));
      docs.back().physical_instance_unique_id = " U ";
    }
    // S1 has a physical designator, "A", which is preferred to its logical "A1". S2 and S3 have
    // none.
    const auto design = pages_design(docs, {placement("S1", "D0", "A1", "A", "D1"), placement("S2", "D0", "A2", "", "D2"),
                                            placement("S3", "D0", "A3", "", "D3")});
    auto context = prepare(design);
    ASSERT_TRUE(context) << context.error().structured();
    const auto& o = context->occurrences;
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[0].occurrence_path, "$root/sheets/Top.SchDoc");
    EXPECT_EQ(o[1].occurrence_key, "U");
    EXPECT_EQ(o[2].occurrence_key, "U/D2");
    EXPECT_EQ(o[3].occurrence_key, "U/D3/2");
    // A unique id without an instance path still names the page by its placement.
    EXPECT_EQ(o[1].instance_path, "Top\\A");
    EXPECT_EQ(o[2].instance_path, "Top\\A2");  // no physical designator: the logical one
  }
  {
    // No unique ids here, so the child's key has to come from where it is placed: its parent's
    // path followed by the symbol's source id, "SYM".
    auto top = physical_document("D0", "L0", "Top.SchDoc", 0);
    const auto design = pages_design({top, physical_document("D1", "L1", "Child.SchDoc", 1)},
                                     {placement("S1", "D0", "SYM", "A", "D1")});
    auto context = prepare(design);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->occurrences[1].occurrence_path, "$root/Top.SchDoc/SYM");
    // The parent has no unique id either, so its key is the same text as its path.
    EXPECT_EQ(context->occurrences[1].parent_occurrence_key, "$root/Top.SchDoc");
  }
}

TEST(PhysicalOccurrencePaths, RefusesCyclesAndHoldsTheDocumentCeiling) {
  using testing::physical_document;
  using testing::placement;
  // D0 places D1 and D1 places D0, so neither is a root and a walk from the roots alone would
  // reach no page at all. The refusal names D0.
  const auto mutual = pages_design({physical_document("D0", "L0", "A.SchDoc", 0), physical_document("D1", "L1", "B.SchDoc", 1)},
                                   {placement("S1", "D0", "X", "A", "D1"), placement("S2", "D1", "Y", "B", "D0")});
  EXPECT_EQ(prepare(mutual).error().structured(),
            (DesignError{DesignError::Contract{kGraphSchema, "compiled physical hierarchy contains a cycle: D0"}}).structured());
  // D0 is a proper root this time, and the loop lies below it, where D1 places itself. The refusal
  // names D1, the document met again, and not the root.
  const auto self = pages_design({physical_document("D0", "L0", "A.SchDoc", 0), physical_document("D1", "L1", "B.SchDoc", 1)},
                                 {placement("S1", "D0", "X", "A", "D1"), placement("S2", "D1", "Y", "B", "D1")});
  EXPECT_EQ(prepare(self).error().structured(),
            (DesignError{DesignError::Contract{kGraphSchema, "compiled physical hierarchy contains a cycle: D1"}}).structured());

  const auto fixture = placed_twice();
  project::DesignLimits limits;
  // The design has three documents, and a ceiling of three is met exactly and passes.
  limits.physical_documents = 3;
  EXPECT_TRUE(prepare(fixture.design, limits));
  // One document fewer than the design holds is refused before any page is realized.
  limits.physical_documents = 2;
  EXPECT_EQ(prepare(fixture.design, limits).error().structured(),
            limit_exceeded("compiled_schematic_graph_projection", "physical_documents", 3, 2).structured());
}

TEST(GraphMeasurement, RecountsTheRetainedProductAgainstTheIncrementalCount) {
  auto state = projection_parts::testing::projection_state();
  // The bare state already has 100 bytes charged for texts of its own. The measure passes because
  // its recount of the kept texts comes to the same figure.
  EXPECT_EQ(state.graph_string_bytes, 100u);
  EXPECT_TRUE(measure_compiled_schematic_graph_a0(state, {}, {}));

  // A row nobody charged.
  state.graph.local_net_occurrences.push_back({"L", "P", "N", "N", {}, {}});
  // The row was put into the graph directly, so its texts are in the recount but not in the
  // running count. Any difference is refused as a broken invariant, not as an exceeded limit,
  // because it means a row builder charged the wrong amount.
  EXPECT_EQ(measure_compiled_schematic_graph_a0(state, {}, {}).error().structured(),
            invariant_failed("compiled_schematic_graph_projection",
                             "incremental graph string accounting differs from the retained product")
                .structured());
}

TEST(GraphMeasurement, HoldsTheDocumentAndMetadataToTheOutputCeilingToTheByte) {
  const auto fixture = placed_twice();
  auto context = prepare(fixture.design);
  ASSERT_TRUE(context);
  auto metadata = project_physical_page_metadata(*context);
  ASSERT_TRUE(metadata);
  auto counted = json_output::JsonByteVec::growable();
  // The document and then the metadata array are really written here, into one buffer, to learn
  // the exact size. The measure counts without writing, so this is an independent figure to hold
  // it to.
  ASSERT_TRUE(write_compiled_schematic_graph(counted, context->state.graph));
  ASSERT_TRUE(json_output::write_array(counted, *metadata, [](auto& s, const auto& r) { return json_output::write_json(s, r); }));
  // A limit equal to the size has to pass, and one byte less has to fail. A count that is off by a
  // single byte in either direction therefore breaks one of the two checks.
  context->state.limits.json_output_bytes = counted.bytes().size();
  EXPECT_TRUE(measure_compiled_schematic_graph_a0(context->state, *metadata, context->realized_page_contexts));
  context->state.limits.json_output_bytes -= 1;
  const auto refused = measure_compiled_schematic_graph_a0(context->state, *metadata, context->realized_page_contexts);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<DesignError::LimitExceeded>(refused.error().kind));

  const std::uint64_t total = counted.bytes().size();
  // These two checks guard the figures in the table below, which hold for a text that opens and
  // closes in this way.
  ASSERT_TRUE(counted.bytes().starts_with(R"({"schema":)"));
  ASSERT_TRUE(counted.bytes().ends_with("]"));
  // The text opens with `{`, `"`, `schema`, `"`, `:` as separate pieces and closes with the
  // metadata's `]`: the count named is the total up to and including the piece refused.
  struct Case {
    std::uint64_t limit;
    std::uint64_t count;
  };
  // With a limit of 2 the first two pieces fit, and the six letters of `schema` bring the count to
  // 2 + 6 = 8, which is the number reported. With 8 the closing quote makes 9. With total - 1
  // everything fits but the last bracket, so the count is the full size.
  for (const Case& c : std::initializer_list<Case>{{0, 1}, {1, 2}, {2, 8}, {8, 9}, {total - 1, total}}) {
    context->state.limits.json_output_bytes = c.limit;
    const auto over = measure_compiled_schematic_graph_a0(context->state, *metadata, context->realized_page_contexts);
    ASSERT_FALSE(over) << c.limit;
    EXPECT_EQ(over.error().structured(),
              limit_exceeded("compiled_schematic_graph_projection", "json_output_bytes", c.count, c.limit).structured())
        << c.limit;
  }
}

TEST(PhysicalPageMetadata, CountsItsTextsWithoutATypeText) {
  auto document = testing::physical_document("D0", "L0", "Top.SchDoc", 0);
  // Ten characters, so that the share of the instance path is easy to see in the sum.
  document.physical_instance_path = "0123456789";
  const auto design = pages_design({document});
  auto context = prepare(design);
  ASSERT_TRUE(context);
  // Preparation has already charged texts of its own, so the cost of the metadata is taken as the
  // difference of two readings.
  const std::uint64_t before = context->state.graph_string_bytes;
  auto rows = project_physical_page_metadata(*context);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  // The page has no channel prefix, and the empty text adds nothing to the 49 bytes.
  EXPECT_EQ((*rows)[0].channel_prefix, "");
  EXPECT_EQ(context->state.graph_string_bytes - before, 49u);  // 36 + 10 + 1 + 2
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection
