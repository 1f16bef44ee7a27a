#include "design/internal/prepared_parent_interface/parent_sheet_interface.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/prepared_parent_interface/terminal_partitions.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::prepared_parent_interface {
namespace {

using assembly_parts::evidence::ParentInterfaceRow;
using compiled_design::CompiledNetEndpoint;
using compiled_design::CompiledNetItem;
using compiled_design::CompiledNetRow;
using sch::schdoc::Warehouse;

CompiledNetItem item(std::string kind, std::string object_id, std::string document, bool removed) {
  CompiledNetItem i;
  i.kind = std::move(kind);
  i.object_id = std::move(object_id);
  i.physical_document_id = std::move(document);
  i.removed = removed;
  i.source_list = removed ? compiled_design::NetItemList::RemovedItems : compiled_design::NetItemList::ActiveItems;
  return i;
}

CompiledNetRow net(std::string id, std::string scope, std::vector<std::string> documents) {
  CompiledNetRow n;
  n.id = std::move(id);
  n.scope = std::move(scope);
  n.physical_document_ids = std::move(documents);
  return n;
}

// A parent sheet (physical P, sheet L) whose sheet symbol SYM places the child document C and
// carries the harness entry E1 "A". The flat net F is the parent side of that entry alone: it
// was published from the physical net S, which holds nothing but the entry. The harness member
// reaches the child through the parent-side net H, the link K and the child net CN, joined by
// the flat net J.
struct Interface {
  std::string identity = "parent";
  sch::schdoc::SchDocument document;
  source::SourceIgnore ignore;
  source::SourceView view;
  compiled_design::CompiledDesign design;
  std::vector<ParentInterfaceRow> rows;

  explicit Interface(std::string harness_type = "T") {
    document = sch::schdoc::testing::read_schdoc(
        {{"FileHeader", sch::schdoc::testing::warehouse(
                            {std::string(sch::schdoc::testing::kSheet), "|RECORD=15|OwnerIndex=0|UniqueID=SYM",
                             "|RECORD=16|OwnerIndex=1|UniqueID=E0|Name=Other",
                             "|RECORD=16|OwnerIndex=1|UniqueID=E1|Name=A|HarnessType=" + harness_type})}});
    ignore = source::prepare_source_ignore(document, {}).value();
    view = source::SourceView{&identity, &document, &ignore};

    compiled_design::CompiledLogicalDocumentRow logical;
    logical.id = "L";
    design.logical_documents.push_back(logical);
    compiled_design::CompiledPhysicalDocumentRow parent;
    parent.id = "P";
    parent.logical_document_id = "L";
    design.physical_documents.push_back(parent);
    compiled_design::CompiledPhysicalDocumentRow child;
    child.id = "C";
    child.logical_document_id = "L-child";
    child.parent_id = "P";
    design.physical_documents.push_back(child);
    compiled_design::CompiledPhysicalSheetSymbolRow symbol;
    symbol.logical_sheet_symbol_id = "LS";
    symbol.owner_physical_document_id = "P";
    symbol.source_object_id = "SYM";
    symbol.child_physical_document_id = "C";
    design.physical_sheet_symbols.push_back(symbol);

    CompiledNetEndpoint entry;
    entry.role = "sheet_entry";
    entry.object_id = "E1";
    CompiledNetRow flat = net("F", "compiled_flat", {"P"});
    flat.source_net_ids = {"S"};
    flat.items = {item("sheet_entry", "E1", "P", true)};
    flat.endpoints = {entry};
    CompiledNetRow source = net("S", "physical_local", {"P"});
    source.items = {item("sheet_entry", "E1", "P", true)};
    source.endpoints = {entry};
    CompiledNetRow harness_side = net("H", "physical_local", {"P"});
    harness_side.items = {item("harness_entry", "E1", "P", false)};
    CompiledNetRow child_side = net("CN", "physical_local", {"C"});
    child_side.items = {item("harness_entry", "CE", "C", false)};
    CompiledNetRow link = net("K", "inter_sheet_link", {"P", "C"});
    link.parent_net_id = "H";
    link.child_net_id = "CN";
    link.hierarchy_link = compiled_design::CompiledNetHierarchyLink{"E1", "A", "A", {"CE"}, "harness_name"};
    CompiledNetRow joined = net("J", "compiled_flat", {"P", "C"});
    joined.source_net_ids = {"H", "CN"};
    joined.link_ids = {"K"};
    joined.terminals.emplace_back();
    design.nets = {flat, source, harness_side, child_side, link, joined};

    ParentInterfaceRow row;
    row.logical = "L";
    row.logical_symbol = "LS";
    row.physical = "P";
    row.child = "C";
    row.owner = "SYM";
    row.uid = "E1";
    row.occurrence = "sheet_symbol:0:entry:1";
    row.value = "A";
    row.whole_net = "S";
    const auto& handles = document.in(Warehouse::FileHeader).handles;
    row.symbol_record_key = {handles[1].document_id, handles[1].serial};
    row.entry_record_key = {handles[3].document_id, handles[3].serial};
    row.expected = {{std::nullopt, {"A"}, {"T"}}};
    row.source_members = {{{"A"}, std::nullopt}};
    row.projections = {{std::nullopt, {"A"}, {"T"}, "H", "CN", "K", "CE"}};
    rows.push_back(row);
  }

  CompiledNetRow& find(std::string_view id) {
    for (auto& n : design.nets) {
      if (n.id == id) return n;
    }
    throw std::logic_error("no such net");
  }

