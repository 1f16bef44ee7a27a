/*
 * Runs realize_native_schematic on small designs held in memory and compares the resulting pages,
 * bodies, contacts, islands, links and issues with expected rows. The shared fixture supplies
 * sheet records, a compiled graph, selector rows and canonical bindings that name one another by
 * id, so a test changes one part and then realizes the design again. Contradictory input has to
 * end in an error with a fixed message, while evidence that is missing or ambiguous has to appear
 * inside the rows. The last tests check helpers directly: the text of a pin identity against the
 * general canonical JSON writer, and the look-up indexes against small tables. One test also sends
 * a consistent design through run_native_compilation, which validates the whole compilation.
 */
#include "design/internal/compilation/native/schematic_realization.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "design/internal/identity/canonical_json.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "design/internal/compilation/native/native_compilation.hpp"
#include "design/internal/compilation/native/native_test_support.hpp"
#include "design/internal/compilation/native/realization_state.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using K = jo::SchematicObjectKind;
using sch::schdoc::ObjectHandle;
using sch::schdoc::SchDocument;

using testing::record_at;
using testing::sheet_document;

// Makes an identity with a single member. Apart from the pin, the net and one power port left
// without an identity, the fixtures tie a graph row to its record this way, the text being the
// record's UniqueID.
jo::GraphSourceIdentity uuid(std::string text) {
  return jo::GraphSourceIdentity::from_entries({{"sch.source_key.source_uuid", std::move(text)}});
}

// The source identity the compiled graph gives a pin terminal: the pin's own source identity.
jo::GraphSourceIdentity pin_identity(std::string_view component_uid, std::string_view designator, std::string_view name) {
  // The designator and name have to be those of the pin record, and component_uid that of the
  // component owning it: the pin record itself carries no UniqueID, so these three are what ties
  // terminal T1 to it.
  const core::JsonValue value =
      identity::source::build_pin_source_identity(component_uid, std::nullopt, designator, name, std::nullopt, {}).value();
  std::vector<jo::GraphSourceIdentity::Entry> entries;
  for (const auto& [member, v] : value.as_object()) {
    // The members are copied by value type. What is neither a string nor a bool is read as an
    // integer, so this helper suits identities made of those three kinds of member.
    if (v.is_string()) entries.emplace_back(member, v.as_string());
    else if (v.is_bool()) entries.emplace_back(member, v.as_bool());
    else entries.emplace_back(member, *v.as_i64());
  }
  return jo::GraphSourceIdentity::from_entries(std::move(entries));
}

// The empty first field of the locator is its owner. A key with an owner is a different key even
// when kind and uid agree, as the look-up test at the end shows.
jo::SchematicSourceKey key_of(std::string path, K kind, std::string uid) {
  return jo::SchematicSourceKey{std::move(path), jo::PersistedUidLocator{std::nullopt, kind, std::move(uid)}};
}

// A top sheet (a resistor R1 with one pin, a port, a sheet symbol, a net label) placing a child
// sheet (one port) once: pages P1 and P2 on physical documents PD1 and PD2.
struct Design {
  // The numbers at the right are the positions passed to record_at, counted from 1, and OwnerIndex
  // uses the same count: OwnerIndex=1 hangs the pin and the parameters on the component. Inserting
  // or removing a record therefore shifts the owner indexes and the selector locators together,
  // and both have to be kept in step.
  SchDocument top = sheet_document({
      "|RECORD=1|OwnerIndex=0|UniqueID=CU|CurrentPartId=1|ComponentDescription=Resistor",  // 1
      "|RECORD=2|OwnerIndex=1|Designator=1|Name=A",                                         // 2
      "|RECORD=41|OwnerIndex=1|Name=VALUE|Text=10k",                                        // 3
      "|RECORD=41|OwnerIndex=1|Name=Value|Text=22k",                                        // 4
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R1",                                    // 5
      "|RECORD=18|OwnerIndex=0|Name=IN|UniqueID=PT",                                        // 6
      "|RECORD=15|OwnerIndex=0|UniqueID=SS",                                                // 7
      "|RECORD=25|OwnerIndex=0|Text=N|UniqueID=NL",                                         // 8
  });
  SchDocument child = sheet_document({"|RECORD=18|OwnerIndex=0|Name=IN|UniqueID=CP"});
  // Members are initialized in the order they are declared, so each document has to stand above
  // the ignore data prepared from it. Calling value() on a failed preparation throws, which fails
  // the test before any realization runs.
  source::SourceIgnore top_ignore = source::prepare_source_ignore(top, {}).value();
  source::SourceIgnore child_ignore = source::prepare_source_ignore(child, {}).value();
  compiled_graph::CompiledSchematicGraph graph;
  std::vector<jo::PhysicalPageMetadata> metadata;
  std::vector<compiled_graph::projection::RealizedPageContext> pages;
  NativeCompilationContext context;
  jo::DesignSource source;

