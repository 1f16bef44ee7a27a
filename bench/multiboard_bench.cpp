// The preparation of a multi-board system: 500 modules over 10 generated boards (40 connector
// pins each: 20k system pins; a cable from each module to the next over 20 of them: 10k links)
// and 5,000 modules. Each stage is timed on its own over the same prepared boards: the net
// graph (with the closure inside), the closure alone, the endpoints, the source rows with
// admission, the composition, the compiled view, and the whole preparation with the realized
// compilation rendered; the boards' own preparation is timed beside them once per run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/compilation.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "multiboard/netlist/closure.hpp"
#include "multiboard/netlist/system_net_graph.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/project/resolution.hpp"
#include "multiboard/system/composition.hpp"
#include "multiboard/system/endpoints.hpp"
#include "multiboard/system/instances.hpp"
#include "multiboard/system/preparation.hpp"
#include "multiboard/system/realization.hpp"
#include "multiboard/system/source_rows.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "peak_memory.hpp"

namespace {

namespace mb = norvex::multiboard;
namespace fs = std::filesystem;
using namespace norvex::multiboard::mbsdoc::testing;

// With 40 pins a module, 500 modules have 20,000 system pins and 5,000 have 200,000. The cables
// number one fewer than the modules: 499 × 20 = 9,980 links, or 4,999 × 20 = 99,980.
constexpr int kBoards = 10;
constexpr int kPins = 40;
// Must not exceed kPins: the cables pair pins 0 to kLinked - 1 by number, and a higher number
// would name a pin no module has.
constexpr int kLinked = 20;

Json parameter(std::int64_t id, const std::string& name, const std::string& value) {
  return obj({{"id", num(id)}, {"name", Json::string(name)}, {"value", Json::string(value)}});
}

// Ids in bands so that no two objects share one: module m is m, its connector 10,000,000 + m,
// its entry 20,000,000 + m, its pin i 100,000,000 + 100m + i; the cable to module m is
// 30,000,000 + m with its pairs in the 50 and 60 million bands.
std::string system_document(const std::vector<mb::system::testing::BoardConnector>& boards, int modules) {
  // Both arrays are filled in one pass: a cable needs nothing but the ids of its two modules, and
  // those follow from the module number.
  Json::Array module_list;
  Json::Array connections;
  for (int m = 1; m <= modules; ++m) {
    // Modules take the boards in turn, so module 13 is an instance of board 3 and module 500 of
    // board 0. With 500 modules each board is used 50 times.
    const auto& board = boards[static_cast<std::size_t>(m % kBoards)];
    const std::int64_t component = 10000000 + m;
    const std::int64_t entry = 20000000 + m;
    Json::Array pins;
    Json::Array map;
    for (int i = 0; i < kPins; ++i) {
      // A module has 100 ids to itself, which holds as long as kPins stays at or below 100. Pin 3
      // of module 2 is 100,000,203; its two parameters take the even and odd ids 1,200,000,406 and
      // 1,200,000,407, so parameters of different pins cannot meet either.
      const std::int64_t pin = 100000000 + 100LL * m + i;
      // The source id and net name come from the prepared board, so the module's pins refer to
      // pins that the board really has.
      pins.push_back(obj({{"id", num(pin)},
                          {"parameters", arr({parameter(1200000000 + 2 * (pin - 100000000), "SourceId", board.pins[i].source_id),
                                              parameter(1200000001 + 2 * (pin - 100000000), "ExternalNetName",
                                                        board.pins[i].net_name)})}}));
      map.push_back(obj({{"key", num(pin)}, {"value", num(entry)}}));
    }
    // The project path is relative to the System folder in which tree() writes this document:
    // module 13 names ..\B3\B3.PrjPcb.
    module_list.push_back(obj(
        {{"$type", str("__logicalModule")},
         {"id", num(m)},
         {"source", obj({{"sourceType", str("Local")},
                         {"sourceProject", Json::string("..\\B" + std::to_string(m % kBoards) + "\\B" +
                                                        std::to_string(m % kBoards) + ".PrjPcb")}})},
         {"components", arr({obj({{"id", num(component)},
                                  {"parameters", arr({parameter(1100000000 + 2 * m, "SourceId", board.component_id),
                                                      parameter(1100000001 + 2 * m, "ParentSourceId", board.document_id)})},
                                  {"pins", Json::array(std::move(pins))}})})},
         {"entries", arr({obj({{"id", num(entry)}, {"linkedComponent", num(component)}})})},
         {"entryPinMap", obj({{"map", Json::array(std::move(map))}})}}));
    // Module 1 has no predecessor to be cabled to. From module 2 on, the cable runs back to the
    // module before.
    if (m == 1) continue;
    Json::Array physical;
    for (int i = 0; i < kLinked; ++i) {
      const std::int64_t pair = 100LL * m + i;
      // Pin i joins pin i of the previous module, and the same pins carry the cable to the next
      // one. The links thus form 20 chains that run through all modules, which gives the closure
      // long paths to follow, while pins 20 to 39 of a module have no link.
      physical.push_back(obj({{"$type", str("__logicalPinToPinConnection")},
                              {"id", num(50000000 + pair)},
                              {"pinPair", obj({{"id", num(60000000 + pair)},
                                               {"pin1", num(100000000 + 100LL * (m - 1) + i)},
                                               {"pin2", num(100000000 + 100LL * m + i)}})}}));
    }
    connections.push_back(obj({{"$type", str("__logicalCableConnection")},
                               {"id", num(30000000 + m)},
                               {"entriesConnections", arr({obj({{"id", num(40000000 + m)},
                                                                {"entry1", num(20000000 + m - 1)},
                                                                {"entry2", num(entry)},
                                                                {"physicalConnections", Json::array(std::move(physical))}})})}}));
  }
  return system_archive(obj({{"uniqueId", str("BENCH")}, {"modules", Json::array(std::move(module_list))},
                             {"connections", Json::array(std::move(connections))}}),
                        true);
}

// Everything the stages share for one module count. It is held by pointer and never moved, so
// references to it, and its address as a key in composed(), stay good until the program ends.
struct Tree {
  // Declared first and so destroyed last: the directory outlives the members made from its files.
  // BM_WholeCompile also opens the project from it again.
  norvex::testing::ScopedTempDir dir;
  fs::path prjmbd;
  mb::project::MultiboardProject project;
  std::vector<mb::project::ModuleResolution> resolutions;
  mb::system::PreparedBoards boards;
  double boards_ms = 0;
};

// Builds the files and the prepared boards on the first call for a module count and returns the
// same object afterwards. The order matters: the boards are written first, their connector ids go
// into the system document, and the project file that lists them all must exist before it is
// opened.
Tree& tree(int modules) {
  static std::map<int, std::unique_ptr<Tree>> trees;
  auto& slot = trees[modules];
  if (slot) return *slot;
  slot = std::make_unique<Tree>();
  const fs::path root = fs::canonical(slot->dir.path());
  std::vector<mb::system::testing::BoardConnector> connectors;
  // The system document is entry 1, so board b becomes entry b + 2, from Document2 for B0 to
  // Document11 for B9.
  std::string members = "[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n";
  for (int b = 0; b < kBoards; ++b) {
    const std::string name = "B" + std::to_string(b);
    std::vector<std::string> nets;
    // The board number is part of the name, as in N3_17, so no two boards share a net name.
    for (int i = 0; i < kPins; ++i) nets.push_back("N" + std::to_string(b) + "_" + std::to_string(i));
    mb::system::testing::write_small_board(root / name, name, nets);
    connectors.push_back(*mb::system::testing::prepared_board_connector(root / name / (name + ".PrjPcb")));
    members += "[Document" + std::to_string(b + 2) + "]\r\nDocumentPath=" + name + "\\" + name + ".PrjPcb\r\n";
  }
  norvex::testing::write_test_file(root / "System" / "System.MbsDoc", system_document(connectors, modules));
  slot->prjmbd = root / "System.PrjMbd";
  norvex::testing::write_test_file(slot->prjmbd, members);
  slot->project = *mb::project::open_multiboard_project(slot->prjmbd);
  slot->resolutions = mb::project::resolve_child_projects(slot->project);
  // The clock covers the preparation of the boards alone, not writing the files, opening the
  // project or resolving its children. It runs once per module count, so the benchmarks of one
  // size report the same figure.
  const auto start = std::chrono::steady_clock::now();
  slot->boards = mb::system::prepare_child_boards(slot->resolutions, nullptr);
  slot->boards_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return *slot;
}

// Runs one stage over the shared tree, which is fetched before the loop so that building it is not
// timed. The work returns false when its stage fails. Counters it sets itself are written inside
// the timed part, so it should set few of them.
template <class Work>
void measure(benchmark::State& state, Work work) {
  Tree& t = tree(static_cast<int>(state.range(0)));
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    if (!work(t)) {
      state.SkipWithError("stage failed");
      // SkipWithError does not leave a range-based loop by itself.
      break;
    }
    // Read after the work has returned, so the results local to it are already destroyed by then
    // and their release is part of the timing.
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["boards_prepared_ms"] = t.boards_ms;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

mb::project::SystemNetGraph net_graph(Tree& t) {
  return mb::system::system_net_graph_of_project(t.project, t.resolutions, t.boards.children);
}

void BM_NetGraph(benchmark::State& state) {
  measure(state, [&](Tree& t) {
    auto graph = net_graph(t);
    state.counters["system_pins"] = static_cast<double>(graph.pins.size());
    state.counters["links"] = static_cast<double>(graph.links.size());
    benchmark::DoNotOptimize(graph);
    return true;
  });
}

// The graph is built once before the timing, and its pins, links and child nets are fed to the
// closure again. The tree that measure() passes in is not needed.
void BM_Closure(benchmark::State& state) {
  const auto graph = net_graph(tree(static_cast<int>(state.range(0))));
  measure(state, [&](Tree&) {
    auto nets = mb::netlist::close_system_nets(graph.pins, graph.links, graph.child_nets);
    state.counters["system_nets"] = static_cast<double>(nets.size());
    benchmark::DoNotOptimize(nets);
    return true;
  });
}

void BM_Endpoints(benchmark::State& state) {
  // The same object as the t that measure() passes to the work, since both are looked up by the
  // same module count. It is needed here because the graph must exist before the timing starts.
  Tree& t0 = tree(static_cast<int>(state.range(0)));
  const auto graph = net_graph(t0);
  measure(state, [&](Tree& t) {
    auto endpoints = mb::system::build_system_endpoints(&*t.project.system_document, t.resolutions, graph, t.boards.children);
    benchmark::DoNotOptimize(endpoints);
    return endpoints.has_value();
  });
}

// The results of the early stages, kept as input for timing the later ones.
struct Composed {
  mb::project::SystemNetGraph graph;
  std::vector<mb::project::SystemEndpoint> endpoints;
  std::vector<mb::project::SystemInstance> instances;
  mb::project::SystemComposition composition;
};

// Computes the inputs once per tree. The benchmarks call it before measure(), so whichever of them
// comes first for a size pays for it outside its timing, and they can be run alone or in another
// order.
const Composed& composed(Tree& t) {
  static std::map<const Tree*, std::unique_ptr<Composed>> cache;
  auto& slot = cache[&t];
  if (slot) return *slot;
  slot = std::make_unique<Composed>();
  // The graph comes first because the endpoints are built from it, and the composition last
  // because it takes the graph, the instances and the endpoints.
  slot->graph = net_graph(t);
  slot->endpoints = *mb::system::build_system_endpoints(&*t.project.system_document, t.resolutions, slot->graph, t.boards.children);
  slot->instances = mb::system::assign_system_instances(t.resolutions, t.boards.children);
  slot->composition = *mb::system::compose_system(slot->graph, t.boards.children, slot->instances, slot->endpoints, {});
  return *slot;
}

// Repeats the last step of composed() with the same arguments; the cached result is not used, only
// its inputs.
void BM_Composition(benchmark::State& state) {
  const Composed& c = composed(tree(static_cast<int>(state.range(0))));
  measure(state, [&](Tree& t) {
    auto result = mb::system::compose_system(c.graph, t.boards.children, c.instances, c.endpoints, {});
    benchmark::DoNotOptimize(result);
    return result.has_value();
  });
}

// The rows need a finished composition, which composed() supplies although this benchmark is
// registered before BM_Composition.
void BM_SourceRowsWithAdmission(benchmark::State& state) {
  const Composed& c = composed(tree(static_cast<int>(state.range(0))));
  measure(state, [&](Tree& t) {
    auto source = mb::system::project_system_sources(t.project, t.resolutions, c.graph, c.endpoints, c.composition);
    state.counters["pin_rows"] = static_cast<double>(source.pins.size());
    benchmark::DoNotOptimize(source);
    return true;
  });
}

void BM_CompiledView(benchmark::State& state) {
  const Composed& c = composed(tree(static_cast<int>(state.range(0))));
  measure(state, [&](Tree& t) {
    auto view = mb::system::build_system_compiled_view(t.project, t.resolutions, c.graph, c.endpoints, t.boards.children,
                                                       c.composition);
    benchmark::DoNotOptimize(view);
    return view.has_value();
  });
}

// Uses nothing of the tree but the project path: each run opens the files from disk and prepares
// the system anew, so unlike the stages above it shares no prepared boards. A failure in
// preparing, realizing or rendering skips the benchmark.
void BM_WholeCompile(benchmark::State& state) {
  measure(state, [&](Tree& t) {
    auto prepared = mb::system::open_and_prepare_system(t.prjmbd);
    if (!prepared) return false;
    auto realized = mb::system::realize_system_compilation(*prepared, {});
    if (!realized) return false;
    auto text = norvex::design::internal::compilation::render_compilation_c0_output((*realized)->compilation, {});
    if (!text) return false;
    state.counters["output_MB"] = static_cast<double>(text->size()) / 1e6;
    return true;
  });
}

BENCHMARK(BM_NetGraph)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Closure)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Endpoints)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceRowsWithAdmission)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composition)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledView)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
// One fixed iteration instead of a count chosen by the library, so the time and the counters come
// from a single run.
BENCHMARK(BM_WholeCompile)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