  bool accepts() {
    ParentSheetInterface test(design, {&view, 1}, rows);
    return test.is_parent_interface_net(design.nets.front()).value();
  }
};

TEST(ParentSheetInterface, AcceptsANetThatIsOnlyTheParentSideOfASheetEntry) {
  EXPECT_TRUE(Interface().accepts());
  // The harness type of the entry and of the member compare without case.
  Interface bus("Bus");
  bus.rows[0].expected[0].type_path = {"BUS"};
  bus.rows[0].projections[0].type_path = {"BUS"};
  EXPECT_TRUE(bus.accepts());
}

TEST(ParentSheetInterface, AnyDisagreementAnswersNo) {
  struct Case {
    const char* what;
    std::function<void(Interface&)> change;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"the net has a terminal", [](Interface& i) { i.design.nets[0].terminals.emplace_back(); }},
           {"an item of another kind", [](Interface& i) { i.design.nets[0].items.edit()[0].kind = "port"; }},
           {"an endpoint of another entry", [](Interface& i) { i.design.nets[0].endpoints.edit()[0].object_id = "E0"; }},
           {"the source net has one endpoint more", [](Interface& i) { i.find("S").endpoints.emplace_back(); }},
           {"no row for the entry", [](Interface& i) { i.rows[0].uid = "E0"; }},
           {"the entry key's ordinals differ", [](Interface& i) { i.rows[0].occurrence = "sheet_symbol:0:entry:0"; }},
           {"the entry's name differs", [](Interface& i) { i.rows[0].value = "B"; }},
           {"the member's type is not the entry's", [](Interface& i) {
              i.rows[0].expected[0].type_path = {"U"};
              i.rows[0].projections[0].type_path = {"U"};
            }},
           {"no source members and no projections", [](Interface& i) {
              i.rows[0].expected.clear();
              i.rows[0].projections.clear();
            }},
           {"members but no projections", [](Interface& i) { i.rows[0].projections.clear(); }},
           {"a member twice", [](Interface& i) {
              i.rows[0].expected.push_back(i.rows[0].expected[0]);
              i.rows[0].projections.push_back(i.rows[0].projections[0]);
            }},
           {"a member path unlike the nets'", [](Interface& i) { i.rows[0].source_members[0].source_path = {"B"}; }},
           {"the child has another parent", [](Interface& i) { i.design.physical_documents[1].parent_id = "X"; }},
           {"the child is a channel the row does not name",
            [](Interface& i) { i.design.physical_documents[1].repeat_value = 2; }},
           {"two symbols place the same child", [](Interface& i) {
              i.design.physical_sheet_symbols.push_back(i.design.physical_sheet_symbols[0]);
            }},
           {"the link is not by harness name", [](Interface& i) { i.find("K").hierarchy_link->match_kind = "name"; }},
           {"no flat net joins the two sides", [](Interface& i) { i.find("J").link_ids.clear(); }},
       }) {
    Interface i;
    c.change(i);
    EXPECT_FALSE(i.accepts()) << c.what;
  }
}

// A sheet symbol of a repeated sheet places two children: their rows form one group, and the
// physical sheet symbols must place exactly those two.
TEST(ParentSheetInterface, ARepeatedSymbolNeedsARowForEachChild) {
  Interface i;
  compiled_design::CompiledPhysicalDocumentRow second = i.design.physical_documents[1];
  second.id = "C2";
  i.design.physical_documents.push_back(second);
  compiled_design::CompiledPhysicalSheetSymbolRow placed = i.design.physical_sheet_symbols[0];
  placed.child_physical_document_id = "C2";
  i.design.physical_sheet_symbols.push_back(placed);
  EXPECT_FALSE(i.accepts());

  CompiledNetRow child_side = i.find("CN");
  child_side.id = "CN2";
  child_side.physical_document_ids = {"C2"};
  child_side.items.edit()[0].physical_document_id = "C2";
  CompiledNetRow link = i.find("K");
  link.id = "K2";
  link.child_net_id = "CN2";
  CompiledNetRow joined = i.find("J");
  joined.id = "J2";
  joined.source_net_ids = {"H", "CN2"};
  joined.link_ids = {"K2"};
  i.design.nets.insert(i.design.nets.end(), {child_side, link, joined});
  ParentInterfaceRow row = i.rows[0];
  row.child = "C2";
  row.projections[0].child_net = "CN2";
  row.projections[0].link = "K2";
  i.rows.push_back(row);
  EXPECT_TRUE(i.accepts());

  // Children of a repeat range: each row names the member its child instantiates.
  i.design.physical_documents[1].repeat_value = 1;
  i.design.physical_documents[2].repeat_value = 2;
  EXPECT_FALSE(i.accepts());
  i.rows[0].child_channel_key = 1;
  i.rows[1].child_channel_key = 2;
  EXPECT_TRUE(i.accepts());
  std::swap(i.rows[0].child_channel_key, i.rows[1].child_channel_key);
  EXPECT_FALSE(i.accepts());
}

// The partitions pass over a flat net the interface test accepts, without an issue; once the
// rows no longer vouch for it, it is a terminal-free net like any other. (The joining flat net's
// bare terminal reports its own issue either way.)
TEST(ParentSheetInterface, ThePartitionsPassOverAnAcceptedNetSilently) {
  Interface i;
  assembly_parts::evidence::PreparedSourceEvidence evidence;
  evidence.parent_interface_rows = i.rows;
  const std::string bare_terminal(kTerminalOccurrenceUnavailable);
  EXPECT_EQ(build_terminal_partitions(i.design, {&i.view, 1}, evidence).value().issues,
            std::vector<std::string>{bare_terminal});
  evidence.parent_interface_rows[0].value = "B";
  EXPECT_EQ(build_terminal_partitions(i.design, {&i.view, 1}, evidence).value().issues,
            (std::vector<std::string>{std::string(kTerminalFreePartition), bare_terminal}));
}

}  // namespace
}  // namespace norvex::design::internal::prepared_parent_interface
