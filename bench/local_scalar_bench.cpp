// Local scalar nets of large synthetic sheets: the wire index, the pin graph, the naming stages
// and the whole compile of one sheet, at two sizes ten times apart, with time, peak memory and
// heap allocations; and one power net of many pins listed in the worst order for its naming.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/connectivity/graph.hpp"
#include "design/internal/connectivity/index.hpp"
#include "design/internal/local_scalar/compiler_parts/anchoring.hpp"
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/compiler_parts/final_grouping.hpp"
#include "peak_memory.hpp"

namespace {

namespace ls = norvex::design::internal::local_scalar;
namespace cn = norvex::design::internal::connectivity;
using norvex::design::internal::netlist::ConnectivityPoint;

// A sheet of `scale` × 100k two-point wires in rows, 50k pins and 10k net labels. Every other
// wire carries a pin at its left end (two pins a component); nine labels in ten sit on wire
// middles, named in pairs so that tracing joins nets across the sheet, and one in ten floats
// on a pin of its own that touches no wire.
ls::LocalScalarSources synthetic_sheet(std::int64_t scale) {
  // At scale 1 this gives 100,000 wires, 50,000 pins and 10,000 labels, of which 1,000 float.
  const std::int64_t wires = 100000 * scale;
  const std::int64_t pins = 50000 * scale;
  const std::int64_t labels = 10000 * scale;
  const std::int64_t floating = labels / 10;
  const std::int64_t columns = 1000;
  ls::LocalScalarSources sources;
  sources.source_sheet = "synthetic.SchDoc";
  // Wires are 40 long and start 100 apart, in rows 40 apart, so no two touch. Wire 2345 starts at
  // (34500, 80).
  auto wire_start = [&](std::int64_t k) { return ConnectivityPoint{(k % columns) * 100, (k / columns) * 40, 0, 0}; };
  sources.wires.reserve(wires);
  for (std::int64_t k = 0; k < wires; ++k) {
    const ConnectivityPoint start = wire_start(k);
    sources.wires.push_back({{start, {start.x + 40, start.y, 0, 0}}, "W" + std::to_string(k)});
  }
  auto add_pin = [&](const ConnectivityPoint& at) {
    // The current size serves as the pin's number, so the numbering runs on across both loops
    // below. An even number opens a new component and the odd one after it joins that component:
    // pins 0 and 1 are U1-1 and U1-2.
    const std::int64_t p = static_cast<std::int64_t>(sources.pins.size());
    if (p % 2 == 0) {
      ls::LocalComponent component;
      component.designator = "U" + std::to_string(p / 2 + 1);
      component.uid = "C" + std::to_string(p);
      component.source_object_id = static_cast<std::uint64_t>(p / 2 + 1);
      sources.components.push_back(std::move(component));
    }
    ls::LocalPin pin;
    pin.component = sources.components.size() - 1;
    pin.designator = std::to_string(p % 2 + 1);
    pin.location = pin.connection_point = at;
    pin.source_object_id = static_cast<std::uint64_t>(p + 1);
    sources.pins.push_back(std::move(pin));
  };
  // At scale 1 the 49,000 attached pins take the even wires 0 to 97,998. Each wire is its own
  // piece of geometry, so the two pins of a component lie on different wires.
  for (std::int64_t p = 0; p < pins - floating; ++p) add_pin(wire_start(2 * p));
  // An offset of 70 falls in the gap between a wire's end at 40 and the next start at 100, and 20
  // lies midway between two rows. These pins are added last, and the floating labels below rely on
  // that.
  for (std::int64_t f = 0; f < floating; ++f) add_pin({(f % columns) * 100 + 70, (f / columns) * 40 + 20, 0, 0});
  auto add_label = [&](const std::string& name, const ConnectivityPoint& at) {
    ls::NamedItem item;
    item.name = name;
    // Read before the item is appended, so the first label is L0 while its numeric source id
    // starts at 1.
    item.element_id = item.object_id = "L" + std::to_string(sources.named_items.size());
    item.anchor = at;
    item.source_object_id = sources.named_items.size() + 1;
    sources.named_items.push_back(std::move(item));
  };
  // Spreads the attached labels over the sheet. The step is 100,000 / 9,000 = 11 in whole numbers,
  // at both scales, so the last label at scale 1 sits on wire 8,999 × 11 = 98,989, still within
  // range.
  const std::int64_t step = wires / (labels - floating);
  for (std::int64_t l = 0; l < labels - floating; ++l) {
    const ConnectivityPoint start = wire_start(l * step);
    // Halving the number names labels in pairs: 0 and 1 are both N0, on wires 0 and 11, which have
    // no geometry in common.
    add_label("N" + std::to_string(l / 2), {start.x + 20, start.y, 0, 0});
  }
  // The floating pins are the last ones, so label f takes the place of pin 49,000 + f at scale 1.
  // The location is passed by reference into `pins`, which stays valid because add_label grows
  // only the named items.
  for (std::int64_t f = 0; f < floating; ++f)
    add_label("F" + std::to_string(f), sources.pins[pins - floating + f].location);
  return sources;
}

// Builds a sheet once for each scale and keeps it. The lookup comes before the emplace because the
// argument of emplace would otherwise build the whole sheet on every call. References into a map
// survive later insertions, so callers may hold theirs.
const ls::LocalScalarSources& sheet(std::int64_t scale) {
  static std::map<std::int64_t, ls::LocalScalarSources> sheets;
  auto found = sheets.find(scale);
  if (found == sheets.end()) found = sheets.emplace(scale, synthetic_sheet(scale)).first;
  return found->second;
}

void report(benchmark::State& state, const norvex::bench::AllocationScope& scope) {
  state.counters["peak_rss_mib"] = static_cast<double>(peak_rss_kib()) / 1024;
  state.counters["heap_peak_mib"] = static_cast<double>(scope.peak_bytes()) / (1024 * 1024);
  state.counters["allocations"] = static_cast<double>(scope.allocations());
}

void BM_LocalScalarIndex(benchmark::State& state) {
  const ls::LocalScalarSources& sources = sheet(state.range(0));
  std::uint64_t points = 0;
  for (const auto& wire : sources.wires) points += wire.points.size();
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto built = cn::build_connectivity_index(sources.wires, {}, {}, 0, 100, {});
    if (!built) {
      state.SkipWithError(built.error().structured().c_str());
      return;
    }
    // Spreads the index's own memory, plus an estimate for the union-find taken from its size,
    // over the wire points, of which there are two a wire. A steady value from one scale to the
    // next means that memory grows in line with the input.
    const double bytes = static_cast<double>(built->index.memory_bytes()) +
                         static_cast<double>(built->union_find.size()) * (sizeof(ConnectivityPoint) + 12);
    state.counters["bytes_per_wire_point"] = bytes / static_cast<double>(points);
    state.counters["candidate_tests"] = static_cast<double>(built->index.candidate_tests.used);
    report(state, scope);
  }
}

