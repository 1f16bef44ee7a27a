// The header record of an auxiliary stream with very many distinct keys: every key is checked
// against the others for duplicates, so the time and the heap should grow in step with them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace {

// A plain-text header of `count` keys besides HEADER and Weight, framed by its length word.
std::string header_with_keys(std::int64_t count) {
  std::string text = "|HEADER=PinFrac|Weight=0";
  for (std::int64_t i = 0; i < count; ++i) text += "|Key" + std::to_string(i) + "=1";
  text += '\0';
  const auto length = static_cast<std::uint32_t>(text.size());
  std::string bytes(4, '\0');
  for (int i = 0; i < 3; ++i) bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return bytes + text;
}

void BM_AuxiliaryHeaderKeys(benchmark::State& state) {
  const std::string bytes = header_with_keys(state.range(0));
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    bool binary_mode = false;
    auto header = norvex::sch::read_auxiliary_header(bytes, "PinFrac", binary_mode);
    if (!header) {
      state.SkipWithError("header refused");
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    benchmark::DoNotOptimize(header);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["header_KiB"] = static_cast<double>(bytes.size()) / 1024.0;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// 32768 keys took over a second when each key was compared with every earlier one; 1048576
// keys make a header of about 13 MiB, near the 16 MiB a length word allows.
BENCHMARK(BM_AuxiliaryHeaderKeys)->Arg(32768)->Arg(1048576)->Unit(benchmark::kMillisecond);

}  // namespace
