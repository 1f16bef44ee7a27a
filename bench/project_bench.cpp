#include <benchmark/benchmark.h>

#include <string>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/budgets.hpp"

namespace {

using norvex::design::internal::project::ContractLimits;
using norvex::design::internal::project::DesignLimits;

// Allocations are per run; the peak heap is the most one run held at once, the peak resident
// size that of the whole process so far (the input text included).
void report(benchmark::State& state, std::size_t bytes, const norvex::bench::AllocationScope& allocations) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["input_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["allocations"] = static_cast<double>(allocations.allocations()) / static_cast<double>(state.iterations());
  state.counters["peak_heap_MiB"] = static_cast<double>(allocations.peak_bytes()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

// A board project of `lines` lines: document sections, parameter sections and a variant with
// many variations, as large projects hold them.
std::string project_text(std::int64_t lines) {
  std::string text = "[Design]\r\nHierarchyMode=2\r\nChannelDesignatorFormatString=$Component_$RoomName\r\n";
  std::int64_t written = 3;
  for (std::int64_t n = 1; written < lines; ++n) {
    const std::string i = std::to_string(n);
    if (n % 10 == 0) {
      text += "[Parameter" + i + "]\r\nName=Param" + i + "\r\nValue=Value " + i + "\r\n";
    } else if (n % 10 == 1) {
      text += "[ProjectVariant" + i + "]\r\nDescription=Variant " + i + "\r\nVariationCount=1\r\nVariation1=Designator=R" + i +
              "|UniqueId=ABCDEFGH|Kind=1|AlternatePart=\r\n";
      ++written;
    } else {
      text += "[Document" + i + "]\r\nDocumentPath=Sheets\\Sheet" + i + ".SchDoc\r\nDocumentUniqueId=ID" + i + "\r\n";
    }
    written += 3;
  }
  return text;
}

void BM_PrjPcbParse(benchmark::State& state) {
  const std::string text = project_text(state.range(0));
  const norvex::bench::AllocationScope allocations;
  for (auto _ : state) {
    auto project = norvex::design::internal::project::parse_project_file(text, "Board.PrjPcb", DesignLimits{});
    if (!project) state.SkipWithError(project.error().structured().c_str());
    benchmark::DoNotOptimize(project);
  }
  report(state, text.size(), allocations);
  state.counters["lines"] = static_cast<double>(state.range(0));
  // Time per line stays flat across the sizes when parsing grows linearly.
  state.counters["s_per_line"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrjPcbParse)->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// About `bytes` of JSON rows: objects with strings, escapes, integers, decimals and arrays.
std::string json_text(std::int64_t bytes) {
  std::string text = "{\"schema\":\"norvex_tembly.compilation.c0\",\"rows\":[";
  for (std::int64_t n = 0; static_cast<std::int64_t>(text.size()) < bytes; ++n) {
    if (n) text += ',';
    const std::string i = std::to_string(n);
    text += "{\"id\":" + i + ",\"name\":\"NET" + i + "\",\"path\":\"/Top/Sheet\\u00e9" + i +
            "\",\"value\":-12.5e3,\"pins\":[1,2,3],\"ok\":true,\"note\":null}";
  }
  return text + "]}";
}

void BM_StrictJsonValidate(benchmark::State& state) {
  const std::string text = json_text(state.range(0) << 20);
  const norvex::bench::AllocationScope allocations;
  for (auto _ : state) {
    auto result = norvex::design::internal::project::validate_strict_json(text, ContractLimits{});
    if (!result) state.SkipWithError(result.error().message().c_str());
    benchmark::DoNotOptimize(result);
  }
  report(state, text.size(), allocations);
}
BENCHMARK(BM_StrictJsonValidate)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
