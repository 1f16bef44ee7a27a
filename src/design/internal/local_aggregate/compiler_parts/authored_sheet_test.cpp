#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/local_compile.hpp"
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_sources_test_support.hpp"
#include "design/internal/source/source_ignore.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using testing::Mils;
using testing::SheetAuthor;

SheetAuthor authored_sheet() {
  SheetAuthor sheet;
  // Two buses, their labels, bus entries to labelled wires and a bus port.
  sheet.bus({{1000, 1000}, {3000, 1000}}, "BUSD");
  sheet.net_label("D[0..7]", {1100, 1000}, "LBUSD");
  sheet.bus({{1000, 2000}, {3000, 2000}}, "BUSE");
  sheet.net_label("E[7..0]", {1100, 2000}, "LBUSE");
  sheet.net_label("F[0..7]", {1200, 2000}, "LBUSF");
  sheet.wire({{1500, 1100}, {1500, 1500}}, "WD3");
  sheet.net_label("D3", {1500, 1300}, "LD3");
  sheet.bus_entry({1400, 1000}, {1500, 1100}, "BED3");
  sheet.wire({{1700, 1100}, {1700, 1500}}, "WD9");
  sheet.net_label("D9", {1700, 1300}, "LD9");
  sheet.bus_entry({1600, 1000}, {1700, 1100}, "BED9");
  sheet.wire({{1500, 2100}, {1500, 2500}}, "WE2");
  sheet.net_label("e2", {1500, 2300}, "LE2");
  sheet.bus_entry({1400, 2000}, {1500, 2100}, "BEE2");
  sheet.port("D[0..7]", {3000, 1000}, 100, false, {}, "PBUSD");
  // A harness connector of type Cable named by the label HB on its harness, a power port on the
  // harness, entries on labelled wires and a typed port at the harness's far end.
  const auto connector = sheet.harness_connector({4000, 1000}, 100, 300, 50, 0, "Cable", "HC1");
  sheet.harness_entry(connector, "DATA", 1, {}, "HEDATA");
  sheet.harness_entry(connector, "CLK", 2, {}, "HECLK");
  // A typed entry standing for a nested harness of type Sub, which a second connector defines.
  sheet.harness_entry(connector, "SUB", 3, "Sub", "HESUB");
  const auto sub = sheet.harness_connector({8000, 1000}, 100, 300, 50, 0, "Sub", "HC2");
  sheet.harness_entry(sub, "A", 1, {}, "HEA");
  sheet.harness_entry(sub, "B", 2, {}, "HEB");
  sheet.signal_harness({{4000, 950}, {3500, 950}}, "SH1");
  sheet.net_label("HB", {3700, 950}, "LHB");
  sheet.power_port("PWR", {3600, 950}, "PPWR");
  sheet.port("HP", {3500, 950}, 100, false, "Cable", "PHP");
  sheet.wire({{4100, 900}, {4500, 900}}, "WX1");
  sheet.net_label("X1", {4300, 900}, "LX1");
  sheet.wire({{4100, 800}, {4500, 800}}, "WX2");
  sheet.net_label("X2", {4300, 800}, "LX2");
  // Two sheet entries joined by a plain wire.
  const auto symbol = sheet.sheet_symbol({6000, 3000}, 1000, 1000, "SYM", "child.SchDoc");
  sheet.sheet_entry(symbol, "A", 0, 2, {}, "SEA");
  sheet.sheet_entry(symbol, "B", 0, 4, {}, "SEB");
  sheet.wire({{6000, 2800}, {6000, 2600}}, "WSE");
  return sheet;
}

// The nets as text: name, then each endpoint's identity, role and name.
std::string nets_text(const std::vector<LocalNet>& nets) {
  std::string out;
  for (const LocalNet& net : nets) {
    out += net.name + " [" + net.identity + "]";
    for (const std::string& alias : net.net_aliases) out += " alias=" + alias;
    out += "\n";
    for (const LocalEndpoint& e : net.endpoints) {
      out += "  " + e.endpoint_id + " " + e.endpoint_role + " " + e.endpoint_name + "\n";
    }
  }
  return out;
}

struct Compiled {
  std::vector<LocalNet> nets;
  AggregateSource source;
};

Compiled compile_sheet(const sch::schdoc::SchDocument& document) {
  const source::SourceIgnore ignore = source::prepare_source_ignore(document, {}).value();
  const source::SourceExtractionContext context{"sheet.SchDoc", &document, &ignore};
  Compiled out;
  out.source = norvex::testing::value_or_fail(extract_aggregate_source(context, 0, 100000000), "extract");
  auto scalar = norvex::testing::value_or_fail(local_scalar::testing::sheet_sources(document, "sheet.SchDoc"), "sources");
  const local_scalar::LocalScalarOptions options;
  auto compiled =
      norvex::testing::value_or_fail(local_scalar::compiler_parts::compile_local_scalar_nets(scalar, options, {}), "scalar");
  out.nets = std::move(compiled.grouping.ordered_local_nets);
  EXPECT_EQ(scalar.wires.size(), out.source.wires.size());
  const RootNets roots =
      norvex::testing::value_or_fail(local_net_index_by_root(out.source.wires, compiled.grouping.wire_net_indices), "roots");
  const auto definitions =
      norvex::testing::value_or_fail(resolve_harness_definitions(out.source.harness_definitions, {}), "definitions");
  const auto roles = norvex::testing::value_or_fail(aggregate_item_roles(out.source), "roles");
  AggregateCompileState state{project::DesignLimits{}};
  state.source = &out.source;
  state.tolerance = local_scalar::sheet_tolerance(out.source.sheet_unit_class);
  EXPECT_TRUE(state.begin(out.nets));
  const auto done = compile_local_aggregate_stages(state, out.nets, roles, roots, scalar.port_segments,
                                                   definitions.definitions);
  EXPECT_TRUE(done) << done.error().structured();
  return out;
}

