/*
 * Checks that the names compiled nets use are traced back to the sheet records that authored them,
 * and that failed lookups come out as gaps. The tests share one small parsed sheet and a design
 * whose rows lead from net to physical page, from page to logical document, and by ordinal from
 * document to source view. They fill in the nets, run the trace with a table of net references and
 * compare the results; where lists are compared whole, order and duplicates count too. Later tests
 * add a harness link that changes the name a use carries, and then cover the two optional outputs
 * of the indexed entry point.
 */
#include "design/internal/prepared_source_trace/source_trace_builder.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/project/design_limits.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::prepared_source_trace {
namespace {

using compiled_design::CompiledDesign;
using compiled_design::CompiledNetItem;
using compiled_design::CompiledNetRow;
using sch::schdoc::SchDocument;
namespace fixture = sch::schdoc::testing;

// One sheet: a port, a sheet symbol with an entry, two ports sharing a UniqueID, a label whose
// text is only in its UTF-8 twin, an ignored label, a port without a name and a label no net
// uses.
SchDocument naming_sheet() {
  // Records refer to each other by position: with the sheet record as 0 the symbol is record 2,
  // which the entry's OwnerIndex=2 points at, and the trace reports SYMBOLAA as the entry's owner.
  // A record inserted before the symbol would shift that index. The bytes C3 A9 are one accented
  // letter in UTF-8, so this label's authored text differs from the plain NET the compiled items
  // carry.
  return fixture::read_schdoc({{"FileHeader", fixture::warehouse({
                                                  std::string(fixture::kSheet),
                                                  "|RECORD=18|Name=IN1|UniqueID=PORTAAAA|Location.X=10|Location.Y=10",
                                                  "|RECORD=15|UniqueID=SYMBOLAA|Location.X=100|Location.Y=100|XSize=50|YSize=50",
                                                  "|RECORD=16|OwnerIndex=2|Name=ENT|UniqueID=ENTRYAAA|Side=0|DistanceFromTop=1",
                                                  "|RECORD=18|Name=A|UniqueID=TWICEAAA|Location.X=40|Location.Y=40",
                                                  "|RECORD=18|Name=B|UniqueID=TWICEAAA|Location.X=50|Location.Y=50",
                                                  "|RECORD=25|%UTF8%Text=N\xC3\xA9T|UniqueID=UTFLABEL|Location.X=20|Location.Y=20",
                                                  "|RECORD=25|Text=HIDDEN|UniqueID=IGNOREDA|IgnoreOnLoad=T|Location.X=70|Location.Y=70",
                                                  "|RECORD=18|UniqueID=NONAMEAA|Location.X=60|Location.Y=60",
                                                  "|RECORD=17|Text=GND|UniqueID=POWERAAA|Location.X=30|Location.Y=30",
                                                  "|RECORD=25|Text=UNUSED|UniqueID=UNUSEDAA|Location.X=80|Location.Y=80",
                                              })}});
}

// The defaults give an item that is not removed and has no page of its own. Such an item takes the
// net's page when the net lists exactly one; a page given here wins over the net's.
CompiledNetItem item(std::string kind, std::string object_id, std::string name, std::string page = "", bool removed = false) {
  CompiledNetItem result;
  result.kind = std::move(kind);
  result.object_id = std::move(object_id);
  result.name = std::move(name);
  result.physical_document_id = std::move(page);
  result.removed = removed;
  return result;
}

// Without `logical` the net names no document, so an item with no page can be placed only through
// a single entry in `pages`. With two pages and no document it ends as a gap.
CompiledNetRow net(std::string id, std::vector<std::string> pages, std::vector<CompiledNetItem> items,
                   std::optional<std::string> logical = std::nullopt) {
  CompiledNetRow result;
  result.id = std::move(id);
  result.physical_document_ids = std::move(pages);
  result.items = std::move(items);
  result.logical_document_id = std::move(logical);
  return result;
}

// The members build on one another in declaration order: the ignore data is prepared from the
// document, and the view holds the addresses of the three members before it. Reordering them would
// use members not yet built, and the view of a copied Fixture would still point into the one it
// was copied from.
struct Fixture {
  SchDocument document = naming_sheet();
  source::SourceIgnore ignore = *source::prepare_source_ignore(document, project::DesignLimits{});
  std::string identity = "sheet.SchDoc";
  // The index in this vector is what a logical document's ordinal refers to: 0 is this sheet, and
  // a view a test appends becomes 1.
  std::vector<source::SourceView> views{{&identity, &document, &ignore}};
  CompiledDesign design;

