// The bus and harness compile of one large sheet through its four stages: buses of 65536
// members, each member a labelled wire joined to its bus by a bus entry, and harness connectors
// whose entries land on wires of nets and whose harnesses end at typed ports; at one and at ten
// times the size, with time, peak heap and allocations.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/local_compile.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "peak_memory.hpp"

namespace {

namespace aggregate = norvex::design::internal::local_aggregate;
using aggregate::AggregateItem;
using aggregate::AggregateItemKind;
using aggregate::ConnectivityPoint;
using norvex::design::internal::local_scalar::LocalEndpoint;
using norvex::design::internal::local_scalar::LocalNet;

// A run at scale s has s buses and 100 × s connectors, which gives s × (65536 + 100 × 4) nets:
// 65,936 at scale 1 and 659,360 at scale 10.
constexpr std::int64_t kMembers = 65536;
constexpr int kEntries = 4;

ConnectivityPoint at(std::int64_t x, std::int64_t y) { return {x, y, 0, 0}; }

// A scalar net carrying one labelled wire, as the scalar compile leaves it.
LocalNet labelled_net(const std::string& name, const std::string& label_id, const std::string& wire) {
  LocalNet net;
  net.name = name;
  net.identity = "scalar-" + name;
  LocalEndpoint e;
  e.endpoint_id = "net_label:" + label_id;
  e.endpoint_role = "net_label";
  e.endpoint_element_id = label_id;
  e.endpoint_object_id = label_id;
  e.endpoint_name = name;
  e.place() = {{2, 0, 0}, {2, 0, 0}};
  net.endpoints.push_back(std::move(e));
  net.net_items.emplace_back();
  net.wire_uids.push_back(wire);
  return net;
}

AggregateItem item(AggregateItemKind kind, std::string name, std::vector<ConnectivityPoint> points, std::string id,
                   std::string harness_type = {}) {
  AggregateItem row;
  row.kind = kind;
  row.name = std::move(name);
  row.points = std::move(points);
  row.element_id = id;
  row.source_occurrence_id = "occ:" + id;
  row.harness_type = std::move(harness_type);
  return row;
}

// `wire_nets` runs parallel to `source.wires`: entry i is the index in `nets` of the net that wire
// i belongs to. Whoever adds a wire must add its entry too.
struct LargeSheet {
  aggregate::AggregateSource source;
  std::vector<LocalNet> nets;
  std::vector<std::optional<std::uint64_t>> wire_nets;
};

// `buses` buses of 65536 members (prefixes A, B, ...), one above the other, each with its
// range label; `connectors` connectors in a row below them.
LargeSheet large_sheet(int buses, int connectors) {
  LargeSheet sheet;
  auto& source = sheet.source;
  source.sheet = "large.SchDoc";
  for (int b = 0; b < buses; ++b) {
    // One letter for each bus, which holds for up to 26 buses; ten use A to J.
    const std::string prefix(1, static_cast<char>('A' + b));
    // A bus with its wires takes up 50 units of height, so a spacing of 1000 keeps the buses
    // apart.
    const std::int64_t y = b * 1000;
    source.buses.push_back({{at(-10, y), at(20 * kMembers + 10, y)}, "BUS" + prefix});
    source.items.push_back(item(AggregateItemKind::NetLabel, prefix + "[0.." + std::to_string(kMembers - 1) + "]",
                                {at(-10, y)}, "L" + prefix));
    for (std::int64_t k = 0; k < kMembers; ++k) {
      const std::string name = prefix + std::to_string(k);
      const std::string wire = "W" + name;
      // For k = 3 on bus A the bus entry runs from (60, 0) on the bus to (70, 10), where the wire
      // starts and goes up to (70, 50), with its label at (70, 30). The last member meets the bus
      // at x = 1,310,700, inside the bus end at 1,310,730.
      const std::int64_t x = 20 * k + 10;
      source.wires.push_back({{at(x, y + 10), at(x, y + 50)}, wire});
      // The size is taken before the net is appended below, so it is the index that net will get.
      sheet.wire_nets.push_back(sheet.nets.size());
      source.items.push_back(item(AggregateItemKind::NetLabel, name, {at(x, y + 30)}, "L" + name));
      sheet.nets.push_back(labelled_net(name, "L" + name, wire));
      source.bus_entries.push_back({"BE" + name, at(x - 10, y), at(x, y + 10)});
    }
  }
  aggregate::HarnessDefinition cable{"Cable", {}, "", false};
  for (int k = 0; k < kEntries; ++k) cable.entries.push_back({"S" + std::to_string(k), "", std::nullopt});
  const std::int64_t row = -1000;
  for (int c = 0; c < connectors; ++c) {
    // Connectors stand 200 apart. One reaches from its port end at x - 60 to its wire ends at x +
    // 60, so neighbours do not touch.
    const std::int64_t x = c * 200;
    const std::string id = std::to_string(c);
    aggregate::AggregateConnector connector{"HC" + id, "Cable", {}, at(x, row)};
    for (int k = 0; k < kEntries; ++k) {
      const std::int64_t entry_y = row - 10 * (k + 1);
      // The S keeps these names apart from the members of bus C: connector 0 yields C0S0, the bus
      // C0.
      const std::string name = "C" + id + "S" + std::to_string(k);
      connector.entries.push_back({"S" + std::to_string(k), "", "HE" + name, at(x + 10, entry_y)});
      source.wires.push_back({{at(x + 10, entry_y), at(x + 60, entry_y)}, "W" + name});
      sheet.wire_nets.push_back(sheet.nets.size());
      source.items.push_back(item(AggregateItemKind::NetLabel, name, {at(x + 40, entry_y)}, "L" + name));
      sheet.nets.push_back(labelled_net(name, "L" + name, "W" + name));
    }
    source.connectors.push_back(std::move(connector));
    // The harness starts at the connector's own point and ends where the port begins, so the
    // coincidence of these points is what leads from the connector to its typed port.
    source.signal_harnesses.push_back({{at(x, row), at(x - 50, row)}, "SH" + id});
    source.items.push_back(item(AggregateItemKind::Port, "P" + id, {at(x - 50, row), at(x - 60, row)}, "P" + id,
                                "Cable"));
    // The same definition is added again for each connector, so the resolution stage receives 100
    // or 1000 entries of one name.
    source.harness_definitions.push_back(cable);
  }
  return sheet;
}

void BM_LocalAggregateCompile(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  LargeSheet sheet = large_sheet(scale, 100 * scale);
  const norvex::design::internal::project::DesignLimits limits;
  // These totals outlive the loop because the compile state and the scope they are read from end
  // with each iteration.
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t nets = 0;
  std::uint64_t endpoints = 0;
  std::uint64_t cross_references = 0;
  for (auto _ : state) {
    // Takes the nets without copying them, and before the scope opens, so they do not count as
    // allocations of the compile. This empties the sheet's own list, so the benchmark depends on
    // the single iteration it is registered with.
    std::vector<LocalNet> compiled = std::move(sheet.nets);
    const norvex::bench::AllocationScope scope;
    auto roles = aggregate::aggregate_item_roles(sheet.source);
    auto roots = aggregate::local_net_index_by_root(sheet.source.wires, sheet.wire_nets);
    auto definitions = aggregate::resolve_harness_definitions(sheet.source.harness_definitions, limits);
    if (!roles || !roots || !definitions) {
      state.SkipWithError("the inputs of the compile failed");
      return;
    }
    aggregate::AggregateCompileState compile(limits);
    // The state works on the source through this pointer, so it is set before begin(). The stages
    // run only if begin() succeeds, and `done` then carries the outcome of whichever step came
    // last.
    compile.source = &sheet.source;
    auto done = compile.begin(compiled);
    if (done) {
      done = aggregate::compile_local_aggregate_stages(compile, compiled, *roles, *roots, {},
                                                       definitions->definitions);
    }
    if (!done) {
      state.SkipWithError(done.error().structured().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    // The stages work on `compiled` in place, so its size here is the number of nets left after
    // the compile.
    nets = compiled.size();
    endpoints = compile.endpoints.used;
    cross_references = compile.total_cross_references.used;
    benchmark::DoNotOptimize(compiled);
  }
  state.counters["nets"] = static_cast<double>(nets);
  state.counters["endpoints"] = static_cast<double>(endpoints);
  state.counters["cross_references"] = static_cast<double>(cross_references);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_LocalAggregateCompile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
