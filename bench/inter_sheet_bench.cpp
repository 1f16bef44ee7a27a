// Connectivity across the sheets of a large synthetic hierarchy, at 400 and at 4,000 child
// sheets: a top sheet places every child through its own symbol, 50 sheet entries meeting 50
// ports each; 40 of the symbols carry a bus D[0..1023], 50 a harness whose type heads a chain
// of ten nested types (500 types in all), and two repeated symbols place 64 channels each.
// Each stage is measured on its own, once per size: the interface check, the scalar linking
// in the hierarchical scope, the aggregate builder and the aggregate compiler, with time,
// peak heap and allocations.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_compiler.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_set.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/parent_linking.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_validation.hpp"
#include "peak_memory.hpp"

namespace {

namespace design = norvex::design;
namespace aggregate = norvex::design::internal::local_aggregate;
using design::internal::compiled_net::CompiledEndpoint;
using design::internal::compiled_net::CompiledNet;

// These counts are the same at both sizes; the number of children alone varies. Children 0 to 39
// carry a bus and a harness, 40 to 49 a harness without a bus, and the rest plain ports. With 400
// children the nets come to 400 × 101 + 40 × 2048 + 50 × 20 + 2 × 65 = 123,450, with 4,000
// children to 487,050, so the bus and harness share stays fixed while the plain share grows
// tenfold.
constexpr int kPorts = 50;
constexpr int kBusSymbols = 40;
constexpr int kHarnessSymbols = 50;
constexpr int kChainLength = 10;
constexpr int kRepeatSymbols = 2;
constexpr int kChannels = 64;

std::string n(int i) { return std::to_string(i); }

// Sets the fields common to the roles used here. The caller adds what its role needs: a parent id
// for a sheet entry, a member index for a bus member, a path for a harness entry.
CompiledEndpoint endpoint(std::string id, std::string role, std::string name, std::string occurrence) {
  CompiledEndpoint e;
  e.endpoint_id = std::move(id);
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  e.endpoint_occurrence_id = std::move(occurrence);
  return e;
}

CompiledNet net(std::string id, std::string document, std::vector<CompiledEndpoint> endpoints) {
  CompiledNet c;
  c.net_id = std::move(id);
  // Read back from the stored id, because the parameter has just been moved from.
  c.net_name = c.net_id;
  c.scope = design::internal::compiled_net::kPhysicalLocalScope;
  // Copied here and moved on the next line; in the other order the logical id would be taken from
  // a string already moved from.
  c.logical_document_id = document;
  c.physical_documents = {std::move(document)};
  c.endpoints = std::move(endpoints);
  return c;
}

// Holds the inputs of the four stages as parallel descriptions of the same placements: the
// physical rows go to every stage, the interface rows to the check, the symbols and sheets to the
// builder, the nets to the linking and the aggregate compiler. The rows refer to one another by
// string ids, so an id spelled in one method must be spelled alike in the others. `sheets` holds
// addresses into `sources` of the same object; a member-wise copy would still point into the
// original.
struct SyntheticHierarchy {
  // A deque, because the constructor keeps the reference to the top sheet's source while it
  // appends the children and the repeated sheet. Appending to a deque leaves references to its
  // elements valid; a vector would move them when it grows.
  std::deque<aggregate::AggregateSource> sources;
  std::vector<design::internal::inter_sheet_aggregate::builder_parts::AggregateSheet> sheets;
  std::deque<std::string> sheet_names;
  std::vector<design::internal::logical_hierarchy::LogicalSheetSymbol> symbols;
  design::internal::physical_hierarchy::PhysicalRows physical;
  design::internal::inter_sheet_scalar::validation::InterfaceValidationInput interface;
  std::vector<CompiledNet> nets;