  Design() {
    // The views hold plain pointers to members of this object. Their indexes, 0 for the top sheet
    // and 1 for the child, are the numbers that logical_documents gives below.
    context.source_views.resize(2);
    context.source_views[0].document = &top;
    context.source_views[0].ignore = &top_ignore;
    context.source_views[1].document = &child;
    context.source_views[1].ignore = &child_ignore;
    // A page reaches its records through these tables. For P2 the page context gives PD2,
    // physical_documents gives /p/child.SchDoc, and logical_documents gives view 1.
    // document_owners turns the same path into child.SchDoc, the name written into source keys and
    // into the realized page.
    context.logical_documents = {{"/p/top.SchDoc", 0}, {"/p/child.SchDoc", 1}};
    context.document_owners = {{"/p/top.SchDoc", "top.SchDoc"}, {"/p/child.SchDoc", "child.SchDoc"}};
    context.physical_documents = {{"PD1", "/p/top.SchDoc"}, {"PD2", "/p/child.SchDoc"}};
    // Each row gives one record its retained source key. The pin's key says P2, a text found in no
    // record, so an exact pin source showing P2 must have come from this row. The order matters to
    // the tests: redraw_top rewrites the locators of the first four rows, and another test reaches
    // the child's port as the last one.
    context.source_selectors = {{"/p/top.SchDoc", record_at(top, 1), key_of("top.SchDoc", K::Component, "CU")},
                                {"/p/top.SchDoc", record_at(top, 2), key_of("top.SchDoc", K::Pin, "P2")},
                                {"/p/top.SchDoc", record_at(top, 6), key_of("top.SchDoc", K::Port, "PT")},
                                {"/p/top.SchDoc", record_at(top, 7), key_of("top.SchDoc", K::SheetSymbol, "SS")},
                                {"/p/child.SchDoc", record_at(child, 1), key_of("child.SchDoc", K::Port, "CP")}};
    // The island's net is found in two steps: the identity of L1 names compiled net NET1, and the
    // proof row ties NET1 to the canonical net N1.
    context.compiled_nets = {{"NET1", {}, {}}};
    context.canonical_net_proofs = {{"NET1", "N1"}};

    // P1 shows unit U0 and P2 shows unit U1. The hierarchy row below leads from page P1 to unit
    // U1, and that makes P1 the parent of P2, through the sheet symbol whose UniqueID is SS.
    graph.page_occurrences = {{"P1", "PDEF1", "U0", "Top", "1", 0, {}}, {"P2", "PDEF2", "U1", "Child", "2", 1, {}}};
    graph.hierarchy_occurrences = {{"H1", "U0", "P1", "U1", uuid("SS")}};
    // The 1 after the three names is the part. It has to agree with CurrentPartId=1 of the
    // component record, and it comes out as the body's part.
    graph.component_occurrences = {{"C1", "P1", "R1", "R1", "R1", 1, 0, uuid("CU")}};
    graph.local_net_occurrences = {
        {"L1", "P1", "N", "Top/N", {"ALIAS"}, jo::GraphSourceIdentity::from_entries({{"sch.source_key.compiled_net", std::string("NET1")}})}};
    // All four terminals name the net occurrence L1, even T4 on the child page, so one island
    // gathers the contacts of both pages. T3 has the role net_label, which yields an issue in
    // place of a contact.
    graph.terminal_occurrences = {
        {"T1", "P1", "L1", "C1", std::nullopt, std::nullopt, "component_pin", "A", "1", {}, pin_identity("CU", "1", "A")},
        {"T2", "P1", "L1", std::nullopt, std::nullopt, std::nullopt, "port", "IN", "", {}, uuid("PT")},
        {"T3", "P1", "L1", std::nullopt, std::nullopt, std::nullopt, "net_label", "N", "", {}, uuid("NL")},
        {"T4", "P2", "L1", std::nullopt, std::nullopt, std::nullopt, "port", "IN", "", {}, uuid("CP")},
    };
    // B1 and B2 name the same pair of terminals under different ids, and B3 names T3, for which no
    // contact exists. The three rows thus cover a link, its repetition and a binding that cannot
    // be linked.
    graph.hierarchy_terminal_bindings = {{"B1", "H1", "T2", "T4", std::nullopt, {}},
                                         {"B2", "H1", "T2", "T4", std::nullopt, {}},
                                         {"B3", "H1", "T2", "T3", std::nullopt, {}}};
    // The last member of each metadata row names its page. The attributes before it pass unchanged
    // into the realized page.
    metadata = {{{"/top", 0, "", "", "room", "proom", "D1"}, "P1"}, {{"/top/child", 1, "C", "A", "", "", ""}, "P2"}};
    pages = {{"P1", "PD1", std::nullopt}, {"P2", "PD2", std::nullopt}};
    // The context points at the graph, metadata and page contexts of this object, so a test may
    // edit those members after construction and the next realization sees the edits.
    context.compiled_graph = &graph;
    context.physical_page_metadata = &metadata;
    context.realized_page_contexts = &pages;

    // The component's binding carries a net target beside its instance target. The body has to
    // pick out I1 and leave N1 aside, so targets of another kind are no contradiction, whereas a
    // second instance is.
    source.schematic_graph.source_bindings = {
        {key_of("top.SchDoc", K::Component, "CU"), std::nullopt, "PD1",
         {jo::LocalNetTarget{"N1"}, jo::LocalInstanceTarget{"I1"}}, {}},
        {key_of("top.SchDoc", K::Pin, "P2"), std::nullopt, "PD1", {jo::LocalTerminalTarget{"TERM1"}}, {}},
        // Another physical document's binding of the same key does not count here.
        {key_of("top.SchDoc", K::Pin, "P2"), std::nullopt, "PD9", {jo::LocalTerminalTarget{"TERM9"}}, {}},
    };
    source.schematic_graph.issues = {{std::nullopt, "carried over"}};
  }
  // The context is full of pointers to this object's own members. A copy would still point into
  // the object it was copied from, so copying is forbidden.
  Design(const Design&) = delete;

  // Draws the top sheet anew; its first four selectors then name the records at `retained`.
  void redraw_top(const std::vector<std::string>& records, const std::size_t (&retained)[4]) {
    // The new document is assigned into the same member, which keeps the view's pointer valid. The
    // ignore data and the locators were derived from the earlier records and have to be made again
    // from the new ones.
    top = sheet_document(records);
    top_ignore = source::prepare_source_ignore(top, {}).value();
    // Just the locators change; the paths and keys stay. The positions are given in the order
    // component, pin, port, sheet symbol, and the fifth row, the child's port, is left alone.
    for (std::size_t i = 0; i < 4; ++i) context.source_selectors[i].locator = record_at(top, retained[i]);
  }
};

