// The products of a finished compile on large synthetic designs: the netlist document, the
// compiled design model with its read-back, the bill of materials of a variant, the schematic
// hierarchy of a sheet repeated 65536 times, and the shared services behind them (the natural
// order of net names, stable row identities, canonical JSON). Each runs at two sizes and
// reports time, peak heap and allocations, so that growth between the sizes shows whether the
// work stays linear.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/compiled_design/bom/schematic_bom.hpp"
#include "design/compiled_design/compiled_design.hpp"
#include "design/compiled_design/hierarchy_parts/hierarchy_fixture.hpp"
#include "design/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"
#include "design/compiled_design/model/model_document.hpp"
#include "design/compiled_design/netlist_parts/compiled_design_netlist.hpp"
#include "design/identity/canonical_json.hpp"
#include "design/identity/stable_identity.hpp"
#include "design/netlist/netlist_b0.hpp"
#include "design/netlist/support/net_sort_key.hpp"
#include "design/project/project_fixture.hpp"
#include "peak_memory.hpp"

namespace {

namespace cd = norvex::design::compiled_design;
namespace core = norvex::core;
namespace project = norvex::design::project;
using norvex::bench::AllocationScope;

constexpr double kMiB = 1024.0 * 1024.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double memcpy_seconds(const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  std::string copy;
  copy.resize(text.size());
  std::memcpy(copy.data(), text.data(), text.size());
  benchmark::DoNotOptimize(copy.data());
  return seconds_since(start);
}

// Marks the run failed with the error's text; false when there was an error.
template <class Result>
bool ok_or_skip(benchmark::State& state, const Result& result) {
  if (result) return true;
  state.SkipWithError(result.error().structured().c_str());
  return false;
}

void report_heap(benchmark::State& state, const AllocationScope& scope) {
  state.counters["peak_heap_MiB"] = static_cast<double>(scope.peak_bytes()) / kMiB;
  state.counters["allocations"] = static_cast<double>(scope.allocations());
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

// ---- A flat design: one sheet, `components` two-pin parts, a net between each pair.

std::string n(std::size_t i) { return std::to_string(i); }

cd::CompiledDesign flat_design(std::size_t components) {
  cd::CompiledDesign design;
  design.annotation.status = "absent";
  design.options.option_sources = {{"hierarchy_mode", "project"}, {"allow_device_sheet_editing", "compile_argument"}};
  cd::CompiledLogicalDocumentRow sheet;
  sheet.id = "L1";
  sheet.source_path = "/work/board/Top.SchDoc";
  sheet.file_name = "Top.SchDoc";
  sheet.is_top_level_candidate = true;
  design.logical_documents.push_back(sheet);
  cd::CompiledPhysicalDocumentRow page;
  page.id = "P1";
  page.logical_document_id = "L1";
  page.source_path = sheet.source_path;
  page.file_name = sheet.file_name;
  page.physical_instance_path = "/Top";
  page.physical_instance_unique_id = "\\TOP";
  design.physical_documents.push_back(page);

  design.components.reserve(components);
  for (std::size_t i = 0; i < components; ++i) {
    cd::CompiledComponentRow c;
    c.id = "component:" + n(i);
    c.logical_document_id = "L1";
    c.physical_document_id = "P1";
    c.source_object_id = "S" + n(i);
    c.source_unique_id_path = "\\S" + n(i);
    c.logical_designator = c.physical_designator = c.display_designator = "R" + n(i);
    c.lib_reference = "RES_0603";
    c.footprint = "RESC1608X55N";
    c.component_kind = "standard";
    c.value = "10k";
    c.description = "Resistor, thick film, \"1%\"";
    c.parameters = {{"Value", "10k"}, {"Comment", "=Value"}, {"Tolerance", "1%"}, {"Supplier", "Acme"}};
    c.pin_count = c.all_pin_count = 2;
    c.part_count = 1;
    design.components.push_back(std::move(c));
  }
  design.nets.reserve(components / 2);
  for (std::size_t k = 0; 2 * k + 1 < components; ++k) {
    cd::CompiledNetRow net;
    net.id = "net:" + n(k);
    net.name = "NET" + n(k);
    net.scope = "compiled_flat";
    net.physical_document_ids = {"P1"};
    net.aliases = {"ALIAS" + n(k)};
    for (std::size_t side = 0; side < 2; ++side) {
      const std::size_t i = 2 * k + side;
      cd::CompiledNetTerminal t;
      t.id = "P1:physical_net:T" + n(i);
      t.designator = "R" + n(i);
      t.pin = n(side + 1);
      t.pin_name = side ? "B" : "A";
      t.pin_type = "PASSIVE";
      t.pin_uid = "PIN" + n(i);
      net.terminal_ids.push_back(t.id);
      net.terminals.push_back(std::move(t));
      cd::CompiledNetEndpoint e;
      e.id = "P1:physical_net:E" + n(i);
      e.role = "pin";
      e.element_id = "PIN" + n(i);
      e.object_id = "S" + n(i);
      e.designator = "R" + n(i);
      e.pin = n(side + 1);
      e.pin_name = side ? "B" : "A";
      e.connection_point = cd::ConnectionPoint{static_cast<std::int64_t>(i) * 100, -2540};
      net.endpoint_ids.push_back(e.id);
      net.endpoints.push_back(std::move(e));
    }
    cd::CompiledNetEndpoint label;
    label.id = "P1:physical_net:L" + n(k);
    label.role = "net_label";
    label.object_id = "LABEL" + n(k);
    label.name = net.name;
    net.endpoint_ids.push_back(label.id);
    net.endpoints.push_back(std::move(label));
    cd::CompiledNetItem wire;
    wire.id = "W" + n(k);
    wire.kind = "wire";
    wire.element_id = "WIRE" + n(k);
    wire.physical_document_id = "P1";
    net.item_ids.push_back(wire.id);
    net.items.push_back(std::move(wire));
    design.nets.push_back(std::move(net));
  }
  return design;
}

// The netlist document of the flat design: the netlist model built from the design, then the
// document rendered from the model, each timed on its own. The render is compared with a deep
// copy of the model it reads and with a plain copy of the text it writes.
void BM_NetlistJson(benchmark::State& state) {
  const cd::CompiledDesign design = flat_design(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::optional<AllocationScope> scope(std::in_place);
    auto start = std::chrono::steady_clock::now();
    auto netlist = cd::netlist_parts::build_compiled_design_netlist(design, {});
    if (!ok_or_skip(state, netlist)) return;
    const double model_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    auto text = norvex::design::netlist::render_netlist_b0_json(*netlist, {});
    if (!ok_or_skip(state, text)) return;
    const double render_seconds = seconds_since(start);
    report_heap(state, *scope);
    state.counters["peak_over_text"] = static_cast<double>(scope->peak_bytes()) / static_cast<double>(text->size());
    scope.reset();
    state.SetIterationTime(model_seconds + render_seconds);

    // What the render is made of and compared with, timed apart.
    start = std::chrono::steady_clock::now();
    auto rows = norvex::design::netlist::build_netlist_b0(*netlist, 1u << 30);
    if (!ok_or_skip(state, rows)) return;
    state.counters["rows_ms"] = seconds_since(start) * 1e3;
    start = std::chrono::steady_clock::now();
    cd::CompiledDesignNetlist copy = *netlist;
    benchmark::DoNotOptimize(copy);
    const double model_copy_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    cd::CompiledDesign design_copy = design;
    benchmark::DoNotOptimize(design_copy);
    const double design_copy_seconds = seconds_since(start);
    state.counters["design_copy_ms"] = design_copy_seconds * 1e3;
    state.counters["product_over_design_copy"] = (model_seconds + render_seconds) / design_copy_seconds;
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    state.counters["model_ms"] = model_seconds * 1e3;
    state.counters["render_ms"] = render_seconds * 1e3;
    state.counters["model_copy_ms"] = model_copy_seconds * 1e3;
    state.counters["render_over_model_copy"] = render_seconds / model_copy_seconds;
    state.counters["render_over_memcpy"] = render_seconds / memcpy_seconds(*text);
  }
}
// About 10 MB and 100 MB of text.
BENCHMARK(BM_NetlistJson)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The compiled design model: limits checked, counted, written, read back and checked. Its peak
// holds the text itself and what the read-back keeps of it.
void BM_CompiledDesignJson(benchmark::State& state) {
  const cd::CompiledDesign design = flat_design(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const AllocationScope scope;
    auto text = cd::model::render_compiled_design_model_b0_json(design, false, {});
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    state.counters["peak_over_text"] = static_cast<double>(scope.peak_bytes()) / static_cast<double>(text->size());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CompiledDesignJson)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A project whose one variant varies every tenth part (its comment) and leaves every
// hundredth out; each variation is followed by the parameters it varies.
std::string variant_project(std::size_t components) {
  std::string variations;
  std::size_t count = 0;
  for (std::size_t i = 0; i < components; i += 10) {
    ++count;
    variations += "Variation" + n(count) + "=Designator=R" + n(i) + "|UniqueId=\\S" + n(i) +
                  "|Kind=" + (i % 100 == 0 ? "1" : "0") + "|AlternatePart=\n";
    variations += "ParamVariation" + n(count) + "=ParameterName=Comment|VariantValue=22k\nParamDesignator" + n(count) +
                  "=R" + n(i) + "\n";
  }
  return "[Parameter1]\nName=Supplier\nValue=Acme\n[ProjectVariant1]\nDescription=Lite\nVariationCount=" + n(count) +
         "\nParamVariationCount=" + n(count) + "\n" + variations;
}

// The bill of materials of the variant.
void BM_BomJson(benchmark::State& state) {
  const std::size_t components = static_cast<std::size_t>(state.range(0));
  const cd::CompiledDesign design = flat_design(components);
  const project::PrjPcbProject prj = project::parse_test_project(variant_project(components));
  for (auto _ : state) {
    const AllocationScope scope;
    auto text = cd::bom::build_and_render_schematic_bom(design, &prj, "Lite", {});
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    const auto occurrences = [&](std::string_view needle) {
      std::size_t found = 0;
      for (std::size_t at = text->find(needle); at != std::string::npos; at = text->find(needle, at + 1)) ++found;
      return static_cast<double>(found);
    };
    state.counters["not_fitted"] = occurrences("\"dnp\":true");
    state.counters["varied_values"] = occurrences("\"value\":\"22k\"");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BomJson)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A top sheet whose one sheet symbol REPEAT(CH,1,channels) places a child sheet once per
// channel; each instance has a link from a sheet entry of the symbol to a port of the child.
cd::CompiledDesign repeated_design(std::int64_t channels) {
  namespace fixture = cd::hierarchy_parts;
  cd::CompiledDesign design;
  design.options.hierarchy_mode = design.options.effective_hierarchy_mode = "HIERARCHICAL";
  cd::CompiledLogicalDocumentRow top = fixture::sheet("L0", 0, "Top.SchDoc");
  top.is_top_level_candidate = true;
  cd::CompiledLogicalDocumentRow child = fixture::sheet("L1", 1, "Channel.SchDoc");
  child.ports = {{"IN", true}, {"OUT", true}};
  design.logical_documents = {top, child};
  design.physical_documents.push_back(fixture::page("P0", "L0", 0));
  cd::CompiledSheetSymbolRow symbol = fixture::sheet_symbol("SYM1", "L0", "SSYM1", "Channel.SchDoc", "L1");
  symbol.entries = {{"E1", "IN", "", true}, {"E2", "REPEAT(OUT)", "", true}};
  fixture::place_repeated_channels(design, symbol, "P0", channels);
  for (std::int64_t c = 1; c <= channels; ++c) {
    const std::string i = n(static_cast<std::size_t>(c));
    cd::CompiledNetRow link;
    link.id = "link:" + i;
    link.name = "IN";
    link.scope = "inter_sheet_link";
    link.physical_document_ids = {"P0", "P" + i};
    link.hierarchy_link = cd::CompiledNetHierarchyLink{"IN", "IN", "IN", {"PORT_IN"}, "name"};
    design.nets.push_back(std::move(link));
  }
  return design;
}

void BM_HierarchyRepeat(benchmark::State& state) {
  const cd::CompiledDesign design = repeated_design(state.range(0));
  std::size_t text_bytes = 0;
  for (auto _ : state) {
    const AllocationScope scope;
    auto document = cd::hierarchy_parts::build_schematic_hierarchy_json(design, {});
    if (!ok_or_skip(state, document)) return;
    report_heap(state, scope);
    state.PauseTiming();
    text_bytes = core::write_json_compact(*document).size();
    state.ResumeTiming();
  }
  state.counters["text_MB"] = static_cast<double>(text_bytes) / 1e6;
}
BENCHMARK(BM_HierarchyRepeat)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(2);

// Net names as a flattened design publishes them: numbered nets of several prefixes and cases,
// bus members, a few names in other scripts.
std::vector<std::string> net_names(std::size_t count) {
  static constexpr const char* kPrefixes[] = {"NET", "net", "GND", "VCC_3V3", "ADC_IN", "\u03A3BUS", "D"};
  std::vector<std::string> names;
  names.reserve(count);
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t r = seed >> 33;
    std::string name = kPrefixes[r % 7];
    name += std::to_string(r % 100'000);
    if (r % 5 == 0) name += "[" + std::to_string(r % 32) + "]";
    names.push_back(std::move(name));
  }
  return names;
}

// Sorting by keys built once per name: N key builds and N log N byte comparisons.
void BM_NetNameSort(benchmark::State& state) {
  const std::vector<std::string> names = net_names(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string_view> views(names.begin(), names.end());
  for (auto _ : state) {
    const AllocationScope scope;
    auto order = norvex::design::netlist::support::net_sort_order(views);
    if (!ok_or_skip(state, order)) return;
    report_heap(state, scope);
    state.counters["key_builds"] = static_cast<double>(views.size());
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_NetNameSort)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Terminal occurrence identities from one registry, one per pin of the design.
void BM_StableIdentities(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  std::vector<core::JsonValue> identities;
  identities.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    core::JsonValue identity = core::JsonValue::object();
    identity.set_member("sch.source_key.source_uuid", core::JsonValue::string("U" + n(i / 4)));
    identity.set_member("sch.source_key.source_subobject",
                        core::JsonValue::string("[\"pin\",1,\"" + n(i % 4) + "\",\"VCC\"]"));
    identities.push_back(std::move(identity));
  }
  core::JsonValue scope_value = core::JsonValue::object();
  scope_value.set_member("project", core::JsonValue::string("/work/board/Board.PrjPcb"));
  for (auto _ : state) {
    const AllocationScope scope;
    auto registry = norvex::design::identity::StableIdentityRegistry::create(scope_value, {});
    if (!ok_or_skip(state, registry)) return;
    norvex::design::RunningCount text{norvex::design::CountRule{"graph_projection", "total_generated_string_bytes",
                                                                "total_generated_string_bytes", 8589934592}};
    for (const core::JsonValue& identity : identities) {
      auto id = registry->allocate(norvex::design::identity::StableIdentityKind::TerminalOccurrence,
                                   "sch.terminal_occurrence", identity, text);
      if (!ok_or_skip(state, id)) return;
      benchmark::DoNotOptimize(id);
    }
    report_heap(state, scope);
    state.counters["identity_text_MB"] = static_cast<double>(text.used) / 1e6;
  }
}
BENCHMARK(BM_StableIdentities)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A JSON value of about `megabytes` of canonical text: rows of mixed members inserted out of
// order, non-ASCII text, numbers of every kind.
core::JsonValue canonical_value(std::size_t megabytes) {
  core::JsonValue::Array rows;
  const std::size_t count = megabytes * 1'000'000 / 112;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    core::JsonValue row = core::JsonValue::object();
    row.set_member("name", core::JsonValue::string("R" + n(i) + " \u00e9t\u00e9 \"q\""));
    row.set_member("id", core::JsonValue::unsigned_integer(i));
    row.set_member("offset", core::JsonValue::integer(-static_cast<std::int64_t>(i)));
    row.set_member("scale", core::JsonValue::floating(static_cast<double>(i) * 0.001 + 1e-7));
    core::JsonValue::Array flags;
    flags.push_back(core::JsonValue::boolean(i % 2 == 0));
    flags.push_back(core::JsonValue());
    flags.push_back(core::JsonValue::string("pin"));
    row.set_member("flags", core::JsonValue::array(std::move(flags)));
    rows.push_back(std::move(row));
  }
  return core::JsonValue::array(std::move(rows));
}

// Through the entry the compile calls, whose text is held to the ceiling on one generated text
// (at most 16 MiB).
void BM_CanonicalJson(benchmark::State& state) {
  const core::JsonValue value = canonical_value(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const AllocationScope scope;
    auto text = norvex::design::identity::render_canonical_json(value, {});
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CanonicalJson)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

// The measuring and writing passes themselves on values past that ceiling.
void BM_CanonicalJsonPasses(benchmark::State& state) {
  namespace identity = norvex::design::identity;
  const core::JsonValue value = canonical_value(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const AllocationScope scope;
    identity::CanonicalByteCounter counter(128);
    if (auto measured = counter.measure_value(value, 0); !ok_or_skip(state, measured)) return;
    auto buffer = identity::reserve_canonical_text(counter.byte_count());
    if (!ok_or_skip(state, buffer)) return;
    identity::CanonicalJsonWriter writer(std::move(*buffer), counter.byte_count(), 128);
    if (auto written = writer.write_value(value, 0); !ok_or_skip(state, written)) return;
    auto text = std::move(writer).finish();
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CanonicalJsonPasses)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