  explicit SyntheticHierarchy(int children) {
    aggregate::AggregateSource& top = sheet("T");
    // The root has no parent, symbol or channel. The other physical documents name PT as their
    // parent, so the tree is two levels deep: 1 + 400 + 2 × 64 = 529 documents at the smaller
    // size.
    add_document("PT", "T", std::nullopt, std::nullopt, std::nullopt);
    interface.documents.push_back({"T", {}, {}, false});
    // 50 chains of ten types, each type a plain entry and the next type nested.
    for (int c = 0; c < kHarnessSymbols; ++c) {
      for (int l = 0; l < kChainLength; ++l) {
        aggregate::HarnessDefinition d{"H" + n(c) + "_" + n(l), {{"s", "", std::nullopt}}, "", false};
        // The last type, at l = 9, gets no nested entry, and this ends the chain: H3_0 nests H3_1
        // and so on up to H3_9, which holds the plain entry alone.
        if (l + 1 < kChainLength) d.entries.push_back({"n", "", "H" + n(c) + "_" + n(l + 1)});
        top.harness_definitions.push_back(std::move(d));
      }
    }
    for (int i = 0; i < children; ++i) add_child(top, i);
    // One logical sheet with a single port serves the 128 channel documents of both repeated
    // symbols, so it is added once, outside add_repeat.
    aggregate::AggregateSource& repeated = sheet("R");
    repeated.items.push_back(item(aggregate::AggregateItemKind::Port, "DATA", "", "R:DATA", ""));
    interface.documents.push_back({"R", {}, {iport("DATA")}, false});
    for (int r = 0; r < kRepeatSymbols; ++r) add_repeat(top, r);
    // Index i pairs a name with its source because sheet() appends to both deques together. The
    // loop runs after the last call of sheet(), so that no sheet is left out.
    for (std::size_t i = 0; i < sources.size(); ++i) sheets.push_back({sheet_names[i], &sources[i]});
  }

  // Returns the new, empty source for the caller to fill.
  aggregate::AggregateSource& sheet(std::string name) {
    sheet_names.push_back(std::move(name));
    return sources.emplace_back();
  }

  // For a sheet entry the owner is "owner:" and the symbol id, which is the source_occurrence_id
  // that add_symbol gives the symbol. Ports pass an empty owner.
  static aggregate::AggregateItem item(aggregate::AggregateItemKind kind, std::string name, std::string type,
                                       std::string occurrence, std::string owner) {
    aggregate::AggregateItem i;
    i.kind = kind;
    i.name = std::move(name);
    i.harness_type = std::move(type);
    i.points = {{}};
    // Both ids are derived from the occurrence, so they have to be built before it is moved two
    // lines below.
    i.object_id = "obj:" + occurrence;
    i.element_id = "el:" + occurrence;
    i.source_occurrence_id = std::move(occurrence);
    i.parent = std::move(owner);
    return i;
  }
  // Ports made here differ in nothing but their name, so names must be distinct within one
  // document: P0 to P49, the bus name and HB.
  static design::internal::inter_sheet_scalar::validation::InterfacePort iport(std::string name) {
    return {std::move(name), {}, std::nullopt, {1, 2, 0, 0}};
  }

  // The symbol id must be the physical one that place() builds, not the logical one. A channel is
  // passed for the repeated placements and the same number fills both channel fields; without one
  // they keep their defaults.
  void add_document(std::string id, std::string logical, std::optional<std::string> parent,
                    std::optional<std::string> symbol, std::optional<std::int64_t> channel) {
    design::internal::physical_hierarchy::PhysicalDocument d;
    d.id = std::move(id);
    d.logical_document_id = std::move(logical);
    d.parent_id = std::move(parent);
    d.parent_sheet_symbol_id = std::move(symbol);
    if (channel) {
      d.channel_value = *channel;
      d.channel_index = *channel;
    }
    physical.documents.push_back(std::move(d));
  }

  void place(const std::string& symbol, const std::string& child_logical, const std::string& child) {
    design::internal::physical_hierarchy::PhysicalSheetSymbol s;
    // The child is part of the id so that the 64 placements of one repeated symbol stay distinct:
    // pRS0:PR0_1, pRS0:PR0_2 and so on. The callers spell the same string when they pass the
    // parent symbol to add_document.
    s.id = "p" + symbol + ":" + child;
    s.logical_sheet_symbol_id = symbol;
    s.owner_logical_document_id = "T";
    s.owner_physical_document_id = "PT";
    s.child_logical_document_id = child_logical;
    s.child_physical_document_id = child;
    // The endpoints of plain and repeated sheet entries carry this same string as their
    // endpoint_parent_id, which relates a net on PT to the symbol its entry sits on.
    s.source_object_id = "obj:" + symbol;
    physical.sheet_symbols.push_back(std::move(s));
  }

  // There is one logical row for a symbol however many documents it places: RS0 has one row here
  // and 64 rows from place().
  void add_symbol(const std::string& id, const std::string& child, bool repeated) {
    design::internal::logical_hierarchy::LogicalSheetSymbol s;
    s.logical_sheet_symbol_id = id;
    s.logical_document_id = "T";
    s.source_occurrence_id = "owner:" + id;
    s.child_logical_document_ids = {child};
    s.is_repeat = repeated;
    symbols.push_back(std::move(s));
  }

