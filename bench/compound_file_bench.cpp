// Reading every stream of a large compound file, next to a plain read of the same bytes and to
// olefile reading the same file (tools/olefile_compare.py) in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "platform/files.hpp"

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