void BM_LocalScalarGraph(benchmark::State& state) {
  const ls::LocalScalarSources& sources = sheet(state.range(0));
  std::vector<ConnectivityPoint> pins;
  for (const auto& pin : sources.pins) pins.push_back(pin.connection_point);
  for (auto _ : state) {
    // The index is an input of the graph, so it is built while the clock is stopped and before the
    // scope opens. Neither its time nor its allocations count here.
    state.PauseTiming();
    auto built = cn::build_connectivity_index(sources.wires, {}, {}, 0, 100, {});
    state.ResumeTiming();
    norvex::bench::AllocationScope scope;
    auto graph = cn::build_connectivity_graph(pins, built->union_find, built->index, 0, 4000000);
    if (!graph) {
      state.SkipWithError(graph.error().structured().c_str());
      return;
    }
    report(state, scope);
  }
}

// Anchoring, tracing, rows, nets, order and numbering, after the index and the graph.
void BM_LocalScalarNaming(benchmark::State& state) {
  const ls::LocalScalarSources& sources = sheet(state.range(0));
  std::vector<ConnectivityPoint> pins;
  for (const auto& pin : sources.pins) pins.push_back(pin.connection_point);
  for (auto _ : state) {
    state.PauseTiming();
    ls::LocalScalarContext context(sources, {}, {});
    // The context is filled by hand with every component, pin and named item active, so nothing on
    // the sheet is left out of the naming.
    context.active_component_flags.assign(sources.components.size(), 1);
    for (std::uint64_t p = 0; p < sources.pins.size(); ++p) context.active_pin_indices.push_back(p);
    for (std::uint64_t i = 0; i < sources.named_items.size(); ++i) context.active_named_item_indices.push_back(i);
    auto built = cn::build_connectivity_index(sources.wires, {}, {}, 0, 100, {});
    auto graph = cn::build_connectivity_graph(pins, built->union_find, built->index, 0, 4000000);
    state.ResumeTiming();
    norvex::bench::AllocationScope scope;
    auto anchored =
        ls::compiler_parts::anchor_named_items(context, built->union_find, built->index, graph->pin_roots, 0);
    if (!anchored) {
      state.SkipWithError(anchored.error().structured().c_str());
      return;
    }
    // The index and the anchoring are moved into this call, so they cannot serve a second pass.
    // That is why they are made anew inside the loop.
    auto grouping =
        ls::compiler_parts::finalize_local_scalar_nets(context, std::move(*built), *graph, std::move(*anchored));
    if (!grouping) {
      state.SkipWithError(grouping.error().structured().c_str());
      return;
    }
    state.counters["nets"] = static_cast<double>(grouping->ordered_local_nets.size());
    state.counters["naming_tests"] = static_cast<double>(context.name_resolution_candidate_tests.used);
    report(state, scope);
  }
}

