#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "platform/files.hpp"
#include "product_bench_support.hpp"
#include "platform/staged_publication.hpp"
#include "sch/json/schdoc_json.hpp"
#include "sch/typed_record/written_back_fields.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/blob.hpp"

namespace {

namespace fs = std::filesystem;
using norvex::sch::schdoc::testing::compound_file;
using norvex::sch::schdoc::testing::warehouse;

constexpr double kRecords = 200000;

// A sheet of about `count` records: components each with a body, two pins, a designator and a
// parameter, between wires and net labels.
std::string generated_schdoc(std::size_t count) {
  std::vector<std::string> records{"|RECORD=31|FontIdCount=1|Size1=10|FontName1=Times New Roman"};
  std::size_t owner = 0;
  while (records.size() < count) {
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
}

const std::string& large_schdoc() {
  static const std::string bytes = generated_schdoc(static_cast<std::size_t>(kRecords));
  return bytes;
}

// A generated sheet of about `count` records as a file, for the readers that take a path; made
// once for each count.
fs::path generated_schdoc_file(std::size_t count) {
  static std::map<std::size_t, fs::path> made;
  if (const auto found = made.find(count); found != made.end()) return found->second;
  const fs::path file = fs::temp_directory_path() / ("norvex_schdoc_bench_" + std::to_string(count) + ".SchDoc");
  const std::string bytes = count == static_cast<std::size_t>(kRecords) ? large_schdoc() : generated_schdoc(count);
  if (!norvex::platform::write_file_replacing(file, bytes)) std::abort();
  return made[count] = file;
}

// The large document as a file.
fs::path large_schdoc_file() { return generated_schdoc_file(static_cast<std::size_t>(kRecords)); }

double file_bytes() { return static_cast<double>(large_schdoc().size()); }

// Allocations per record and the heap's peak above what was live before, as a multiple of the
// file's size, for one more pass of `work` outside the timed loop; and the process's peak
// resident size so far (meaningful when one benchmark runs per process).
template <class Work>
void report_heap(benchmark::State& state, Work&& work) {
  norvex::bench::AllocationScope scope;
  work();
  state.counters["allocs_per_record"] = static_cast<double>(scope.allocations()) / kRecords;
  state.counters["peak_heap_x_file"] = static_cast<double>(scope.peak_bytes()) / file_bytes();
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

// Reading counts the copy of the file's bytes it is handed.
void BM_SchDocRead(benchmark::State& state) {
  const std::string& bytes = large_schdoc();
  const auto read = [&] {
    auto document = norvex::sch::schdoc::parse_schdoc_bytes(bytes);
    if (!document) state.SkipWithError(document.error().structured().c_str());
    benchmark::DoNotOptimize(document);
  };
  for (auto _ : state) read();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  report_heap(state, read);
  // What the document holds once read, as a multiple of the file's size and per record: the
  // part of the peak that stays for as long as the document lives.
  norvex::bench::AllocationScope scope;
  auto document = norvex::sch::schdoc::parse_schdoc_bytes(bytes);
  state.counters["held_heap_x_file"] = static_cast<double>(scope.live_bytes()) / file_bytes();
  state.counters["held_bytes_per_record"] = static_cast<double>(scope.live_bytes()) / kRecords;
}
BENCHMARK(BM_SchDocRead)->Unit(benchmark::kMillisecond);

void BM_SchDocWrite(benchmark::State& state) {
  auto document = norvex::sch::schdoc::parse_schdoc_bytes(large_schdoc());
  document->rewrite_file_header = true;
  const auto write = [&] {
    auto bytes = norvex::sch::schdoc::build_schdoc_bytes(*document);
    if (!bytes) state.SkipWithError(bytes.error().structured().c_str());
    benchmark::DoNotOptimize(bytes);
  };
  for (auto _ : state) write();
  report_heap(state, write);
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
}
BENCHMARK(BM_SchDocJsonDump)->Unit(benchmark::kMillisecond);

// Seconds olefile takes to read every stream of the file (tools/olefile_compare.py), in CPU
// time or in time passed, or a negative number when it cannot run.
double olefile_seconds(const fs::path& file, bool cpu) {
  const std::string command = std::string("/usr/bin/python3 " NORVEX_BENCH_SOURCE_DIR "/tools/olefile_compare.py ") +
                              (cpu ? "--cpu '" : "'") + file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[256] = {0};
  const bool read = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
  if (pipe != nullptr) ::pclose(pipe);
  return read ? std::strtod(line, nullptr) : -1.0;
}

double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The sheets json-dump is measured on: generated ones of two sizes, and the largest sheet of the
// real board project beside the checkout (08_FPGA, 1.7 MB), whose records carry the fractions,
// twins and placeholder fields of a drawn sheet.
fs::path json_dump_sheet(std::int64_t which) {
  if (which == 0) {
    const fs::path folder = norvex::bench::real_project_folder();
    return folder.empty() ? fs::path() : folder / "Schematics" / "08_FPGA.SchDoc";
  }
  return which == 1 ? generated_schdoc_file(20000) : large_schdoc_file();
}

// What json-dump does with a SchDoc (read the file's streams, then read and render the records
// in one pass), in CPU time, and as a multiple of the CPU time olefile takes merely to read
// every stream of the same file in the same run (`x_olefile`; `olefile_wall_ms` is the time that
// passed meanwhile). Split, from an untimed pass before each timed one: the part that reads (the
// streams and the records, rendering nothing) and the rest, rendering. On a shared machine other
// work only ever adds to a pass, so each figure is the fastest of its passes: of ten json-dump
// passes at least and of three olefile runs. One more pass, outside the timed ones, counts the
// allocations and the heap's peak above what was live before, as a multiple of the file's size.
// Argument: the real sheet (0), a generated sheet of 20k records (1) or of 200k (2).
void BM_SchDocJsonDumpFromFile(benchmark::State& state) {
  using norvex::sch::SchRecord;
  using norvex::sch::SchResult;
  const fs::path file = json_dump_sheet(state.range(0));
  if (file.empty()) {
    state.SkipWithError("the real board project is not in testdata/real/");
    return;
  }
  const auto read_only = [&] {
    auto streams = norvex::sch::schdoc::open_schdoc_streams(file);
    if (!streams) return false;
    // Records json-dump shows from their fields unparsed are read so here too.
    norvex::sch::WrittenBackReading reading;
    const auto read = norvex::sch::schdoc::read_schdoc_streams_passing_records(
        std::move(*streams), [](SchRecord&, const norvex::sch::schdoc::KeptRecordPlace&) -> SchResult<void> { return {}; },
        [&](const norvex::sch::RawFields& fields, norvex::sch::SchRecordKind kind) {
          return norvex::sch::read_fields_write_back_as_kept(fields, kind, reading) ? &reading : nullptr;
        },
        [](const norvex::sch::RawFields&, norvex::sch::SchRecordKind, const norvex::sch::WrittenBackReading&,
           const norvex::sch::schdoc::KeptRecordPlace&) -> SchResult<void> { return {}; });
    return read.has_value();
  };
  std::size_t json_bytes = 0;
  const auto dump = [&] {
    auto streams = norvex::sch::schdoc::open_schdoc_streams(file);
    if (!streams) {
      state.SkipWithError(streams.error().structured().c_str());
      return;
    }
    auto text = norvex::sch::json::render_schdoc_streams_json(std::move(*streams), false);
    if (!text) {
      state.SkipWithError(text.error().structured().c_str());
      return;
    }
    json_bytes = text->text().size();
    benchmark::DoNotOptimize(text);
  };
  double cpu = 1e9;
  double reading = 1e9;
  for (auto _ : state) {
    state.PauseTiming();
    const double read_start = process_cpu_seconds();
    if (!read_only()) state.SkipWithError("the document does not read");
    reading = std::min(reading, process_cpu_seconds() - read_start);
    state.ResumeTiming();
    const double start = process_cpu_seconds();
    dump();
    cpu = std::min(cpu, process_cpu_seconds() - start);
  }
  const double bytes = static_cast<double>(fs::file_size(file));
  state.counters["file_MiB"] = bytes / (1024.0 * 1024.0);
  state.counters["json_MiB"] = static_cast<double>(json_bytes) / (1024.0 * 1024.0);
  state.counters["json_dump_cpu_ms"] = cpu * 1000.0;
  state.counters["read_cpu_ms"] = reading * 1000.0;
  state.counters["render_cpu_ms"] = (cpu - reading) * 1000.0;
  {
    norvex::bench::AllocationScope scope;
    dump();
    state.counters["allocations"] = static_cast<double>(scope.allocations());
    state.counters["peak_heap_x_file"] = static_cast<double>(scope.peak_bytes()) / bytes;
  }
  double olefile = 1e9;
  double olefile_wall = 1e9;
  for (int i = 0; i < 3; ++i) {
    olefile = std::min(olefile, olefile_seconds(file, true));
    olefile_wall = std::min(olefile_wall, olefile_seconds(file, false));
  }
  if (olefile > 0) {
    state.counters["olefile_ms"] = olefile * 1000.0;
    state.counters["olefile_wall_ms"] = olefile_wall * 1000.0;
    state.counters["x_olefile"] = cpu / olefile;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_SchDocJsonDumpFromFile)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// A block-diagram sheet as people draw them: 65 records, one of them a picture, and the picture
// embedded as an uncompressed bitmap of 1600 x 1000 pixels (6.4 MB) that the Storage stream holds
// in about 240 KB; or the same records without the Storage stream.
std::string block_diagram_sheet(bool with_picture) {
  std::vector<std::string> records{"|RECORD=31|FontIdCount=1|Size1=10|FontName1=Times New Roman|SheetStyle=9",
                                   "|RECORD=30|OwnerIndex=0|Location.X=100|Location.Y=100|Corner.X=900|Corner.Y=600"
                                   "|FileName=C:\\Diagrams\\Block.bmp|EmbedImage=T|KeepAspect=T"};
  for (int i = 0; records.size() < 65; ++i) {
    const std::string x = std::to_string(100 + 60 * (i % 12));
    const std::string y = std::to_string(700 + 40 * (i / 12));
    switch (i % 4) {
      case 0: records.push_back("|RECORD=14|OwnerIndex=0|Location.X=" + x + "|Location.Y=" + y +
                                "|Corner.X=" + x + "5|Corner.Y=" + y + "0|Color=128|AreaColor=11599871|IsSolid=T"); break;
      case 1: records.push_back("|RECORD=28|OwnerIndex=0|Location.X=" + x + "|Location.Y=" + y +
                                "|Corner.X=" + x + "0|Corner.Y=" + y + "5|Text=Block " + x + "~1Filter and gain|WordWrap=T"); break;
      case 2: records.push_back("|RECORD=6|OwnerIndex=0|LocationCount=3|X1=" + x + "|Y1=" + y + "|X2=" + x +
                                "|Y2=900|X3=950|Y3=900|LineWidth=1|Color=8388608"); break;
      default: records.push_back("|RECORD=4|OwnerIndex=0|Location.X=" + x + "|Location.Y=" + y + "|Text=RF path " + x); break;
    }
  }
  std::map<std::string, std::string> streams{{"FileHeader", warehouse(records)}};
  if (with_picture) {
    std::string bitmap;
    bitmap.reserve(6400000);
    std::uint32_t noise = 12345;
    for (int row = 0; row < 1000; ++row) {
      for (int column = 0; column < 1600; ++column) {
        if (column % 48 == 0) {
          noise = noise * 1103515245u + 12345u;
          for (int k = 0; k < 4; ++k) bitmap.push_back(static_cast<char>(noise >> (8 * k)));
        } else {
          bitmap += {static_cast<char>(row), static_cast<char>(row >> 2), static_cast<char>(200), '\0'};
        }
      }
    }
    streams.emplace("Storage", norvex::sch::encode_auxiliary_stream(
                                   "Icon storage", std::vector<norvex::sch::AuxiliaryRow>{{"C:\\Diagrams\\Block.bmp", bitmap, std::nullopt}})
                                   .value());
  }
  return compound_file(streams);
}

// json-dump of a sheet holding a large picture beside json-dump of the same sheet without it, each
// from its file, in CPU time (the fastest of its passes); and the heap's peak above what was live
// before during one dump of the picture's sheet, as a multiple of its file's size.
void BM_SchDocJsonDumpPicture(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path();
  const fs::path plain = folder / "norvex_bench_block_diagram_plain.SchDoc";
  const fs::path pictured = folder / "norvex_bench_block_diagram_picture.SchDoc";
  const std::string pictured_bytes = block_diagram_sheet(true);
  if (!norvex::platform::write_file_replacing(plain, block_diagram_sheet(false)) ||
      !norvex::platform::write_file_replacing(pictured, pictured_bytes)) {
    state.SkipWithError("the sheets cannot be written");
    return;
  }
  const auto dump = [&](const fs::path& file) {
    auto streams = norvex::sch::schdoc::open_schdoc_streams(file);
    if (!streams) return false;
    auto text = norvex::sch::json::render_schdoc_streams_json(std::move(*streams), false);
    benchmark::DoNotOptimize(text);
    return text.has_value();
  };
  double with_picture = 1e9;
  double without_picture = 1e9;
  for (auto _ : state) {
    for (int pass = 0; pass < 20; ++pass) {
      double start = process_cpu_seconds();
      if (!dump(pictured)) state.SkipWithError("the sheet with a picture does not dump");
      with_picture = std::min(with_picture, process_cpu_seconds() - start);
      start = process_cpu_seconds();
      if (!dump(plain)) state.SkipWithError("the sheet without a picture does not dump");
      without_picture = std::min(without_picture, process_cpu_seconds() - start);
    }
  }
  state.counters["with_picture_us"] = with_picture * 1e6;
  state.counters["without_picture_us"] = without_picture * 1e6;
  state.counters["x_without_picture"] = with_picture / without_picture;
  norvex::bench::AllocationScope scope;
  dump(pictured);
  state.counters["peak_heap_x_file"] = static_cast<double>(scope.peak_bytes()) / static_cast<double>(pictured_bytes.size());
  state.counters["file_KiB"] = static_cast<double>(pictured_bytes.size()) / 1024.0;
  fs::remove(plain);
  fs::remove(pictured);
}
BENCHMARK(BM_SchDocJsonDumpPicture)->MeasureProcessCPUTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
