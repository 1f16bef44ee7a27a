#include <benchmark/benchmark.h>

#include <string>

#include "core/json.hpp"

namespace {

// Reading and writing a JSON array of small objects, the shape of most product rows.
void BM_JsonReadWrite(benchmark::State& state) {
  std::string text = "[";
  for (int i = 0; i < state.range(0); ++i) {
    if (i) text += ',';
    text += R"({"name":"NET)" + std::to_string(i) + R"(","pins":[1,2,3],"power":false})";
  }
  text += "]";
  for (auto _ : state) {
    auto value = norvex::core::parse_json_strict(text);
    std::string out = norvex::core::write_json_compact(*value);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonReadWrite)->Arg(10000);

}  // namespace
