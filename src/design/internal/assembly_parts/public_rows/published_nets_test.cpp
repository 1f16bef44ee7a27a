#include "design/internal/assembly_parts/public_rows/published_nets.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "design/products.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {
namespace {

compiled_net::CompiledEndpoint endpoint(std::string role, std::string name) {
  compiled_net::CompiledEndpoint made;
  made.endpoint_role = std::move(role);
  made.endpoint_name = std::move(name);
  return made;
}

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

// A physical net P of document P1 with a label, a harness power port and the terminal of pin 7
// of component 4 (U4), with an item for the pin and a wire.
compiled_net::CompiledNet physical_with_terminal() {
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
  source.active_items[0].item_id = "P1:physical_net:P:t";
  source.active_items[0].item_kind = "pin";
  source.active_items[1].item_id = "P:wire";
  source.active_items[1].item_kind = "wire";
  source.active_items[1].item_object_id = "OBJ";
  return source;
}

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
    EXPECT_EQ(rows->published_physical_net_count, c.published ? 2u : 1u) << c.label << " " << c.entry;
  }
}

TEST(PublishedPhysicalNets, RowsComeInTheirListOrderWithinTheNetCeiling) {
  const std::vector<compiled_net::CompiledNet> logical{physical("L", {})};
  const std::vector<compiled_net::CompiledNet> phys{physical("P", {}, true)};
  const std::vector<compiled_net::CompiledNet> first{physical("F1", {})};
  const std::vector<compiled_net::CompiledNet> second{physical("F2", {})};
  AssemblyBudget budget;
  budget.limits.compiled_nets = 4;
  auto rows = build_public_net_rows({logical, phys, first, second, {}, {}}, budget);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(ids(*rows), (std::vector<std::string>{"L", "P", "F1", "F2"}));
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
    compiled_net::CompiledNet flat = source;
    flat.net_id = "F";
    flat.scope = compiled_net::kCompiledFlatScope;
    flat.source_net_ids = c.sources;
    if (c.extra_item) flat.active_items.push_back(flat.active_items[0]);
    const std::vector<compiled_net::CompiledNet> phys{source, physical("Q", {}, true)};
    const std::vector<compiled_net::CompiledNet> first{flat};
    AssemblyBudget budget;
    auto rows = build_public_net_rows({{}, phys, first, {}, {}, {}}, budget);
    ASSERT_TRUE(rows.has_value()) << rows.error().structured();
    ASSERT_EQ(ids(*rows), (std::vector<std::string>{"P", "Q", "F"})) << c.label;
    const compiled_design::CompiledNetRow& from = rows->rows[0];
    const compiled_design::CompiledNetRow& row = rows->rows[2];
    EXPECT_EQ(row.terminals.shares_with(from.terminals), c.terminals_shared) << c.label;
    EXPECT_EQ(row.endpoints.shares_with(from.endpoints), c.terminals_shared) << c.label;
    EXPECT_EQ(row.items.shares_with(from.items), c.items_shared) << c.label;
    EXPECT_EQ(row.terminals, from.terminals) << c.label;
    EXPECT_EQ(row.items.size(), c.extra_item ? 2u : 1u) << c.label;
    EXPECT_EQ(row.items[0], from.items[0]) << c.label;
  }
}