// Follows the unchanged fixture through every kind of row, so a failure here usually explains
// failures in the tests that alter it.
TEST(SchematicRealization, RealizesPagesBodiesContactsIslandsAndLinks) {
  const Design d;
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  const jo::CompilationSchematic& s = *realized;

  ASSERT_EQ(s.pages.size(), 2u);
  // The root page has no parent. Its document path is the owner name top.SchDoc and not the longer
  // path by which the context looks the document up.
  EXPECT_EQ(s.pages[0], (jo::SchematicPage{"P1", "top.SchDoc", "PD1", "Top", "1", 0, std::nullopt,
                                           jo::NativePageAttributes{"/top", 0, "", "", "room", "proom", "D1"}}));
  ASSERT_TRUE(s.pages[1].parent);
  EXPECT_EQ(s.pages[1].parent->page_ref, "P1");
  // The hierarchy row carries just the UniqueID SS. The full key comes from the selector row of
  // the record with that id.
  EXPECT_EQ(s.pages[1].parent->sheet_symbol,
            (jo::ObservedSourceBinding{jo::ObservedExact{key_of("top.SchDoc", K::SheetSymbol, "SS")}}));
  EXPECT_EQ(s.pages[1].document_path, "child.SchDoc");
  EXPECT_EQ(s.pages[1].physical_document_key, "PD2");

  ASSERT_EQ(s.bodies.size(), 1u);
  const jo::SchematicBody& body = s.bodies[0];
  EXPECT_EQ(body.source, (jo::ObservedSourceBinding{jo::ObservedExact{key_of("top.SchDoc", K::Component, "CU")}}));
  // The instance is reached through the body's exact source key together with physical document
  // PD1, the page's own document.
  EXPECT_EQ(body.instance_binding, (jo::InstanceBinding{jo::ExactInstance{"I1"}}));
  EXPECT_EQ(body.part, 1);
  // The last parameter named Value in any case gives the value; both names stay parameters.
  EXPECT_EQ(body.authored.value, "22k");
  EXPECT_EQ(body.authored.parameters,
            jo::StringMap::from_entries({{"VALUE", "10k"}, {"Value", "22k"}}));
  EXPECT_EQ(body.authored.designator, "R1");
  EXPECT_EQ(body.authored.description, "Resistor");

  // The net label has no contact; the pin and both ports do.
  ASSERT_EQ(s.contacts.size(), 3u);
  EXPECT_EQ(s.contacts[0].id, "T1");
  EXPECT_EQ(s.contacts[0].body_ref, std::optional<std::string>("C1"));
  EXPECT_EQ(s.contacts[0].source, (jo::ObservedSourceBinding{jo::ObservedExact{key_of("top.SchDoc", K::Pin, "P2")}}));
  EXPECT_EQ(s.contacts[0].terminal_binding, (jo::ContactTerminalBinding{jo::ExactTerminal{"TERM1"}}));
  EXPECT_EQ(s.contacts[0].hardware_designation, "1");
  // T2 is a port without a component, so its contact stands for an interface of the sheet. For
  // such a contact the terminal binding is NotApplicable, which differs from Unresolved, the
  // answer for a pin whose terminal could not be found.
  EXPECT_EQ(s.contacts[1].role, jo::ContactRole::Port);
  EXPECT_EQ(s.contacts[1].source, (jo::ObservedSourceBinding{jo::ObservedExact{key_of("top.SchDoc", K::Port, "PT")}}));
  EXPECT_EQ(s.contacts[1].terminal_binding, (jo::ContactTerminalBinding{jo::NotApplicable{"source interface is not a physical component terminal"}}));
  EXPECT_EQ(s.contacts[2].source, (jo::ObservedSourceBinding{jo::ObservedExact{key_of("child.SchDoc", K::Port, "CP")}}));

  ASSERT_EQ(s.local_islands.size(), 1u);
  // The contacts keep the order of the graph's terminals, with T3 left out because it has none.
  EXPECT_EQ(s.local_islands[0].contact_refs, (std::vector<core::SharedText>{"T1", "T2", "T4"}));
  EXPECT_EQ(s.local_islands[0].net_binding, (jo::NetBinding{jo::ExactNet{"N1"}}));
  EXPECT_EQ(s.local_islands[0].aliases, std::vector<std::string>{"ALIAS"});

  // Two bindings of one pair give one link; the binding to the net label's terminal gives an issue.
  EXPECT_EQ(s.hierarchy_links, (std::vector<jo::HierarchyContactLink>{{"T2", "T4"}}));
  std::vector<std::string> reasons;
  for (const auto& issue : s.issues) {
    // None of the issues, carried or new, is tied to a source key in this design.
    EXPECT_FALSE(issue.source_key);
    reasons.push_back(issue.reason);
  }
  // The order is part of the result: first the issues carried in from the source, then those of
  // terminals with a role that is not admitted, then those of hierarchy bindings. B3 alone causes
  // the last one.
  EXPECT_EQ(reasons, (std::vector<std::string>{"carried over", "Unadmitted local interface role: net_label",
                                               std::string(kOutsideInterfaceInventory)}));

  // A second run on the same context gives an equal result, so the first run left nothing behind
  // that changes the answer.
  auto again = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, s);
}

// References between rows are checked for sharing one stored text, on top of having equal text. An
// id written out afresh in each row would compare equal and still fail here.
TEST(SchematicRealization, RowsNamingOnePageBodyOrContactHoldThatRowsCopyOfItsId) {
  const Design d;
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  const jo::CompilationSchematic& s = *realized;
  // These size checks stop the test before the table below binds references to elements or
  // optionals that do not exist.
  ASSERT_EQ(s.pages.size(), 2u);
  ASSERT_EQ(s.bodies.size(), 1u);
  ASSERT_EQ(s.contacts.size(), 3u);
  ASSERT_EQ(s.local_islands.size(), 1u);
  ASSERT_EQ(s.local_islands[0].contact_refs.size(), 3u);
  ASSERT_EQ(s.hierarchy_links.size(), 1u);
  ASSERT_TRUE(s.pages[1].parent);
  ASSERT_TRUE(s.contacts[0].body_ref);
  const core::SharedText& top_page = s.pages[0].id;
  // The table holds references into the realized schematic, so that result has to stay alive and
  // unchanged until the loop has finished.
  const struct {
    const char* what;
    const core::SharedText& naming;
    const core::SharedText& named;
  } cases[] = {
      {"child page's parent", s.pages[1].parent->page_ref, top_page},
      {"body's page", s.bodies[0].page_ref, top_page},
      {"pin contact's page", s.contacts[0].page_ref, top_page},
      {"port contact's page", s.contacts[1].page_ref, top_page},
      {"pin contact's body", *s.contacts[0].body_ref, s.bodies[0].id},
      {"island's page", s.local_islands[0].page_ref, top_page},
      {"island's first contact", s.local_islands[0].contact_refs[0], s.contacts[0].id},
      {"island's last contact", s.local_islands[0].contact_refs[2], s.contacts[2].id},
      {"link's parent contact", s.hierarchy_links[0].parent_contact_ref, s.contacts[1].id},
      {"link's child contact", s.hierarchy_links[0].child_contact_ref, s.contacts[2].id},
  };
  // Equality says that the right row is named; shares_copy_with says that the name is that row's
  // own text and not a separate copy.
  for (const auto& c : cases) {
    EXPECT_EQ(c.naming, c.named) << c.what;
    EXPECT_TRUE(c.naming.shares_copy_with(c.named)) << c.what;
  }
  // The child's port lies on the other page.
  EXPECT_TRUE(s.contacts[2].page_ref.shares_copy_with(s.pages[1].id));
}

