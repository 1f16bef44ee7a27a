// The native import of a sheet beside the parsing of the same sheet: writer-built sheets of
// about 50,000 and 100,000 records (placed components with designators, comments, pins and
// hidden parameters, wires, net labels, a shown template with its graphics, and Additional
// blankets). Import time,
// heap and allocations should grow in step with the records, and stay of the order of parsing.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "schematic/page/source_document_import/native_import.hpp"

namespace {

using norvex::sch::schdoc::SchDocument;

// Each component takes itself, its designator and comment, its pins and its hidden parameters,
// with one wire and one net label of its own beside it. As on real sheets most records are
// hidden parameters: the identities of every drawn object of a sheet share one budget of
// 4,000,000 UTF-16 units, which about 37,000 drawn objects fill.
constexpr int kPins = 4;
constexpr int kHiddenParameters = 30;
constexpr int kRecordsPerComponent = 3 + kPins + kHiddenParameters + 2;

std::string sheet_bytes(int records) {
  using norvex::sch::schdoc::testing::warehouse;
  std::vector<std::string> file_header{std::string(norvex::sch::schdoc::testing::kSheet) + "|ShowTemplateGraphics=T",
                                       "|RECORD=39|OwnerIndex=0",
                                       "|RECORD=6|OwnerIndex=1|LocationCount=2|X1=0|Y1=0|X2=1000|Y2=0",
                                       "|RECORD=4|OwnerIndex=1|Text=Title|Location.X=10|Location.Y=10"};
  std::vector<std::string> additional;
  const int blankets = records / 100;
  const int components = (records - blankets - 4) / kRecordsPerComponent;
  for (int c = 0; c < components; ++c) {
    const std::string owner = std::to_string(file_header.size());
    const std::string x = std::to_string(100 + (c % 200) * 50);
    const std::string y = std::to_string(100 + (c / 200) * 50);
    file_header.push_back("|RECORD=1|OwnerIndex=0|PartCount=2|DisplayModeCount=1|CurrentPartId=1|LibReference=R"
                          "|UniqueID=C" + std::to_string(c) + "|Location.X=" + x + "|Location.Y=" + y);
    file_header.push_back("|RECORD=34|OwnerIndex=" + owner + "|Name=Designator|Text=R" + std::to_string(c) +
                          "|OwnerPartId=-1");
    file_header.push_back("|RECORD=41|OwnerIndex=" + owner + "|Name=Comment|Text=10k|OwnerPartId=-1");
    for (int p = 0; p < kPins; ++p) {
      file_header.push_back("|RECORD=2|OwnerIndex=" + owner + "|OwnerPartId=1|Designator=" + std::to_string(p + 1) +
                            "|UniqueID=P" + std::to_string(p));
    }
    for (int h = 0; h < kHiddenParameters; ++h) {
      file_header.push_back("|RECORD=41|OwnerIndex=" + owner + "|Name=P" + std::to_string(h) +
                            "|Text=value|IsHidden=T|OwnerPartId=-1");
    }
    file_header.push_back("|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + x + "|Y1=" + y + "|X2=" + x + "|Y2=0");
    file_header.push_back("|RECORD=25|OwnerIndex=0|Text=N" + std::to_string(c) + "|Location.X=" + x +
                          "|Location.Y=" + y);
  }
  for (int b = 0; b < blankets; ++b) {
    additional.push_back("|RECORD=225|OwnerIndex=0|IndexInSheet=-1|LocationCount=4|X1=0|Y1=0|X2=10|Y2=0|X3=10|Y3=10"
                         "|X4=0|Y4=10");
  }
  const SchDocument read = norvex::sch::schdoc::testing::read_schdoc(
      {{"FileHeader", warehouse(file_header)}, {"Additional", warehouse(additional)}});
  return *norvex::sch::schdoc::build_schdoc_bytes(read);
}

void report(benchmark::State& state, std::uint64_t allocations, std::uint64_t peak_heap, std::uint64_t slots) {
  state.counters["slots"] = static_cast<double>(slots);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_ParseWrittenSheet(benchmark::State& state) {
  const std::string bytes = sheet_bytes(static_cast<int>(state.range(0)));
  std::uint64_t allocations = 0, peak_heap = 0, slots = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto document = norvex::sch::schdoc::parse_schdoc_bytes(bytes);
    if (!document) {
      state.SkipWithError("the written sheet does not read");
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    slots = document->source_counts.document_records;
    benchmark::DoNotOptimize(document);
  }
  report(state, allocations, peak_heap, slots);
}
BENCHMARK(BM_ParseWrittenSheet)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportWrittenSheet(benchmark::State& state) {
  const auto document = norvex::sch::schdoc::parse_schdoc_bytes(sheet_bytes(static_cast<int>(state.range(0))));
  if (!document) {
    state.SkipWithError("the written sheet does not read");
    return;
  }
  std::uint64_t allocations = 0, peak_heap = 0, slots = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto model = norvex::schematic::source_document_import::import_native_document(*document, {});
    if (!model) {
      state.SkipWithError(model.error().message().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    slots = model->slot_count();
    benchmark::DoNotOptimize(model);
  }
  report(state, allocations, peak_heap, slots);
}
BENCHMARK(BM_ImportWrittenSheet)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
