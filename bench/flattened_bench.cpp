// Flat nets of large repeated hierarchies: a top sheet and N channel instances of a child sheet,
// 100 physical-local nets each (ports linked to the top, harness entries, a bus label with its
// members, a power net), flattened, named and published in HIERARCHICAL and in GLOBAL mode;
// then the public physical rows and the parent interface rows of the same hierarchy. Time, peak
// heap and allocations; the work should grow linearly with instances × nets.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/assembly_parts/parent_interface_rows.hpp"
#include "design/internal/assembly_parts/public_physical_rows.hpp"
#include "design/internal/flattened/compiler_parts/flatten.hpp"
#include "design/internal/flattened/naming/flat_naming.hpp"
#include "design/internal/flattened/publication_parts/publish.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "peak_memory.hpp"

namespace {

namespace flat = norvex::design::internal::flattened;
namespace assembly = norvex::design::internal::assembly_parts;
namespace physical = norvex::design::internal::physical_hierarchy;
using norvex::design::internal::compiled_net::CompiledEndpoint;
using norvex::design::internal::compiled_net::CompiledNet;
using norvex::design::internal::compiled_net::CompiledTerminal;
using Relation = norvex::design::internal::inter_sheet_scalar::compiler_parts::MergeRelation;
using RelationKind = norvex::design::internal::inter_sheet_scalar::compiler_parts::MergeRelationKind;

// The index of a net within its sheet decides its kind: 0 is power, 1 to 9 are ports, 10 to 14
// harness entries, 15 the bus label, 16 a bus member, and 17 to 99 plain labelled nets.
constexpr int kNetsPerSheet = 100;
constexpr int kPortNets = 10;

// Holds the input of both benchmarks. Nets lie sheet by sheet in blocks of 100, top sheet first,
// so net k of the top sheet is nets[k] and net k of channel c is nets[100 * c + k].
struct SyntheticDesign {
  std::vector<CompiledNet> nets;
  std::vector<CompiledNet> links;
  std::vector<Relation> relations;
  std::vector<physical::PhysicalDocument> documents;
  std::vector<physical::PhysicalSheetSymbol> symbols;
  std::vector<flat::SheetInterfaceEntry> entries;
  norvex::design::internal::project::ProjectOptions options;
};

CompiledEndpoint endpoint(std::string role, std::string name, std::string id) {
  CompiledEndpoint e;
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  e.endpoint_id = std::move(id);
  return e;
}

// The nets of one sheet occurrence: ports and power (which join across sheets), harness entries,
// a bus label net with two member nets, and plain labelled nets with one pin each.
void add_sheet(SyntheticDesign& design, const std::string& document, bool top) {
  for (int k = 0; k < kNetsPerSheet; ++k) {
    CompiledNet net;
    // synthetic_design writes these ids again by hand when it joins sheets, so the format must
    // stay the same in both places.
    net.net_id = document + ":physical_net:" + std::to_string(k);
    net.physical_documents = {document};
    net.scope = norvex::design::internal::compiled_net::kPhysicalLocalScope;
    // Every channel shares the logical document L1 and differs only in its physical document, as
    // repeated instances of one child sheet do.
    net.logical_document_id = top ? "L0" : "L1";
    // Names carry no document part, so each channel repeats the same ones: net 5 is P5 and net 42
    // is S42 on every sheet.
    const std::string name = k == 0 ? "GND" : k < kPortNets ? "P" + std::to_string(k) : "S" + std::to_string(k);
    net.net_name = name;
    // The name source must be given a value before the lines below write through it.
    net.name_source = norvex::design::internal::compiled_net::CompiledNameSource{};
    net.name_source->name_source_raw = name;
    net.name_source->rank = 1;
    CompiledTerminal terminal;
    // The terminal id includes the net id and is unique across the design, whereas designators
    // such as R42 recur on every sheet.
    terminal.terminal_id = net.net_id + ":terminal:0";
    terminal.terminal_designator = "R" + std::to_string(k);
    terminal.terminal_pin = "1";
    net.terminals = {terminal};
    if (k == 0) {
      net.endpoints = {endpoint("power_port", "GND", net.net_id + ":e0")};
    } else if (k < kPortNets) {
      // The two ends of one connection: the top sheet has a sheet entry and the child a port, both
      // with the name P<k>.
      net.endpoints = {endpoint(top ? "sheet_entry" : "port", name, net.net_id + ":e0")};
    } else if (k < kPortNets + 5) {
      CompiledEndpoint entry = endpoint("harness_entry", "H", net.net_id + ":e0");
      entry.endpoint_occurrence_id = "entry:" + std::to_string(k);
      // Each of the five harness nets is a different member of one harness path, M10 to M14.
      // BM_PublicAndParentInterfaceRows relies on M10 when it describes the entry it expects.
      entry.set_endpoint_path({"HARNESS", "M" + std::to_string(k)});
      entry.set_repeat_value(1);
      net.endpoints = {entry};
    } else if (k == kPortNets + 5) {
      CompiledEndpoint label = endpoint("net_label", "D[0..7]", net.net_id + ":e0");
      // The label covers D[0..7] and this net stands for the member at index 3; the next net is
      // D3, the same member by its own name.
      label.set_bus_member_index(3);
      net.endpoints = {label};
      net.mutable_rare_members().bus_range = {8, 0};
    } else if (k == kPortNets + 6) {
      net.net_name = "D3";
      net.endpoints = {endpoint("bus_member", "D3", net.net_id + ":e0")};
    } else {
      net.endpoints = {endpoint("net_label", name, net.net_id + ":e0")};
    }
    design.nets.push_back(std::move(net));
  }
}

// Builds a star: every channel is joined to the top sheet and none directly to another. The design
// holds (instances + 1) × 100 nets, so 1000 instances give 100100.
SyntheticDesign synthetic_design(int instances, const char* mode) {
  SyntheticDesign design;
  // The mode stored here has to equal the one given to flatten_connectivity, since publication
  // reads it from the options.
  design.options.effective_hierarchy_mode = mode;
  physical::PhysicalDocument top;
  top.id = "TOP";
  top.logical_document_id = "L0";
  design.documents.push_back(top);
  add_sheet(design, "TOP", true);
  // Wrapping the pointer in a string view compares the characters; comparing two char pointers
  // would compare addresses.
  const bool hierarchical = std::string_view(mode) == "HIERARCHICAL";
  for (int i = 0; i < instances; ++i) {
    // Channels count from 1 while i counts from 0, so i = 0 makes CH1. The channel value of the
    // document and the channel index of the symbol below both use i + 1 and must agree.
    const std::string document = "CH" + std::to_string(i + 1);
    physical::PhysicalDocument child;
    child.id = document;
    child.logical_document_id = "L1";
    child.instance_path = "\\CH" + std::to_string(i + 1);
    // Matches the source object id of the symbol below, which ties the child document to the
    // symbol that places it.
    child.parent_sheet_symbol_id = "SYM";
    child.channel_value = i + 1;
    design.documents.push_back(child);
    // One physical symbol per channel, each with its own id and child document. All share the
    // logical symbol LS and the source object SYM, so they appear as repeats of a single drawn
    // symbol.
    physical::PhysicalSheetSymbol symbol;
    symbol.id = "TOP:" + document;
    symbol.logical_sheet_symbol_id = "LS";
    symbol.owner_logical_document_id = "L0";
    symbol.owner_physical_document_id = "TOP";
    symbol.source_object_id = "SYM";
    symbol.child_logical_document_id = "L1";
    symbol.child_physical_document_id = document;
    symbol.child_channel_index = i + 1;
    design.symbols.push_back(symbol);
    add_sheet(design, document, false);
    const std::string top_net = "TOP:physical_net:";
    const std::string child_net = document + ":physical_net:";
    for (int k = 0; k < kPortNets; ++k) {
      // Power is joined by a relation in both modes; only the port nets differ between them.
      if (k == 0) {
        design.relations.push_back({top_net + "0", child_net + "0", "GND", RelationKind::PowerRelative});
      } else if (hierarchical) {
        // In hierarchical mode a port connection is a net of its own that names the two nets it
        // joins. That makes nine links and one relation per channel, so 1000 channels give 9000
        // links and 1000 relations.
        CompiledNet link;
        link.net_id = document + ":link:" + std::to_string(k);
        link.scope = flat::kInterSheetLinkScope;
        link.source_net_ids = {top_net + std::to_string(k), child_net + std::to_string(k)};
        design.links.push_back(std::move(link));
      } else {
        // In global mode the same nine connections are relations instead, so the list of links
        // stays empty and each channel adds ten relations.
        design.relations.push_back(
            {top_net + std::to_string(k), child_net + std::to_string(k), "P", RelationKind::PortRelative});
      }
    }
  }
  // The entries belong to the logical symbol LS, so nine of them, P1 to P9, serve all channels.
  for (int k = 1; k < kPortNets; ++k) design.entries.push_back({"LS", "P" + std::to_string(k), "", 0});
  return design;
}

void BM_FlattenNameAndPublish(benchmark::State& state) {
  const int instances = static_cast<int>(state.range(0));
  // The second argument selects the mode: 0 is hierarchical and any other value global.
  const char* mode = state.range(1) == 0 ? "HIERARCHICAL" : "GLOBAL";
  const SyntheticDesign design = synthetic_design(instances, mode);
  const norvex::design::internal::project::DesignLimits limits;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::size_t published = 0;
  flat::FlatCounters counters;
  for (auto _ : state) {
    // Every iteration starts from fresh copies, so nothing a stage does to the nets can reach the
    // next iteration. The copies are made before the scope opens: they count in the time but not
    // in the allocations.
    std::vector<CompiledNet> nets = design.nets;
    std::vector<CompiledNet> links = design.links;
    const norvex::bench::AllocationScope scope;
    // The three stages must run in this order, because naming and publication both work on the
    // connectivity that flattening returns. Each one is checked before the next, and a failure
    // ends the benchmark with its structured error.
    auto connectivity = flat::flatten_connectivity(limits, nets, links, design.relations, mode);
    if (!connectivity) {
      state.SkipWithError(connectivity.error().structured().c_str());
      return;
    }
    if (auto named = flat::name_flattened_nets(limits, *connectivity, nets, links, {}, {}); !named) {
      state.SkipWithError(named.error().structured().c_str());
      return;
    }
    const flat::PublicationContext context{design.documents, design.symbols, design.entries, &design.options, nullptr};
    if (auto done = flat::publish_flattened_nets(*connectivity, nets, links, context, limits); !done) {
      state.SkipWithError(done.error().structured().c_str());
      return;
    }
    // Copied out because the connectivity is destroyed at the end of each iteration, while the
    // counters are filled in after the loop.
    published = connectivity->published_nets.size();
    counters = connectivity->counters;
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.SetLabel(mode);
  state.counters["physical_nets"] = static_cast<double>(design.nets.size());
  state.counters["published_nets"] = static_cast<double>(published);
  state.counters["name_tests"] = static_cast<double>(counters.name_resolution_candidate_tests);
  state.counters["cross_references"] = static_cast<double>(counters.total_cross_references);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// A single iteration per row, so each time is that of one whole pass. The sizes give 100100 and
// 400100 physical nets, about four times as many.
BENCHMARK(BM_FlattenNameAndPublish)
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The public physical rows and the parent interface rows of the same hierarchy: one harness
// entry per placed symbol instance, parent nets on the top sheet, link rows into every channel.
void BM_PublicAndParentInterfaceRows(benchmark::State& state) {
  const int instances = static_cast<int>(state.range(0));
  // Not const, because the endpoint of one net is rewritten below to match the authored sheet.
  SyntheticDesign design = synthetic_design(instances, "HIERARCHICAL");
  norvex::design::internal::local_aggregate::testing::SheetAuthor author;
  const std::size_t symbol = author.sheet_symbol({1000, 1000}, 400, 300, "SYM", "child.SchDoc");
  // The only entry on the authored symbol. Its id ENT is what the endpoint of nets[10] is given
  // below, which connects the net to the drawn entry.
  author.sheet_entry(symbol, "HARNESS", 0, 1, "Harness", "ENT");
  norvex::design::internal::source::LoadedDesign loaded;
  loaded.schematic_sources.push_back({"top.SchDoc", author.document(), {}});
  // The compile order holds positions in schematic_sources, and the only source is at 0.
  loaded.compile_order = {0};
  physical::PhysicalHierarchy hierarchy;
  hierarchy.rows.documents = design.documents;
  norvex::design::internal::logical_hierarchy::LogicalDocument logical;
  logical.logical_document_id = "L0";
  const std::vector<norvex::design::internal::logical_hierarchy::LogicalDocument> logical_documents = {logical};
  // Describes the harness entry the parent rows are built for. Its logical symbol, child document,
  // occurrence and entry path repeat values used in the symbols and in nets[10]; a change on one
  // side needs the same change on the other.
  assembly::HarnessInterfaceOccurrence expected;
  expected.logical_sheet_symbol_id = "LS";
  expected.child_logical_document_id = "L1";
  expected.occurrence = "sheet_symbol:0:entry:0";
  expected.harness_entries_path = {"HARNESS", "M10"};
  expected.harness_type_path = {"Harness", "Signal"};
  const std::vector<assembly::HarnessInterfaceOccurrence> occurrences = {expected};
  // Index 10 is the first harness net of the top sheet, which holds only while the top sheet is
  // added first and kPortNets is 10. Its path is already HARNESS, M10; the object id and
  // occurrence are replaced to name the authored entry, and the repeat value is cleared.
  design.nets[10].endpoints[0].endpoint_object_id = "ENT";
  design.nets[10].endpoints[0].endpoint_occurrence_id = "sheet_symbol:0:entry:0";
  design.nets[10].endpoints[0].set_repeat_value(std::nullopt);
  const norvex::design::internal::project::DesignLimits limits;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // Both row builders draw on the same budget, and each iteration begins a new one at 0 so that
    // use does not add up across iterations.
    assembly::StringBudget budget{limits, 0};
    auto documents = assembly::build_public_physical_documents(hierarchy, budget);
    auto symbols = assembly::build_public_physical_sheet_symbols(design.symbols, budget);
    if (!documents || !symbols) {
      state.SkipWithError("public physical rows failed");
      return;
    }
    // The builder delivers its rows through this argument and returns only success or an error, so
    // it must start empty each time.
    assembly::ParentInterfaceTotals totals;
    const assembly::ParentInterfaceInput input{&loaded,     logical_documents, design.documents, design.symbols,
                                               occurrences, design.nets,       design.links,     nullptr,
                                               limits};
    if (auto built = assembly::build_parent_interface_rows(input, totals); !built) {
      state.SkipWithError(built.error().structured().c_str());
      return;
    }
    // The input grows with the instances: 1000 of them bring 1001 documents and 1000 symbols. The
    // sum is taken here because all three row sets end with the iteration.
    rows = documents->size() + symbols->size() + totals.parent_interfaces.size();
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PublicAndParentInterfaceRows)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