// Each case spoils a working design in one respect, and the exact message shows which check
// stopped it. Where two faults are present, the expected message also fixes which check comes
// first.
TEST(SchematicRealization, EveryContradictionEndsItWithItsMessage) {
  struct Case {
    const char* what;
    std::function<void(Design&)> change;
    std::string message;
  };
  const std::vector<Case> cases{
      {"no graph, nor contexts",
       [](Design& d) {
         // Both pointers are cleared here and the message is about the graph, so the graph is
         // checked before the page contexts. The next case clears the contexts alone.
         d.context.compiled_graph = nullptr;
         d.context.realized_page_contexts = nullptr;
       },
       "compiled graph unavailable"},
      {"no contexts", [](Design& d) { d.context.realized_page_contexts = nullptr; },
       "realized page producer context unavailable"},
      {"a context on an unknown document", [](Design& d) { d.pages[1].physical_document_id = "PD7"; },
       "retained page physical owner unavailable"},
      {"two contexts for one page", [](Design& d) { d.pages.push_back(d.pages[0]); },
       "duplicate realized page producer context"},
      {"a context fewer than pages", [](Design& d) { d.pages.pop_back(); },
       "realized context contradicts compiled graph pages"},
      {"a context for another page", [](Design& d) { d.pages[1].page_occurrence_ref = "P9"; },
       "realized context contradicts compiled graph pages"},
      {"no page metadata", [](Design& d) { d.context.physical_page_metadata = nullptr; },
       "physical page metadata unavailable"},
      {"a page without its metadata row", [](Design& d) { d.metadata.pop_back(); },
       "realized page metadata row unavailable"},
      {"a child placed twice",
       [](Design& d) { d.graph.hierarchy_occurrences.push_back({"H2", "U0", "P1", "U1", uuid("SS")}); },
       "realized page has several hierarchy parents"},
      {"a body of no component", [](Design& d) { d.graph.component_occurrences[0].body_style = 3; },
       "drawn body has no unique retained source component"},
      {"a body with two instances",
       [](Design& d) { d.source.schematic_graph.source_bindings[0].targets.push_back(jo::LocalInstanceTarget{"I2"}); },
       "precise body source has contradictory canonical targets"},
      {"a pin with two terminals",
       [](Design& d) { d.source.schematic_graph.source_bindings[1].targets.push_back(jo::LocalTerminalTarget{"TERM2"}); },
       "precise pin source has contradictory canonical targets"},
      {"a pin of a body never drawn", [](Design& d) { d.graph.terminal_occurrences[0].component_occurrence_ref = "C9"; },
       "pin contact drawn source owner unavailable"},
      {"a view without its document", [](Design& d) { d.context.source_views[1].document = nullptr; },
       "logical source handle unavailable"},
      {"a page of a document never loaded",
       [](Design& d) {
         // The new path also receives an owner name, so the gap that remains is in
         // logical_documents, which has no view for it. The error then comes from the step that
         // needs the document's pin identities.
         d.context.physical_documents[1].document_path = "/p/other.SchDoc";
         d.context.document_owners.emplace("/p/other.SchDoc", "other.SchDoc");
       },
       "Invariant { phase: \"schematic_realization\", reason: \"realized document has no pin identity state\" }"},
  };
  for (const Case& c : cases) {
    // A fresh design for every case, because the changes are made in place and are not undone.
    Design d;
    c.change(d);
    auto realized = realize_native_schematic(d.context, d.source);
    ASSERT_FALSE(realized) << c.what;
    EXPECT_EQ(realized.error().message(), c.message) << c.what;
  }
}

// A link names the first contact of each id it binds, however many contacts carry that id, and
// a binding of an id no contact has (the net label's) leaves the link out with its issue.
TEST(SchematicRealization, ALinkNamesTheFirstContactOfEachId) {
  Design d;
  // The child's port drawn twice under one id, and the parent's port once more after it.
  d.graph.terminal_occurrences.push_back(d.graph.terminal_occurrences[3]);
  d.graph.terminal_occurrences.push_back(d.graph.terminal_occurrences[1]);
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  const jo::CompilationSchematic& s = *realized;
  ASSERT_EQ(s.contacts.size(), 5u);
  ASSERT_EQ(s.hierarchy_links.size(), 1u);
  // Equal text could not decide this, since contacts 1 and 4 both read T2. Sharing the copy shows
  // which of the two rows the link was made from.
  EXPECT_TRUE(s.hierarchy_links[0].parent_contact_ref.shares_copy_with(s.contacts[1].id));
  EXPECT_TRUE(s.hierarchy_links[0].child_contact_ref.shares_copy_with(s.contacts[2].id));
  // B3 is the one binding whose terminal has no contact, so the repeated contacts add no further
  // issue of this kind.
  EXPECT_EQ(std::count(s.issues.begin(), s.issues.end(),
                       jo::LocalIssue{std::nullopt, std::string(kOutsideInterfaceInventory)}),
            1);
}

// Links are told apart by both their contacts, in order: bindings sharing one end, or naming
// one pair the other way round, are links of their own; a pair named again is linked once, where
// it was first named.
TEST(SchematicRealization, ALinkIsEachOrderedPairOfContactsOnce) {
  // T5 joins the parent page and T6 the child page, which gives two ports on each side and so
  // pairs that share one end.
  Design d;
  d.graph.terminal_occurrences.push_back(
      {"T5", "P1", "L1", std::nullopt, std::nullopt, std::nullopt, "port", "IN2", "", {}, uuid("P5")});
  d.graph.terminal_occurrences.push_back(
      {"T6", "P2", "L1", std::nullopt, std::nullopt, std::nullopt, "port", "IN2", "", {}, uuid("P6")});
  // Of the nine pairs, three repeat an earlier one (T2 with T6, T5 with T4, T2 with T4) and one
  // names T9, which no terminal has. That leaves five links and one issue. T4 with T2 reverses the
  // first pair and counts as a link of its own.
  const std::pair<std::string, std::string> named[] = {{"T2", "T4"}, {"T2", "T6"}, {"T5", "T4"}, {"T4", "T2"},
                                                       {"T2", "T6"}, {"T9", "T4"}, {"T5", "T4"}, {"T6", "T5"},
                                                       {"T2", "T4"}};
  d.graph.hierarchy_terminal_bindings.clear();
  for (const auto& [parent, child] : named) {
    // Every binding gets the same id and the same hierarchy row, so the two terminal ids are all
    // that can tell one link from another.
    d.graph.hierarchy_terminal_bindings.push_back({"B", "H1", parent, child, std::nullopt, {}});
  }
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  EXPECT_EQ(realized->hierarchy_links, (std::vector<jo::HierarchyContactLink>{
                                           {"T2", "T4"}, {"T2", "T6"}, {"T5", "T4"}, {"T4", "T2"}, {"T6", "T5"}}));
  EXPECT_EQ(std::count(realized->issues.begin(), realized->issues.end(),
                       jo::LocalIssue{std::nullopt, std::string(kOutsideInterfaceInventory)}),
            1);
}

