/*
 * Checks the built view against a small hand-made design whose parts each take a known path to a
 * binding, a gap, an issue or nothing. The Fixture reads one sheet, collects its records and fills
 * in the design, identities, partitions and traces; build() adds a matching root definition and
 * runs the builder. The tests then compare whole lists, so order and count matter as much as
 * content. Expected source keys are looked up in the collected records instead of being written
 * out.
 */
#include "design/internal/prepared_compiled_view/prepared_compiled_view.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "design/views.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::prepared_compiled_view {
namespace {

namespace jo = json_output;
namespace fixture = sch::schdoc::testing;
namespace ppi = prepared_parent_interface;
namespace pst = prepared_source_trace;
using jo::SchematicObjectKind;

// One sheet, placed twice (pages P1 and P2), whose records cover every way a drawn object gets
// or misses its one source: located records, siblings sharing a UniqueID (no locator for
// either), a pin under such a component, and two wires of one UniqueID under different owners
// (both located).
sch::schdoc::SchDocument binding_sheet() {
  // The number after each line is the record's position, which OwnerIndex and Fixture::handle both
  // use: OwnerIndex=1 means component CMPA, and handle(5) is the first DUPC. A record added in the
  // middle shifts every later position, so new ones are best put at the end.
  return fixture::read_schdoc({{"FileHeader", fixture::warehouse({
                                                  std::string(fixture::kSheet),                                    // 0
                                                  "|RECORD=1|UniqueID=CMPA|Location.X=5|Location.Y=5",              // 1
                                                  "|RECORD=2|OwnerIndex=1|UniqueID=PIN1|Name=A",                    // 2
                                                  "|RECORD=2|OwnerIndex=1|UniqueID=PDUP|Name=B",                    // 3
                                                  "|RECORD=2|OwnerIndex=1|UniqueID=PDUP|Name=C",                    // 4
                                                  "|RECORD=1|UniqueID=DUPC|Location.X=6|Location.Y=6",              // 5
                                                  "|RECORD=1|UniqueID=DUPC|Location.X=7|Location.Y=7",              // 6
                                                  "|RECORD=2|OwnerIndex=5|UniqueID=PINX|Name=D",                    // 7
                                                  "|RECORD=27|UniqueID=WIRA|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0",  // 8
                                                  "|RECORD=27|UniqueID=WDUP|LocationCount=2|X1=0|Y1=1|X2=10|Y2=1",  // 9
                                                  "|RECORD=27|UniqueID=WDUP|LocationCount=2|X1=0|Y1=2|X2=10|Y2=2",  // 10
                                                  "|RECORD=27|UniqueID=WSAM|LocationCount=2|X1=0|Y1=3|X2=10|Y2=3",  // 11
                                                  "|RECORD=27|OwnerIndex=1|UniqueID=WSAM|LocationCount=2|X1=0|Y1=4|X2=10|Y2=4",  // 12
                                                  "|RECORD=18|UniqueID=PRTA|Name=VCC|Location.X=1|Location.Y=1",    // 13
                                                  "|RECORD=25|UniqueID=LBLD|Text=X|Location.X=2|Location.Y=2",      // 14
                                                  "|RECORD=25|UniqueID=LBLD|Text=X|Location.X=3|Location.Y=3",      // 15
                                                  "|RECORD=18|UniqueID=PRTB|Name=GND|Location.X=4|Location.Y=4",    // 16
                                              })}});
}

// An item can name its drawn object by element id or by object id, and the tests use both ways. An
// empty page means that the item does not say where it was drawn.
compiled_design::CompiledNetItem item(std::string kind, std::string page, std::string element, std::string object = {},
                                      bool removed = false) {
  compiled_design::CompiledNetItem i;
  i.kind = std::move(kind);
  i.physical_document_id = std::move(page);
  i.element_id = std::move(element);
  i.object_id = std::move(object);
  i.removed = removed;
  return i;
}

// Sets what all the test nets have in common. Aliases, source nets, links and names are filled in
// afterwards where a test needs them.
compiled_design::CompiledNetRow net(std::string id, std::vector<std::string> pages, std::vector<compiled_design::CompiledNetItem> items) {
  compiled_design::CompiledNetRow n;
  n.id = std::move(id);
  n.scope = "compiled_flat";
  n.physical_document_ids = std::move(pages);
  n.items = std::move(items);
  return n;
}

// `views` holds pointers to this object's own identity, document and ignore data. A copied or
// moved Fixture would still point into the old one, so each test makes its own in place.
struct Fixture {
  sch::schdoc::SchDocument document = binding_sheet();
  std::optional<source::SourceIgnore> ignore;
  std::string identity = "Main.SchDoc";
  std::vector<source::SourceView> views;
  // Collected for key(), which gives the expected source keys. The overload that build() calls
  // collects its records again by itself.
  std::vector<OwnedSourceRecord> records;
  compiled_design::CompiledDesign design;
  prepared_identity::PreparedSourceIdentities identities;
  ppi::TerminalPartitions partitions;
  std::vector<pst::TracedCarrierField> fields;
  std::vector<pst::TracedNamingGap> gaps;

