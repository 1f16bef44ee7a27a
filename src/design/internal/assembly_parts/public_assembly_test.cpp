/*
 * Feeds small hand-made inputs to the builders of the compiled design's public rows, one builder
 * at a time, so no compile state is needed. The helpers fill a few fields and leave the rest at
 * their defaults. Builders that copy text are given an AssemblyBudget, and lowering its byte limit
 * makes them stop with an error at a chosen text. Expected rows are written out by hand, except
 * that the copying component builder serves as the reference for the one that moves.
 */
#include "design/internal/assembly_parts/public_assembly.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace norvex::design::internal::assembly_parts {
namespace {

local_aggregate::AggregateItem aggregate_item(local_aggregate::AggregateItemKind kind, std::string name) {
  local_aggregate::AggregateItem out;
  out.kind = kind;
  out.name = std::move(name);
  out.points = {{}};
  return out;
}

// Both numbers are unsigned, as in the logical record, so a test can pass values that the signed
// public row cannot hold.
logical_hierarchy::LogicalDocument document(std::string id, std::uint64_t ordinal, std::uint64_t components) {
  logical_hierarchy::LogicalDocument out;
  out.logical_document_id = std::move(id);
  out.file_name = "Sheet.SchDoc";
  out.ordinal = ordinal;
  out.component_source_count = components;
  return out;
}

TEST(PublicLogicalDocuments, CarryPortsInItemOrderAndTheirCounts) {
  using Kind = local_aggregate::AggregateItemKind;
  // Of the four items only the two ports may come back: items 0 and 3 become ports 0 and 1. The
  // second input stays at its defaults, so the second document has a source but no ports.
  std::vector<sources::SheetInput> inputs(2);
  inputs[0].local_aggregate_source.items = {aggregate_item(Kind::Port, "B"), aggregate_item(Kind::NetLabel, "N"),
                                            aggregate_item(Kind::SheetEntry, "E"), aggregate_item(Kind::Port, "")};
  const std::vector<logical_hierarchy::LogicalDocument> documents = {document("L0", 0, 3), document("L1", 1, 0)};
  const std::vector<std::uint64_t> net_counts = {7};  // the second document has no count
  public_rows::AssemblyBudget budget;
  auto rows = build_public_logical_documents(documents, inputs, net_counts, budget);
  ASSERT_TRUE(rows.has_value()) << rows.error().structured();
  ASSERT_EQ(rows->size(), 2u);
  const auto& first = (*rows)[0];
  ASSERT_EQ(first.ports.size(), 2u);
  EXPECT_EQ(first.ports[0].name, "B");
  EXPECT_EQ(first.ports[1].name, "");  // an unnamed port still has its row
  EXPECT_EQ(first.component_source_count, 3);
  EXPECT_EQ(first.local_net_count, 7);
  EXPECT_EQ(first.id, "L0");
  EXPECT_TRUE((*rows)[1].ports.empty());
  EXPECT_EQ((*rows)[1].local_net_count, 0);
  EXPECT_EQ((*rows)[1].ordinal, 1);
  EXPECT_GT(budget.total_generated_string_bytes_used, 0u);
}

TEST(PublicLogicalDocuments, RefuseCountsBeyondSignedRange) {
  // 2^63 is one more than the largest signed 64-bit number, which makes it the smallest value to
  // be refused.
  constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 63;
  struct Case {
    std::uint64_t ordinal;
    std::uint64_t components;
    std::uint64_t nets;
  };
  // Each case puts the large number in one place, with zero in the other two, so a conversion left
  // unchecked cannot hide behind another one's refusal.
  for (const Case& c : {Case{kTooLarge, 0, 0}, Case{0, kTooLarge, 0}, Case{0, 0, kTooLarge}}) {
    const std::vector<logical_hierarchy::LogicalDocument> documents = {document("L0", c.ordinal, c.components)};
    const std::vector<std::uint64_t> nets = {c.nets};
    public_rows::AssemblyBudget budget;
    auto rows = build_public_logical_documents(documents, std::vector<sources::SheetInput>(1), nets, budget);
    ASSERT_FALSE(rows.has_value());
    EXPECT_NE(rows.error().structured().find("compiled count is outside Int64"), std::string::npos)
        << rows.error().structured();
  }
}

// A collapsed row of a standard component without BOM: 69 bytes of texts before its
// parameters, 16 in them.
components_parts::ComponentPartRow collapsed_row() {
  // The byte counts above must follow these texts: 14 for the component id, 2 + 2 + 1 + 4 for the
  // next four, 2 + 6 + 6 for the designators and 3 + 15 + 14 for the last three make 69. A
  // parameter costs 8, a name of 5 and a value of 3. The limits in the test of given-up rows are
  // chosen from these sums.
  components_parts::ComponentPartRow row;
  row.component_id = "P1:component:U";
  row.logical_document_id = "L0";
  row.physical_document_id = "P1";
  row.unique_id = "U";
  row.local_uid = "\\S\\U";
  row.source_designator = "U1";
  row.designator = "U1_CH1";
  row.second_designator = "U1_CH1";
  row.library_reference = "LIB";
  row.kind_name = "STANDARD_NO_BOM";
  row.kind_code = 5;
  row.designator_source = "channel_format";
  row.parameters = {{"Value", "10k"}, {"Value", "22k"}};
  return row;
}

TEST(PublicComponentRows, TakeTheCollapsedRowsFieldsAndKindFlags) {
  components_parts::ComponentPartRow row = collapsed_row();
  row.part_count = 2;
  row.current_part_id = 1;
  row.pin_count = 8;
  row.all_pin_count = 9;
  row.flag_a = 1;
  // The second row differs in kind code, flag and part count: it must stay out of the netlist, and
  // its missing part count is published as 0 instead of being refused.
  components_parts::ComponentPartRow graphical = row;
  graphical.kind_code = 2;
  graphical.flag_a = 0;
  graphical.part_count.reset();
  const std::vector<components_parts::ComponentPartRow> rows = {row, graphical};
  public_rows::AssemblyBudget budget;
  auto built = build_public_component_rows(rows, budget);
  ASSERT_TRUE(built.has_value()) << built.error().structured();
  ASSERT_EQ(built->size(), 2u);
  const compiled_design::CompiledComponentRow& out = (*built)[0];
  EXPECT_EQ(out.id, "P1:component:U");
  EXPECT_EQ(out.source_object_id, "U");
  EXPECT_EQ(out.source_unique_id_path, "\\S\\U");
  EXPECT_EQ(out.logical_designator, "U1");
  EXPECT_EQ(out.physical_designator, "U1_CH1");
  EXPECT_EQ(out.display_designator, "U1_CH1");
  EXPECT_EQ(out.component_kind_value, 5);
  EXPECT_TRUE(out.include_in_netlist);
  EXPECT_TRUE(out.exclude_from_bom);
  EXPECT_EQ(out.annotation_state, "channel_format");
  EXPECT_EQ(out.parameters.size(), 2u);  // a repeated name keeps both entries
  EXPECT_EQ(out.part_count, 2);
  EXPECT_EQ(out.pin_count, 8);
  EXPECT_EQ(out.all_pin_count, 9);
  EXPECT_FALSE((*built)[1].include_in_netlist);
  EXPECT_EQ((*built)[1].part_count, 0);

  public_rows::AssemblyBudget tight;
  // The component id alone takes 14 bytes, so a limit of 4 is passed within the first row.
  tight.limits.total_generated_string_bytes = 4;
  EXPECT_FALSE(build_public_component_rows(rows, tight).has_value());
}

// Rows the caller gives up yield the rows a copy does, with the same charges in the same order:
// the same refusal at the same text (among the first row's texts, in its parameters, in the
// second row's parameters) and the same total either way; the given-up rows hand over their
// texts and diagnostics, and a parameter list held tight as it stands.
TEST(PublicComponentRows, RowsGivenUpYieldTheCopiedRowsAndTheirCharges) {
  components_parts::ComponentPartRow row = collapsed_row();
  row.diagnostics = {{DiagnosticSeverity::Warning, "component_code", "a message long enough for the heap", "U"}};
  const std::vector<components_parts::ComponentPartRow> rows = {row, row};
  // A row costs 69 + 16 = 85 bytes. A limit of 4 ends among the first row's texts; 75 lies between
  // 69 and 85 and ends in its parameters; 160 lies between 85 + 69 = 154 and 170 and ends in the
  // second row's parameters. Only 10'000 lets both rows through.
  for (const std::uint64_t total : {std::uint64_t{10'000}, std::uint64_t{4}, std::uint64_t{75}, std::uint64_t{160}}) {
    public_rows::AssemblyBudget copied;
    public_rows::AssemblyBudget taken;
    copied.limits.total_generated_string_bytes = taken.limits.total_generated_string_bytes = total;
    auto copy = build_public_component_rows(rows, copied);
    // Taking empties the rows, so each limit starts from a fresh copy.
    std::vector<components_parts::ComponentPartRow> given = rows;
    given[0].parameters.reserve(3);  // spare room: its texts are moved into a list of their own
    // Noted before the call: an equal address afterwards shows that the list itself was handed
    // over, not rebuilt with equal contents.
    const compiled_design::ComponentParameter* held = given[1].parameters.data();
    auto moved = take_public_component_rows(given, taken);
    ASSERT_EQ(copy.has_value(), moved.has_value()) << total;
    EXPECT_EQ(copy.has_value(), total == 10'000);
    // Compared after a refusal too, since both ways must have charged the same amount by the time
    // they stop.
    EXPECT_EQ(copied.total_generated_string_bytes_used, taken.total_generated_string_bytes_used) << total;
    if (!copy) {
      EXPECT_EQ(copy.error().structured(), moved.error().structured()) << total;
      continue;
    }
    // Two rows of 85 bytes: the diagnostics come across without a charge.
    EXPECT_EQ(copied.total_generated_string_bytes_used, 170u);
    EXPECT_TRUE(*copy == *moved);
    EXPECT_EQ((*moved)[1].diagnostics, row.diagnostics);
    EXPECT_EQ((*moved)[0].parameters.capacity(), 2u);
    EXPECT_EQ((*moved)[1].parameters.data(), held);
    EXPECT_TRUE(given[1].component_id.empty() && given[1].diagnostics.empty() && given[1].parameters.empty());
  }
}

TEST(PublicComponentIndex, MarksSharedSourceNumbersAbsent) {
  components_parts::ComponentPathsResult paths;
  // Number 3 leads to component row 0 and number 4 has no index. The public index must still hold
  // an entry for 4 with its flag off, because a missing key would make at() throw.
  paths.legacy_component_document_indexes["P1"] = {{3, 0}, {4, std::nullopt}};
  auto index = build_public_component_index(paths);
  ASSERT_TRUE(index.has_value()) << index.error().structured();
  const auto& inner = index->at("P1");
  EXPECT_TRUE(inner.at(3).present);
  EXPECT_EQ(inner.at(3).index, 0u);
  EXPECT_FALSE(inner.at(4).present);
}

// A child sheet's net C names the harness member DATA with a net label; the harness entry brought
// the member in from the parent net S through the link L, and the flat net T carries it.
flattened::RepresentedHarnessTrace carried_label_trace() {
  // The single texts of the member all differ, so two swapped fields show up in the comparison.
  // The member index has no counterpart in the public link row.
  flattened::HarnessContextConsumption member;
  member.member_index = 2;
  member.physical_net_id = "C";
  member.parent_net_id = "S";
  member.link_net_id = "L";
  member.candidate_element_id = "LABEL1";
  member.candidate_source_value = "DATA";
  member.entry_occurrence_id = "OCC1";
  member.entry_object_id = "ENTRY1";
  member.consumed_member_path = {"H", "DATA"};
  member.consumed_type_path = {"Bus", "Signal"};
  member.child_entry_name = "H.DATA";
  member.source_ordinal = 7;
  return {"compiled_net:3:DATA", {"C"}, "compiled_net:0:S", {member}};
}

TEST(PublicLinkGroups, KeepEachRepresentedHarnessTraceWithItsMembers) {
  public_rows::AssemblyBudget budget;
  // The second trace consumed no members, yet it must keep its group, with an empty list of links.
  const std::vector<flattened::RepresentedHarnessTrace> traces{carried_label_trace(), {"compiled_net:4:E", {"D"}, "compiled_net:0:S", {}}};
  auto groups = build_public_link_groups(traces, budget);
  ASSERT_TRUE(groups.has_value()) << groups.error().structured();
  compiled_design::CompiledLinkRow row{"C",      "S",     "L",      "DATA", "LABEL1", "ENTRY1", "OCC1", "H.DATA",
                                       {"H", "DATA"}, {"Bus", "Signal"}, 7};
  // A group is laid out differently from a trace: the carrying net comes second and the sources
  // third, while the trace has them the other way round.
  const std::vector<compiled_design::CompiledLinkGroup> expected{
      {"compiled_net:3:DATA", "compiled_net:0:S", {"C"}, {row}},
      {"compiled_net:4:E", "compiled_net:0:S", {"D"}, {}},
  };
  EXPECT_EQ(*groups, expected);
  EXPECT_GT(budget.total_generated_string_bytes_used, 0u);

  public_rows::AssemblyBudget tight;
  // The two flat net ids of the first trace take 19 + 16 = 35 bytes, so the refusal comes within
  // the first group.
  tight.limits.total_generated_string_bytes = 30;
  auto refused = build_public_link_groups(traces, tight);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("total_generated_string_bytes"), std::string::npos)
      << refused.error().structured();
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
