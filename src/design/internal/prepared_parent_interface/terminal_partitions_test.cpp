/*
 * Parses a small schematic held in strings, pairs it with hand-written compile rows and evidence,
 * and checks what build_terminal_partitions makes of them. Sheet owns the parsed document and the
 * view into it; Design wraps a Sheet and adds the pages, component bodies and pin ordinals, which
 * have to agree with the order of the sheet's records. Tests alter a fresh Design, append nets
 * made by the two net helpers, and only then call build(). The checks cover component numbering,
 * the issue reported for each way a terminal can fail, member rows, and nets that share a pin.
 */
#include "design/internal/prepared_parent_interface/terminal_partitions.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::prepared_parent_interface {
namespace {

using assembly_parts::evidence::ActiveSourcePins;
using compiled_design::CompiledDesign;
using compiled_design::CompiledNetRow;
using compiled_design::CompiledNetTerminal;
using sch::schdoc::ObjectHandle;
using sch::schdoc::Warehouse;


// One sheet whose Component records are numbered 1 to 4 as the compile numbers them: an ignored
// component (no binding, it still takes number 1), B with a pin carrying a UniqueID and a pin
// without one, C with one pin, and D in the Additional stream, numbered after them.
class Sheet {
 public:
  Sheet() {
    // The trailing numbers are record positions, which OwnerIndex and handle() use; the sheet
    // record in front takes position 0. Component ordinals are a separate count over RECORD=1
    // alone: CA is at position 1 with ordinal 1, CB at 3 with ordinal 2, CC at 6 with ordinal 3.
    // Inserting a record shifts every later position, so the owner indexes and the handles in the
    // tests must shift with it.
    std::vector<std::string> file_header{std::string(sch::schdoc::testing::kSheet),
                                         "|RECORD=1|OwnerIndex=0|UniqueID=CA|IgnoreOnLoad=T",   // 1
                                         "|RECORD=2|OwnerIndex=1|Designator=1",                  // 2
                                         "|RECORD=1|OwnerIndex=0|UniqueID=CB",                   // 3
                                         "|RECORD=2|OwnerIndex=3|UniqueID=PB1|Designator=1",     // 4
                                         "|RECORD=2|OwnerIndex=3|Designator=2",                  // 5
                                         "|RECORD=1|OwnerIndex=0|UniqueID=CC",                   // 6
                                         "|RECORD=2|OwnerIndex=6|UniqueID=PC1|Designator=1"};    // 7
    // The component count runs on from the FileHeader stream, so CD has ordinal 4, while positions
    // start again at 0. The pin's OwnerIndexAdditionalList=T makes its OwnerIndex=0 mean CD here,
    // not the record at position 0 of the FileHeader.
    std::vector<std::string> additional{"|RECORD=1|OwnerIndex=0|UniqueID=CD",
                                        "|RECORD=2|OwnerIndex=0|OwnerIndexAdditionalList=T|UniqueID=PD1|Designator=1"};
    document_ = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(file_header)},
                                                   {"Additional", sch::schdoc::testing::warehouse(additional)}});
    ignore_ = source::prepare_source_ignore(document_, {}).value();
    // The view holds the addresses of this object's own members. A copied or moved Sheet, or a
    // Design holding one, would still point into the first object, so the tests build each in
    // place.
    view_ = source::SourceView{&identity_, &document_, &ignore_};
  }
  // With a single view, 0 is the only logical document ordinal that reaches this sheet.
  std::span<const source::SourceView> views() const { return {&view_, 1}; }
  ObjectHandle handle(std::size_t position) const { return document_.in(Warehouse::FileHeader).handles.at(position); }
  ObjectHandle additional(std::size_t position) const { return document_.in(Warehouse::Additional).handles.at(position); }

 private:
  std::string identity_ = "sheet";
  sch::schdoc::SchDocument document_;
  source::SourceIgnore ignore_;
  source::SourceView view_;
};

