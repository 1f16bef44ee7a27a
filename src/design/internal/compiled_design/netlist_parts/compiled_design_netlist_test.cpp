/*
 * Builds small compiled designs by hand and checks what netlist building makes of them. The row
 * factories fill in a few fields, the tests attach the rows to a two-page design, and the result
 * is compared as rows or as a structured limit error. The resolution tests go around the builder:
 * they index the design with context_of, register aliases against a byte budget and then ask for
 * names. For those the components have to be in the design before the context is made, because the
 * context is filled from them once.
 */
#include "design/internal/compiled_design/netlist_parts/compiled_design_netlist.hpp"

#include <gtest/gtest.h>

#include <string>

#include "design/internal/compiled_design/netlist_parts/netlist_nets.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::compiled_design::netlist_parts {
namespace {

// An empty logical or physical name falls back to the display designator, so a test that wants one
// of them missing has to clear it afterwards. For instance ("a1", "P1", "A1", "", "R7") gives
// logical A1 and physical R7.
CompiledComponentRow component(std::string id, std::string page, std::string display, std::string logical = "",
                               std::string physical = "") {
  CompiledComponentRow row;
  row.id = std::move(id);
  row.physical_document_id = std::move(page);
  row.display_designator = std::move(display);
  // Reads the row's field and not the parameter, which was moved from on the line before.
  row.logical_designator = logical.empty() ? row.display_designator : std::move(logical);
  row.physical_designator = physical.empty() ? row.display_designator : std::move(physical);
  return row;
}

CompiledNetTerminal terminal(std::string id, std::string designator, std::string pin) {
  CompiledNetTerminal row;
  row.id = std::move(id);
  row.designator = std::move(designator);
  row.pin = std::move(pin);
  return row;
}

// Designator and pin stay unset; a test that needs a pin endpoint fills them in on the net.
CompiledNetEndpoint endpoint(std::string id, std::string role, std::string object_id, std::string name = "") {
  CompiledNetEndpoint row;
  row.id = std::move(id);
  row.role = std::move(role);
  row.object_id = std::move(object_id);
  row.name = std::move(name);
  return row;
}

CompiledNetItem item(std::string id, std::string kind, bool removed = false) {
  CompiledNetItem row;
  row.id = std::move(id);
  row.kind = std::move(kind);
  row.removed = removed;
  return row;
}

// The scope decides whether the builder looks at the net: the same content under "physical_local"
// yields no row.
CompiledNetRow flat_net(std::string id, std::string name) {
  CompiledNetRow net;
  net.id = std::move(id);
  net.name = std::move(name);
  net.scope = "compiled_flat";
  return net;
}

CompiledDesign two_page_design() {
  CompiledDesign design;
  design.physical_documents.resize(2);
  design.physical_documents[0].id = "P1";
  design.physical_documents[0].file_name = "a.SchDoc";
  design.physical_documents[1].id = "P2";
  design.physical_documents[1].file_name = "b.SchDoc";
  return design;
}

// Ids and file names are handed over as views of the design's strings, so the design is kept
// alive, with its pages unchanged, while the context is in use.
NetlistResolutionContext context_of(const CompiledDesign& design) {
  NetlistResolutionContext context;
  for (const auto& page : design.physical_documents) {
    context.designator_physical_document_index.insert(page.id);
    context.source_page_index.insert_or_assign(std::string_view(page.id), std::string_view(page.file_name));
  }
  for (const auto& c : design.components) {
    // A component without a display designator must not make the empty string a known name.
    if (!c.display_designator.empty()) context.designator_display_index.insert(c.display_designator);
  }
  return context;
}

// A budget whose two text ceilings are `per_text` and `total`.
AliasBudget alias_budget(std::uint64_t per_text, std::uint64_t total) {
  AliasBudget budget;
  budget.limits.generated_string_bytes = per_text;
  budget.limits.total_generated_string_bytes = total;
  return budget;
}

// Bijective base 26 has no zero digit, so 26 is Z and 27 starts again at AA. 53 is 2 * 26 + 1,
// hence BA, and 703 is 676 + 26 + 1, hence AAA; the cases sit on both sides of each change of
// length.
TEST(NetlistResolution, PartSuffixesCountInBijectiveBase26) {
  struct Case { std::uint64_t part; const char* suffix; };
  for (const Case& c : std::initializer_list<Case>{
           {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}}) {
    EXPECT_EQ(part_suffix(c.part), c.suffix) << c.part;
  }
}

TEST(NetlistResolution, PartAliasesResolveWithoutRegardToCase) {
  CompiledDesign design = two_page_design();
  design.components.push_back(component("c1", "P1", "U1"));
  design.components[0].part_count = 3;
  NetlistResolutionContext context = context_of(design);
  AliasBudget budget = alias_budget(100, 100);
  ASSERT_TRUE(register_designator_aliases(context, design.components[0], {"U1", "U1"}, ResolverTarget::Primary, budget));
  ASSERT_TRUE(register_designator_aliases(context, design.components[0], {"U1"}, ResolverTarget::Secondary, budget));
  // Three parts give U1A, U1B and U1C at three bytes each. The repeated U1 and the second
  // registration as secondary add nothing to the nine.
  EXPECT_EQ(budget.total_generated_string_bytes_used, 9u);
  EXPECT_TRUE(context.secondary.empty());
  EXPECT_EQ(resolve_plain_designator(context, "u1b"), "U1");
  // A fourth part does not exist, so the name comes back as it was asked for.
  EXPECT_EQ(resolve_plain_designator(context, "U1D"), "U1D");

  // The counter returns to zero and the context is new, so the failure comes from this
  // registration alone: it needs nine bytes and may use eight.
  budget.limits.total_generated_string_bytes = 8;
  budget.total_generated_string_bytes_used = 0;
  NetlistResolutionContext fresh = context_of(design);
  EXPECT_EQ(register_designator_aliases(fresh, design.components[0], {"U1"}, ResolverTarget::Primary, budget)
                .error()
                .structured(),
            limit_exceeded(kNetlistPhase, "total_generated_string_bytes", 9, 8).structured());
}

TEST(NetlistResolution, AmbiguousNamesResolveToThemselves) {
  CompiledDesign design = two_page_design();
  design.components.push_back(component("a1", "P1", "A1", "", "R7"));
  design.components.push_back(component("a2", "P1", "A2", "", "R7"));
  NetlistResolutionContext context = context_of(design);
  AliasBudget budget = alias_budget(100, 100);
  for (const auto& c : design.components) {
    ASSERT_TRUE(register_designator_aliases(context, c, {c.physical_designator, c.display_designator},
                                            ResolverTarget::Primary, budget));
  }
  // Two components claim R7 as physical name, so neither wins and the name stands for itself; the
  // display names remain unique and still resolve.
  EXPECT_EQ(resolve_plain_designator(context, "R7"), "R7");
  EXPECT_EQ(resolve_plain_designator(context, "a1"), "A1");
  // The page is the text before the first marker, although the marker occurs twice. Cutting at the
  // last one would leave "P1:physical_net:12", which is no page.
  EXPECT_EQ(physical_document_of_identity(context, "P1:physical_net:12:physical_net:3"), "P1");
  EXPECT_EQ(physical_document_of_identity(context, "X:physical_net:12"), std::nullopt);
  EXPECT_EQ(physical_document_of_identity(context, "P1:local_net:12"), std::nullopt);
  CompiledNetTerminal explicit_terminal = terminal("P1:physical_net:t", "R7", "1");
  // A display designator carried by the terminal itself takes precedence over looking up R7.
  explicit_terminal.legacy_display_designator = "Q9";
  EXPECT_EQ(resolve_terminal_designator(context, explicit_terminal), "Q9");
}

// Each net differs from the others in one respect, so the list of uids tells which condition kept
// or dropped it.
TEST(CompiledDesignNetlist, KeepsFlatNetsWithPinsAndSingleTerminalsWithEvidence) {
  CompiledDesign design = two_page_design();
  design.components.push_back(component("c1", "P1", "R1"));
  auto net_with = [](std::string id, std::vector<CompiledNetEndpoint> endpoints, std::vector<CompiledNetItem> items) {
    CompiledNetRow net = flat_net(std::move(id), "N");
    net.terminals.push_back(terminal("P1:physical_net:t", "R1", "1"));
    net.endpoints = std::move(endpoints);
    net.items = std::move(items);
    return net;
  };
  design.nets.push_back(net_with("label", {endpoint("e", "net_label", "L1")}, {}));
  // A live wire, junction or pin is no evidence; they are what a lone connected pin has anyway.
  design.nets.push_back(net_with("wired", {}, {item("w", "wire"), item("j", "junction"), item("p", "pin")}));
  // The same pin item counts as soon as it is marked removed.
  design.nets.push_back(net_with("removed_pin", {}, {item("p", "pin", true)}));
  // The object id is the designator, a NUL and the pin, which is how a terminal without id is
  // identified, so the label refers to the terminal itself and proves nothing more. The length 4
  // keeps the text from ending at the NUL, and the split literal keeps \0 and 2 from joining into
  // one octal escape.
  CompiledNetRow nameless = net_with("nameless", {endpoint("e", "net_label", std::string("R1\0" "2", 4))}, {});
  nameless.terminals.edit()[0] = terminal("", "R1", "2");
  design.nets.push_back(nameless);
  CompiledNetRow local = net_with("local", {endpoint("e", "net_label", "L1")}, {});
  local.scope = "physical_local";
  design.nets.push_back(local);
  design.nets.push_back(flat_net("no_terminal", "N"));

  // Captures the design by reference and builds anew on each call, so a changed option takes
  // effect.
  const auto uids = [&] {
    std::vector<std::string> out;
    const auto netlist = build_compiled_design_netlist(design, {}).value();
    for (const auto& net : netlist.nets) out.push_back(net.uid);
    return out;
  };
  EXPECT_EQ(uids(), (std::vector<std::string>{"label", "removed_pin"}));
  // The option waives the evidence for single terminals, but neither the scope nor the need for at
  // least one terminal.
  design.options.netlist_single_pin_nets = true;
  EXPECT_EQ(uids(), (std::vector<std::string>{"label", "wired", "removed_pin", "nameless"}));
}

TEST(CompiledDesignNetlist, MeasuresTheDesignBeforeBuilding) {
  CompiledDesign design = two_page_design();
  design.components.push_back(component("c1", "P1", "U1A", "U1", "U1"));
  design.components[0].part_count = 2;  // two distinct names, two parts: four aliases
  project::DesignLimits limits;
  // The alias count is held against component_body_evidence, while the error names it
  // component_part_aliases.
  limits.component_body_evidence = 3;
  EXPECT_EQ(build_compiled_design_netlist(design, limits).error().structured(),
            limit_exceeded(kNetlistPhase, "component_part_aliases", 4, 3).structured());
  limits = {};
  design.components[0].parameters = {{"A", "1"}};
  design.nets.push_back(flat_net("n", "N"));
  design.nets[0].aliases = {"X"};
  design.nets[0].physical_document_ids = {"P1"};
  // One parameter, one alias and one page id make three source fields, one above the ceiling.
  limits.total_source_field_pairs = 2;
  EXPECT_EQ(build_compiled_design_netlist(design, limits).error().structured(),
            limit_exceeded(kNetlistPhase, "projection_source_fields", 3, 2).structured());
  EXPECT_TRUE(build_compiled_design_netlist(CompiledDesign{}, {}).value().nets.empty());
}

TEST(CompiledDesignNetlist, ComponentRowsTakeTheirPagesAndOrderParameters) {
  CompiledDesign design = two_page_design();
  design.components.push_back(component("c1", "P2", "R1", "", ""));
  // The factory copied R1 into this field; cleared, it has to come out as absent and not as an
  // empty text.
  design.components[0].logical_designator.clear();
  // The later b replaces the earlier one, so b is 5. Byte order puts the capital B (0x42) before a
  // (0x61), and a before ab.
  design.components[0].parameters = {{"b", "1"}, {"B", "2"}, {"a", "3"}, {"ab", "4"}, {"b", "5"}};
  design.components.push_back(component("c2", "P1", ""));
  design.components.push_back(component("c3", "P1", "R3"));
  design.components[2].include_in_netlist = false;
  const auto netlist = build_compiled_design_netlist(design, {}).value();
  ASSERT_EQ(netlist.components.size(), 1u);
  const NetlistComponent& row = netlist.components[0];
  EXPECT_EQ(row.logical_designator, std::nullopt);
  EXPECT_EQ(row.physical_designator, "R1");
  EXPECT_EQ(row.source_page, (NetlistSourcePage{"P2", "b.SchDoc"}));
  std::vector<std::string> names;
  for (const auto& [name, value] : row.parameters) names.push_back(name + "=" + value.as_string());
  EXPECT_EQ(names, (std::vector<std::string>{"B=2", "a=3", "ab=4", "b=5"}));
}

TEST(CompiledDesignNetlist, NetRowsFoldTerminalsAndGatherEvidence) {
  CompiledDesign design = two_page_design();
  design.components.push_back(component("c1", "P1", "R1"));
  // Differs from c1 in case alone, to show that exact display names are kept apart here.
  design.components.push_back(component("c2", "P1", "r1"));
  CompiledNetRow net = flat_net("P1:physical_net:vcc", "VCC");
  net.physical_document_ids = {"P1", "P9"};
  // Aliases are trimmed before repeats are dropped, so these four leave VCC and V2.
  net.aliases = {" VCC", "VCC", "V2", "V2 "};
  CompiledNetTerminal first = terminal("P1:physical_net:t1", "R1", "1");
  first.pin_name = "A";
  first.pin_type = "Input";
  CompiledNetTerminal second = terminal("P1:physical_net:t2", "R1", "1");
  second.pin_name = "B";
  second.pin_type = "POWER";
  // Terminals fold on designator and pin: the second R1 pin 1 disappears into the first, whose
  // name A stays, while r1 pin 1 is a row of its own.
  net.terminals = {first, second, terminal("P1:physical_net:t3", "r1", "1")};
  // A dotted harness entry name adds two aliases, the whole name and its last segment, here
  // BUS.DATA.3 and 3.
  net.endpoints = {endpoint("P1:physical_net:e1", "harness_entry", "H1", "BUS.DATA.3"),
                   endpoint("P1:physical_net:e2", "port", "X1"), endpoint("P1:physical_net:e3", "port", "X1"),
                   endpoint("P1:physical_net:e4", "pin", "PIN1")};
  net.endpoints.edit()[3].designator = "R1";
  net.endpoints.edit()[3].pin = "1";
  // Ids are trimmed too: " W1 " becomes W1 and the blank junction is dropped. The bus is not
  // listed among the wires.
  net.items = {item("X1", "port"), item(" W1 ", "wire"), item("bus", "bus"), item("  ", "junction")};
  net.link_ids = {"link"};
  design.nets.push_back(net);

  const auto netlist = build_compiled_design_netlist(design, {}).value();
  ASSERT_EQ(netlist.nets.size(), 1u);
  const NetlistModelNet& row = netlist.nets[0];
  ASSERT_EQ(row.terminals.size(), 2u);
  EXPECT_EQ(row.terminals[0].designator, "R1");
  EXPECT_EQ(row.terminals[0].pin_name, "A");
  EXPECT_EQ(row.terminals[0].pin_type, NetlistPinType::Passive);  // "Input" is not an upper-case name
  EXPECT_EQ(row.terminals[0].component_id, "c1");
  EXPECT_EQ(row.terminals[1].designator, "r1");
  EXPECT_EQ(row.aliases, (std::vector<std::string>{"VCC", "V2", "BUS.DATA.3", "3"}));
  // Repeats are kept at this stage, and each counts toward the link ceiling below.
  EXPECT_EQ(row.graphical.ports, (std::vector<std::string>{"X1", "X1"}));
  EXPECT_EQ(row.graphical.sheet_entries, (std::vector<std::string>{"H1"}));
  EXPECT_EQ(row.graphical.wires, (std::vector<std::string>{"W1"}));
  EXPECT_TRUE(row.graphical.junctions.empty());
  ASSERT_EQ(row.graphical.pins.size(), 1u);
  EXPECT_EQ(row.graphical.pins[0].svg_id, "PIN1");
  EXPECT_EQ(row.endpoints[3].component_id, "c1");
  EXPECT_TRUE(row.endpoints[1].component_id.empty());
  EXPECT_EQ(row.endpoints[0].source_page, (NetlistSourcePage{"P1", "a.SchDoc"}));
  // P9 is no page of the design: it stays in the list of ids but gets no entry in source_pages.
  EXPECT_EQ(row.source_sheets, (std::vector<std::string>{"P1", "P9"}));
  EXPECT_EQ(row.source_pages, (std::vector<NetlistSourcePage>{{"P1", "a.SchDoc"}}));
  EXPECT_FALSE(row.auto_named);  // two terminal rows

  project::DesignLimits limits;
  limits.graphical_artifact_links = 4;  // pin, two ports, one sheet entry and the wire are five
  EXPECT_EQ(build_compiled_design_netlist(design, limits).error().structured(),
            limit_exceeded(kNetlistPhase, "graphical_artifact_links", 5, 4).structured());
}

// One terminal and a link make the net auto-named. A port does not count as a naming object, a net
// label does, and adding one turns the flag off.
TEST(CompiledDesignNetlist, AutoNamesALinkedNetOfOnePinWithoutNamingObjects) {
  CompiledDesign design = two_page_design();
  CompiledNetRow net = flat_net("n", "N");
  net.terminals = {terminal("t", "R1", "1")};
  net.link_ids = {"l"};
  net.endpoints = {endpoint("e", "port", "X")};
  design.nets.push_back(net);
  EXPECT_TRUE(build_compiled_design_netlist(design, {}).value().nets[0].auto_named);
  design.nets[0].endpoints.push_back(endpoint("f", "net_label", "L"));
  EXPECT_FALSE(build_compiled_design_netlist(design, {}).value().nets[0].auto_named);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design::netlist_parts
