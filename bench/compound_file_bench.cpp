// Reading every stream of a large compound file, next to a plain read of the same bytes and to
// olefile reading the same file (tools/olefile_compare.py) in the same run; and parsing
// directories of many entries or of long paths.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "allocation_tracking.hpp"
#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "peak_memory.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"

namespace {

namespace fs = std::filesystem;

// About 48 MiB in 6000 streams: many small ones in the mini stream, most bytes in larger ones,
// spread over nested storages as in a big library.
const fs::path& sample_file() {
  static const fs::path path = [] {
    norvex::core::CompoundFileTree tree;
    std::uint32_t x = 12345;
    for (int i = 0; i < 6000; ++i) {
      const std::size_t size = i % 3 == 0 ? 200 + i % 3000 : 9000 + (i * 37) % 9000;
      std::string data(size, '\0');
      for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
      }
      tree.add_stream("Lib" + std::to_string(i % 50) + "/Symbol" + std::to_string(i) + "/Data", std::move(data));
    }
    const fs::path file = fs::temp_directory_path() / "norvex_compound_file_bench.ole";
    if (!norvex::platform::write_file_replacing(file, tree.serialize().value())) std::abort();
    return file;
  }();
  return path;
}

void BM_PlainRead(benchmark::State& state) {
  const fs::path& file = sample_file();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string data = norvex::platform::read_file(file).value();
    benchmark::DoNotOptimize(data.data());
    bytes = data.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_ReadEveryStream(benchmark::State& state) {
  const fs::path& file = sample_file();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto ole = norvex::core::open_compound_file(file).value();
    std::size_t total = 0;
    for (const std::string& path : ole.list_entries(true, false)) total += ole.read_stream(path).value().size();
    benchmark::DoNotOptimize(total);
    bytes = ole.bytes().size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadEveryStream)->Unit(benchmark::kMillisecond);

// The olefile reader on the same file, timed by the script itself.
void BM_OlefileReadEveryStream(benchmark::State& state) {
  const fs::path& file = sample_file();
  const std::string command = "/usr/bin/python3 " NORVEX_BENCH_SOURCE_DIR "/tools/olefile_compare.py '" +
                              file.string() + "' 2>/dev/null";
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[256] = {0};
    const bool read = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
    if (pipe != nullptr) ::pclose(pipe);
    if (!read) {
      state.SkipWithError("olefile is not available");
      return;
    }
    state.SetIterationTime(std::strtod(line, nullptr));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(BM_OlefileReadEveryStream)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Parsing a directory of `count` entries: one storage per hundred empty streams, so the time,
// the allocations and the heap should grow in step with the entries.
const std::string& wide_directory(std::int64_t count) {
  static std::map<std::int64_t, std::string> files;
  auto [it, fresh] = files.try_emplace(count);
  if (fresh) {
    norvex::core::CompoundFileTree tree;
    for (std::int64_t i = 0; i < count; ++i) {
      tree.add_stream("Storage" + std::to_string(i / 100) + "/Stream" + std::to_string(i), std::string());
    }
    it->second = tree.serialize().value();
  }
  return it->second;
}

// Storages nested `depth` deep under 31-character names: the directory is small but the
// text of its paths grows with the square of the depth (about 64 MB at 2000, 256 MB at
// 4000, just under the reader's budget for path text), so the heap shows how many times each path is held.
const std::string& deep_directory(std::int64_t depth) {
  static std::map<std::int64_t, std::string> files;
  auto [it, fresh] = files.try_emplace(depth);
  if (fresh) {
    norvex::core::CompoundFileTree tree;
    const std::string name(31, 'n');
    std::string path = name;
    for (std::int64_t i = 0; i < depth; ++i) {
      tree.storages.insert(path);
      path += "/" + name;
    }
    it->second = tree.serialize().value();
  }
  return it->second;
}

void parse_directory(benchmark::State& state, const std::string& file) {
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t path_bytes = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string bytes = file;
    state.ResumeTiming();
    const norvex::bench::AllocationScope scope;
    auto ole = norvex::core::parse_compound_file(std::move(bytes));
    if (!ole) {
      state.SkipWithError(ole.error().message().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    entries = ole->entries().size();
    path_bytes = 0;
    for (const auto& entry : ole->entries()) path_bytes += entry.path.size();
    benchmark::DoNotOptimize(ole);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["path_MiB"] = static_cast<double>(path_bytes) / (1024.0 * 1024.0);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_ParseWideDirectory(benchmark::State& state) { parse_directory(state, wide_directory(state.range(0))); }
BENCHMARK(BM_ParseWideDirectory)->Arg(50000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_ParseDeepDirectory(benchmark::State& state) { parse_directory(state, deep_directory(state.range(0))); }
BENCHMARK(BM_ParseDeepDirectory)->Arg(2000)->Arg(4000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