// A document's pin identity state handed with its view (as the context builds it beside the
// view's records) is taken once: the realization is the one it makes when it builds the state
// itself, a view read again has its state built afresh, and a refusal handed on is reported where
// the realization meets the document, after any failure that comes before it.
TEST(SchematicRealization, APinStateHandedWithItsViewIsTakenOnce) {
  Design d;
  // The reference result, made while neither view holds a state, so the realization has to build
  // the states itself.
  const auto built = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(built) << built.error().message();
  for (std::size_t i : {0u, 1u}) {
    const SourceViewRecords& view = d.context.source_views[i];
    // The state is written through a const view. Realization takes a const context and still has
    // to empty this slot when it uses the state.
    view.pin_state.state = build_pin_graphical_identities(*view.document, view.ignore, d.context.design_limits);
  }
  // A copy of a view is handed no state: the one state goes to one realization.
  const SourceViewRecords copy = d.context.source_views[0];
  EXPECT_FALSE(copy.pin_state.state);
  // A failed run yields an empty schematic here, so the comparison below fails cleanly and no
  // missing value is read.
  const auto again = [&] {
    auto realized = realize_native_schematic(d.context, d.source);
    EXPECT_TRUE(realized) << realized.error().message();
    return realized.value_or(jo::CompilationSchematic{});
  };
  // This run uses the handed states. The checks after it find both slots empty, so the run that
  // follows has to build the states again and must reach the same result.
  EXPECT_EQ(again(), *built);
  EXPECT_FALSE(d.context.source_views[0].pin_state.state);
  EXPECT_FALSE(d.context.source_views[1].pin_state.state);
  EXPECT_EQ(again(), *built);

  const std::string refusal = "Invariant { phase: \"handed\", reason: \"refused\" }";
  // The slot holds an outcome and not a bare state, so a failure to build can be handed on in the
  // same way and surfaces later with its own message.
  d.context.source_views[1].pin_state.state = std::unexpected(invariant_failed("handed", "refused"));
  auto refused = realize_native_schematic(d.context, d.source);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), refusal);

  // A handed outcome serves one run, so the refusal is set again. View 0 now also lacks its
  // document, and that failure is reported instead of the refusal waiting in view 1.
  d.context.source_views[1].pin_state.state = std::unexpected(invariant_failed("handed", "refused"));
  d.context.source_views[0].document = nullptr;
  refused = realize_native_schematic(d.context, d.source);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "logical source handle unavailable");
}

// Evidence that cannot be tied is recorded in the row, never a failure.
TEST(SchematicRealization, MissingOrAmbiguousEvidenceIsRecorded) {
  Design d;
  // Nothing of the top sheet is retained.
  std::erase_if(d.context.source_selectors, [](const SourceSelectorRow& row) { return row.document_path == "/p/top.SchDoc"; });
  // This terminal has an empty identity, so there is no UniqueID to search for or to report. It
  // still becomes a contact, because power_port is an admitted role.
  d.graph.terminal_occurrences.push_back(
      {"T5", "P1", "L1", std::nullopt, std::nullopt, std::nullopt, "power_port", "V", "", {}, {}});
  d.graph.terminal_occurrences.push_back(
      {"T6", "P1", "L1", std::nullopt, std::nullopt, std::nullopt, "Port", "IN", "", {}, uuid("PT")});
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  const jo::CompilationSchematic& s = *realized;
  // The row of an unavailable source still says where to look: the document, the kind and the
  // UniqueID observed in the graph.
  EXPECT_EQ(s.bodies[0].source, (jo::ObservedSourceBinding{jo::ObservedUnavailable{
                                    {"top.SchDoc", K::Component, "CU", "retained source selector unavailable"}}}));
  // The canonical binding of the component is still in the source, but it is looked up by the
  // exact source key. Without that key there is no instance to name.
  EXPECT_EQ(s.bodies[0].instance_binding,
            (jo::InstanceBinding{jo::Unresolved{"drawn body has no admitted canonical physical instance"}}));
  EXPECT_EQ(s.contacts[0].terminal_binding,
            (jo::ContactTerminalBinding{jo::Unresolved{"drawn contact has no admitted canonical physical terminal"}}));
  // A power port without a UniqueID and without a record of its kind is unavailable, no id observed.
  ASSERT_EQ(s.contacts.size(), 4u);
  EXPECT_EQ(s.contacts[3].source, (jo::ObservedSourceBinding{jo::ObservedUnavailable{
                                      {"top.SchDoc", K::PowerPort, std::nullopt, "retained source selector unavailable"}}}));
  // Roles compare exactly: "Port" is not a port.
  EXPECT_EQ(s.issues[2].reason, "Unadmitted local interface role: Port");
  // The page parent's sheet symbol is no longer retained either.
  EXPECT_EQ(s.pages[1].parent->sheet_symbol, (jo::ObservedSourceBinding{jo::ObservedUnavailable{
                                                 {"top.SchDoc", K::SheetSymbol, "SS", "retained source selector unavailable"}}}));
}