  sch::schdoc::ObjectHandle handle(std::size_t position) const {
    // Positions are those of the numbered lines in binding_sheet.
    return document.in(sch::schdoc::Warehouse::FileHeader).handles[position];
  }
  // The key of the one record of that kind and UniqueID.
  jo::SchematicSourceKey key(SchematicObjectKind kind, std::string_view unique_id, std::size_t nth = 0) const {
    for (const auto& record : records) {
      // nth is counted down only on a record whose kind and UniqueID match, because && stops
      // before it otherwise. With nth = 1 the first match lowers it to 0 and is passed over, and
      // the second is returned.
      if (record.record_kind == kind && record.unique_id == unique_id && nth-- == 0) return record.source_key;
    }
    // This marks the test as failed without stopping it; the empty key then makes the comparison
    // that uses it fail as well.
    ADD_FAILURE() << "no located record " << unique_id;
    return {};
  }

  Fixture() {
    // The ignore data must be made before the views, since the next line takes its address.
    ignore = source::prepare_source_ignore(document, {}).value();
    views = {{&identity, &document, &*ignore}};
    // Logical document "L1" is tied to view 0, the same pairing that the builder derives from the
    // ordinal set below.
    records = collect_owned_source_records(std::vector<LogicalSourceDocument>{{"L1", 0}}, views).value();

    design.logical_documents.resize(2);
    design.logical_documents[0].id = "L1";
    design.logical_documents[0].ordinal = 0;
    design.logical_documents[1].id = "L9";
    design.logical_documents[1].ordinal = 5;  // past the last source view
    design.physical_documents.resize(4);
    design.physical_documents[0].id = "P1";
    design.physical_documents[0].logical_document_id = "L1";
    design.physical_documents[1].id = "P2";
    design.physical_documents[1].logical_document_id = "L1";
    // P9 and P0 must both get no page row. P9 leads to a logical document whose ordinal, 5, is
    // beyond the single view; P0 names a logical document that is not there.
    design.physical_documents[2].id = "P9";
    design.physical_documents[2].logical_document_id = "L9";
    design.physical_documents[3].id = "P0";
    design.physical_documents[3].logical_document_id = "nowhere";
    design.components.resize(3);
    // "c1" occurs twice with different designators, to show that the first one, R1, is published.
    design.components[0].id = "c1";
    design.components[0].physical_designator = "R1";
    design.components[1].id = "c1";
    design.components[1].physical_designator = "R1b";
    design.components[2].id = "c2";
    design.components[2].physical_designator = "U2";
    design.source_path = "board.PrjPcb";
    design.options.hierarchy_mode = "AUTOMATIC";
    design.options.channel_room_level_separator = "-";
    design.options.deferred_options = {"Later"};

    // The wires on WIRA all end in one binding on P1, even though one is named by object id
    // without a page and one is marked removed. The net label and the port give neither a binding
    // nor an issue here. WDUP leads to one issue without a key, and WSAM to one issue for each of
    // its two located wires.
    auto n1 = net("N1", {"P1"},
                  {item("wire", "P1", "WIRA"), item("wire", "", "", "WIRA"), item("wire", "P1", "WIRA", "", true),
                   item("net_label", "P1", "LBLD"), item("port", "P1", "PRTA"), item("wire", "P1", "WDUP"),
                   item("wire", "P1", "WSAM")});
    // N2 below has the same id among its links, so a gap traced to "S1" has to reach both nets.
    n1.source_net_ids = {"S1"};
    n1.aliases = {"ALT"};
    n1.original_name = "VCC0";
    // With two pages on this net, the wire without a page cannot be placed and becomes an issue.
    // The wire on P2 is bound to "net-a".
    auto n2 = net("N2", {"P1", "P2"}, {item("wire", "", "WIRA"), item("wire", "P2", "WIRA")});
    n2.link_ids = {"S1"};
    n2.auto_named = true;
    // N3 has no entry in identities.nets. Its wire adds no target to the WIRA binding on P1, and
    // the gap on "S3" is published without a net.
    auto n3 = net("N3", {"P1"}, {item("wire", "P1", "WIRA")});
    n3.source_net_ids = {"S3"};
    design.nets = {n1, n2, n3};

    // The published order of the nets differs from the byte order of their identities.
    identities.nets = {{"N1", "net-b"}, {"N2", "net-a"}};
    // "c9" has an identity but no component in the design, so its row gets an empty designator.
    identities.components = {{"c1", "inst-1"}, {"c2", "inst-2"}, {"c9", "inst-9"}};
    // The pin of "c9" has no member row, so "t-9" is the one terminal that is published without a
    // name.
    identities.terminals = {{{"c1", "1"}, "t-1"}, {{"c1", "2"}, "t-2"}, {{"c1", "3"}, "t-3"}, {{"c2", "1"}, "t-5"},
                            {{"c9", "1"}, "t-9"}};
    identities.coverage_gaps = {"net terminal source identity incomplete"};

    // "c1" stands on both pages and gives two bindings. "c2" points at a component whose UniqueID
    // is shared, which gives an issue. "cZ" has no identity and leaves no trace in the expected
    // lists.
    partitions.component_sources = {{"c1", "P1", "L1", "CMPA", handle(1)},
                                    {"c1", "P2", "L1", "CMPA", handle(1)},
                                    {"c2", "P1", "L1", "DUPC", handle(5)},
                                    {"cZ", "P1", "L1", "CMPA", handle(1)}};
    // component_at and pin_at are record positions in the sheet. The logical document is "L1" for
    // every row, and the two texts left empty are not needed for the results expected here.
    auto member = [&](std::string net_id, std::string component, std::string page, std::size_t component_at,
                      std::string pin, std::string pin_name, std::size_t pin_at) {
      return ppi::TerminalMemberRow{std::move(net_id),
                                    {std::move(component), std::move(page), "L1", "", handle(component_at), "",
                                     std::move(pin), std::move(pin_name)},
                                    handle(pin_at)};
    };
    // Pins "1" and "3" use the same pin record, so the binding of PIN1 on P1 has the targets "t-1"
    // and "t-3", and the repeated row adds no third. Pin "2" has an empty name, which must come
    // out as an empty string and not as an absent one.
    partitions.terminal_members = {
        member("N1", "c1", "P1", 1, "1", "A", 2),  // the located pin
        member("N1", "c1", "P1", 1, "3", "A3", 2),  // a second terminal on the same pin record and page
        member("N1", "c1", "P1", 1, "1", "A", 2),  // the first again
        member("N1", "c1", "P1", 1, "2", "", 3),   // a pin without locator under a located component
        member("N2", "c2", "P1", 5, "1", "D", 7),  // neither pin nor component located
        member("N3", "c1", "P1", 1, "1", "A", 2),  // a net without identity
        member("N2", "c1", "P2", 1, "1", "A", 2),  // the located pin on the second page
    };
    partitions.issues = {"terminal-free partition needs source-island identity"};

    // The first two fields find their port. LBLD is shared by two labels, so its two contexts
    // become two gaps, the second without a net. The field from "Other.SchDoc" matches nothing and
    // has no context, so it vanishes. The last one names an owner that the port does not have and
    // becomes a gap on "net-a".
    fields = {
        {"Main.SchDoc", "port", "PRTA", "", "Name", "VCC", {{"net-b", "P1", "VCC", false}, {"net-b", "", "VCC", true}}},
        {"Main.SchDoc", "port", "PRTB", "", "TEXT", "GND", {}},
        {"Main.SchDoc", "net_label", "LBLD", "", "Text", "X", {{"net-b", "P1", "X", false}, {"", "P2", "X", false}}},
        {"Other.SchDoc", "port", "PRTA", "", "Name", "VCC", {}},
        {"Main.SchDoc", "port", "PRTA", "CMPA", "Name", "VCC", {{"net-a", "P2", "VCC", false}}},
    };
    // The first gap finds the port and both nets of "S1". The second names an existing UniqueID
    // under another kind and an unknown net, so it has neither key nor net. The third meets two
    // wires called WSAM, which is no single source.
    gaps = {
        {"S1", "L1", "port", "PRTA", "name left out"},
        {"ZZ", "L1", "harness_port", "PRTA", "no such net"},
        {"S3", "L1", "wire", "WSAM", "unpublished net"},
    };
  }