CompiledNetTerminal terminal(std::string pin, std::string component_uid, std::string pin_uid, std::uint64_t ordinal,
                             std::string id = "") {
  CompiledNetTerminal t;
  // The default id reads both strings, so it has to be made before they are moved from: pin 1 of
  // CB becomes "t:CB:1". Two terminals on one pin would get the same id, so a test that wants them
  // distinct passes its own.
  t.id = id.empty() ? "t:" + component_uid + ":" + pin : std::move(id);
  t.pin = std::move(pin);
  // Reads the stored pin, as the parameter has been moved from by now.
  t.pin_name = "name " + t.pin.text();
  t.component_uid = std::move(component_uid);
  t.pin_uid = std::move(pin_uid);
  t.pin_source_ordinal = ordinal;
  return t;
}

// The row has no items, so a terminal's page can come only from the document list, and only when
// that list names exactly one page. With two, a test must add an item that names the page.
CompiledNetRow flat_net(std::string id, std::vector<std::string> documents, std::vector<CompiledNetTerminal> terminals) {
  CompiledNetRow net;
  net.id = std::move(id);
  net.scope = "compiled_flat";
  net.physical_document_ids = std::move(documents);
  net.terminals = std::move(terminals);
  return net;
}

// The sheet placed twice (P1, P2), its pins recorded under ordinals 1 to 4 (B's two pins, C's,
// D's); B, C and D lie on P1, and C twice on P2, so that P2's pin of C has two candidates.
struct Design {
  Sheet sheet;
  CompiledDesign design;
  assembly_parts::evidence::PreparedSourceEvidence evidence;

  Design() {
    // The ordinal keeps its default; the fixture relies on that being 0, the position of its one
    // view.
    compiled_design::CompiledLogicalDocumentRow logical;
    logical.id = "L1";
    design.logical_documents.push_back(logical);
    for (const char* id : {"P1", "P2"}) {
      compiled_design::CompiledPhysicalDocumentRow physical;
      physical.id = id;
      physical.logical_document_id = "L1";
      physical.source_path = std::string(id) + ".SchDoc";
      design.physical_documents.push_back(physical);
    }
    // This page can be found by id, but its logical document cannot, so it gets the page ordinal
    // -1. A terminal here fails at a later step than one on a page that does not exist, with the
    // same issue.
    compiled_design::CompiledPhysicalDocumentRow orphan;
    orphan.id = "P-orphan";
    orphan.logical_document_id = "L-unknown";
    design.physical_documents.push_back(orphan);
    // The last number of each body is the component ordinal, starting at 2 for B because the
    // ignored component uses up 1.
    evidence.prepared_component_bodies = {{"B", "P1", "L1", 2},   {"C", "P1", "L1", 3},  {"D", "P1", "L1", 4},
                                          {"C-a", "P2", "L1", 3}, {"C-b", "P2", "L1", 3}};
    // Each row holds the view ordinal, the pin ordinal and the pin's handle, in rising order. The
    // ignored component's pin, at position 2, has no row, so B's first pin is number 1.
    evidence.active_source_pins = ActiveSourcePins::from_ordered(
        {{0, 1, sheet.handle(4)}, {0, 2, sheet.handle(5)}, {0, 3, sheet.handle(7)}, {0, 4, sheet.additional(1)}});
  }

  // A returned error makes value() throw and so fails the test; unresolved terminals do not, as
  // they only add to the issues. Inputs are left unchanged, so a test may edit the design and
  // build again.
  TerminalPartitions build() { return build_terminal_partitions(design, sheet.views(), evidence).value(); }
};

