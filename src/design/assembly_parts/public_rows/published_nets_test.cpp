/*
 * Exercises the building of public net rows: which physical nets are published, in what order and
 * under which ceiling, and when a flat net's row reuses the lists of its physical source. The
 * helpers make minimal nets, and each test passes them to the builder as logical, physical and two
 * further net lists, followed by components and their index. Sharing is checked through
 * `shares_with`, separately from equality, because a shared and an unshared list must read the
 * same. The last test ties sharing to the budget: it saves memory but not charged bytes.
 */
#include "design/assembly_parts/public_rows/published_nets.hpp"

#include <gtest/gtest.h>

namespace norvex::design::assembly_parts::public_rows {
namespace {

compiled_net::CompiledEndpoint endpoint(std::string role, std::string name) {
  compiled_net::CompiledEndpoint made;
  made.endpoint_role = std::move(role);
  made.endpoint_name = std::move(name);
  return made;
}

// Every net made here lies in document P1, so nets of one test count as neighbours on the same
// sheet. The optional terminal is left blank; its mere presence is what the publication test
// depends on.
compiled_net::CompiledNet physical(std::string id, std::vector<compiled_net::CompiledEndpoint> endpoints,
                                   bool terminal = false) {
  compiled_net::CompiledNet net;
  net.net_id = std::move(id);
  net.physical_documents = {"P1"};
  net.endpoints = std::move(endpoints);
  if (terminal) net.terminals.resize(1);
  return net;
}

std::vector<std::string> ids(const PublicNetRows& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows.rows) out.push_back(row.id);
  return out;
}

// A net is left out when it has no terminal and its plain label matches the name inside its REPEAT
// entry, while another net of the document carries the ranged label and that entry. Letter case
// does not matter, as the second case shows. The last three cases each break one condition: a
// ranged label, another repeated name, or a terminal.
TEST(PublishedPhysicalNets, RepeatedBusShadowsAreLeftOut) {
  struct Case {
    std::string label;
    std::string entry;
    bool terminal;
    bool published;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"D", "REPEAT(D)", false, false},
           {"d", "repeat(D)", false, false},
           {"D[0..7]", "REPEAT(D)", false, true},
           {"D", "REPEAT(E)", false, true},
           {"D", "REPEAT(D)", true, true},
       }) {
    // The document carries the ranged label D[0..7] and the REPEAT(D) entry on another net.
    const std::vector<compiled_net::CompiledNet> nets{
        physical("bus", {endpoint("net_label", "D[0..7]"), endpoint("sheet_entry", "REPEAT(D)")}, true),
        physical("net", {endpoint("net_label", c.label), endpoint("sheet_entry", c.entry)}, c.terminal)};
    AssemblyBudget budget;
    auto rows = build_public_net_rows({{}, nets, {}, {}, {}, {}}, budget);
    ASSERT_TRUE(rows.has_value()) << rows.error().structured();
    // The bus net has a terminal and is published in each case, so the count is 1 when the second
    // net is dropped and 2 when it is kept.
    EXPECT_EQ(rows->published_physical_net_count, c.published ? 2u : 1u) << c.label << " " << c.entry;
  }
}

TEST(PublishedPhysicalNets, RowsComeInTheirListOrderWithinTheNetCeiling) {
  const std::vector<compiled_net::CompiledNet> logical{physical("L", {})};
  const std::vector<compiled_net::CompiledNet> phys{physical("P", {}, true)};
  const std::vector<compiled_net::CompiledNet> first{physical("F1", {})};
  const std::vector<compiled_net::CompiledNet> second{physical("F2", {})};
  AssemblyBudget budget;
  // Four nets against a ceiling of four: the limit itself is allowed, and nets from all the lists
  // count together.
  budget.limits.compiled_nets = 4;
  auto rows = build_public_net_rows({logical, phys, first, second, {}, {}}, budget);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(ids(*rows), (std::vector<std::string>{"L", "P", "F1", "F2"}));
  // The same budget is used again, so only the net ceiling differs between the two calls. The
  // refusal reports all 4 nets against 3.
  budget.limits.compiled_nets = 3;
  auto refused = build_public_net_rows({logical, phys, first, second, {}, {}}, budget);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(), limit_exceeded("compiler_assembly", "compiled_nets", 4, 3).structured());
}