  // Builds the view through the overload that takes no records and returns a result that can fail.
  // The root is moved in, so it is made afresh for each call.
  compilation::CompiledViewC0 build() const {
    compiled_graph::StructuralDefinition root;
    // The root is written by hand, and its ids must agree with the identities above: the same
    // instances "inst-1", "inst-2" and "inst-9", the same five terminals and the same two nets.
    root.id = "design";
    root.instances = {{"inst-1", std::nullopt}, {"inst-2", std::nullopt}, {"inst-9", std::nullopt}};
    root.terminals = {{"t-1", "inst-1"}, {"t-2", "inst-1"}, {"t-3", "inst-1"}, {"t-5", "inst-2"}, {"t-9", "inst-9"}};
    root.nets = {{"net-b", "VCC", {jo::StructuralTerminalMember{"t-1"}, jo::StructuralTerminalMember{"t-2"},
                                   jo::StructuralTerminalMember{"t-3"}}},
                 {"net-a", "N2", {jo::StructuralTerminalMember{"t-5"}}}};
    auto view = build_prepared_compiled_view(design, views, fields, identities, partitions, std::move(root), gaps);
    // The error is read only when the expectation fails, since the macro evaluates the streamed
    // message in that case alone.
    EXPECT_TRUE(view.has_value()) << view.error().structured();
    // After a failure the test goes on with an empty view; source_of then throws at at(0) instead
    // of reading past the end.
    return view.value_or(compilation::CompiledViewC0{});
  }
};

// The reference leads into `view`, so the view has to be kept in a variable for as long as it is
// used. std::get throws if the definition holds another kind of source.
const jo::DesignSource& source_of(const compilation::CompiledViewC0& view) {
  return std::get<jo::DesignSource>(*view.definitions.at(0).source);
}

// Covers the bindings and the issues together: what cannot be bound must turn up as an issue, at
// its place in the list.
TEST(PreparedCompiledView, BindsEachSourceObjectOncePerPageAndSaysWhereNoneCouldBeNamed) {
  const Fixture f;
  const auto view = f.build();
  ASSERT_EQ(view.definitions.size(), 1u);
  const auto& graph = source_of(view).schematic_graph;

  const auto component = f.key(SchematicObjectKind::Component, "CMPA");
  const auto pin = f.key(SchematicObjectKind::Pin, "PIN1");
  const auto wire = f.key(SchematicObjectKind::Wire, "WIRA");
  using Targets = std::vector<jo::LocalElectricalTarget>;
  // Components come first, then pins, then wires, each with P1 before P2. The seven member rows
  // shrink to two pin bindings, since rows with the same pin record and page are joined and the
  // unlocated pins and the net without an identity add nothing.
  const std::vector<jo::SourceBinding> bindings{
      {component, "P1", "P1", Targets{jo::LocalInstanceTarget{"inst-1"}}, {}},
      {component, "P2", "P2", Targets{jo::LocalInstanceTarget{"inst-1"}}, {}},
      {pin, "P1", "P1", Targets{jo::LocalTerminalTarget{"t-1"}, jo::LocalTerminalTarget{"t-3"}}, {}},
      {pin, "P2", "P2", Targets{jo::LocalTerminalTarget{"t-1"}}, {}},
      // The item without a page takes its net's only page and joins the same binding.
      {wire, "P1", "P1", Targets{jo::LocalNetTarget{"net-b"}}, {}},
      {wire, "P2", "P2", Targets{jo::LocalNetTarget{"net-a"}}, {}},
  };
  EXPECT_EQ(graph.source_bindings, bindings);

  const auto none = std::optional<jo::CompiledSourceKey>();
  // The first seven issues come from the bindings; the last two are the partition issue and the
  // coverage gap, appended in that order. A key is given where a record could be named: the
  // component above an unlocated pin, or each of the two WSAM wires.
  const std::vector<jo::LocalIssue> issues{
      {none, "source locator unavailable"},                             // component c2: its siblings share its id
      {jo::CompiledSourceKey{component}, "child source locator unavailable"},  // pin "2" of c1
      {none, "source locator unavailable"},                             // pin of c2
      {none, "graphical source unavailable or ambiguous"},              // the WDUP wires
      {jo::CompiledSourceKey{f.key(SchematicObjectKind::Wire, "WSAM", 0)}, "graphical source association ambiguous"},
      {jo::CompiledSourceKey{f.key(SchematicObjectKind::Wire, "WSAM", 1)}, "graphical source association ambiguous"},
      {none, "graphical source unavailable or ambiguous"},  // a wire without page on a net of two pages
      {none, "terminal-free partition needs source-island identity"},
      {none, "net terminal source identity incomplete"},
  };
  EXPECT_EQ(graph.issues, issues);
}

// Checks both outcomes of the carrier fields, and that the gaps they leave stand before the traced
// ones.
TEST(PreparedCompiledView, PublishesFieldsOfOneSourceAndGapsForTheRest) {
  const Fixture f;
  const auto view = f.build();
  const auto& graph = source_of(view).schematic_graph;
  const auto port = f.key(SchematicObjectKind::Port, "PRTA");

  // The second context of PRTA has no page, so its page reference is absent while its document key
  // is empty. It is published even though it is marked removed.
  const std::vector<jo::AuthoredField> fields{
      {port, jo::SourceFieldName::Name, "VCC", {{"P1", "P1", "net-b", "VCC", false}, {std::nullopt, "", "net-b", "VCC", true}}},
      // Only "Text" exactly is the Text field.
      {f.key(SchematicObjectKind::Port, "PRTB"), jo::SourceFieldName::Name, "GND", {}},
  };
  EXPECT_EQ(graph.fields, fields);

  // Three gaps come from unmatched fields, two for the label and one for the port with the wrong
  // owner. The three traced gaps give four more, because "S1" reaches two nets.
  const std::vector<jo::NamingGap> gaps{
      // The net label shares its UniqueID with a sibling: one gap per context.
      {"net-b", std::nullopt, "source locator unavailable"},
      {std::nullopt, std::nullopt, "source locator unavailable"},
      // The port under another owner matches no record.
      {"net-a", std::nullopt, "source locator unavailable"},
      // The traced gaps: a source net of two published nets, in the byte order of their identities.
      {"net-a", port, "name left out"},
      {"net-b", port, "name left out"},
      {std::nullopt, std::nullopt, "no such net"},
      // Ambiguous records give no key; a net without identity is not published.
      {std::nullopt, std::nullopt, "unpublished net"},
  };
  EXPECT_EQ(graph.naming_gaps, gaps);
}

// Checks the descriptive rows, which follow the order of the identities for components and
// terminals, and the order of the design for nets and pages.
TEST(PreparedCompiledView, DescribesComponentsTerminalsNetsAndPagesOfTheOneDefinition) {
  const Fixture f;
  const auto view = f.build();
  EXPECT_EQ(view.root_definition_ref, "design");
  EXPECT_TRUE(view.issues.empty());
  ASSERT_EQ(view.definitions.size(), 1u);
  const auto& definition = view.definitions[0];
  EXPECT_EQ(definition.id, "design");
  EXPECT_EQ(definition.terminals.size(), 5u);
  ASSERT_EQ(definition.nets.size(), 2u);
  const auto& source = source_of(view);
  EXPECT_EQ(source.project_path, "board.PrjPcb");

  EXPECT_EQ(source.components, (std::vector<jo::ComponentInfo>{{"inst-1", "R1"}, {"inst-2", "U2"}, {"inst-9", ""}}));
  // "t-2" and "t-9" show the difference between a pin with an empty name and a pin that no member
  // row names.
  EXPECT_EQ(source.terminals, (std::vector<jo::TerminalInfo>{{"t-1", "1", "A"},
                                                             {"t-2", "2", ""},
                                                             {"t-3", "3", "A3"},
                                                             {"t-5", "1", "D"},
                                                             {"t-9", "1", std::nullopt}}));
  const jo::UnavailableNamingOrigin unretained{"selected naming provider not retained"};
  // N1 comes before N2 as in the design, although "net-a" sorts before "net-b". N3 has no row
  // because it has no identity.
  EXPECT_EQ(source.net_naming, (std::vector<jo::DesignNetNaming>{{"net-b", false, {"ALT"}, "VCC0", std::nullopt, unretained},
                                                                 {"net-a", true, {}, std::nullopt, std::nullopt, unretained}}));
  // Two of the four physical documents remain; P9 and P0 lead to no loaded view.
  EXPECT_EQ(source.schematic_graph.pages,
            (std::vector<jo::PageOccurrence>{{"P1", "Main.SchDoc", "P1"}, {"P2", "Main.SchDoc", "P2"}}));

  const auto* context = std::get_if<jo::KnownCompileContext>(&source.compile_context);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->hierarchy_mode, "AUTOMATIC");
  EXPECT_EQ(context->channel_room_level_separator, "-");
  // The fixture does not set this option, so the check shows that its default value reaches the
  // view as well.
  EXPECT_TRUE(context->allow_sheet_entry_net_names);
  EXPECT_EQ(context->deferred_options, (std::vector<std::string>{"Later"}));
}

