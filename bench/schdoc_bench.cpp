#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "sch/json/schdoc_json.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace {

using norvex::sch::schdoc::testing::compound_file;
using norvex::sch::schdoc::testing::warehouse;

// A sheet of about 200k records: components each with a body, two pins, a designator and a
// parameter, between wires and net labels.
const std::string& large_schdoc() {
  static const std::string bytes = [] {
    std::vector<std::string> records{"|RECORD=31|FontIdCount=1|Size1=10|FontName1=Times New Roman"};
    std::size_t owner = 0;
    while (records.size() < 200000) {
      const std::string x = std::to_string(records.size() % 5000);
      owner = records.size();
      records.push_back("|RECORD=1|OwnerIndex=0|Location.X=" + x + "|Location.Y=100|LibReference=R|DesignItemId=R|UniqueID=ABCDEFGH");
      const std::string own = "|OwnerIndex=" + std::to_string(owner);
      records.push_back("|RECORD=14" + own + "|Location.X=" + x + "|Location.Y=96|Corner.X=20|Corner.Y=104|Color=128");
      records.push_back("|RECORD=2" + own + "|Location.X=" + x + "|Location.Y=100|PinLength=10|Designator=1|Name=1");
      records.push_back("|RECORD=2" + own + "|Location.X=" + x + "|Location.Y=100|PinLength=10|Designator=2|Name=2");
      records.push_back("|RECORD=34" + own + "|Location.X=" + x + "|Location.Y=108|Text=R1|Name=Designator");
      records.push_back("|RECORD=41" + own + "|Location.X=" + x + "|Location.Y=90|Text=10k|Name=Value");
      records.push_back("|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + x + "|Y1=100|X2=40|Y2=100|Color=8388608");
      records.push_back("|RECORD=25|OwnerIndex=0|Location.X=" + x + "|Location.Y=101|Text=NET" + x);
    }
    return compound_file({{"FileHeader", warehouse(records)}});
  }();
  return bytes;
}

std::int64_t peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return 0;
}

void report(benchmark::State& state) {
  state.counters["records"] = 200000;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_resident_kib()) / 1024.0;
}

void BM_SchDocRead(benchmark::State& state) {
  const std::string& bytes = large_schdoc();
  for (auto _ : state) {
    auto document = norvex::sch::schdoc::parse_schdoc_bytes(bytes);
    if (!document) state.SkipWithError(document.error().structured().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  report(state);
}
BENCHMARK(BM_SchDocRead)->Unit(benchmark::kMillisecond);

void BM_SchDocWrite(benchmark::State& state) {
  auto document = norvex::sch::schdoc::parse_schdoc_bytes(large_schdoc());
  document->rewrite_file_header = true;
  for (auto _ : state) {
    auto bytes = norvex::sch::schdoc::build_schdoc_bytes(*document);
    if (!bytes) state.SkipWithError(bytes.error().structured().c_str());
    benchmark::DoNotOptimize(bytes);
  }
  report(state);
}
BENCHMARK(BM_SchDocWrite)->Unit(benchmark::kMillisecond);

void BM_SchDocJsonDump(benchmark::State& state) {
  auto document = norvex::sch::schdoc::parse_schdoc_bytes(large_schdoc());
  std::size_t size = 0;
  for (auto _ : state) {
    auto text = norvex::sch::json::serialize_schdoc_json(*document);
    if (!text) state.SkipWithError(text.error().structured().c_str());
    size = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["json_MiB"] = static_cast<double>(size) / (1024.0 * 1024.0);
  report(state);
}
BENCHMARK(BM_SchDocJsonDump)->Unit(benchmark::kMillisecond);

}  // namespace