// A flat net made of one physical net holds that net's row's lists wherever they are equal, and
// its own wherever they differ or it has other sources; its row reads the same either way.
TEST(PublishedFlatNets, ShareTheListsOfTheirOnePhysicalSource) {
  struct Case {
    const char* label;
    std::vector<std::string> sources;
    bool extra_item;
    bool terminals_shared;
    bool items_shared;
  };
  // Sharing is decided list by list: an additional item costs the flat row its shared items but
  // not its shared terminals. It also needs exactly one source that is found among the physical
  // nets, so two sources or the unknown X rule it out even though the members are equal.
  for (const Case& c : std::initializer_list<Case>{
           {"same members", {"P"}, false, true, true},
           {"another item", {"P"}, true, true, false},
           {"two sources", {"P", "Q"}, false, false, false},
           {"unknown source", {"X"}, false, false, false},
       }) {
    compiled_net::CompiledNet source = physical("P", {endpoint("net_label", "A")}, true);
    source.terminals[0].terminal_id = "P:t";
    source.active_items.resize(1);
    source.active_items[0].item_id = "P:i";
    // Copied after the terminal and item are filled in, so the flat net starts with lists equal to
    // its source's.
    compiled_net::CompiledNet flat = source;
    flat.net_id = "F";
    flat.scope = compiled_net::kCompiledFlatScope;
    flat.source_net_ids = c.sources;
    // Repeats the existing item, so the lists differ in length alone. The row must keep both, as
    // duplicates are not merged.
    if (c.extra_item) flat.active_items.push_back(flat.active_items[0]);
    const std::vector<compiled_net::CompiledNet> phys{source, physical("Q", {}, true)};
    const std::vector<compiled_net::CompiledNet> first{flat};
    AssemblyBudget budget;
    auto rows = build_public_net_rows({{}, phys, first, {}, {}, {}}, budget);
    ASSERT_TRUE(rows.has_value()) << rows.error().structured();
    // Fixes the positions used below: row 0 is the physical source P and row 2 the flat net F.
    ASSERT_EQ(ids(*rows), (std::vector<std::string>{"P", "Q", "F"})) << c.label;
    const compiled_design::CompiledNetRow& from = rows->rows[0];
    const compiled_design::CompiledNetRow& row = rows->rows[2];
    EXPECT_EQ(row.terminals.shares_with(from.terminals), c.terminals_shared) << c.label;
    EXPECT_EQ(row.endpoints.shares_with(from.endpoints), c.terminals_shared) << c.label;
    EXPECT_EQ(row.items.shares_with(from.items), c.items_shared) << c.label;
    // Holds in the unshared cases too, where the row has a list of its own with the same contents.
    EXPECT_EQ(row.terminals, from.terminals) << c.label;
    EXPECT_EQ(row.items.size(), c.extra_item ? 2u : 1u) << c.label;
    EXPECT_EQ(row.items[0], from.items[0]) << c.label;
  }
}