  Fixture() {
    design.logical_documents.resize(2);
    design.logical_documents[0].id = "L1";
    design.logical_documents[0].ordinal = 0;
    // A document whose source is not loaded reads nothing.
    design.logical_documents[1].id = "L2";
    // Ordinal 5 lies past the end of the one-element `views`, so L2 has a row but no source until
    // a test points it at a loaded view.
    design.logical_documents[1].ordinal = 5;
    design.physical_documents.resize(3);
    // P1 and P2 both belong to L1, so one authored record can be used on two pages.
    design.physical_documents[0].id = "P1";
    design.physical_documents[0].logical_document_id = "L1";
    design.physical_documents[1].id = "P2";
    design.physical_documents[1].logical_document_id = "L1";
    // PX keeps an empty document id: the page has a row but leads to no document, unlike PY in the
    // gap test, which has no row at all.
    design.physical_documents[2].id = "PX";
  }
};

// Puts the successful paths side by side: an item kind that carries no name, an item with its own
// page, a net placed by its document alone, and one field used by two nets.
TEST(PreparedSourceTrace, TiesEachUseToItsAuthoredFieldAndSortsTheFields) {
  Fixture f;
  // The wire gives neither a use nor a gap, although its object id matches a port. The power port
  // says P2 while its net lists P1, and the item's own page is the one recorded.
  f.design.nets = {
      net("N1", {"P1"}, {item("port", "PORTAAAA", "IN1"), item("wire", "PORTAAAA", "IN1"), item("power_port", "POWERAAA", "GND_1", "P2", true)}),
      // Two pages and no page of its own: found through the net's document, page left empty.
      net("N2", {"P1", "P2"}, {item("net_label", "UTFLABEL", "NET"), item("harness_entry", "ENTRYAAA", "ENT", "P2")}, "L1"),
      net("N3", {"P1"}, {item("port", "PORTAAAA", "IN1_2")}),
  };
  // Uses are recorded under the references on the right, such as net:1, while gaps keep the
  // compiled net id, such as N1.
  auto trace = build_prepared_source_trace(f.design, f.views, {{"N1", "net:1"}, {"N2", "net:2"}, {"N3", "net:3"}});
  ASSERT_TRUE(trace.has_value()) << trace.error().message();
  EXPECT_TRUE(trace->net_rows.empty());
  EXPECT_TRUE(trace->naming_gaps.empty());
  // All four fields share one sheet path, so they stand in the order of their UniqueIDs, not of
  // their kinds or records. PORTAAAA is one field holding the uses of N1 and N3 in design order.
  // The harness entry appears under the kind of the record it led to, sheet_entry, and a use keeps
  // the compiled name, such as GND_1, beside the authored GND.
  const std::vector<TracedCarrierField> expected{
      {"sheet.SchDoc", "sheet_entry", "ENTRYAAA", "SYMBOLAA", "Name", "ENT", {{"net:2", "P2", "ENT", false}}},
      {"sheet.SchDoc", "port", "PORTAAAA", "", "Name", "IN1", {{"net:1", "P1", "IN1", false}, {"net:3", "P1", "IN1_2", false}}},
      {"sheet.SchDoc", "power_port", "POWERAAA", "", "Text", "GND", {{"net:1", "P2", "GND_1", true}}},
      {"sheet.SchDoc", "net_label", "UTFLABEL", "", "Text", "N\xC3\xA9T", {{"net:2", "", "NET", false}}},
  };
  EXPECT_EQ(trace->carrier_fields, expected);
}

// Fields of several sheets sort by the sheet's path first, whatever the project order; a
// sheet read by two documents gives two fields of one key, kept in the documents' order.
TEST(PreparedSourceTrace, SortsTheFieldsOfSeveralSheetsByPathThenKey) {
  Fixture f;
  SchDocument other = fixture::read_schdoc({{"FileHeader", fixture::warehouse({
                                                               std::string(fixture::kSheet),
                                                               "|RECORD=18|Name=OUT|UniqueID=ZZZZPORT|Location.X=10|Location.Y=10",
                                                           })}});
  source::SourceIgnore other_ignore = *source::prepare_source_ignore(other, project::DesignLimits{});
  std::string other_identity = "another.SchDoc";
  // The new view comes second in the project while its path sorts before sheet.SchDoc, which makes
  // the two orders differ. It borrows the locals above, so they must live until the trace is done.
  f.views.push_back({&other_identity, &other, &other_ignore});
  f.design.logical_documents[1].ordinal = 1;
  // L3 copies L1 together with its ordinal 0, so two documents with different ids read the same
  // sheet.
  f.design.logical_documents.push_back(f.design.logical_documents[0]);
  f.design.logical_documents[2].id = "L3";
  // PX now leads to L2, and through ordinal 1 to the second sheet.
  f.design.physical_documents[2].logical_document_id = "L2";
  f.design.physical_documents.push_back(f.design.physical_documents[0]);
  f.design.physical_documents[3].id = "P3";
  f.design.physical_documents[3].logical_document_id = "L3";
  f.design.nets = {
      net("N1", {"P1"}, {item("port", "PORTAAAA", "IN1")}),
      net("N2", {"PX"}, {item("port", "ZZZZPORT", "OUT")}),
      net("N3", {"P3"}, {item("port", "PORTAAAA", "IN1_3")}),
  };
  auto trace = build_prepared_source_trace(f.design, f.views, {{"N1", "net:1"}, {"N2", "net:2"}, {"N3", "net:3"}});
  ASSERT_TRUE(trace.has_value()) << trace.error().message();
  EXPECT_TRUE(trace->naming_gaps.empty());
  // The two PORTAAAA fields show the same path, kind and id yet are not merged: the field of L1
  // holds the use on P1, and the field of L3 the use on P3.
  const std::vector<TracedCarrierField> expected{
      {"another.SchDoc", "port", "ZZZZPORT", "", "Name", "OUT", {{"net:2", "PX", "OUT", false}}},
      {"sheet.SchDoc", "port", "PORTAAAA", "", "Name", "IN1", {{"net:1", "P1", "IN1", false}}},
      {"sheet.SchDoc", "port", "PORTAAAA", "", "Name", "IN1", {{"net:3", "P3", "IN1_3", false}}},
  };
  EXPECT_EQ(trace->carrier_fields, expected);
}

// The items fail at different steps, and the reason tells how far the lookup came: the page must
// lead to a document, the document to a field of an accepted kind, and that field must be the only
// one.
TEST(PreparedSourceTrace, EveryUseThatLeadsToNoSingleFieldIsAGap) {
  Fixture f;
  // In item order: two ports share TWICEAAA, IGNOREDA is ignored on load, NONAMEAA has no Name, a
  // net_label item does not accept a port record, page PY has no row, page PX has no document, and
  // the last item has no object id. N2 lists two pages and names no document, so its item cannot
  // be placed.
  f.design.nets = {
      net("N1", {"P1"},
          {item("port", "TWICEAAA", "A"), item("net_label", "IGNOREDA", "HIDDEN"), item("port", "NONAMEAA", ""),
           item("net_label", "PORTAAAA", "IN1"), item("port", "PORTAAAA", "IN1", "PY"), item("port", "PORTAAAA", "IN1", "PX"),
           item("port", "", "IN1")}),
      net("N2", {"P1", "P2"}, {item("port", "PORTAAAA", "IN1")}),
      // A net without a reference is passed over silently.
      net("N3", {"P1"}, {item("port", "PORTAAAA", "IN1")}),
  };
  auto trace = build_prepared_source_trace(f.design, f.views, {{"N1", "net:1"}, {"N2", "net:2"}});
  ASSERT_TRUE(trace.has_value()) << trace.error().message();
  // Gaps keep the order in which the items are walked and are not merged: PY and PX give two equal
  // entries. The document column is empty when no document was reached and L1 when one was, which
  // matches the two "unavailable" reasons.
  const std::vector<TracedNamingGap> expected{
      {"N1", "L1", "port", "TWICEAAA", "source object ambiguous"},
      {"N1", "L1", "net_label", "IGNOREDA", "source field unavailable"},
      {"N1", "L1", "port", "NONAMEAA", "source field unavailable"},
      {"N1", "L1", "net_label", "PORTAAAA", "source field unavailable"},
      {"N1", "", "port", "PORTAAAA", "source document unavailable"},
      {"N1", "", "port", "PORTAAAA", "source document unavailable"},
      {"N1", "L1", "port", "", "source field unavailable"},
      {"N2", "", "port", "PORTAAAA", "source document unavailable"},
  };
  EXPECT_EQ(trace->naming_gaps, expected);
  // One text is expected for each gap, repeats included, so eight gaps give eight texts.
  std::vector<std::string> reasons;
  for (const auto& gap : expected) reasons.push_back(gap.reason);
  EXPECT_EQ(trace->gap_texts, reasons);
  EXPECT_TRUE(trace->carrier_fields.empty());
}

// A field's document is told by its id alone: a sheet read twice under one id gives two fields
// of one key, and a page whose document no row carries finds no field.
TEST(PreparedSourceTrace, FieldsAreFoundByTheirDocumentsId) {
  Fixture f;
  // The second row has the same id and reads the same sheet, so PORTAAAA is found twice under L1.
  // Neither is chosen, although both hold the same text.
  f.design.logical_documents.push_back(f.design.logical_documents[0]);
  f.design.physical_documents.push_back(f.design.physical_documents[0]);
  f.design.physical_documents[3].id = "PZ";
  // LZ is named by this page only; no logical document row has that id.
  f.design.physical_documents[3].logical_document_id = "LZ";
  f.design.nets = {net("N1", {"P1"}, {item("port", "PORTAAAA", "IN1"), item("port", "PORTAAAA", "IN1", "PZ")})};
  auto trace = build_prepared_source_trace(f.design, f.views, {{"N1", "net:1"}});
  ASSERT_TRUE(trace.has_value()) << trace.error().message();
  // PZ did lead to a document id, so its gap names LZ and reports the field as missing. An empty
  // id, as on PX, is what makes the document itself unavailable.
  const std::vector<TracedNamingGap> expected{
      {"N1", "L1", "port", "PORTAAAA", "source object ambiguous"},
      {"N1", "LZ", "port", "PORTAAAA", "source field unavailable"},
  };
  EXPECT_EQ(trace->naming_gaps, expected);
  EXPECT_TRUE(trace->carrier_fields.empty());
}

// The item's kind decides which record kinds its object id may lead to, and the rule is not
// symmetric: a harness item may lead to a port, a sheet_entry item may not.
TEST(PreparedSourceTrace, HarnessItemsAcceptPortsAndSheetEntries) {
  struct Case {
    const char* item_kind;
    const char* object_id;
    bool traced;
  };
  // The two refused rows use ids that exist on the sheet, so they fail because of the record's
  // kind and not because the id is missing.
  for (const Case& c : std::initializer_list<Case>{{"harness_entry", "PORTAAAA", true},
                                                   {"harness_entry", "ENTRYAAA", true},
                                                   {"harness_port", "ENTRYAAA", true},
                                                   {"harness_port", "POWERAAA", false},
                                                   {"sheet_entry", "PORTAAAA", false}}) {
    Fixture f;
    f.design.nets = {net("N1", {"P1"}, {item(c.item_kind, c.object_id, "X")})};
    auto trace = build_prepared_source_trace(f.design, f.views, {{"N1", "net:1"}});
    ASSERT_TRUE(trace.has_value());
    // Field and gap counts are checked together, so a refused item cannot simply disappear: it
    // must leave one gap.
    EXPECT_EQ(trace->carrier_fields.size(), c.traced ? 1u : 0u) << c.item_kind << " " << c.object_id;
    EXPECT_EQ(trace->naming_gaps.size(), c.traced ? 0u : 1u) << c.item_kind << " " << c.object_id;
  }
}

// The label UTFLABEL is used by the flat net T, which receives the labels of the child net C
// through the harness link L; the flat net F, published again from C's labels alone, is the
// recovered label net whose link group names T.
void add_recovered_label(Fixture& f, std::vector<std::string> names) {
  // F has neither pages nor items. It is tied to its link group by its id and by the same source
  // nets in the same order; one case below swaps the group's order and the recovered name is no
  // longer used.
  CompiledNetRow recovered = net("F", {}, {});
  recovered.scope = "compiled_flat";
  recovered.source_net_ids = {"C", "S"};
  CompiledNetRow target = net("T", {"P1"}, {item("net_label", "UTFLABEL", "NET")});
  target.scope = "compiled_flat";
  target.source_net_ids = {"C", "S"};
  // T reaches the child's labels through this id: the link row L below names C as child and S as
  // parent. S is only an id here and has no row.
  target.link_ids = {"L"};
  // C shares page P1 and document L1 with T's own label item. The match matters: with C moved to
  // P2 or L2 the recovered name is not taken.
  CompiledNetRow child = net("C", {"P1"}, {item("harness_entry", "ENTRYAAA", "H.DATA")}, "L1");
  child.scope = "physical_local";
  CompiledNetRow link = net("L", {}, {});
  link.scope = "inter_sheet_link";
  link.parent_net_id = "S";
  link.child_net_id = "C";
  link.hierarchy_link = compiled_design::CompiledNetHierarchyLink{"E", "H", "H", {"H.DATA"}, "harness_name"};
  compiled_design::CompiledLinkGroup group{"F", "T", {"C", "S"}, {}};
  // Each name gives C one more UTFLABEL item and the group one matching row, so the length of
  // `names` sets how many recovered values compete for the same label.
  for (const std::string& name : names) {
    child.items.push_back(item("net_label", "UTFLABEL", name));
    compiled_design::CompiledLinkRow row;
    row.child_net_id = "C";
    row.parent_net_id = "S";
    row.link_id = "L";
    row.net_label_name = name;
    // This id ties the row to the label record. With another id the row says nothing about
    // UTFLABEL, and T keeps its own name NET.
    row.label_detail = "UTFLABEL";
    row.harness_entry_name = "H.DATA";
    row.sheet_entry_name = "occurrence";
    row.first_list = {"H", "DATA"};
    row.second_list = {"Bus", "Signal"};
    row.trailing_text = "DATA";
    row.trailing_number = 3;
    group.rows.push_back(std::move(row));
  }
  // Tests change these rows by index, so the order is fixed: F is 0, T is 1, C is 2 and L is 3.
  f.design.nets = {recovered, target, child, link};
  f.design.link_groups = {std::move(group)};
}

// The authored text is the same in every traced case; what varies is the effective name of the
// use, DATA when it is recovered and NET when it is not.
TEST(PreparedSourceTrace, ANetLabelTakesTheNameItsRecoveredLabelNetCarried) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::function<void(Fixture&)> change;
    std::optional<std::string> effective;  // none: the ambiguity gap
  };
  // Equal names count as one value, so DATA twice is still DATA. DATA and DATA2 leave no single
  // answer, and the result is a gap, not a fall back to NET. The remaining rows each break one
  // condition of the recovery, after which T's own name is used and no gap appears.
  const std::vector<Case> cases{
      {"one recovered name", {"DATA"}, [](Fixture&) {}, "DATA"},
      {"the same name twice", {"DATA", "DATA"}, [](Fixture&) {}, "DATA"},
      {"two names", {"DATA", "DATA2"}, [](Fixture&) {}, std::nullopt},
      {"another label's link", {"DATA"}, [](Fixture& f) { f.design.link_groups[0].rows[0].label_detail = "OTHERLBL"; },
       "NET"},
      {"child net on another page", {"DATA"}, [](Fixture& f) { f.design.nets[2].physical_document_ids = {"P2"}; },
       "NET"},
      {"child net of another document", {"DATA"}, [](Fixture& f) { f.design.nets[2].logical_document_id = "L2"; },
       "NET"},
      {"group names another target", {"DATA"}, [](Fixture& f) { f.design.link_groups[0].parent_net_id = "F"; },
       "NET"},
      {"own net is no recovered label net", {"DATA"},
       [](Fixture& f) { f.design.link_groups[0].source_net_ids = {"S", "C"}; }, "NET"},
  };
  for (const Case& c : cases) {
    Fixture f;
    add_recovered_label(f, c.names);
    // The change must come after the rows are added, since it reaches into them by index.
    c.change(f);
    // Only T has a reference, so C's items, which use the same label, add no uses of their own.
    auto trace = build_prepared_source_trace(f.design, f.views, {{"T", "net:T"}});
    ASSERT_TRUE(trace.has_value()) << c.what;
    if (c.effective) {
      EXPECT_TRUE(trace->naming_gaps.empty()) << c.what;
      const std::vector<TracedCarrierField> expected{
          {"sheet.SchDoc", "net_label", "UTFLABEL", "", "Text", "N\xC3\xA9T", {{"net:T", "P1", *c.effective, false}}}};
      EXPECT_EQ(trace->carrier_fields, expected) << c.what;
    } else {
      // Two competing names still make one gap, and the field is left out altogether because its
      // only use failed.
      EXPECT_TRUE(trace->carrier_fields.empty()) << c.what;
      const std::vector<TracedNamingGap> expected{
          {"T", "L1", "net_label", "UTFLABEL", "carrier source effective value ambiguous"}};
      EXPECT_EQ(trace->naming_gaps, expected) << c.what;
      EXPECT_EQ(trace->gap_texts, std::vector<std::string>{"carrier source effective value ambiguous"}) << c.what;
    }
  }
}

