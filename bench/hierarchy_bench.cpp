// Sheet hierarchy of large synthetic projects: the logical hierarchy (sheet symbols, cycle
// check, top-level choice) and the physical hierarchy (channels, paths, rooms, numbering,
// rows), with time, peak memory and heap allocations.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "design/internal/logical_hierarchy/hierarchy_test_support.hpp"
#include "design/internal/physical_hierarchy/channels.hpp"
#include "design/internal/project/project_options.hpp"

namespace {

namespace logical = norvex::design::internal::logical_hierarchy;
namespace physical = norvex::design::internal::physical_hierarchy;
using logical::testing::DocumentSpec;

std::string chain_name(int chain, int link) {
  char name[32];
  std::snprintf(name, sizeof name, "K%03d_%04d", chain, link);
  return name;
}

// 4096 documents: Top places the channel document C 65536 times (C holds two plain sheets C1
// and C2, so each of them has 65536 instances too) and D 61000 times, and heads the chains of
// the other documents: one chain 1000 deep and chains 64 deep. About 262k physical paths.
std::vector<DocumentSpec> channel_project() {
  constexpr int kDocuments = 4096;
  std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"REPEAT(CH,1,65536)", "C", ""}, {"REPEAT(CH,1,61000)", "D", ""}}},
                                      {"C.SchDoc", {{"X1", "C1", ""}, {"X2", "C2", ""}}},
                                      {"C1.SchDoc", {}},
                                      {"C2.SchDoc", {}},
                                      {"D.SchDoc", {}}};
  int chain = 0;
  while (static_cast<int>(documents.size()) < kDocuments) {
    const int depth = std::min(chain == 0 ? 1000 : 64, kDocuments - static_cast<int>(documents.size()));
    documents[0].symbols.push_back({"H" + std::to_string(chain), chain_name(chain, 0), ""});
    for (int link = 0; link < depth; ++link) {
      DocumentSpec document{chain_name(chain, link) + ".SchDoc", {}};
      if (link + 1 < depth) document.symbols.push_back({"U1", chain_name(chain, link + 1), ""});
      documents.push_back(std::move(document));
    }
    ++chain;
  }
  return documents;
}

// Levels of two sheets each below Top, every sheet of a level naming both sheets of the next:
// 2^levels paths from the top through 2 * levels + 1 documents.
std::vector<DocumentSpec> diamond(int levels) {
  const auto level_names = [](int level) {
    return "L" + std::to_string(level) + "A;L" + std::to_string(level) + "B";
  };
  std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"S", level_names(0), ""}}}};
  for (int level = 0; level < levels; ++level) {
    for (const char* side : {"A", "B"}) {
      documents.push_back({"L" + std::to_string(level) + side + ".SchDoc",
                           {{"S", level + 1 < levels ? level_names(level + 1) : std::string(), ""}}});
    }
  }
  return documents;
}

// The logical hierarchy of the documents, or nothing with the benchmark marked as failed.
std::optional<logical::testing::BuiltHierarchy> logical_or_skip(benchmark::State& state,
                                                                const std::vector<DocumentSpec>& documents) {
  auto built = logical::testing::build_logical(documents);
  if (built) return std::move(*built);
  state.SkipWithError(built.error().structured().c_str());
  return std::nullopt;
}

norvex::design::internal::project::ProjectOptions options() {
  norvex::design::internal::project::ProjectOptions options;
  options.effective_hierarchy_mode = "HIERARCHICAL";
  options.auto_sheet_numbering = true;
  return options;
}

void BM_HierarchyChannelProject(benchmark::State& state) {
  const auto documents = channel_project();
  std::uint64_t paths = 0;
  std::uint64_t rows = 0;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto built = logical_or_skip(state, documents);
    if (!built) return;
    auto result = physical::build_physical_hierarchy(built->hierarchy, options(), nullptr, {});
    if (!result) {
      state.SkipWithError(result.error().structured().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    paths = 0;
    for (const auto& list : result->document_paths) paths += list.size();
    rows = result->rows.documents.size() + result->rows.sheet_symbols.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["documents"] = static_cast<double>(documents.size());
  state.counters["physical_paths"] = static_cast<double>(paths);
  state.counters["published_rows"] = static_cast<double>(rows);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_HierarchyChannelProject)->Unit(benchmark::kMillisecond)->Iterations(2);

// The logical hierarchy of a diamond: each root's walk passes every shared sheet once, so the
// time grows with the number of documents, not with the 2^levels paths.
void BM_HierarchyDiamondLogical(benchmark::State& state) {
  const auto documents = diamond(static_cast<int>(state.range(0)));
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto built = logical_or_skip(state, documents);
    if (!built) return;
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    benchmark::DoNotOptimize(built);
  }
  state.counters["documents"] = static_cast<double>(documents.size());
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_KiB"] = static_cast<double>(peak_heap) / 1024.0;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_HierarchyDiamondLogical)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMicrosecond);

// The whole hierarchy of a 30-level diamond: its 2^30 physical paths are refused once the
// physical_documents ceiling is reached, so the run ends in time bounded by that ceiling.
void BM_HierarchyDiamondPhysical(benchmark::State& state) {
  const auto documents = diamond(30);
  std::string outcome;
  for (auto _ : state) {
    auto built = logical_or_skip(state, documents);
    if (!built) return;
    auto result = physical::build_physical_hierarchy(built->hierarchy, options(), nullptr, {});
    outcome = result ? "built" : result.error().structured();
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(outcome);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_HierarchyDiamondPhysical)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
