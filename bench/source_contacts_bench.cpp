// The contact analysis of plain sheets beside the compile's local scalar nets of the same sheet:
// rows of two-point wires, every other wire with a pin on its left end (two pins a component),
// a net label on the middle of one wire in ten, at 20,000 and 80,000 wires; and mixed sheets of
// buses with bus entries, wires and pins, at 2,000 and 8,000 connections. Time, peak heap and
// allocations should grow about four times from one size to the next, and the analysis should
// stay within three times the compile of the same sheet.
//
// The sheets are far beyond what the native import admits (its identity budget stops at about
// 37,000 drawn objects), so the bench hands the analysis a document built from the parsed
// records directly: every record admitted and attached, owners as written.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "peak_memory.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "schematic/contacts/source_contacts/contact_sheet_test_support.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"

namespace {

namespace ls = norvex::design::internal::local_scalar;
using norvex::design::internal::netlist::ConnectivityPoint;

constexpr std::int64_t kColumns = 200;
struct Layout {
  std::int64_t wires;
  std::int64_t x(std::int64_t k) const { return 10 + (k % kColumns) * 100; }
  std::int64_t y(std::int64_t k) const { return 10 + (k / kColumns) * 40; }
};

// The sheet as our SchDoc reader gives it, handed over as an imported document.
using PlainSheet = std::unique_ptr<norvex::schematic::source_contacts::testing::ContactSheet>;
using norvex::schematic::source_contacts::testing::contact_sheet;

PlainSheet plain_sheet(std::int64_t wires) {
  const Layout layout{wires};
  std::vector<std::string> records{std::string(norvex::sch::schdoc::testing::kSheet)};
  std::vector<std::int64_t> owners{-1};
  for (std::int64_t p = 0; p < wires / 2; ++p) {
    const std::int64_t k = 2 * p;
    const std::string at = "|Location.X=" + std::to_string(layout.x(k)) + "|Location.Y=" + std::to_string(layout.y(k));
    if (p % 2 == 0) {
      records.push_back("|RECORD=1|OwnerIndex=0|CurrentPartId=1|DisplayModeCount=1" + at);
      owners.push_back(0);
    }
    const std::int64_t component = static_cast<std::int64_t>(records.size()) - 1 - (p % 2);
    records.push_back("|RECORD=2|OwnerIndex=" + std::to_string(component) + "|OwnerPartId=1|PinLength=0|Name=" +
                      std::to_string(p % 2 + 1) + at);
    owners.push_back(component);
  }
  for (std::int64_t k = 0; k < wires; ++k) {
    records.push_back("|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + std::to_string(layout.x(k)) +
                      "|Y1=" + std::to_string(layout.y(k)) + "|X2=" + std::to_string(layout.x(k) + 40) +
                      "|Y2=" + std::to_string(layout.y(k)));
    owners.push_back(0);
  }
  for (std::int64_t k = 0; k < wires; k += 10) {
    records.push_back("|RECORD=25|OwnerIndex=0|Text=N" + std::to_string(k / 20) + "|Location.X=" +
                      std::to_string(layout.x(k) + 20) + "|Location.Y=" + std::to_string(layout.y(k)));
    owners.push_back(0);
  }
  return contact_sheet(records, owners);
}

// A mixed sheet of `connections` wires and buses: per bus a bus entry on it, a wire from the
// entry's corner down to a pin (two pins a component), a bus label on one bus in ten and a net
// label on one wire in ten.
struct MixedLayout {
  std::int64_t x(std::int64_t k) const { return 10 + (k % kColumns) * 100; }
  std::int64_t y(std::int64_t k) const { return 60 + (k / kColumns) * 60; }
};

PlainSheet mixed_sheet(std::int64_t connections) {
  return norvex::schematic::source_contacts::testing::bus_entry_rows(
      {.units = connections / 2, .columns = kColumns, .label_every = 10, .bent = false});
}

// The scalar part of the mixed sheet (its wires, pins and net labels) for the compile.
ls::LocalScalarSources mixed_scalar_sources(std::int64_t connections) {
  const MixedLayout layout;
  ls::LocalScalarSources sources;
  sources.source_sheet = "mixed.SchDoc";
  for (std::int64_t k = 0; k < connections / 2; ++k) {
    const std::int64_t x = layout.x(k) + 30, y = layout.y(k);
    sources.wires.push_back({{{x, y - 10, 0, 0}, {x, y - 30, 0, 0}}, "W" + std::to_string(k)});
    if (k % 2 == 0) {
      ls::LocalComponent component;
      component.designator = "U" + std::to_string(k / 2 + 1);
      component.uid = "C" + std::to_string(k);
      component.source_object_id = static_cast<std::uint64_t>(k / 2 + 1);
      sources.components.push_back(std::move(component));
    }
    ls::LocalPin pin;
    pin.component = sources.components.size() - 1;
    pin.designator = std::to_string(k % 2 + 1);
    pin.location = pin.connection_point = {x, y - 30, 0, 0};
    pin.source_object_id = static_cast<std::uint64_t>(k + 1);
    sources.pins.push_back(std::move(pin));
    if (k % 10 == 0) {
      ls::NamedItem item;
      item.name = "N" + std::to_string(k);
      item.element_id = item.object_id = "L" + std::to_string(k);
      item.anchor = {x, y - 20, 0, 0};
      item.source_object_id = sources.named_items.size() + 1;
      sources.named_items.push_back(std::move(item));
    }
  }
  return sources;
}

ls::LocalScalarSources scalar_sources(std::int64_t wires) {
  const Layout layout{wires};
  ls::LocalScalarSources sources;
  sources.source_sheet = "plain.SchDoc";
  for (std::int64_t k = 0; k < wires; ++k) {
    const ConnectivityPoint start{layout.x(k), layout.y(k), 0, 0};
    sources.wires.push_back({{start, {start.x + 40, start.y, 0, 0}}, "W" + std::to_string(k)});
  }
  for (std::int64_t p = 0; p < wires / 2; ++p) {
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
    pin.location = pin.connection_point = {layout.x(2 * p), layout.y(2 * p), 0, 0};
    pin.source_object_id = static_cast<std::uint64_t>(p + 1);
    sources.pins.push_back(std::move(pin));
  }
  for (std::int64_t k = 0; k < wires; k += 10) {
    ls::NamedItem item;
    item.name = "N" + std::to_string(k / 20);
    item.element_id = item.object_id = "L" + std::to_string(k);
    item.anchor = {layout.x(k) + 20, layout.y(k), 0, 0};
    item.source_object_id = sources.named_items.size() + 1;
    sources.named_items.push_back(std::move(item));
  }
  return sources;
}

void report(benchmark::State& state, const norvex::bench::AllocationScope& scope) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
  state.counters["peak_heap_MiB"] = static_cast<double>(scope.peak_bytes()) / (1024.0 * 1024.0);
  state.counters["allocations"] = static_cast<double>(scope.allocations());
}