// Two records that fit one identity may not be settled by choosing either of them, even if a
// selector row names one of the two.
TEST(SchematicRealization, SharedUniqueIdsMakeEvidenceAmbiguous) {
  Design d;
  // Two ports share the child port's UniqueID; the resistor gets a second pin drawn alike.
  d.child = sheet_document({"|RECORD=18|OwnerIndex=0|Name=IN|UniqueID=CP", "|RECORD=18|OwnerIndex=0|Name=IN|UniqueID=CP"});
  d.child_ignore = source::prepare_source_ignore(d.child, {}).value();
  // The child was drawn anew, so the row's locator is taken from the new document. It names the
  // first of the two ports, and the second still makes the source ambiguous.
  d.context.source_selectors.back().locator = record_at(d.child, 1);
  // Positions 2 and 3 hold identical pins, which moves the port to 6 and the sheet symbol to 7;
  // the list at the end passes those positions on. The two parameters differ only in the case of
  // their names.
  d.redraw_top({"|RECORD=1|OwnerIndex=0|UniqueID=CU|CurrentPartId=1|ComponentDescription=Resistor",
                "|RECORD=2|OwnerIndex=1|Designator=1|Name=A",
                "|RECORD=2|OwnerIndex=1|Designator=1|Name=A",
                "|RECORD=41|OwnerIndex=1|Name=Tolerance|Text=1%",
                "|RECORD=41|OwnerIndex=1|Name=tolerance|Text=5%",
                "|RECORD=18|OwnerIndex=0|Name=IN|UniqueID=PT",
                "|RECORD=15|OwnerIndex=0|UniqueID=SS"},
               {1, 2, 6, 7});
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  const jo::CompilationSchematic& s = *realized;
  // The uid reported is CU, the component's, since the pins have none of their own. P2 would be
  // the key of one particular pin, and no pin was settled on.
  EXPECT_EQ(s.contacts[0].source, (jo::ObservedSourceBinding{jo::ObservedAmbiguous{
                                      {"top.SchDoc", K::Pin, "CU", "retained source selector ambiguous"}}}));
  // A binding for key P2 exists, yet it is not used: without an exact source the terminal stays
  // unresolved.
  EXPECT_EQ(s.contacts[0].terminal_binding,
            (jo::ContactTerminalBinding{jo::Unresolved{"drawn contact has no admitted canonical physical terminal"}}));
  EXPECT_EQ(s.contacts[2].source, (jo::ObservedSourceBinding{jo::ObservedAmbiguous{
                                      {"child.SchDoc", K::Port, "CP", "retained source selector ambiguous"}}}));
  // An ambiguous source does not change this answer, because a port is no component terminal
  // whichever record it comes from.
  EXPECT_EQ(s.contacts[2].terminal_binding,
            (jo::ContactTerminalBinding{jo::NotApplicable{"source interface is not a physical component terminal"}}));
  // Names differing in case are two parameters, in byte order.
  EXPECT_EQ(s.bodies[0].authored.parameters, jo::StringMap::from_entries({{"Tolerance", "1%"}, {"tolerance", "5%"}}));
}

// Two parts of one component draw pins alike: a pin terminal keeps only the pins of its body's part.
TEST(SchematicRealization, APinKeepsOnlyThePinsOfItsOwnBody) {
  Design d;
  // The components at positions 1 and 3 share the UniqueID CU and differ in their part, and their
  // pins at 2 and 4 carry the same designator and name. The identity of T1 fits both pins, so the
  // part of its body has to decide. The list at the end retains positions 1, 2, 5 and 6.
  d.redraw_top({"|RECORD=1|OwnerIndex=0|UniqueID=CU|CurrentPartId=1", "|RECORD=2|OwnerIndex=1|Designator=1|Name=A",
                "|RECORD=1|OwnerIndex=0|UniqueID=CU|CurrentPartId=2", "|RECORD=2|OwnerIndex=3|Designator=1|Name=A",
                "|RECORD=18|OwnerIndex=0|Name=IN|UniqueID=PT", "|RECORD=15|OwnerIndex=0|UniqueID=SS"},
               {1, 2, 5, 6});
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  // The body is part 1, so the pin at position 2 is kept, and its selector row gives the key P2.
  // Were both pins kept, the source would be ambiguous.
  EXPECT_EQ(realized->contacts[0].source,
            (jo::ObservedSourceBinding{jo::ObservedExact{key_of("top.SchDoc", K::Pin, "P2")}}));
  EXPECT_EQ(realized->contacts[0].terminal_binding, (jo::ContactTerminalBinding{jo::ExactTerminal{"TERM1"}}));
  // The second part's body is the one that is not drawn.
  d.graph.component_occurrences[0].unit = 2;
  realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  // The pin of part 2 stands at position 4, which no selector row names. The retained pin of part
  // 1 is not taken in its place, although its identity is the same.
  EXPECT_EQ(realized->contacts[0].source, (jo::ObservedSourceBinding{jo::ObservedUnavailable{
                                              {"top.SchDoc", K::Pin, "CU", "retained source selector unavailable"}}}));
}

// A design whose definition agrees with its drawing: its realized schematic passes the checks a
// compilation is validated under.
TEST(SchematicRealization, ARealizedDesignPassesTheCompilationChecks) {
  Design d;
  // Drops the binding on PD9, a physical document that this context does not list.
  d.source.schematic_graph.source_bindings.pop_back();
  // T4 moves to a net occurrence on its own page, so the contacts of each island now lie on the
  // page of that island. L2 has no identity and so names no compiled net.
  d.graph.local_net_occurrences.push_back({"L2", "P2", "IN", "Child/IN", {}, {}});
  d.graph.terminal_occurrences[3].local_net_occurrence_ref = "L2";
  // A child's port is bound to a sheet entry of its parent.
  d.graph.terminal_occurrences[1].role = "sheet_entry";
  d.source.project_path = "/p/top.SchDoc";
  d.source.compile_context = jo::UnavailableCompileContext{"not read"};
  d.source.net_naming = {{"N1", false, {}, std::nullopt, std::nullopt, jo::UnavailableNamingOrigin{"none"}}};
  NativeCompilationContext& c = d.context;
  c.design_definition.id = "design";
  // These ids repeat the targets of the source bindings: I1 for the component, TERM1 for the pin
  // and N1 for the net. The definition has to contain each of them for the realized rows to refer
  // to it.
  c.design_definition.instances = {{"I1", std::nullopt}};
  c.design_definition.terminals = {{"TERM1", "I1"}};
  c.design_definition.nets = {{"N1", "N", {jo::StructuralTerminalMember{"TERM1"}}}};
  // The definition is made from d.source at this point, so the edits to d.source above have to
  // come first.
  c.design_definition.source = jo::DefinitionSource{d.source};
  c.entry_path = "/p/top.SchDoc";
  c.entry_folder = "/p";
  c.body_evidence = std::vector<ComponentBodyEvidence>{};
  PublicComponentRow row;
  // The public component K1 stands for the drawn resistor R1 on PD1. The proofs below tie K1 to
  // instance I1, and pin 1 of K1 to terminal TERM1.
  row.key = "K1";
  row.physical_document_key = "PD1";
  row.designator = "R1";
  c.public_components = {row};
  c.component_proofs = {{"K1", "I1"}};
  c.terminal_proofs = {{"TERM1", TerminalProof{"K1", "1"}}};
  // Goes through the whole compilation in place of calling the realization alone, so the schematic
  // is also checked against the definition it refers to.
  auto validated = run_native_compilation(c, {});
  ASSERT_TRUE(validated) << validated.error().message();
  const jo::CompilationSchematic& s = *validated->compilation.definitions.at(0).schematic;
  EXPECT_EQ(s.pages.size(), 2u);
  // T2 counts as a contact in its new role sheet_entry, next to the pin T1 and the port T4.
  EXPECT_EQ(s.contacts.size(), 3u);
  EXPECT_EQ(s.local_islands.at(0).net_binding, (jo::NetBinding{jo::ExactNet{"N1"}}));
  // B1 and B2 still make one link. T3 and B3 remain in the graph too, and they do not stop the
  // compilation.
  EXPECT_EQ(s.hierarchy_links.size(), 1u);
}