const LocalNet& named(const std::vector<LocalNet>& nets, std::string_view name) {
  for (const LocalNet& net : nets) {
    if (net.name == name) return net;
  }
  throw std::runtime_error("no net " + std::string(name));
}

std::vector<std::string> ids_of(const LocalNet& net) {
  std::vector<std::string> out;
  for (const LocalEndpoint& e : net.endpoints) out.push_back(e.endpoint_id + " " + e.endpoint_name);
  return out;
}

TEST(AuthoredAggregateSheet, CompilesThroughTheFourStagesAndAgainTheSame) {
  const auto document = authored_sheet().document();
  const Compiled first = compile_sheet(document);
  const auto& nets = first.nets;

  std::vector<std::string> names;
  for (const LocalNet& net : nets) names.push_back(net.name);
  EXPECT_EQ(names, (std::vector<std::string>{"D[0..7]", "D3", "D9", "E[7..0]", "F[0..7]", "e2", "HB", "PWR", "X1",
                                             "X2", "D0", "D1", "D2", "D4", "D5", "D6", "D7", "E7", "E6", "E5", "E4",
                                             "E3", "E1", "E0", "HP_SUB_A", "HP_SUB_B", "A"}));
  // The wire D3 reaches its bus through a bus entry; D9 is no member of D[0..7].
  const LocalNet& d3 = named(nets, "D3");
  EXPECT_TRUE(d3.aggregate_member);
  EXPECT_EQ(d3.net_aliases, (std::vector<std::string>{"D[0..7]"}));
  EXPECT_EQ(ids_of(d3), (std::vector<std::string>{"net_label:LD3 D3", "bus_member:LBUSD D[0..7]",
                                                  "net_label:LBUSD D[0..7]", "bus_member:PBUSD D[0..7]",
                                                  "port:PBUSD D[0..7]", "bus_entry_member:LBUSD D[0..7]",
                                                  "bus_entry_member:PBUSD D[0..7]"}));
  EXPECT_EQ(named(nets, "D9").endpoints.size(), 1u);
  EXPECT_FALSE(named(nets, "D9").aggregate_member);
  // The bus port expands with the label it shares the bus with, as ports.
  EXPECT_EQ(named(nets, "D0").aggregate_port_bus_member_names, (std::vector<std::string>{"D0"}));
  // The label e2 seeds position 5 of E[7..0], the dominant label of its bus: E2 is never made and
  // F[0..7]'s member at that position joins e2 too; F's carrier then moves before e2.
  const LocalNet& e2 = named(nets, "e2");
  EXPECT_EQ(e2.net_aliases, (std::vector<std::string>{"E[7..0]", "F[0..7]"}));
  ASSERT_TRUE(named(nets, "E[7..0]").bus_connection);
  EXPECT_EQ(named(nets, "E[7..0]").bus_connection->link_id, "BUSE");
  EXPECT_EQ(named(nets, "E[7..0]").bus_member_count, 8u);
  EXPECT_TRUE(named(nets, "F[0..7]").bound);
  // The harness: entries named after the label HB, the power port on it, and the typed port HP
  // reaching the same nets through the connector's type.
  EXPECT_EQ(ids_of(named(nets, "X1")),
            (std::vector<std::string>{"net_label:LX1 X1", "harness_entry:HEDATA HB.DATA", "harness_power:PPWR PWR",
                                      "typed_harness_interface:port:1:4:DATA:None HP.DATA",
                                      "typed_harness_interface:net_label:6:4:DATA:None HB.DATA"}));
  EXPECT_FALSE(named(nets, "X1").signal_harness_name_candidates.empty());
  // The nested harness of the typed entry SUB reaches no net: its members get nets of their own,
  // under the fallback identity of a new member's entry, with the label on the harness.
  const LocalNet& sub_a = named(nets, "HP_SUB_A");
  EXPECT_TRUE(sub_a.aggregate_member);
  EXPECT_EQ(sub_a.net_aliases, (std::vector<std::string>{"HP"}));
  EXPECT_EQ(ids_of(sub_a), (std::vector<std::string>{"harness_entry:HP.SUB.A HP.SUB.A",
                                                     "typed_harness_interface:net_label:6:1:A3:SUB:None HB.SUB.A"}));
  EXPECT_EQ(sub_a.net_items[0].parent_id, "{HP}");
  // The sheet entries joined by a plain wire.
  EXPECT_EQ(ids_of(named(nets, "A")), (std::vector<std::string>{"sheet_entry:WSE:0 A", "sheet_entry:WSE:1 B"}));
  std::set<std::string> identities;
  for (const LocalNet& net : nets) identities.insert(net.identity);
  EXPECT_EQ(identities.size(), nets.size());

  const Compiled second = compile_sheet(document);
  EXPECT_EQ(nets_text(second.nets), nets_text(nets));
  for (std::size_t i = 0; i < nets.size() && i < second.nets.size(); ++i) {
    EXPECT_EQ(second.nets[i].net_items, nets[i].net_items) << nets[i].name;
    EXPECT_EQ(second.nets[i].name_source, nets[i].name_source) << nets[i].name;
    EXPECT_EQ(second.nets[i].signal_harness_name_candidates, nets[i].signal_harness_name_candidates) << nets[i].name;
    EXPECT_EQ(second.nets[i].bus_connection, nets[i].bus_connection) << nets[i].name;
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
