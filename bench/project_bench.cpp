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

// The strict check of `text`, as often as the benchmark asks.
void validate_strict(benchmark::State& state, const std::string& text) {
  const norvex::bench::AllocationScope allocations;
  for (auto _ : state) {
    auto result = norvex::design::internal::project::validate_strict_json(text, ContractLimits{});
    if (!result) state.SkipWithError(result.error().message().c_str());
    benchmark::DoNotOptimize(result);
  }
  report(state, text.size(), allocations);
}

void BM_StrictJsonValidate(benchmark::State& state) { validate_strict(state, json_text(state.range(0) << 20)); }
BENCHMARK(BM_StrictJsonValidate)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// About `bytes` of indented JSON as a sheet's export lays it out: a list of records of a few
// kinds, mixed, each kind with members of its own after two that all share, their values
// mostly names and whole numbers.
std::string indented_rows_text(std::int64_t bytes) {
  static constexpr std::string_view kKinds[][4] = {
      {"Component", "LibReference", "PartCount", "Description"},
      {"Pin", "Name", "Designator", "Electrical"},
      {"Parameter", "Name", "Text", "ReadOnlyState"},
      {"Wire", "LineWidth", "Color", "LocationCount"},
      {"Label", "Text", "FontId", "Justification"},
  };
  std::string text = "{\n  \"schema\": \"norvex_tembly.schdoc.interop.a0\",\n  \"document\": {\n    \"Objects\": [";
  for (std::int64_t n = 0; static_cast<std::int64_t>(text.size()) < bytes; ++n) {
    // Pins come in runs, as a part's pins follow it; the other kinds one at a time.
    const auto& kind = kKinds[n % 7 < 3 ? 1 : (n * 7 / 3) % 5];
    const std::string i = std::to_string(n);
    text += n == 0 ? "\n      {" : ",\n      {";
    text += "\n        \"ObjectType\": \"" + std::string(kind[0]) + "\",\n        \"ObjectIndex\": " + i;
    text += ",\n        \"" + std::string(kind[1]) + "\": \"" + std::string(kind[0]) + " " + i + "\"";
    text += ",\n        \"" + std::string(kind[2]) + "\": " + std::to_string(n % 97);
    text += ",\n        \"" + std::string(kind[3]) + "\": \"x" + std::to_string(n % 13) + "\"";
    text += ",\n        \"Location.X\": " + std::to_string(n % 1500 * 10) + ",\n        \"Location.Y\": -" +
            std::to_string(n % 900 * 10) + ".5\n      }";
  }
  return text + "\n    ]\n  }\n}\n";
}

void BM_StrictJsonValidateIndentedRows(benchmark::State& state) {
  validate_strict(state, indented_rows_text(state.range(0) << 20));
}
BENCHMARK(BM_StrictJsonValidateIndentedRows)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