// A flat net finds its one physical source among the physical rows wherever they stand: after
// the logical rows, past a physical net left out (which has no row), and, of two physical nets of
// one id, the first; nets kept or given up alike.
TEST(PublishedFlatNets, FindTheirSourceAmongThePublishedPhysicalRows) {
  struct Case {
    const char* source;
    std::optional<std::size_t> shared_with;  // the row whose lists the flat row holds
  };
  for (const bool spent : {false, true}) {
    for (const Case& c : std::initializer_list<Case>{{"B", 1}, {"P", 2}, {"S", std::nullopt}}) {
      const auto with_terminal = [](std::string id, std::vector<compiled_net::CompiledEndpoint> endpoints) {
        compiled_net::CompiledNet net = physical(id, std::move(endpoints), true);
        net.terminals[0].terminal_id = id + ":t";
        return net;
      };
      // S shadows the repeated bus of B and is left out; the second P differs in its terminal.
      compiled_net::CompiledNet bus =
          with_terminal("B", {endpoint("net_label", "D[0..7]"), endpoint("sheet_entry", "REPEAT(D)")});
      compiled_net::CompiledNet shadow = physical("S", {endpoint("net_label", "D"), endpoint("sheet_entry", "REPEAT(D)")});
      compiled_net::CompiledNet first_p = with_terminal("P", {});
      compiled_net::CompiledNet second_p = with_terminal("P", {});
      second_p.terminals[0].terminal_pin = "2";
      const std::map<std::string, compiled_net::CompiledNet> by_id{{"B", bus}, {"P", first_p}, {"S", shadow}};
      compiled_net::CompiledNet flat = by_id.at(c.source);
      flat.net_id = "F";
      flat.scope = compiled_net::kCompiledFlatScope;
      flat.source_net_ids = {c.source};
      std::vector<compiled_net::CompiledNet> logical{physical("L", {})};
      std::vector<compiled_net::CompiledNet> phys{bus, shadow, first_p, second_p};
      std::vector<compiled_net::CompiledNet> first{flat};
      const PublicComponentIndex index;
      AssemblyBudget budget;
      auto rows = spent ? take_public_net_rows({logical, phys, first, {}, {}, index}, budget)
                        : build_public_net_rows({logical, phys, first, {}, {}, index}, budget);
      ASSERT_TRUE(rows.has_value()) << rows.error().structured();
      ASSERT_EQ(ids(*rows), (std::vector<std::string>{"L", "B", "P", "P", "F"})) << c.source;
      const compiled_design::CompiledNetRow& row = rows->rows[4];
      for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(row.terminals.shares_with(rows->rows[k].terminals), c.shared_with == k)
            << c.source << " spent " << spent << " row " << k;
      }
    }
  }
}

// A flat row that holds its physical source's lists is charged what a row of its own would be:
// its member texts and their ids once more, as the ceiling on all texts sees them.
TEST(PublishedFlatNets, AreChargedAsRowsOfTheirOwn) {
  // Component 4 of document P1 is displayed as U4A, which its terminal's row carries.
  std::vector<compiled_design::CompiledComponentRow> components(1);
  components[0].display_designator = "U4A";
  PublicComponentIndex index;
  index["P1"][4] = {0, true};
  const compiled_net::CompiledNet source = physical_with_terminal();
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
    ASSERT_TRUE(build_public_net_rows({{}, phys, {}, {}, components, index}, apart).has_value()) << c.label;
    compiled_design::SharedTextTable texts;
    ASSERT_TRUE(build_public_net_row(flat, components, index, apart, texts).has_value()) << c.label;
    const std::uint64_t needed = apart.total_generated_string_bytes_used;

    for (const std::uint64_t limit : {needed, needed - 1}) {
      AssemblyBudget budget;
      budget.limits.total_generated_string_bytes = limit;
      auto rows = build_public_net_rows({{}, phys, first, {}, components, index}, budget);
      if (limit < needed) {
        ASSERT_FALSE(rows.has_value()) << c.label;
        EXPECT_NE(rows.error().structured().find("total_generated_string_bytes"), std::string::npos) << c.label;
        continue;
      }
      ASSERT_TRUE(rows.has_value()) << c.label << ": " << rows.error().structured();
      EXPECT_EQ(budget.total_generated_string_bytes_used, needed) << c.label;
      const compiled_design::CompiledNetRow& from = rows->rows[0];
      const compiled_design::CompiledNetRow& row = rows->rows[1];
      EXPECT_TRUE(row.terminals.shares_with(from.terminals)) << c.label;
      EXPECT_EQ(row.items.shares_with(from.items), !c.extra_item) << c.label;
      EXPECT_EQ(row.terminals[0].legacy_display_designator, "U4A") << c.label;
    }
  }
}