// A caller that owns the design is handed each net without a reference once the trace is done
// with it, and may cut the row there and then: the trace comes out as it does untouched. With
// link groups a recovered label reads its child net after that net's turn (the child stands
// before the target here), so no row may be cut before the walk is over.
TEST(PreparedSourceTrace, NetsWithoutAReferenceCanBeCutAsTheyAreHandedOn) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> setup;
    NetReferenceTable refs;
    std::vector<std::size_t> handed;
  };
  const std::vector<Case> cases{
      {"no link groups",
       [](Fixture& f) {
         // The nets without a reference stand before and between the others, so rows are cut while
         // later ones are still to be read.
         f.design.nets = {
             net("U1", {"P1"}, {item("port", "PORTAAAA", "IN1_U")}),
             net("N1", {"P1"}, {item("port", "PORTAAAA", "IN1"), item("wire", "PORTAAAA", "IN1")}),
             net("U2", {"P2"}, {item("port", "PORTAAAA", "IN1", "PY"), item("power_port", "POWERAAA", "GND")}, "L1"),
             net("N2", {"P1", "P2"}, {item("net_label", "UTFLABEL", "NET"), item("power_port", "POWERAAA", "GND_2")}, "L1"),
         };
       },
       {{"N1", "net:1"}, {"N2", "net:2"}},
       {0, 2}},
      {"a recovered label read after its child's turn",
       [](Fixture& f) {
         add_recovered_label(f, {"DATA"});
         // After the swap the order is F, C, T, L: C at 1 has had its turn when T at 2 needs C's
         // page and document. With only T in the table, positions 0, 1 and 3 are handed on.
         std::swap(f.design.nets[1], f.design.nets[2]);
       },
       {{"T", "net:T"}},
       {0, 1, 3}},
  };
  for (const Case& c : cases) {
    // The result to match comes from a fixture of its own, because the second run destroys rows as
    // it goes.
    Fixture untouched;
    c.setup(untouched);
    auto expected = build_prepared_source_trace(untouched.design, untouched.views, c.refs);
    ASSERT_TRUE(expected.has_value()) << c.what;

    Fixture f;
    c.setup(f);
    const prepared_identity::KeyedEntryIndex indexed(c.refs);
    std::vector<std::size_t> handed;
    auto trace = build_prepared_source_trace_indexed(f.design, f.views, indexed, [&](std::size_t n) {
      handed.push_back(n);
      // Only the id survives; pages, items and links are dropped at once. A trace that read the
      // row again would find it empty and could no longer match the first run.
      CompiledNetRow kept;
      kept.id = f.design.nets[n].id;
      f.design.nets[n] = std::move(kept);
    });
    ASSERT_TRUE(trace.has_value()) << c.what;
    EXPECT_EQ(handed, c.handed) << c.what;
    // Keeps the comparisons below from passing on two empty results.
    EXPECT_FALSE(expected->carrier_fields.empty()) << c.what;
    EXPECT_EQ(trace->carrier_fields, expected->carrier_fields) << c.what;
    EXPECT_EQ(trace->naming_gaps, expected->naming_gaps) << c.what;
    EXPECT_EQ(trace->gap_texts, expected->gap_texts) << c.what;
  }
}