  // Adds one child in every representation. For i = 3 the symbol is S3, the logical sheet C3, the
  // physical document PC3 and the placement pS3:PC3.
  void add_child(aggregate::AggregateSource& top, int i) {
    const std::string symbol = "S" + n(i);
    const std::string child = "C" + n(i);
    const std::string physical_child = "P" + child;
    add_symbol(symbol, child, false);
    add_document(physical_child, child, "PT", "p" + symbol + ":" + physical_child, std::nullopt);
    place(symbol, child, physical_child);
    aggregate::AggregateSource& source = sheet(child);
    design::internal::inter_sheet_scalar::validation::InterfaceDocument document{child, {}, {}, false};
    design::internal::inter_sheet_scalar::validation::InterfaceSheetSymbol interface_symbol{symbol, "T",   {child},
                                                                                  {},     false, false};
    for (int j = 0; j < kPorts; ++j) {
      const std::string name = "P" + n(j);
      // The aggregate item and the net endpoint share this occurrence id, as the port and its
      // endpoint share the child and port name, C3:P7 for example. Changing one side alone would
      // break the tie between them.
      const std::string entry_occurrence = "sheet_symbol:" + n(i) + ":entry:" + n(j);
      top.items.push_back(
          item(aggregate::AggregateItemKind::SheetEntry, name, "", entry_occurrence, "owner:" + symbol));
      source.items.push_back(item(aggregate::AggregateItemKind::Port, name, "", child + ":" + name, ""));
      document.ports.push_back(iport(name));
      interface_symbol.entries.push_back({name, std::nullopt, {1, 2, 0, 0}});
      CompiledEndpoint entry = endpoint("PT:" + entry_occurrence, "sheet_entry", name, entry_occurrence);
      entry.endpoint_parent_id = "obj:" + symbol;
      // The two sides are separate nets, such as PT:S3:P7 and PC3:P7, with no id in common. What
      // they share is the port name and the placement of PC3 by S3.
      nets.push_back(net("PT:" + symbol + ":" + name, "PT", {entry}));
      nets.push_back(net(physical_child + ":" + name, physical_child,
                         {endpoint(physical_child + ":" + name + ":port", "port", name, child + ":" + name)}));
    }
    // A power port net in each child, for which the top sheet gets no entry.
    nets.push_back(net(physical_child + ":VCC", physical_child,
                       {endpoint(physical_child + ":VCC:power", "power_port", "VCC", child + ":VCC")}));
    // Both calls add to `document` and `interface_symbol`, so they must come before the moves
    // below. A child under 40 takes both branches.
    if (i < kBusSymbols) add_bus(top, source, document, interface_symbol, symbol, child, physical_child);
    if (i < kHarnessSymbols) add_harness(top, source, document, interface_symbol, symbol, child, physical_child, i);
    interface.documents.push_back(std::move(document));
    interface.sheet_symbols.push_back(std::move(interface_symbol));
  }

  void add_bus(aggregate::AggregateSource& top, aggregate::AggregateSource& source,
               design::internal::inter_sheet_scalar::validation::InterfaceDocument& document,
               design::internal::inter_sheet_scalar::validation::InterfaceSheetSymbol& interface_symbol,
               const std::string& symbol, const std::string& child, const std::string& physical_child) {
    const std::string bus = "D[0..1023]";
    const std::string entry_occurrence = "T:" + symbol + ":bus";
    top.items.push_back(item(aggregate::AggregateItemKind::SheetEntry, bus, "", entry_occurrence, "owner:" + symbol));
    source.items.push_back(item(aggregate::AggregateItemKind::Port, bus, "", child + ":bus", ""));
    document.ports.push_back(iport(bus));
    interface_symbol.entries.push_back({bus, std::nullopt, {1, 2, 0, 0}});
    // Gives each member one net on either side, so a bus symbol adds 2048 nets. The endpoints keep
    // the whole bus name, and the member index tells them apart: member 5 of S0 is index 5 on the
    // nets PT:S0:D5 and PC0:D5.
    for (std::uint64_t k = 0; k < 1024; ++k) {
      CompiledEndpoint parent =
          endpoint(entry_occurrence + ":" + n(static_cast<int>(k)), "bus_member", bus, entry_occurrence);
      // The same string that item() stored as the object id of the bus entry, built from the same
      // occurrence.
      parent.endpoint_object_id = "obj:" + entry_occurrence;
      parent.set_bus_member_index(k);
      nets.push_back(net("PT:" + symbol + ":D" + n(static_cast<int>(k)), "PT", {parent}));
      CompiledEndpoint port = endpoint(child + ":bus:" + n(static_cast<int>(k)), "bus_member", bus, child + ":bus");
      port.set_bus_member_index(k);
      nets.push_back(net(physical_child + ":D" + n(static_cast<int>(k)), physical_child, {port}));
    }
  }

