// The compiled-net stages at two sizes in one run: the physical-local stage over a sheet placed
// as 1,000 and 4,000 channels (100 nets of 4 pins each), the harness-linked flat net test over
// 100,000 and 400,000 flat nets, and the compiled schematic graph's a0 text counted and written
// for 250,000 and 1,000,000 rows; time, peak heap and allocations.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/compiled_design/harness_linked_flat_net.hpp"
#include "design/internal/compiled_graph/graph_a0_json.hpp"
#include "design/internal/physical_local/stage_run_test_support.hpp"
#include "peak_memory.hpp"

namespace {

namespace design = norvex::design;

// Call this while the scope is still open and the result under test is still held. The heap
// figures belong to that scope, but the resident size is the peak of the whole process and never
// falls, so a benchmark that runs later also shows the peak of those before it.
void report(benchmark::State& state, const norvex::bench::AllocationScope& scope) {
  state.counters["allocations"] = static_cast<double>(scope.allocations());
  state.counters["peak_heap_MiB"] = static_cast<double>(scope.peak_bytes()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_PhysicalLocalStage(benchmark::State& state) {
  // At 1,000 channels this asks for 100 nets of 4 pins in each, or 400,000 pins. The design is
  // built once, outside the timed loop and the allocation scope.
  const auto inputs = design::internal::physical_local::testing::channel_design(static_cast<std::uint64_t>(state.range(0)), 100, 4);
  if (!inputs) {
    state.SkipWithError(inputs.error().structured().c_str());
    return;
  }
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto stage = design::internal::physical_local::testing::run_stage(*inputs, {});
    if (!stage) {
      state.SkipWithError(stage.error().structured().c_str());
      return;
    }
    state.counters["physical_nets"] = static_cast<double>(stage->nets.size());
    state.counters["generated_MiB"] = static_cast<double>(stage->generated_string_bytes_used) / (1024.0 * 1024.0);
    // Reported before the stage is destroyed at the end of the iteration.
    report(state, scope);
    benchmark::DoNotOptimize(stage);
  }
}
BENCHMARK(BM_PhysicalLocalStage)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Flat nets in pairs: one harness-linked through its child, link and parent rows, one not.
design::internal::compiled_design::CompiledDesign linked_design(int pairs) {
  using namespace design::internal::compiled_design;
  CompiledDesign design;
  for (int i = 0; i < pairs; ++i) {
    const std::string n = std::to_string(i);
    CompiledNetRow flat;
    flat.id = "F" + n;
    flat.scope = "compiled_flat";
    flat.source_net_ids = {"C" + n, "S" + n};
    // The copy gives the parent the same scope and the same two source ids as the flat net; it
    // differs in its id and in naming the link row.
    CompiledNetRow parent = flat;
    parent.id = "P" + n;
    parent.link_ids = {"L" + n};
    CompiledNetRow child;
    child.id = "C" + n;
    child.scope = "physical_local";
    child.items = {{.kind = "net_label", .name = "D"}, {.kind = "harness_entry", .name = "H.D"}};
    CompiledNetRow link;
    link.id = "L" + n;
    link.scope = "inter_sheet_link";
    // No row is created with the id S plus n. It appears just as a source id of the flat and
    // parent rows, as the parent end of this link and in the link group.
    link.parent_net_id = "S" + n;
    link.child_net_id = "C" + n;
    link.hierarchy_link = CompiledNetHierarchyLink{"E", "H", "H", {"H.D"}, "harness_name"};
    CompiledNetRow lone;
    // This row has no source ids, no links and no link group, which makes it the unlinked half of
    // the pair.
    lone.id = "X" + n;
    lone.scope = "compiled_flat";
    // The initializer list copies the rows, so flat and parent can still be read below for the
    // link group. Each pair adds five rows, so 50,000 pairs make 250,000 rows.
    design.nets.insert(design.nets.end(), {flat, parent, child, link, lone});
    CompiledLinkRow row{"C" + n, "S" + n, "L" + n, "D", "x", "H.D", "", "t", {"a"}, {"b"}, 1};
    design.link_groups.push_back({flat.id, parent.id, flat.source_net_ids, {row}});
  }
  return design;
}

void BM_HarnessLinkedFlatNets(benchmark::State& state) {
  // The argument counts flat nets and each pair stands for two, so 100,000 becomes 50,000 pairs.
  const auto design = linked_design(static_cast<int>(state.range(0)) / 2);
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // Building the index is inside the loop, so its time and memory are measured together with the
    // lookups.
    const design::internal::compiled_design::HarnessLinkedFlatNets index(design);
    std::uint64_t linked = 0;
    // Every row is looked up, including the child and link rows, so there are five lookups per
    // pair.
    for (const auto& net : design.nets) linked += index.contains(net) ? 1 : 0;
    state.counters["linked"] = static_cast<double>(linked);
    report(state, scope);
  }
}
BENCHMARK(BM_HarnessLinkedFlatNets)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Rows of all ten kinds in equal numbers.
design::internal::compiled_graph::CompiledSchematicGraph graph_of(std::int64_t rows) {
  design::internal::compiled_graph::CompiledSchematicGraph graph;
  const auto identity = design::internal::json_output::GraphSourceIdentity::from_entries(
      {{"document", std::string("Sheet1.SchDoc")}, {"ordinal", std::int64_t{7}}});
  // Each pass adds one row of each kind, so 250,000 rows take 25,000 passes, and a remainder below
  // ten is dropped.
  for (std::int64_t i = 0; i < rows / 10; ++i) {
    // The number ties the rows of one pass together: terminal t7 lies on page occurrence po7, net
    // n7 and component c7, and page po7 belongs to unit occurrence uo7.
    const std::string id = std::to_string(i);
    graph.unit_definitions.push_back({"u" + id, "Unit", {"p" + id}, identity});
    graph.page_definitions.push_back({"p" + id, "u" + id, "Page", identity});
    graph.unit_occurrences.push_back({"uo" + id, "u" + id, "Unit", {"po" + id}, std::nullopt, identity});
    graph.page_occurrences.push_back({"po" + id, "p" + id, "uo" + id, "Page", "1", i, identity});
    graph.hierarchy_occurrences.push_back({"h" + id, "uo" + id, "po" + id, "uo" + id, identity});
    graph.component_occurrences.push_back({"c" + id, "po" + id, "R1", "R1", "R1", 1, 0, identity});
    graph.local_net_occurrences.push_back({"n" + id, "po" + id, "N", "N", {}, identity});
    graph.terminal_occurrences.push_back(
        {"t" + id, "po" + id, "n" + id, "c" + id, std::nullopt, "net", "pin", "1", "1", {}, identity});
    graph.hierarchy_terminal_bindings.push_back({"b" + id, "h" + id, "t" + id, "t" + id, std::nullopt, identity});
    graph.graphical_artifact_links.push_back({"l" + id, "po" + id, "wire", "n" + id, "W" + id, identity});
  }
  return graph;
}

void BM_CompiledGraphA0(benchmark::State& state) {
  const auto graph = graph_of(state.range(0));
  for (auto _ : state) {
    // The scope covers both passes, the counting and the writing, as well as the buffer between
    // them.
    const norvex::bench::AllocationScope scope;
    design::internal::json_output::DesignB0ByteCounter counter(std::numeric_limits<std::uint64_t>::max());
    if (!design::internal::compiled_graph::count_design_b0(graph, counter)) {
      state.SkipWithError("count failed");
      return;
    }
    // The counting pass has to come first because its result sets the capacity of the buffer.
    auto buffer = design::internal::json_output::JsonByteVec::with_capacity(counter.count());
    // The order of the tests matters: the buffer is checked before it is dereferenced, and its
    // size is compared after the text has been written. All three failures end with the same
    // message.
    if (!buffer || !design::internal::compiled_graph::serialize(graph, *buffer) || buffer->bytes().size() != counter.count()) {
      state.SkipWithError("written length differs from the count");
      return;
    }
    state.counters["text_MiB"] = static_cast<double>(counter.count()) / (1024.0 * 1024.0);
    report(state, scope);
  }
}
BENCHMARK(BM_CompiledGraphA0)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