// Empty tables are valid input, unlike the null pointers tested earlier, which end the realization
// with an error.
TEST(SchematicRealization, ADesignWithoutPagesKeepsOnlyTheCarriedIssues) {
  Design d;
  // The members are emptied in place, so the context keeps pointing at them. Graph, metadata and
  // page contexts are cleared together because they have to agree about the pages.
  d.graph = {};
  d.metadata.clear();
  d.pages.clear();
  auto realized = realize_native_schematic(d.context, d.source);
  ASSERT_TRUE(realized) << realized.error().message();
  EXPECT_TRUE(realized->pages.empty());
  EXPECT_TRUE(realized->bodies.empty());
  EXPECT_TRUE(realized->contacts.empty());
  EXPECT_TRUE(realized->local_islands.empty());
  EXPECT_TRUE(realized->hierarchy_links.empty());
  // The selector rows and canonical bindings are still present, but with no page, component or
  // terminal to attach to they add neither rows nor issues.
  EXPECT_EQ(realized->issues, d.source.schematic_graph.issues);
}

// A pin terminal's identity text is the canonical text of the identity as a JSON object, and a
// limit refuses it the same way, for every form of member value.
TEST(SchematicRealization, APinIdentityTextIsTheCanonicalTextOfItsIdentity) {
  using Entry = jo::GraphSourceIdentity::Entry;
  // A list inside a list: as a member value this gives an object holding an array that holds
  // another array, the deepest nesting among the identities.
  const std::vector<core::JsonValue> nested = {core::JsonValue::array({core::JsonValue::integer(1)})};
  // Between them the identities hold text that needs escaping, text beyond ASCII, a negative
  // integer, a fraction, both bools and lists. One of them gives its members out of name order, as
  // z, a, m.
  const std::vector<std::vector<Entry>> identities = {
      {},
      {{"sch.source_key.source_uuid", std::string("ABC")}},
      {{"sch.source_key.subobject", std::string("{\"pin\":\"1\"}\t\xC3\xA9")},
       {"sch.source_key.source_uuid", std::string("ABC")}},
      {{"z", std::string("tab\t \"quoted\" \xC3\xA9")}, {"a", std::int64_t{-7}}, {"m", true}},
      {{"f", core::JsonNumber::from_float(0.0001)}, {"l", std::vector<core::JsonValue>{core::JsonValue::string("x")}}},
      {{"deep", nested}, {"b", false}},
  };
  // Changes one limit and leaves the others at their defaults, so a refusal can be traced to that
  // single ceiling.
  const auto limited = [](auto set) {
    project::DesignLimits limits;
    set(limits);
    return limits;
  };
  // The ceilings lie close to the sample sizes. The text of the empty identity, {}, is 2 bytes
  // long, equal to the last ceiling, and every other identity is longer. The string under z has 16
  // bytes, above the 12 of generated_string_bytes.
  const std::vector<project::DesignLimits> limit_sets = {
      {},
      limited([](project::DesignLimits& l) { l.json_recursion_depth = 1; }),
      limited([](project::DesignLimits& l) { l.json_recursion_depth = 0; }),
      limited([](project::DesignLimits& l) { l.generated_string_bytes = 12; }),
      limited([](project::DesignLimits& l) { l.json_output_bytes = 2; }),
  };
  for (const auto& entries : identities) {
    // The reference object is built by reading the finished identity and not the raw entries, so
    // both texts start from the same members.
    const auto identity = jo::GraphSourceIdentity::from_entries(entries);
    core::JsonValue::Object members;
    for (const auto& [name, value] : identity) {
      members.emplace_back(name, std::visit([](const auto& v) {
                             using V = std::decay_t<decltype(v)>;
                             // Each type is matched exactly and the last branch takes the one that
                             // remains, a list of JSON values. A new kind of member value would
                             // land in that branch, so it needs a branch of its own here.
                             if constexpr (std::is_same_v<V, std::string>) return core::JsonValue::string(v);
                             else if constexpr (std::is_same_v<V, std::int64_t>) return core::JsonValue::integer(v);
                             else if constexpr (std::is_same_v<V, core::JsonNumber>) return core::JsonValue::number(v);
                             else if constexpr (std::is_same_v<V, bool>) return core::JsonValue::boolean(v);
                             else return core::JsonValue::array(v);
                           }, value));
    }
    const core::JsonValue object = core::JsonValue::object(std::move(members));
    for (std::size_t l = 0; l < limit_sets.size(); ++l) {
      SCOPED_TRACE(::testing::Message() << "identity of " << entries.size() << " members, limits " << l);
      // The general JSON writer supplies the expected answer, whether a text or an error, under
      // the same limits.
      const auto expected = identity::render_canonical_json(object, limit_sets[l]);
      // Written afresh, and into the room of an earlier text longer or shorter than this one.
      for (const std::string& earlier : {std::string(), std::string(3, 'x'), std::string(300, 'y')}) {
        // The earlier text offers nothing but its storage. None of its characters may remain,
        // which the filler of 3 and of 300 characters would reveal.
        const auto text = pin_identity_text(identity, limit_sets[l], earlier);
        ASSERT_EQ(text.has_value(), expected.has_value());
        if (expected) {
          EXPECT_EQ(*text, *expected);
        } else {
          // A refusal has to arrive as the Input kind of error, wrapping the same structured error
          // that the general writer reports.
          const auto* input = std::get_if<compile_errors::NativeCompilationError::Input>(&text.error().kind);
          ASSERT_NE(input, nullptr);
          EXPECT_EQ(input->error.structured(), expected.error().structured());
        }
        // A caller that wrote under these limits before, and so skips their check, gets the same
        // text or the same refusal of a ceiling.
        if (project::validate_design_limits(limit_sets[l])) {
          const auto again = pin_identity_text(identity, limit_sets[l], earlier, true);
          ASSERT_EQ(again.has_value(), text.has_value());
          if (text) {
            EXPECT_EQ(*again, *text);
          } else {
            const auto* first = std::get_if<compile_errors::NativeCompilationError::Input>(&text.error().kind);
            // The first pointer was already checked above, because text and expected fail together
            // and that branch asserted its kind. The second comes from a separate call and needs a
            // check of its own.
            const auto* second = std::get_if<compile_errors::NativeCompilationError::Input>(&again.error().kind);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->error.structured(), first->error.structured());
          }
        }
      }
    }
  }
}