  void add_harness(aggregate::AggregateSource& top, aggregate::AggregateSource& source,
                   design::internal::inter_sheet_scalar::validation::InterfaceDocument& document,
                   design::internal::inter_sheet_scalar::validation::InterfaceSheetSymbol& interface_symbol,
                   const std::string& symbol, const std::string& child, const std::string& physical_child, int c) {
    const std::string entry_occurrence = "T:" + symbol + ":harness";
    // The entry on the top sheet names the head type of chain c, while the port in the child is
    // given an empty type. The type of the connection is thus stated on the parent side alone.
    top.items.push_back(
        item(aggregate::AggregateItemKind::SheetEntry, "HB", "H" + n(c) + "_0", entry_occurrence, "owner:" + symbol));
    source.items.push_back(item(aggregate::AggregateItemKind::Port, "HB", "", child + ":harness", ""));
    document.ports.push_back(iport("HB"));
    interface_symbol.entries.push_back({"HB", std::nullopt, {1, 2, 0, 0}});
    // One net per leaf on each side: the leaf at depth d is reached through d - 1 nested entries.
    for (int depth = 1; depth <= kChainLength; ++depth) {
      // The path is written leaf first, with one "n" for each nesting passed. Depth 1 gives s, and
      // depth 3 gives s, n, n, the plain entry of type H7_2 in chain 7. Both sides get the same
      // path.
      std::vector<std::string> path{"s"};
      for (int l = 1; l < depth; ++l) path.push_back("n");
      CompiledEndpoint parent = endpoint(entry_occurrence + ":" + n(depth), "harness_entry", "s", entry_occurrence);
      parent.set_endpoint_path(path);
      CompiledEndpoint port = endpoint(child + ":harness:" + n(depth), "harness_entry", "s", child + ":harness");
      port.set_endpoint_path(path);
      nets.push_back(net("PT:" + symbol + ":H" + n(depth), "PT", {parent}));
      nets.push_back(net(physical_child + ":H" + n(depth), physical_child, {port}));
    }
  }