TEST(TerminalPartitions, ComponentSourcesFollowTheCompilesNumbering) {
  Design d;
  // Two ways to lose a source: ordinal 1 belongs to a component without a binding, and "L-unknown"
  // names no logical document. Neither adds a source row, which leaves the five of the fixture.
  d.evidence.prepared_component_bodies.push_back({"Ignored", "P1", "L1", 1});
  d.evidence.prepared_component_bodies.push_back({"Elsewhere", "P1", "L-unknown", 2});
  const TerminalPartitions result = d.build();
  ASSERT_EQ(result.component_sources.size(), 5u);
  EXPECT_EQ(result.component_sources[0], (ComponentSourceRow{"B", "P1", "L1", "CB", d.sheet.handle(3)}));
  EXPECT_EQ(result.component_sources[1], (ComponentSourceRow{"C", "P1", "L1", "CC", d.sheet.handle(6)}));
  EXPECT_EQ(result.component_sources[2], (ComponentSourceRow{"D", "P1", "L1", "CD", d.sheet.additional(0)}));
  // The set is sorted by key, so the names come out in the reverse of the order in which the
  // bodies were added.
  EXPECT_EQ(result.unavailable_components, (std::set<std::string, std::less<>>{"Elsewhere", "Ignored"}));
  EXPECT_EQ(result.issues, (std::vector<std::string>{"component source unavailable", "component source unavailable"}));
}

TEST(TerminalPartitions, SourcesBeyondTheViewsOrWithoutDocumentsGiveNoComponents) {
  Design d;
  d.design.logical_documents[0].ordinal = 1;  // past the one view
  d.design.nets.push_back(flat_net("N", {"P1"}, {terminal("1", "CB", "PB1", 1)}));
  TerminalPartitions result = d.build();
  EXPECT_TRUE(result.component_sources.empty());
  EXPECT_EQ(result.unavailable_components.size(), 5u);
  // The page still finds its logical document, with ordinal 1, so the net gets as far as the pin
  // lookup, where nothing is recorded under that ordinal. Component issues are added before net
  // issues, hence back().
  EXPECT_EQ(result.issues.back(), "incomplete terminal source membership");

  // Without the logical document the page's ordinal is -1, and the same terminal now stops one
  // step earlier, at its page.
  d.design.logical_documents.clear();
  result = d.build();
  std::vector<std::string> expected(5, "component source unavailable");
  expected.emplace_back("terminal physical occurrence unavailable");
  EXPECT_EQ(result.issues, expected);
}