// A flat row that holds its physical source's lists is charged what a row of its own would be:
// its member texts and their ids once more, as the ceiling on all texts sees them.
TEST(PublishedFlatNets, AreChargedAsRowsOfTheirOwn) {
  // Component 4 of document P1 is displayed as U4A, which its terminal's row carries.
  std::vector<compiled_design::CompiledComponentRow> components(1);
  components[0].display_designator = "U4A";
  PublicComponentIndex index;
  // Leads from document P1 and component key 4 to position 0 of the component list, where the
  // displayed designator U4A is found.
  index["P1"][4] = {0, true};
  compiled_net::CompiledNet source = physical("P", {endpoint("net_label", "A"), endpoint("harness_power", "VCC")}, true);
  compiled_net::CompiledTerminal& terminal = source.terminals[0];
  terminal.terminal_id = "P1:physical_net:P:t";
  terminal.terminal_designator = "U4";
  terminal.terminal_pin = "7";
  terminal.terminal_pin_name = "CLK";
  terminal.terminal_pin_uid = "PINUID";
  terminal.component_key = 4;
  source.endpoints[0].endpoint_id = "P:e";
  source.active_items.resize(2);
  // The pin item carries the same id as the terminal above, while the wire item has an id and
  // object id of its own, so the charge covers both repeated and separate texts.
  source.active_items[0].item_id = "P1:physical_net:P:t";
  source.active_items[0].item_kind = "pin";
  source.active_items[1].item_id = "P:wire";
  source.active_items[1].item_kind = "wire";
  source.active_items[1].item_object_id = "OBJ";
  struct Case {
    const char* label;
    bool extra_item;
  };
  for (const Case& c : std::initializer_list<Case>{{"same members", false}, {"another item", true}}) {
    compiled_net::CompiledNet flat = source;
    flat.net_id = "F";
    flat.scope = compiled_net::kCompiledFlatScope;
    flat.source_net_ids = {"P"};
    if (c.extra_item) flat.active_items.push_back(flat.active_items[1]);
    const std::vector<compiled_net::CompiledNet> phys{source};
    const std::vector<compiled_net::CompiledNet> first{flat};

    // The rows built apart: the physical row in its list, the flat row alone.
    AssemblyBudget apart;
    // Both calls charge the same budget, so its total ends as the physical row's bytes plus those
    // of a flat row built with no source to share from. That sum is the reference for the combined
    // build.
    ASSERT_TRUE(build_public_net_rows({{}, phys, {}, {}, components, index}, apart).has_value()) << c.label;
    compiled_design::SharedTextTable texts;
    ASSERT_TRUE(build_public_net_row(flat, components, index, apart, texts).has_value()) << c.label;
    const std::uint64_t needed = apart.total_generated_string_bytes_used;

    // The exact total must pass and one byte less must fail, which pins the charge from both
    // sides. Had sharing made the flat row cheaper, the lower limit would be accepted.
    for (const std::uint64_t limit : {needed, needed - 1}) {
      AssemblyBudget budget;
      budget.limits.total_generated_string_bytes = limit;
      auto rows = build_public_net_rows({{}, phys, first, {}, components, index}, budget);
      if (limit < needed) {
        ASSERT_FALSE(rows.has_value()) << c.label;
        // Only the resource name is checked, because the total reported depends on which text
        // crosses the limit.
        EXPECT_NE(rows.error().structured().find("total_generated_string_bytes"), std::string::npos) << c.label;
        continue;
      }
      ASSERT_TRUE(rows.has_value()) << c.label << ": " << rows.error().structured();
      // The charge is the same whether the items are shared or not, so it does not reveal how a
      // row is stored.
      EXPECT_EQ(budget.total_generated_string_bytes_used, needed) << c.label;
      const compiled_design::CompiledNetRow& from = rows->rows[0];
      const compiled_design::CompiledNetRow& row = rows->rows[1];
      EXPECT_TRUE(row.terminals.shares_with(from.terminals)) << c.label;
      // The additional wire item separates the item lists, while the terminals stay shared in both
      // cases.
      EXPECT_EQ(row.items.shares_with(from.items), !c.extra_item) << c.label;
      // The terminal itself says U4; the displayed name can only have come through the component
      // index.
      EXPECT_EQ(row.terminals[0].legacy_display_designator, "U4A") << c.label;
    }
  }
}

}  // namespace
}  // namespace norvex::design::assembly_parts::public_rows
