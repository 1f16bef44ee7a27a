// The compiled schematic graph and the structural graph gate on large synthetic inputs: the
// whole projection of a compiled design whose channel sheet is placed many times (components,
// nets, terminals and drawings on every channel page), the gate on a definition with a million
// terminals, and the gate on a wide hierarchy of shared definitions. Each runs at two sizes, so
// that the growth between them shows whether the work stays linear.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compiled_graph/projection/graph_projection.hpp"
#include "design/internal/compiled_graph/projection/projection_test_support.hpp"
#include "product_bench_support.hpp"

namespace {

namespace cd = norvex::design::internal::compiled_design;
namespace gp = norvex::design::internal::compiled_graph::projection;
namespace sg = norvex::design::internal::compiled_graph;
namespace jo = norvex::design::internal::json_output;
using namespace norvex::bench;

std::string num(std::size_t i) { return std::to_string(i); }

// A top sheet placing one channel sheet `channels` times; each channel page holds `per_page`
// two-pin components and `nets_per_page` local nets: one per pin (the pin and a wire) and the
// rest drawn by a wire alone.
struct ChannelCompile {
  cd::CompiledDesign design;
  std::vector<gp::ComponentBody> bodies;
  std::vector<gp::ProjectionSourceView> sources;

  ChannelCompile(std::size_t channels, std::size_t per_page, std::size_t nets_per_page) {
    design.logical_documents = {{.id = "L0", .source_path = "Top.SchDoc", .file_name = "Top.SchDoc", .ordinal = 0},
                                {.id = "L1", .source_path = "Channel.SchDoc", .file_name = "Channel.SchDoc", .ordinal = 1}};
    design.physical_documents.push_back(gp::testing::physical_document("D0", "L0", "Top.SchDoc", 0));
    sources.resize(2);
    for (std::size_t c = 0; c < per_page; ++c) sources[1].components.push_back(gp::testing::source_component("C" + num(c), "G" + num(c)));
    for (auto& component : sources[1].components) component.pins.push_back({"2", "2", std::nullopt, "", ""});
    for (std::size_t ch = 0; ch < channels; ++ch) {
      const std::string page = "D" + num(ch + 1);
      design.physical_documents.push_back(
          gp::testing::physical_document(page, "L1", "Channel.SchDoc", static_cast<std::int64_t>(ch + 1)));
      design.physical_sheet_symbols.push_back(gp::testing::placement("S" + num(ch), "D0", "SYM" + num(ch), "CH" + num(ch), page));
      for (std::size_t c = 0; c < per_page; ++c) {
        const std::string designator = "R" + num(c) + "_CH" + num(ch);
        bodies.push_back({"B" + num(ch) + "." + num(c), "L1", page, "C" + num(c), "R" + num(c), designator, designator, 1, 0});
      }
      for (std::size_t n = 0; n < nets_per_page; ++n) {
        std::vector<cd::CompiledNetTerminal> terminals;
        if (n < 2 * per_page) terminals.push_back(gp::testing::pin_terminal("T" + num(n), "C" + num(n / 2), n % 2 ? "2" : "1"));
        auto net = gp::testing::local_net(page + ":N" + num(n), page, std::move(terminals), {});
        cd::CompiledNetItem wire;
        wire.id = "W" + num(n);
        wire.kind = "wire";
        wire.element_id = "W" + num(n);
        net.items = {wire};
        design.nets.push_back(std::move(net));
      }
    }
  }
};

void BM_GraphProjection(benchmark::State& state) {
  const std::size_t channels = static_cast<std::size_t>(state.range(0));
  const ChannelCompile compile(channels, 200, 1000);
  gp::GraphProjectionInput input{std::nullopt, compile.design, compile.bodies, compile.sources, 0, {}, nullptr};
  for (auto _ : state) {
    std::optional<AllocationScope> scope(std::in_place);
    auto out = gp::project_compiled_schematic_graph(input);
    if (!ok_or_skip(state, out)) return;
    report_heap(state, *scope);
    state.counters["terminal_occurrences"] = static_cast<double>(out->graph.terminal_occurrences.size());
    state.counters["links"] = static_cast<double>(out->graph.graphical_artifact_links.size());
    benchmark::DoNotOptimize(out->graph);
  }
  state.counters["components"] = static_cast<double>(compile.bodies.size());
  state.counters["nets"] = static_cast<double>(compile.design.nets.size());
}
// 100 channels: 20k components, 100k nets; 200 channels twice that.
BENCHMARK(BM_GraphProjection)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// One definition of `terminals` terminals in nets of four, with a leaf instance owning each.
sg::StructuralGraphC0 flat_graph(std::size_t terminals) {
  sg::StructuralGraphC0 g;
  g.root_definition_ref = "top";
  sg::StructuralDefinition d;
  d.id = "top";
  d.instances.reserve(terminals / 4);
  d.terminals.reserve(terminals);
  d.nets.reserve(terminals / 4);
  for (std::size_t n = 0; n < terminals / 4; ++n) {
    d.instances.push_back({"U" + num(n), std::nullopt});
    jo::StructuralNet net{"N" + num(n), "NET" + num(n), {}};
    for (std::size_t t = 0; t < 4; ++t) {
      d.terminals.push_back({"T" + num(4 * n + t), "U" + num(n)});
      net.members.push_back(jo::StructuralTerminalMember{"T" + num(4 * n + t)});
    }
    d.nets.push_back(std::move(net));
  }
  g.definitions.push_back(std::move(d));
  return g;
}

void BM_StructuralGateTerminals(benchmark::State& state) {
  const sg::StructuralGraphC0 graph = flat_graph(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    sg::StructuralGraphC0 copy = graph;
    std::optional<AllocationScope> scope(std::in_place);
    auto indexed = sg::render_structural_graph_c0_json(std::move(copy), {});
    if (!ok_or_skip(state, indexed)) return;
    report_heap(state, *scope);
    benchmark::DoNotOptimize(indexed->definition_index());
  }
}
BENCHMARK(BM_StructuralGateTerminals)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// `width` definitions on each of 19 levels, each placing two of the next level's (its own
// column and the next), with one terminal and one net reaching both children's nets: every
// definition is shared by two parents, and the top's expanded count doubles with each level.
sg::StructuralGraphC0 shared_hierarchy(std::size_t width) {
  constexpr std::size_t kLevels = 19;
  sg::StructuralGraphC0 g;
  g.root_definition_ref = "d0.0";
  g.definitions.reserve(width * kLevels);
  for (std::size_t level = 0; level < kLevels; ++level) {
    for (std::size_t i = 0; i < width; ++i) {
      sg::StructuralDefinition d;
      d.id = "d" + num(level) + "." + num(i);
      d.terminals = {{"t", std::nullopt}};
      jo::StructuralNet net{"n", std::nullopt, {jo::StructuralTerminalMember{"t"}}};
      if (level + 1 < kLevels) {
        for (std::size_t k : {i, (i + 1) % width}) {
          const std::string instance = "i" + num(k);
          d.instances.push_back({instance, "d" + num(level + 1) + "." + num(k)});
          net.members.push_back(jo::StructuralChildNetMember{instance, "n"});
        }
      }
      d.nets.push_back(std::move(net));
      g.definitions.push_back(std::move(d));
    }
  }
  return g;
}

void BM_StructuralGateSharedHierarchy(benchmark::State& state) {
  const sg::StructuralGraphC0 graph = shared_hierarchy(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    sg::StructuralGraphC0 copy = graph;
    std::optional<AllocationScope> scope(std::in_place);
    auto indexed = sg::render_structural_graph_c0_json(std::move(copy), {});
    if (!ok_or_skip(state, indexed)) return;
    report_heap(state, *scope);
    benchmark::DoNotOptimize(indexed->definition_index());
  }
  state.counters["definitions"] = static_cast<double>(graph.definitions.size());
}
BENCHMARK(BM_StructuralGateSharedHierarchy)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