// The trace lists the positions of the nets that have a reference, in design order: those whose
// items it traced, a net with a reference whose items carry no name, and one whose item failed
// before its reference was looked up, whether or not the caller cuts the nets without one, with
// or without link groups.
TEST(PreparedSourceTrace, ListsEveryNetWithAReference) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> setup;
    NetReferenceTable refs;
    std::vector<std::size_t> listed;
  };
  // Positions follow the design and not the table: with link groups the table sorts C before T,
  // yet T stands at 1 and C at 2, so the list is 1, 2.
  const std::vector<Case> cases{
      {"no link groups",
       [](Fixture& f) {
         // N4 has no page and no document, so its item cannot be placed, and N3 holds just a wire.
         // Both are listed all the same, at 0 and 2, together with N1 at 3 and N2 at 5.
         f.design.nets = {
             net("N4", {}, {item("port", "PORTAAAA", "IN1")}),
             net("U1", {"P1"}, {item("port", "PORTAAAA", "IN1_U")}),
             net("N3", {"P1"}, {item("wire", "PORTAAAA", "IN1")}),
             net("N1", {"P1"}, {item("port", "PORTAAAA", "IN1"), item("wire", "PORTAAAA", "IN1")}),
             net("U2", {"P2"}, {item("port", "PORTAAAA", "IN1", "PY")}, "L1"),
             net("N2", {"P1", "P2"}, {item("net_label", "UTFLABEL", "NET")}, "L1"),
         };
       },
       {{"N1", "net:1"}, {"N2", "net:2"}, {"N3", "net:3"}, {"N4", "net:4"}},
       {0, 2, 3, 5}},
      {"link groups", [](Fixture& f) { add_recovered_label(f, {"DATA"}); }, {{"C", "net:C"}, {"T", "net:T"}},
       {1, 2}},
      {"no reference", [](Fixture& f) { add_recovered_label(f, {"DATA"}); }, {}, {}},
  };
  for (const Case& c : cases) {
    for (const bool cut : {false, true}) {
      Fixture f;
      c.setup(f);
      const prepared_identity::KeyedEntryIndex indexed(c.refs);
      // Left empty, this equals the default argument, which stands for a caller that cuts nothing.
      std::function<void(std::size_t)> unreferenced;
      // The callback does nothing, so only its presence can affect the list.
      if (cut) unreferenced = [](std::size_t) {};
      std::vector<std::size_t> listed;
      auto trace = build_prepared_source_trace_indexed(f.design, f.views, indexed, unreferenced, &listed);
      ASSERT_TRUE(trace.has_value()) << c.what;
      EXPECT_EQ(listed, c.listed) << c.what << " cut " << cut;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::prepared_source_trace