// Each case is one net in the design above; `partition` absent: the net gets none.
TEST(TerminalPartitions, EachTerminalResolvesToOnePinOrSaysWhy) {
  struct Case {
    const char* what;
    CompiledNetRow net;
    std::vector<std::string> issues;
    std::optional<std::set<TerminalKey>> partition;
    std::size_t member_rows;
  };
  // The item counts for a terminal only if their ids are equal. An empty document leaves the
  // choice to the net's document list.
  auto with_item = [](CompiledNetRow net, std::string terminal_id, std::string document) {
    compiled_design::CompiledNetItem item;
    item.id = std::move(terminal_id);
    item.kind = "terminal";
    item.physical_document_id = std::move(document);
    net.items.push_back(item);
    return net;
  };
  const CompiledNetTerminal b1 = terminal("1", "CB", "PB1", 1);
  const std::set<TerminalKey> b1_key{{"B", "1"}};
  // Pages, pins and candidates are tried in turn, and the issue tells which step stopped. Pin
  // ordinal 3 on P2, for instance, finds both C-a and C-b, and with no uid to tell them apart
  // gives two matches and so an ambiguous source.
  for (const Case& c : std::initializer_list<Case>{
           {"both uids", flat_net("N", {"P1"}, {b1}), {}, b1_key, 1},
           {"a pin without PinUniqueId matches by its component",
            flat_net("N", {"P1"}, {terminal("2", "CB", "", 2)}), {}, std::set<TerminalKey>{{"B", "2"}}, 1},
           {"the pin uid alone", flat_net("N", {"P1"}, {terminal("1", "", "PC1", 3)}), {},
            std::set<TerminalKey>{{"C", "1"}}, 1},
           {"a pin of the Additional stream", flat_net("N", {"P1"}, {terminal("1", "CD", "PD1", 4)}), {},
            std::set<TerminalKey>{{"D", "1"}}, 1},
           {"two documents, the terminal's item names one", with_item(flat_net("N", {"P2", "P1"}, {b1}), b1.id, "P1"), {},
            b1_key, 1},
           {"two documents, the item names none",
            with_item(flat_net("N", {"P1", "P2"}, {b1}), b1.id, ""), {"terminal physical occurrence unavailable"}, {}, 0},
           {"one document, the item names none", with_item(flat_net("N", {"P1"}, {b1}), b1.id, ""), {}, b1_key, 1},
           {"an unknown physical document", flat_net("N", {"P9"}, {b1}), {"terminal physical occurrence unavailable"}, {}, 0},
           {"a physical document of an unknown sheet", flat_net("N", {"P-orphan"}, {b1}),
            {"terminal physical occurrence unavailable"}, {}, 0},
           {"no pin under the ordinal", flat_net("N", {"P1"}, {terminal("1", "CB", "PB1", 9)}),
            {"incomplete terminal source membership"}, {}, 0},
           {"no body of the pin on that document", flat_net("N", {"P2"}, {b1}),
            {"incomplete terminal source membership"}, {}, 0},
           {"another component's uid", flat_net("N", {"P1"}, {terminal("1", "CC", "PB1", 1)}),
            {"incomplete terminal source membership"}, {}, 0},
           {"another pin's uid", flat_net("N", {"P1"}, {terminal("1", "CB", "PB2", 1)}),
            {"incomplete terminal source membership"}, {}, 0},
           {"two bodies of one component, no uid", flat_net("N", {"P2"}, {terminal("1", "", "", 3)}),
            {"terminal source ambiguous"}, {}, 0},
           // The sheet it lies on comes first, where nothing else of the terminal names it.
           {"no pin designator", flat_net("N", {"P1"}, {terminal("", "CB", "PB1", 1)}),
            {"P1.SchDoc: hardware designation unavailable"}, {}, 0},
           {"the second of three fails", flat_net("N", {"P1"}, {b1, terminal("1", "CB", "PB1", 9), terminal("1", "", "PC1", 3)}),
            {"incomplete terminal source membership"}, {}, 2},
           {"two terminals of one pin", flat_net("N", {"P1"}, {b1, terminal("1", "CB", "PB1", 1, "t:again")}), {}, b1_key, 2},
           {"no terminals", flat_net("N", {"P1"}, {}), {"terminal-free partition needs source-island identity"}, {}, 0},
       }) {
    Design d;
    d.design.nets.push_back(c.net);
    const TerminalPartitions result = d.build();
    EXPECT_EQ(result.issues, c.issues) << c.what;
    if (c.partition) {
      // Stops before at(), which would throw on a missing net.
      ASSERT_EQ(result.partitions.size(), 1u) << c.what;
      EXPECT_EQ(result.partitions.at("N"), *c.partition) << c.what;
    } else {
      EXPECT_TRUE(result.partitions.empty()) << c.what;
    }
    // Rows are added per terminal and stay when the net fails: with the second of three
    // unresolved, two rows remain and no partition. Two terminals on one pin give two rows but a
    // single key.
    EXPECT_EQ(result.terminal_members.size(), c.member_rows) << c.what;
  }
}

