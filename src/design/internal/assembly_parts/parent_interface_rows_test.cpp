/*
 * Checks how harness links between a parent sheet and its child turn into interface rows. The
 * first test builds one small design by hand at source, logical, physical and net level, runs
 * build_parent_interface_rows over it and then repeats the run with a limit one below the cost it
 * measured. The second feeds relations to collect_harness_interface_occurrences, which yields the
 * same occurrence type that the first test writes out by hand. The levels are joined through ids,
 * so an id changed in one place has to change in the others.
 */
#include "design/internal/assembly_parts/parent_interface_rows.hpp"

#include <gtest/gtest.h>

#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

using local_aggregate::testing::Mils;
using local_aggregate::testing::SheetAuthor;

compiled_net::CompiledEndpoint harness_entry(std::string uid, std::string occurrence, std::vector<std::string> path) {
  compiled_net::CompiledEndpoint e;
  e.endpoint_role = "harness_entry";
  e.endpoint_object_id = std::move(uid);
  e.endpoint_occurrence_id = std::move(occurrence);
  e.set_endpoint_path(std::move(path));
  return e;
}

compiled_net::CompiledNet net_on(std::string id, std::string document) {
  compiled_net::CompiledNet net;
  net.net_id = std::move(id);
  net.physical_documents = {std::move(document)};
  return net;
}

TEST(ParentInterfaceRows, HarnessEntriesOfPlacedSymbolsProjectOntoChildNets) {
  SheetAuthor top;
  const std::size_t symbol = top.sheet_symbol(Mils{1000, 1000}, 400, 300, "SYM", "child.SchDoc");
  // The first entry carries a harness type and the object id ENT that the nets below refer to; as
  // the first entry of the first symbol its occurrence is sheet_symbol:0:entry:0.
  top.sheet_entry(symbol, "BUS", 0, 1, "Harness", "ENT");
  top.sheet_entry(symbol, "PLAIN", 0, 2);
  source::LoadedDesign design;
  design.schematic_sources.push_back({"top.SchDoc", top.document(), {}});
  design.compile_order = {0};

  logical_hierarchy::LogicalDocument logical;
  logical.logical_document_id = "L0";
  physical_hierarchy::PhysicalDocument child;
  child.id = "C";
  // The placed symbol ties the levels together: SYM finds the drawn symbol, L0 and T name the
  // parent in its logical and physical form, L1 and C the child.
  physical_hierarchy::PhysicalSheetSymbol placed;
  placed.logical_sheet_symbol_id = "LS";
  placed.owner_logical_document_id = "L0";
  placed.owner_physical_document_id = "T";
  placed.source_object_id = "SYM";
  placed.child_logical_document_id = "L1";
  placed.child_physical_document_id = "C";
  HarnessInterfaceOccurrence expected;
  expected.logical_sheet_symbol_id = "LS";
  expected.child_logical_document_id = "L1";
  expected.occurrence = "sheet_symbol:0:entry:0";
  expected.harness_entries_path = {"BUS", "D0"};
  expected.harness_type_path = {"Harness", "Signal"};
  expected.child_entries = {{"D0", "port:1", "CP"}};

  compiled_net::CompiledNet parent = net_on("parent", "T");
  parent.endpoints = {harness_entry("ENT", "sheet_symbol:0:entry:0", {"BUS", "D0"})};
  // A second parent net holds the entry itself rather than a member path under it, and it is the
  // one expected in row.whole_net.
  compiled_net::CompiledNet whole = net_on("whole", "T");
  compiled_net::CompiledEndpoint entry_endpoint;
  entry_endpoint.endpoint_role = "sheet_entry";
  entry_endpoint.endpoint_object_id = "ENT";
  entry_endpoint.endpoint_occurrence_id = "sheet_symbol:0:entry:0";
  whole.endpoints = {entry_endpoint};
  compiled_net::CompiledNet child_net = net_on("childnet", "C");
  child_net.endpoints = {harness_entry("CP", "port:1", {"BUS", "D0"})};
  compiled_net::CompiledNet link;
  link.net_id = "link";
  link.mutable_rare_members().parent_net_id = "parent";
  link.mutable_rare_members().child_net_id = "childnet";
  flattened::HarnessLinkMembers members;
  // The member name is given in lower case here while the child entry is spelled D0; the
  // projection is expected all the same.
  members["link"] = {std::nullopt, "L1", {"port:1"}, {"d0"}, {"BUS", "D0"}, {"Harness", "Signal"}};

  const std::vector<logical_hierarchy::LogicalDocument> logical_documents = {logical};
  const std::vector<physical_hierarchy::PhysicalDocument> physical_documents = {child};
  const std::vector<physical_hierarchy::PhysicalSheetSymbol> symbols = {placed};
  const std::vector<HarnessInterfaceOccurrence> occurrences = {expected};
  const std::vector<compiled_net::CompiledNet> nets = {parent, whole, child_net};
  const std::vector<compiled_net::CompiledNet> links = {link};
  ParentInterfaceInput input{&design, logical_documents, physical_documents, symbols, occurrences, nets, links,
                             &members, {}};
  ParentInterfaceTotals totals;
  ASSERT_TRUE(build_parent_interface_rows(input, totals));
  ASSERT_EQ(totals.parent_interfaces.size(), 1u);  // the plain entry has no harness occurrence
  const ParentInterfaceRow& row = totals.parent_interfaces[0];
  EXPECT_EQ(row.uid, "ENT");
  EXPECT_EQ(row.value, "BUS");
  EXPECT_EQ(row.whole_net, "whole");
  ASSERT_EQ(row.source_members.size(), 1u);
  ASSERT_EQ(row.projections.size(), 1u);
  EXPECT_EQ(row.projections[0].child_uid, "CP");
  EXPECT_EQ(row.projections[0].link, "link");
  // 14, a source member of two texts (+2), an expected member and a projection of four (+6 each).
  EXPECT_EQ(totals.cross_references, 14u + 4u + 10u + 10u);

  // The full run costs 14 + 4 + 10 + 10 = 38, so a ceiling of 37 must be refused, and the error
  // has to report the total reached, 38, beside the limit.
  input.limits.total_cross_references = 37;
  ParentInterfaceTotals tight;
  EXPECT_EQ(build_parent_interface_rows(input, tight).error().structured(),
            limit_exceeded("compiler_assembly", "total_cross_references", 38, 37).structured());
}