// The nets of each scope with every kind of text a row charges: a logical net with names and
// aliases, a physical one whose terminal carries uids and a legacy designator, a link net with a
// hierarchy link and its rare members, and flat nets that hold the physical row's lists or, with
// one item more, lists of their own.
struct ChargedNets {
  std::vector<compiled_design::CompiledComponentRow> components;
  PublicComponentIndex index;
  std::vector<compiled_net::CompiledNet> logical;
  std::vector<compiled_net::CompiledNet> physical_nets;
  std::vector<compiled_net::CompiledNet> first;
  std::vector<compiled_net::CompiledNet> second;
};

ChargedNets charged_nets() {
  ChargedNets made;
  made.components.resize(1);
  made.components[0].display_designator = "U4A";
  made.index["P1"][4] = {0, true};
  compiled_net::CompiledNet logical = physical("L", {endpoint("net_label", "CLK"), endpoint("harness_power", "VCC")});
  logical.physical_documents.clear();
  logical.net_name = "CLK";
  logical.original_name = "clk";
  logical.logical_document_id = "S1";
  logical.aliases = {"CLOCK", "CK"};
  logical.endpoints[0].endpoint_id = "L:label";
  logical.endpoints[0].endpoint_element_id = "E7";
  logical.active_items.resize(1);
  logical.active_items[0].item_id = "L:label";
  logical.active_items[0].item_kind = "net_label";
  made.logical.push_back(std::move(logical));

  compiled_net::CompiledNet source = physical_with_terminal();
  source.terminals[0].terminal_component_uid = "COMPUID";
  source.active_items[1].item_physical_document = "P1";
  made.physical_nets.push_back(source);

  compiled_net::CompiledNet link = physical("K", {endpoint("sheet_entry", "CLK")});
  link.scope = "inter_sheet_link";
  link.source_net_ids = {"P", "Q"};
  link.link_ids = {"K:1"};
  compiled_net::CompiledNetHierarchy hierarchy;
  hierarchy.hierarchy_parent_entry = "ENTRY";
  hierarchy.hierarchy_link_name = "CLK";
  hierarchy.hierarchy_child_name = "clk";
  hierarchy.hierarchy_child_ids = {"P", "Q"};
  hierarchy.hierarchy_match_kind = "name";
  link.hierarchy = std::move(hierarchy);
  link.mutable_rare_members().override_name = "CLK_OVERRIDE";
  link.mutable_rare_members().parent_net_id = "F";
  link.mutable_rare_members().child_net_id = "P";
  made.second.push_back(std::move(link));

  for (const bool extra_item : {false, true}) {
    compiled_net::CompiledNet flat = source;
    flat.net_id = extra_item ? "G" : "F";
    flat.scope = compiled_net::kCompiledFlatScope;
    flat.source_net_ids = {"P"};
    if (extra_item) flat.active_items.push_back(flat.active_items[1]);
    made.first.push_back(std::move(flat));
  }
  return made;
}

// A flat row that holds its physical source's lists is charged the same, internal records and
// all, whether it takes what the source's row was charged or tallies the texts itself.
TEST(PublishedFlatNets, ChargeTheSameWhetherTheirSourcesFiguresAreKnownOrNot) {
  const ChargedNets nets = charged_nets();
  AssemblyBudget budget;
  compiled_design::SharedTextTable texts;
  const auto build = [&](compiled_design::CompiledNetRow& row, const compiled_net::CompiledNet& net,
                         const compiled_design::CompiledNetRow* members_of, const MemberTextBytes* members_of_bytes,
                         MemberTextBytes& charged) {
    auto built = build_public_net_row_into(row, net, nets.components, nets.index, budget, texts, members_of,
                                           members_of_bytes, &charged);
    ASSERT_TRUE(built.has_value()) << built.error().structured();
  };
  compiled_design::CompiledNetRow source;
  compiled_design::CompiledNetRow known_row;
  compiled_design::CompiledNetRow tallied_row;
  MemberTextBytes source_bytes;
  MemberTextBytes known;
  MemberTextBytes tallied;
  build(source, nets.physical_nets[0], nullptr, nullptr, source_bytes);
  build(known_row, nets.first[0], &source, &source_bytes, known);
  build(tallied_row, nets.first[0], &source, nullptr, tallied);
  EXPECT_TRUE(known_row.terminals.shares_with(source.terminals));
  EXPECT_TRUE(tallied_row.terminals.shares_with(source.terminals));
  EXPECT_EQ(known.row, tallied.row);
  EXPECT_EQ(known.internal, tallied.internal);
  EXPECT_EQ(known.terminal_internal, tallied.terminal_internal);
  // The terminal's component and pin uids and its legacy designator, as the source's.
  EXPECT_EQ(tallied.internal, source_bytes.internal);
  EXPECT_EQ(tallied.internal, std::string_view("COMPUID").size() + std::string_view("PINUID").size() +
                                  std::string_view("U4A").size());
}