// A terminal whose id two items carry takes the page of the first, in a net of a few items and in
// one of many: B's pin lies on P1 alone, so the second item's page would leave it unresolved.
TEST(TerminalPartitions, TheFirstItemOfATerminalNamesItsPage) {
  // With the two items added below, the nets have 2, 5 and 22 items. The resolver scans up to 8
  // and indexes more, so the last size takes the other lookup path.
  for (const std::size_t others : {0u, 3u, 20u}) {
    const CompiledNetTerminal b1 = terminal("1", "CB", "PB1", 1);
    CompiledNetRow net = flat_net("N", {"P2", "P1"}, {b1});
    auto add_item = [&](std::string id, std::string document) {
      compiled_design::CompiledNetItem item;
      item.id = std::move(id);
      item.kind = "terminal";
      item.physical_document_id = std::move(document);
      net.items.push_back(item);
    };
    // Items of other terminals on either side of the terminal's own id.
    for (std::size_t i = 0; i < others; ++i) add_item((i % 2 == 0 ? "t:A" : "t:Z") + std::to_string(i), "P2");
    // The order of these two calls is what is tested, and the net must be copied into the design
    // only after them.
    add_item(b1.id, "P1");
    add_item(b1.id, "P2");
    Design d;
    d.design.nets.push_back(net);
    const TerminalPartitions result = d.build();
    EXPECT_TRUE(result.issues.empty()) << others;
    EXPECT_EQ(result.partitions, (FlatNetPartitions{{"N", {{"B", "1"}}}})) << others;
  }
}

TEST(TerminalPartitions, MemberRowsCarryTheSourceOfEachResolvedTerminal) {
  Design d;
  // B's second pin has no UniqueID, so its row is expected to carry an empty one.
  d.design.nets.push_back(flat_net("N", {"P1"}, {terminal("2", "CB", "", 2), terminal("1", "", "PC1", 3)}));
  // A net after it whose first terminal does not resolve: its rows carry its own id.
  d.design.nets.push_back(flat_net("M", {"P1"}, {terminal("9", "CX", "PX9", 99), terminal("1", "CB", "PB1", 1)}));
  const TerminalPartitions result = d.build();
  ASSERT_EQ(result.terminal_members.size(), 3u);
  EXPECT_EQ(result.terminal_members[0],
            (TerminalMemberRow{"N", {"B", "P1", "L1", "CB", d.sheet.handle(3), "", "2", "name 2"}, d.sheet.handle(5)}));
  EXPECT_EQ(result.terminal_members[1],
            (TerminalMemberRow{"N", {"C", "P1", "L1", "CC", d.sheet.handle(6), "PC1", "1", "name 1"}, d.sheet.handle(7)}));
  // The resolver clears its shared net id at the start of each net and sets it again at the first
  // terminal that resolves. Here that is M's second terminal; without the clearing, this row would
  // say "N".
  EXPECT_EQ(result.terminal_members[2],
            (TerminalMemberRow{"M", {"B", "P1", "L1", "CB", d.sheet.handle(3), "PB1", "1", "name 1"}, d.sheet.handle(4)}));
}

TEST(TerminalPartitions, OnlyFlatNetsArePartitionedAndSharedPinsPartitionNone) {
  Design d;
  // An empty net of another scope: if it were not passed over, it would add a terminal-free issue.
  CompiledNetRow local = flat_net("L", {"P1"}, {});
  local.scope = "physical_local";
  d.design.nets = {local, flat_net("N1", {"P1"}, {terminal("1", "CB", "PB1", 1)}),
                   flat_net("N2", {"P1"}, {terminal("1", "CB", "PB1", 1), terminal("1", "CC", "PC1", 3)}),
                   flat_net("N3", {"P1"}, {terminal("1", "CD", "PD1", 4)})};
  const TerminalPartitions result = d.build();
  // N1 and N2 both hold B's pin 1, so both lose their partition, including N2's unshared pin of C.
  // The clash is reported once, not once per net.
  EXPECT_EQ(result.partitions, (FlatNetPartitions{{"N3", {{"D", "1"}}}}));
  EXPECT_EQ(result.issues, std::vector<std::string>{"terminal belongs to multiple flat nets or duplicate flat partition"});
  // One row from N1, two from N2 and one from N3: dropping a partition does not take back its
  // member rows.
  EXPECT_EQ(result.terminal_members.size(), 4u);
  // The same inputs give the same partitions.
  EXPECT_EQ(d.build(), result);
}

}  // namespace
}  // namespace norvex::design::internal::prepared_parent_interface