// The realization's look-ups answer as the tables they stand for: of two selector rows of one
// record the first, of two bindings of one claim the later, and keys equal exactly when their
// texts are (a key of another owner, kind, locator form or document is another key), a document
// whose rows come in two runs keeping both.
TEST(SchematicRealization, LookUpsKeepTheRowATableWouldKeep) {
  // The same handle may occur in several documents, so a handle alone does not identify a record;
  // path and handle together do.
  const ObjectHandle a{1, 1};
  const ObjectHandle b{1, 2};
  const ObjectHandle c{2, 1};
  // Rows 0 and 2 name one record. Rows 0 to 2 and row 4 belong to x, with the row of y in between,
  // so x comes in two runs.
  const std::vector<SourceSelectorRow> rows = {
      {"/p/x.SchDoc", a, key_of("x.SchDoc", K::Pin, "FIRST")},
      {"/p/x.SchDoc", b, key_of("x.SchDoc", K::Pin, "B")},
      {"/p/x.SchDoc", a, key_of("x.SchDoc", K::Pin, "SECOND")},
      {"/p/y.SchDoc", a, key_of("y.SchDoc", K::Pin, "OTHER PATH")},
      {"/p/x.SchDoc", c, key_of("x.SchDoc", K::Pin, "BACK ON X")},
  };
  SelectorRowIndex plain;
  plain.build(rows);
  SelectorRowIndex checked;
  // Both ways of building are checked against the same answers. This one can fail, so its result
  // is asserted before it is used.
  ASSERT_TRUE(checked.try_build(rows, "phase", "resource"));
  // The expected values are addresses inside rows, so the indexes have to return the very row and
  // not an equal one, and rows must not change while they are in use. The first query is repeated
  // at the end, after look-ups in other documents.
  const struct {
    std::string_view path;
    ObjectHandle locator;
    const SourceSelectorRow* row;
  } selectors[] = {{"/p/x.SchDoc", a, &rows[0]},
                   {"/p/x.SchDoc", b, &rows[1]},
                   {"/p/y.SchDoc", a, &rows[3]},
                   {"/p/y.SchDoc", b, nullptr},
                   {"/p/z.SchDoc", a, nullptr},
                   {"/p/x.SchDoc", c, &rows[4]},
                   {"/p/y.SchDoc", c, nullptr},
                   {"/p/x.SchDoc", a, &rows[0]}};
  // Inside this loop c is a table entry and hides the handle of the same name.
  for (const auto& c : selectors) {
    EXPECT_EQ(plain.find(c.path, c.locator), c.row) << c.path << " " << c.locator.serial;
    EXPECT_EQ(checked.find(c.path, c.locator), c.row) << c.path << " " << c.locator.serial;
  }

  // Keeps the document fixed and varies the owner, the kind and the uid, the parts in which two
  // keys of this form can differ.
  const auto owned = [](std::optional<std::string> owner, K kind, std::string uid) {
    return jo::SchematicSourceKey{"x.SchDoc", jo::PersistedUidLocator{std::move(owner), kind, std::move(uid)}};
  };
  // The other form of locator, which finds a record by its number and carries no uid.
  const auto ordinal = [](std::int64_t at) {
    return jo::SchematicSourceKey{"x.SchDoc", jo::SourceOrdinalLocator{std::nullopt, K::Pin, at}};
  };
  // The first two bindings differ in their second field and target but agree in key and physical
  // document, which is the whole claim. So the second replaces the first, and LATER is the
  // expected answer.
  const std::vector<jo::SourceBinding> bindings = {
      {owned(std::nullopt, K::Pin, "U"), std::nullopt, "PD1", {jo::LocalTerminalTarget{"EARLIER"}}, {}},
      {owned(std::nullopt, K::Pin, "U"), std::string("page"), "PD1", {jo::LocalTerminalTarget{"LATER"}}, {}},
      {owned(std::string("OWNER"), K::Pin, "U"), std::nullopt, "PD1", {jo::LocalTerminalTarget{"OWNED"}}, {}},
      {ordinal(3), std::nullopt, "PD1", {jo::LocalTerminalTarget{"ORDINAL"}}, {}},
      {owned(std::nullopt, K::Pin, "U"), std::nullopt, "PD2", {jo::LocalTerminalTarget{"PD2"}}, {}},
  };
  TargetsByClaim targets;
  targets.build(bindings);
  // An empty target means that nothing may be found. The near misses change one part each: the
  // kind Port for Pin, u for U, ordinal 4 for 3, PD3 for PD1, or y.SchDoc for x.SchDoc.
  const struct {
    jo::SchematicSourceKey key;
    std::string_view physical;
    std::optional<std::string> target;
  } claims[] = {
      {owned(std::nullopt, K::Pin, "U"), "PD1", "LATER"},
      {owned(std::string("OWNER"), K::Pin, "U"), "PD1", "OWNED"},
      {owned(std::string(""), K::Pin, "U"), "PD1", std::nullopt},
      {owned(std::nullopt, K::Port, "U"), "PD1", std::nullopt},
      {owned(std::nullopt, K::Pin, "u"), "PD1", std::nullopt},
      {ordinal(3), "PD1", "ORDINAL"},
      {ordinal(4), "PD1", std::nullopt},
      {owned(std::nullopt, K::Pin, "U"), "PD2", "PD2"},
      {owned(std::nullopt, K::Pin, "U"), "PD3", std::nullopt},
      {jo::SchematicSourceKey{"y.SchDoc", jo::PersistedUidLocator{std::nullopt, K::Pin, "U"}}, "PD1", std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(claims); ++i) {
    const auto* found = targets.find(claims[i].key, claims[i].physical);
    // Whether a row was found is settled first, so the comparison below reads a target only where
    // one is expected.
    ASSERT_EQ(found != nullptr, claims[i].target.has_value()) << i;
    if (found) EXPECT_EQ(*found, (std::vector<jo::LocalElectricalTarget>{jo::LocalTerminalTarget{*claims[i].target}})) << i;
  }
}

}  // namespace
}  // namespace norvex::design::internal::compilation