// Equal contents would not be enough here: shares_copy_with asks whether two texts stand on the
// same copy, which comparing the strings cannot tell.
TEST(PreparedCompiledView, RowsNamingOnePageDocumentOrNetShareOneCopyOfIt) {
  const Fixture f;
  const auto view = f.build();
  const auto& graph = source_of(view).schematic_graph;
  // The first copy of each text met, which every later row naming that text must share: the
  // source keys' documents apart from the rest (the records are collected on their own).
  std::map<std::string, core::SharedText, std::less<>> keys;
  std::map<std::string, core::SharedText, std::less<>> texts;
  std::size_t met = 0;
  // Empty texts are skipped, such as the document key of the context without a page. The others
  // are counted, so the test can tell at its end that it compared something.
  const auto shares = [&](std::map<std::string, core::SharedText, std::less<>>& first, const core::SharedText& text) {
    if (text.empty()) return;
    ++met;
    // The first time a text is met it is stored and compared with itself, which passes. Later
    // meetings leave the stored copy in place and are compared with it.
    const auto at = first.try_emplace(text.text(), text).first;
    EXPECT_TRUE(at->second.shares_copy_with(text)) << text.view();
  };
  for (const auto& page : graph.pages) {
    shares(texts, page.id);
    shares(texts, page.document_path);
    shares(texts, page.physical_document_key);
  }
  for (const auto& field : graph.fields) {
    shares(keys, field.source_key.document_path);
    for (const auto& context : field.contexts) {
      if (context.page_ref) shares(texts, *context.page_ref);
      shares(texts, context.physical_document_key);
      shares(texts, context.net_ref);
    }
  }
  for (const auto& binding : graph.source_bindings) {
    shares(keys, binding.source_key.document_path);
    if (binding.page_ref) shares(texts, *binding.page_ref);
    shares(texts, binding.physical_document_key);
    for (const auto& target : binding.targets) {
      if (const auto* net = std::get_if<jo::LocalNetTarget>(&target)) shares(texts, net->net_ref);
    }
  }
  // All located records come from the one sheet, so the source keys hold a single document path.
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_EQ(texts.size(), 5u);  // P1, P2, Main.SchDoc, net-a, net-b
  // Guards against loops that run over empty lists and so prove nothing. The lists expected above
  // give 32 meetings: 6 from the two pages, 6 from the two fields and 20 from the six bindings,
  // two of which have a net target.
  EXPECT_GT(met, 30u);
}

// What the builder makes is what admission accepts: every page, target and net it names exists.
TEST(PreparedCompiledView, TheBuiltViewIsAdmitted) {
  const Fixture f;
  // This goes through the whole view, so it also catches a hand-written root that does not fit the
  // rows made by the builder.
  auto admitted = compilation::render_compiled_view_c0_json(f.build(), {});
  ASSERT_TRUE(admitted.has_value()) << admitted.error().message();
  EXPECT_EQ(admitted->view.definitions.size(), 1u);
}

}  // namespace
}  // namespace norvex::design::internal::prepared_compiled_view