TEST(HarnessInterfaceOccurrences, TakeEachRelationWithItsEntryPathsAndChildPorts) {
  inter_sheet_aggregate::builder_parts::HarnessRelation member;
  member.leaf_index = 2;
  member.symbol_id = "LS";
  member.child_document_id = "L1";
  member.entry_name = "BUS[0..3]";
  member.entry_source_occurrence_id = "sheet_symbol:0:entry:1";
  // Each occurrence becomes a child entry of name, port and object id, so the leading text drops
  // out: {"Harness", "port:4", "D2", "P4"} turns into {"D2", "port:4", "P4"}. D2 and d2 differ in
  // case alone, and both have to survive as entries of their own.
  member.occurrences = {{"Harness", "port:4", "D2", "P4"}, {"", "port:9", "d2", "P9"}};
  member.entries_path = {"BUS", "D2"};
  member.type_path = {"Harness", "Signal"};
  // With no leaf index and no occurrences set, this relation must still give an occurrence, with
  // an empty member index and no child entries.
  inter_sheet_aggregate::builder_parts::HarnessRelation plain;
  plain.symbol_id = "LS";
  plain.child_document_id = "L2";
  plain.entry_source_occurrence_id = "sheet_symbol:0:entry:0";
  const std::vector relations = {member, plain};

  const auto occurrences = collect_harness_interface_occurrences(relations);
  ASSERT_TRUE(occurrences.has_value()) << occurrences.error().structured();
  ASSERT_EQ(occurrences->size(), 2u);
  HarnessInterfaceOccurrence expected;
  expected.member_index = 2;
  expected.logical_sheet_symbol_id = "LS";
  expected.child_logical_document_id = "L1";
  expected.occurrence = "sheet_symbol:0:entry:1";
  expected.child_entries = {{"D2", "port:4", "P4"}, {"d2", "port:9", "P9"}};
  expected.harness_entries_path = {"BUS", "D2"};
  expected.harness_type_path = {"Harness", "Signal"};
  EXPECT_EQ((*occurrences)[0], expected);
  EXPECT_FALSE((*occurrences)[1].member_index.has_value());
  EXPECT_EQ((*occurrences)[1].child_logical_document_id, "L2");
  EXPECT_TRUE((*occurrences)[1].child_entries.empty());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