// Measures the stages through the one call that runs them together, index and graph included,
// whereas the naming benchmark above leaves those two out.
void BM_LocalScalarCompile(benchmark::State& state) {
  const ls::LocalScalarSources& sources = sheet(state.range(0));
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto result = ls::compiler_parts::compile_local_scalar_nets(sources, {}, {});
    if (!result) {
      state.SkipWithError(result.error().structured().c_str());
      return;
    }
    state.counters["nets"] = static_cast<double>(result->grouping.ordered_local_nets.size());
    report(state, scope);
  }
}

// One power net of n pins on one long wire, each pin of its own component, listed so that every
// pin orders before all the pins listed ahead of it.
void BM_LocalScalarPowerNet(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  ls::LocalScalarSources sources;
  sources.source_sheet = "power.SchDoc";
  ls::ConnectivityWire wire;
  for (std::int64_t p = 0; p < n; ++p) {
    ls::LocalComponent component;
    // The designators fall as the pins are listed: with n = 5000 the first pin belongs to U5000
    // and the last to U1. The source ids rise as usual, so the designator is what makes the order
    // the worst one.
    component.designator = "U" + std::to_string(n - p);
    component.source_object_id = static_cast<std::uint64_t>(p + 1);
    sources.components.push_back(std::move(component));
    ls::LocalPin pin;
    pin.component = static_cast<std::uint64_t>(p);
    pin.designator = "1";
    pin.location = pin.connection_point = {p * 10, 0, 0, 0};
    pin.source_object_id = static_cast<std::uint64_t>(p + 1);
    sources.pins.push_back(std::move(pin));
    // The wire gets a point at the place of each pin, 10 apart, so the pins all meet the same wire
    // and end up in one net.
    wire.points.push_back({p * 10, 0, 0, 0});
  }
  wire.wire_uid = "GNDWIRE";
  sources.wires.push_back(std::move(wire));
  ls::NamedItem power;
  power.kind = ls::NamedItemKind::PowerPort;
  power.name = power.element_id = power.object_id = "GND";
  power.source_object_id = 1;
  sources.named_items.push_back(power);
  std::vector<ConnectivityPoint> pins;
  for (const auto& pin : sources.pins) pins.push_back(pin.connection_point);
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    // The stages of the compile, so that the naming tests the net costs can be read.
    ls::LocalScalarContext context(sources, {}, {});
    context.active_component_flags.assign(sources.components.size(), 1);
    for (std::uint64_t p = 0; p < sources.pins.size(); ++p) context.active_pin_indices.push_back(p);
    context.active_named_item_indices.push_back(0);
    auto built = cn::build_connectivity_index(sources.wires, {}, {}, 0, 100, {});
    // The graph is built only if the index succeeded; otherwise the index's error is passed on, so
    // the single check below covers both steps. The anchoring and grouping are chained in the same
    // way. Unlike in the naming benchmark, all four run on the clock and inside the scope.
    auto graph = built ? cn::build_connectivity_graph(pins, built->union_find, built->index, 0, 4000000)
                       : std::unexpected(built.error());
    if (!graph) {
      state.SkipWithError(graph.error().structured().c_str());
      return;
    }
    auto anchored =
        ls::compiler_parts::anchor_named_items(context, built->union_find, built->index, graph->pin_roots, 0);
    auto grouping = anchored ? ls::compiler_parts::finalize_local_scalar_nets(context, std::move(*built), *graph,
                                                                              std::move(*anchored))
                             : std::unexpected(anchored.error());
    if (!grouping) {
      state.SkipWithError(grouping.error().structured().c_str());
      return;
    }
    state.counters["naming_tests"] = static_cast<double>(context.name_resolution_candidate_tests.used);
    report(state, scope);
  }
}

// The two arguments of each benchmark are ten times apart, so a time or a count that grows much
// more than tenfold shows a cost rising faster than the input. For the power net the argument is
// the number of pins, for the others the scale.
BENCHMARK(BM_LocalScalarIndex)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalScalarGraph)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalScalarNaming)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalScalarCompile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalScalarPowerNet)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
