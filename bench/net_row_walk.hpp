#pragma once

// What the walks over the net rows one compile holds share: the heap bytes of a list of rows,
// and the two projects a walk runs on, the generated one of the bench's argument and the real
// board project.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "generated_project.hpp"
#include "product_bench_support.hpp"

namespace norvex::bench {

// The bytes of a list's room as the allocator hands them out.
template <class Row>
std::uint64_t list_bytes(const std::vector<Row>& rows) {
  return rows.capacity() == 0 ? 0 : malloc_usable_size(const_cast<Row*>(rows.data()));
}

// A walk over what one compile of a project holds, its figures printed under `label`.
using ProjectWalk = void (*)(benchmark::State& state, const std::filesystem::path& folder,
                             std::string_view project_file, const char* label);

// The walk over the generated project of as many sheets as the bench's argument.
inline void walk_generated_project(benchmark::State& state, ProjectWalk walk) {
  const int sheets = static_cast<int>(state.range(0));
  const GeneratedProject& project = generated_project({.sheets = sheets, .parts = 50, .channels = 4});
  const std::string label = std::to_string(sheets) + " sheets";
  walk(state, project.root, "Board.PrjPcb", label.c_str());
}

// The walk over the real board project; skipped when it is not in the repository.
inline void walk_real_project(benchmark::State& state, ProjectWalk walk) {
  const std::filesystem::path folder = real_project_folder();
  if (folder.empty()) {
    state.SkipWithError("the real board project is not in testdata/real/");
    return;
  }
  walk(state, folder, "LimeSDR-Mini_2v4.PrjPcb", "real project");
}

}  // namespace norvex::bench