// Records are typed on their first reading and kept. The import has read every record before
// its analysis runs, so one analysis outside the measure leaves them as the import would.
void BM_PlainSourceContacts(benchmark::State& state) {
  const PlainSheet sheet = plain_sheet(state.range(0));
  benchmark::DoNotOptimize(norvex::schematic::source_contacts::build_source_contacts(sheet->document, 2147483647, 2147483647));
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto contacts = norvex::schematic::source_contacts::build_source_contacts(sheet->document, 2147483647, 2147483647);
    if (!contacts) {
      state.SkipWithError(contacts.error().message().c_str());
      return;
    }
    state.counters["sites"] = static_cast<double>(contacts->junction_sites.size());
    report(state, scope);
    benchmark::DoNotOptimize(contacts);
  }
}
BENCHMARK(BM_PlainSourceContacts)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_PlainLocalScalarNets(benchmark::State& state) {
  const ls::LocalScalarSources sources = scalar_sources(state.range(0));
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
BENCHMARK(BM_PlainLocalScalarNets)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_MixedSourceContacts(benchmark::State& state) {
  const PlainSheet sheet = mixed_sheet(state.range(0));
  benchmark::DoNotOptimize(
      norvex::schematic::source_contacts::build_mixed_source_contacts(sheet->document, 2147483647, 2147483647));
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto contacts =
        norvex::schematic::source_contacts::build_mixed_source_contacts(sheet->document, 2147483647, 2147483647);
    if (!contacts) {
      state.SkipWithError(contacts.error().message().c_str());
      return;
    }
    state.counters["sites"] = static_cast<double>(contacts->junction_sites.size());
    state.counters["links"] = static_cast<double>(contacts->mixed->link_groups.size());
    report(state, scope);
    benchmark::DoNotOptimize(contacts);
  }
}
BENCHMARK(BM_MixedSourceContacts)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_MixedLocalScalarNets(benchmark::State& state) {
  const ls::LocalScalarSources sources = mixed_scalar_sources(state.range(0));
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
BENCHMARK(BM_MixedLocalScalarNets)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
