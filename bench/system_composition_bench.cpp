// Composing prepared systems and opening their projects. compose_system on hand-built inputs:
// 500 boards (50 board projects, 40 bound endpoints and 20 links per board) and 5,000, each
// board project of 80 root nets so that the larger system stays within the expanded-net limit
// (5,000 boards of 200 nets are two million groups and expanded nets against a limit of one
// million); the 500-board system is also run with 200 nets per board. open_prjmbd of 500 and
// 5,000 board members on disk, every second one written in other letter case so that it is
// found by the case walk.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/compilation.hpp"
#include "design/json_rows.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/composition.hpp"
#include "peak_memory.hpp"

namespace {

namespace mb = norvex::multiboard;
namespace fs = std::filesystem;
using norvex::design::internal::compiled_graph::StructuralDefinition;
using norvex::design::internal::compiled_graph::StructuralGraphC0;
using norvex::design::internal::json_output::StructuralNet;

// The number of projects is the number of boards divided by this, so a system needs at least ten
// boards: with fewer there would be no project, and the remainder taken by it in system_input
// would divide by zero.
constexpr int kBoardsPerProject = 10;
// Must not fall below kLinksPerBoard, because link l of a board uses its pin l. With 40 and 20,
// pins 0 to 19 are linked and pins 20 to 39 are endpoints without a link.
constexpr int kEndpointsPerBoard = 40;
constexpr int kLinksPerBoard = 20;

// The boards hold pointers into graphs, so graphs must not grow once boards is filled, and a copy
// of this struct would still point into the graphs of the one it was copied from.
struct SystemInput {
  std::vector<StructuralGraphC0> graphs;
  std::vector<std::string> definition_ids;
  std::vector<mb::system::ComposedBoard> boards;
  std::vector<mb::project::SystemInstance> instances;
  std::vector<mb::project::SystemEndpoint> endpoints;
  mb::project::SystemNetGraph net_graph;
};

mb::project::ObjectId pin_of(int board, int pin) { return {"sys", {board, pin}}; }

// Builds the input for a pair of sizes on the first call and hands out the same one afterwards, so
// repeated runs of the benchmark do not build it again. A non-empty boards marks an input as
// built. The reference stays valid when other sizes are added, since std::map does not move its
// elements.
const SystemInput& system_input(int boards, int nets) {
  static std::map<std::pair<int, int>, SystemInput> inputs;
  SystemInput& input = inputs[{boards, nets}];
  if (!input.boards.empty()) return input;
  const int projects = boards / kBoardsPerProject;
  for (int p = 0; p < projects; ++p) {
    input.definition_ids.push_back("board-" + std::to_string(p));
    StructuralDefinition root;
    root.id = input.definition_ids.back();
    for (int n = 0; n < nets; ++n) root.nets.push_back(StructuralNet{"n" + std::to_string(n), std::nullopt, {}});
    // Braced initialisers are evaluated from left to right, so root.id is copied before root is
    // moved away.
    input.graphs.push_back(StructuralGraphC0{root.id, {std::move(root)}, {}});
  }
  // A loop of its own, after every graph is in place: taking the addresses while graphs still grew
  // would leave pointers to freed storage.
  for (int p = 0; p < projects; ++p) input.boards.push_back({input.definition_ids[p], &input.graphs[p]});
  for (int b = 0; b < boards; ++b) {
    const std::string instance = "instance-" + std::to_string(b);
    // Deals the projects out in turn: with 50 projects, boards 0, 50 and 100 are all instances of
    // project 0.
    input.instances.push_back({instance, "sys\\" + std::to_string(b), static_cast<std::size_t>(b % projects)});
    for (int e = 0; e < kEndpointsPerBoard; ++e) {
      mb::project::SystemEndpoint endpoint;
      endpoint.pin_key = mb::mbsdoc::format_object_id(pin_of(b, e));
      endpoint.instance_id = instance;
      // With 80 or 200 nets the 40 endpoints of a board fall on the distinct nets n0 to n39; with
      // fewer nets than endpoints the remainder would put several on one net.
      endpoint.join = norvex::design::EndpointResolution{"", "", "", "T", "n" + std::to_string(e % nets), std::nullopt, {}};
      input.endpoints.push_back(std::move(endpoint));
      mb::project::NetGraphPin pin;
      pin.pin_id = pin_of(b, e);
      input.net_graph.pins.push_back(std::move(pin));
    }
    // Link l joins pin l of this board to pin l of the next, and the last board wraps round to the
    // first: of 500 boards, 499 links to 0. Each linked pin is therefore in two links, one from
    // either neighbour.
    for (int l = 0; l < kLinksPerBoard; ++l) {
      mb::project::NetGraphLink link;
      // Links start at 1000 to stay apart from the pins, which use the same prefix and board
      // number with 0 to 39.
      link.id = {"sys", {b, 1000 + l}};
      link.members = {pin_of(b, l), pin_of((b + 1) % boards, l)};
      // Copied, not moved, because link.members is read again for the closed net.
      input.net_graph.links.push_back(link);
      mb::project::ClosedNet closed;
      closed.pins = link.members;
      // Names the net that endpoint l of board b joins, which holds while a board has more than l
      // nets.
      closed.child_net_keys = {{{"sys", {b}}, "p", "n" + std::to_string(l)}};
      input.net_graph.nets.push_back(std::move(closed));
    }
  }
  return input;
}

// The input is made before the loop and stays out of the time. The counters keep the values of the
// last iteration, read while the composed system is still alive; its destruction falls inside the
// timed iteration.
void BM_ComposeSystem(benchmark::State& state) {
  const SystemInput& input = system_input(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  std::size_t nets = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto composed = mb::system::compose_boards(input.net_graph, input.boards, input.instances, input.endpoints, {});
    if (!composed) {
      state.SkipWithError(composed.error().message().c_str());
      break;
    }
    nets = composed->structural_graph.definitions.front().nets.size();
    benchmark::DoNotOptimize(composed);
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["system_nets"] = static_cast<double>(nets);
  state.counters["endpoints"] = static_cast<double>(input.endpoints.size());
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// The first two runs differ only in nets per board (100,000 against 40,000 over all boards), the
// last two only in the number of boards.
BENCHMARK(BM_ComposeSystem)->Args({500, 200})->Args({500, 80})->Args({5000, 80})->Unit(benchmark::kMillisecond);

struct ProjectTree {
  norvex::testing::ScopedTempDir dir;
  fs::path file;
};

// Writes the project to disk once for each member count and keeps it for the rest of the process,
// so the files are still there when the benchmark function is entered again. A null pointer in the
// map means not yet written.
const ProjectTree& project_tree(int members) {
  static std::map<int, std::unique_ptr<ProjectTree>> trees;
  auto& tree = trees[members];
  if (tree) return *tree;
  tree = std::make_unique<ProjectTree>();
  std::string text = "[Document1]\r\nDocumentPath=System.MbsDoc\r\n";
  norvex::testing::write_test_file(tree->dir.path() / "System.MbsDoc", "");
  for (int i = 0; i < members; ++i) {
    const std::string folder = "Group" + std::to_string(i / 10);
    const std::string name = "Board" + std::to_string(i) + ".PrjPcb";
    norvex::testing::write_test_file(tree->dir.path() / folder / name, "[Design]\r\n");
    // Member 23 lies on disk as Group2/Board23.PrjPcb but is written as group2\BOARD23.prjpcb, so
    // both the folder and the file name differ in case; member 22 is written exactly as it is on
    // disk.
    const std::string written = i % 2 == 0 ? folder + "\\" + name : "group" + std::to_string(i / 10) + "\\BOARD" +
                                                                        std::to_string(i) + ".prjpcb";
    // Document1 is the system document, so member 0 becomes Document2.
    text += "[Document" + std::to_string(i + 2) + "]\r\nDocumentPath=" + written + "\r\n";
  }
  tree->file = tree->dir.path() / "System.PrjMbd";
  norvex::testing::write_test_file(tree->file, text);
  return *tree;
}

void BM_OpenPrjMbd(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  const ProjectTree& tree = project_tree(members);
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  std::size_t by_case = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto project = mb::prjmbd::open_prjmbd(tree.file);
    if (!project) {
      state.SkipWithError("not opened");
      break;
    }
    // Reset in each iteration so that the counter is the count of one opening, not a sum. Where
    // the file system tells case apart, half the members are expected here: 250 of 500.
    by_case = 0;
    for (const auto& member : project->members) {
      by_case += member.resolution == mb::prjmbd::MemberResolution::case_insensitive ? 1 : 0;
    }
    benchmark::DoNotOptimize(project);
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["found_by_case"] = static_cast<double>(by_case);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_OpenPrjMbd)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