  // Places sheet R 64 times through one symbol. The entry is named REPEAT(DATA) while the port
  // inside is DATA, so the two names are not equal as they are for plain children.
  void add_repeat(aggregate::AggregateSource& top, int r) {
    const std::string symbol = "RS" + n(r);
    add_symbol(symbol, "R", true);
    const std::string entry_occurrence = "sheet_symbol:repeat" + n(r) + ":entry:0";
    top.items.push_back(
        item(aggregate::AggregateItemKind::SheetEntry, "REPEAT(DATA)", "", entry_occurrence, "owner:" + symbol));
    interface.sheet_symbols.push_back(
        {symbol, "T", {"R"}, {{"REPEAT(DATA)", std::nullopt, {1, 2, 0, 0}}}, true, false});
    CompiledEndpoint entry = endpoint("PT:" + entry_occurrence, "sheet_entry", "REPEAT(DATA)", entry_occurrence);
    entry.endpoint_parent_id = "obj:" + symbol;
    nets.push_back(net("PT:" + symbol + ":DATA", "PT", {entry}));
    // Channels count from 1, so symbol 0 places PR0_1 to PR0_64. The single parent net above faces
    // 64 child nets, whose ids differ by document while their endpoints share the occurrence
    // R:DATA of the one logical port.
    for (int channel = 1; channel <= kChannels; ++channel) {
      const std::string child = "PR" + n(r) + "_" + n(channel);
      add_document(child, "R", "PT", "p" + symbol + ":" + child, channel);
      place(symbol, "R", child);
      nets.push_back(net(child + ":DATA", child, {endpoint(child + ":DATA:port", "port", "DATA", "R:DATA")}));
    }
  }
};

// Builds a hierarchy on the first request for its size and keeps it until the program ends, so the
// four benchmarks share it. They call this before their timed loop and before opening an
// allocation scope, which keeps the building out of the times and allocation counts.
const SyntheticHierarchy& hierarchy_of(int children) {
  static std::map<int, std::unique_ptr<SyntheticHierarchy>> built;
  auto& slot = built[children];
  if (!slot) slot = std::make_unique<SyntheticHierarchy>(children);
  return *slot;
}

// Called at the end of an iteration, while the scope is open and the stage's result still alive.
// Assigning a counter replaces its value, so the figures are those of the last iteration. The RSS
// reading takes no scope, unlike the two heap figures.
void report(benchmark::State& state, const norvex::bench::AllocationScope& scope) {
  state.counters["allocations"] = static_cast<double>(scope.allocations());
  state.counters["peak_heap_MiB"] = static_cast<double>(scope.peak_bytes()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_InterSheetInterfaceValidation(benchmark::State& state) {
  const SyntheticHierarchy& h = hierarchy_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto result = design::internal::inter_sheet_scalar::validation::validate_inter_sheet_interface(
        h.physical, h.interface, design::internal::EffectiveNetScope::Hierarchical, {});
    if (!result) {
      // The benchmark is left right after an error is recorded, so no counter is read from a
      // failed result.
      state.SkipWithError(result.error().structured().c_str());
      return;
    }
    state.counters["diagnostics"] = static_cast<double>(result->diagnostics.size());
    state.counters["name_tests"] = static_cast<double>(result->name_resolution_tests);
    report(state, scope);
  }
}
// Iterations(1) replaces the library's own choice of an iteration count with a single pass, so the
// time and the counters describe the same run.
BENCHMARK(BM_InterSheetInterfaceValidation)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InterSheetScalarLinking(benchmark::State& state) {
  namespace scalar = design::internal::inter_sheet_scalar::compiler_parts;
  const SyntheticHierarchy& h = hierarchy_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    scalar::InterSheetScalarContext context;
    // The closure comes first, since the linking below receives it through the context, along with
    // the link set collected from the same nets. The three steps are measured together.
    auto closure = scalar::merge_closure_parents(h.nets);
    if (!closure) {
      state.SkipWithError(closure.error().structured().c_str());
      return;
    }
    context.closure = std::move(*closure);
    const scalar::ScalarLinkSet link_set = scalar::collect_scalar_link_nets(h.nets);
    auto linked = scalar::link_parent_sheet_symbols(
        h.physical, h.nets, link_set, design::internal::EffectiveNetScope::Hierarchical, context);
    if (!linked) {
      state.SkipWithError(linked.error().structured().c_str());
      return;
    }
    state.counters["nets"] = static_cast<double>(h.nets.size());
    state.counters["link_rows"] = static_cast<double>(context.link_rows.size());
    state.counters["relations"] = static_cast<double>(context.merge_relations.size());
    state.counters["name_tests"] = static_cast<double>(context.counters.name_resolution_candidate_tests);
    report(state, scope);
  }
}
BENCHMARK(BM_InterSheetScalarLinking)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InterSheetAggregateBuilder(benchmark::State& state) {
  const SyntheticHierarchy& h = hierarchy_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // The model is built inside the loop because it is what this benchmark measures.
    auto model =
        design::internal::inter_sheet_aggregate::builder_parts::build_inter_sheet_aggregate(h.symbols, h.physical, h.sheets, {});
    if (!model) {
      state.SkipWithError(model.error().structured().c_str());
      return;
    }
    state.counters["bus_relations"] = static_cast<double>(model->bus_relations.size());
    state.counters["harness_relations"] = static_cast<double>(model->harness_relations.size());
    state.counters["name_tests"] = static_cast<double>(model->name_resolution_candidate_tests);
    report(state, scope);
  }
}
BENCHMARK(BM_InterSheetAggregateBuilder)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InterSheetAggregateCompiler(benchmark::State& state) {
  const SyntheticHierarchy& h = hierarchy_of(static_cast<int>(state.range(0)));
  // Here the model is only an input, so it is built once before the loop, outside the time and the
  // allocation scope.
  auto model =
      design::internal::inter_sheet_aggregate::builder_parts::build_inter_sheet_aggregate(h.symbols, h.physical, h.sheets, {});
  if (!model) {
    state.SkipWithError(model.error().structured().c_str());
    return;
  }
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto result =
        design::internal::inter_sheet_aggregate::compiler_parts::compile_inter_sheet_aggregates(h.physical, h.nets, *model, {});
    if (!result) {
      state.SkipWithError(result.error().structured().c_str());
      return;
    }
    state.counters["links"] = static_cast<double>(result->links.size());
    state.counters["unmatched"] = static_cast<double>(result->unmatched_candidate_count);
    state.counters["name_tests"] = static_cast<double>(result->name_resolution_test_count);
    report(state, scope);
  }
}
BENCHMARK(BM_InterSheetAggregateCompiler)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