// The rows of `nets`, built from nets kept or given up (`spent`).
DesignResult<PublicNetRows> published_rows(ChargedNets& nets, bool spent, AssemblyBudget& budget) {
  return spent ? take_public_net_rows(
                     {nets.logical, nets.physical_nets, nets.first, nets.second, nets.components, nets.index}, budget)
               : build_public_net_rows(
                     {nets.logical, nets.physical_nets, nets.first, nets.second, nets.components, nets.index}, budget);
}

// What the builder charged for each row's texts stands for the texts in the compiled design's
// limits: under every ceiling on all texts, and every ceiling on one text the rows were built
// under, the check given the figures passes, counts and refuses exactly as the one that reads the
// texts, its internal records counted or not, for rows built from nets kept or given up. A
// diagnostic a net row gains later is read as it is; figures of other rows, or of a wider ceiling
// on one text than the check's, are not taken.
TEST(PublishedNetRows, TheirChargedBytesStandForTheirTextsInTheDesignLimits) {
  const auto outcome = [](const DesignResult<void>& checked, std::uint64_t bytes) {
    return checked ? "ok " + std::to_string(bytes) : checked.error().structured();
  };
  struct Case {
    const char* label;
    bool spent;
    bool diagnostic;
    bool drop_row;
    std::uint64_t check_text_limit_cut;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"kept nets", false, false, false, 0},
           {"given-up nets", true, false, false, 0},
           {"a diagnostic added", true, true, false, 0},
           {"a row dropped", false, false, true, 0},
           {"a narrower text ceiling", false, false, false, 1},
       }) {
    // The longest text of the nets is a terminal id of 19 bytes; no row is built under 18.
    for (const std::uint64_t text_limit : {std::uint64_t{18}, std::uint64_t{19}, std::uint64_t{1024}}) {
      ChargedNets nets = charged_nets();
      AssemblyBudget budget;
      budget.limits.generated_string_bytes = text_limit;
      auto rows = published_rows(nets, c.spent, budget);
      if (text_limit == 18) {
        EXPECT_FALSE(rows.has_value()) << c.label;
        continue;
      }
      ASSERT_TRUE(rows.has_value()) << c.label << ": " << rows.error().structured();
      // L, P, the flat F and G, the link K; F holds P's lists, G P's terminals and endpoints.
      ASSERT_EQ(rows->rows.size(), 5u) << c.label;
      ASSERT_EQ(rows->text_bytes.written.size(), 5u) << c.label;
      EXPECT_TRUE(rows->rows[2].items.shares_with(rows->rows[1].items)) << c.label;
      EXPECT_TRUE(rows->rows[3].terminals.shares_with(rows->rows[1].terminals)) << c.label;
      EXPECT_FALSE(rows->rows[3].items.shares_with(rows->rows[1].items)) << c.label;
      compiled_design::CompiledDesign design;
      design.schema.clear();  // longer than the ceilings on one text tried here
      design.nets = std::move(rows->rows);
      if (c.diagnostic) design.nets[4].diagnostics.push_back({DiagnosticSeverity::Warning, "CODE", "message", "K"});
      if (c.drop_row) design.nets.pop_back();
      for (const bool internal : {false, true}) {
        project::DesignLimits limits;
        limits.generated_string_bytes = text_limit - c.check_text_limit_cut;
        std::uint64_t reading_bytes = 0;
        bool passed = false;
        for (limits.total_generated_string_bytes = 0; !passed && limits.total_generated_string_bytes < 2048;
             ++limits.total_generated_string_bytes) {
          auto read = compiled_design::check_compiled_design_json_limits(design, false, internal, limits, &reading_bytes);
          std::uint64_t given_bytes = 0;
          compiled_design::NetRowTextBytes figures = rows->text_bytes;
          auto given = compiled_design::check_compiled_design_json_limits(design, false, internal, limits, &given_bytes,
                                                                          std::move(figures));
          ASSERT_EQ(outcome(given, given_bytes), outcome(read, reading_bytes))
              << c.label << ", text ceiling " << text_limit << ", internal " << internal << ", total ceiling "
              << limits.total_generated_string_bytes;
          passed = read.has_value();
        }
        // Under a ceiling on one text below the terminal id's length nothing passes.
        EXPECT_EQ(passed, limits.generated_string_bytes >= 19) << c.label << ", text ceiling " << text_limit;
      }
    }
  }
}

// What the builder summed of the rows' lists stands for a walk over them: the count of the cross
// references, the link's child ids among them, is the same, and under a ceiling at or just below
// each count the limits given the sums pass or refuse exactly as those that walk the rows, for
// rows built from nets kept or given up. Sums of other rows are not taken.
TEST(PublishedNetRows, TheirSummedCountsStandForAWalkOverTheRows) {
  const auto outcome = [](const DesignResult<void>& checked) { return checked ? "ok" : checked.error().structured(); };
  struct Case {
    const char* label;
    bool spent;
    bool drop_row;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"kept nets", false, false}, {"given-up nets", true, false}, {"a row dropped", false, true}}) {
    ChargedNets nets = charged_nets();
    AssemblyBudget budget;
    auto rows = published_rows(nets, c.spent, budget);
    ASSERT_TRUE(rows.has_value()) << c.label << ": " << rows.error().structured();
    ASSERT_TRUE(rows->text_bytes.counts.has_value()) << c.label;
    compiled_design::CompiledDesign design;
    design.nets = std::move(rows->rows);
    if (c.drop_row) design.nets.pop_back();
    // The link K, the last row, names two children.
    EXPECT_EQ(rows->text_bytes.counts->link_children, 2u) << c.label;
    const std::uint64_t walked = compiled_design::count_compiled_design_cross_references(design).value();
    EXPECT_EQ(compiled_design::count_compiled_design_cross_references(design, rows->text_bytes).value(), walked)
        << c.label;

    project::DesignLimits limits;
    std::uint64_t project::DesignLimits::*const ceilings[] = {
        &project::DesignLimits::terminals, &project::DesignLimits::endpoints, &project::DesignLimits::net_items,
        &project::DesignLimits::total_cross_references};
    const std::uint64_t counts[] = {rows->text_bytes.counts->terminals, rows->text_bytes.counts->endpoints,
                                    rows->text_bytes.counts->items, walked};
    for (std::size_t k = 0; k < std::size(ceilings); ++k) {
      for (const bool internal : {false, true}) {
        for (const std::uint64_t below : {std::uint64_t{0}, std::uint64_t{1}}) {
          project::DesignLimits tight = limits;
          tight.*ceilings[k] = counts[k] - below;
          auto read = compiled_design::check_compiled_design_json_limits(design, false, internal, tight);
          compiled_design::NetRowTextBytes figures = rows->text_bytes;
          std::uint64_t bytes = 0;
          auto given =
              compiled_design::check_compiled_design_json_limits(design, false, internal, tight, &bytes, std::move(figures));
          EXPECT_EQ(outcome(given), outcome(read))
              << c.label << ", ceiling " << k << " at " << counts[k] << " - " << below << ", internal " << internal;
        }
      }
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::public_rows
