#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "product_bench_support.hpp"
#include "core/compound_file_reader.hpp"
#include "platform/files.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace {

using namespace norvex::sch;

constexpr int kMixedRecords = 1000000;
constexpr int kCollectionRecords = 100000;
constexpr int kEditedRecords = 100000;

std::string text_frame(std::string_view payload) {
  const std::size_t n = payload.size() + 1;
  std::string out{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF), 0};
  out += payload;
  out.push_back('\0');
  return out;
}

// The text records of the mixed stream, by kind: 0 labels with a UTF-8 twin, 1 wires with
// vertices, 2 pins, 3 parameters with a padded value; `i` numbers the record.
std::string text_record_payload(int kind, int i) {
  const std::string n = std::to_string(i);
  // Coordinates stay within the signed 16-bit range of their fields.
  const std::string c = std::to_string(i % 30000);
  switch (kind) {
    case 0:
      return "|RECORD=4|OwnerIndex=" + n + "|Location.X=" + c + "|Location.Y=20|Color=128|FontID=1|%UTF8%Text=\xCE\xA9" + n +
             "|||Text=O" + n + "|UniqueID=ABCDEFGH";
    case 1:
      return "|RECORD=27|OwnerPartId=-1|LineWidth=1|Color=8388608|LocationCount=3|X1=10|Y1=20|X2=30|Y2=40|X3=" + c +
             "|Y3=60|UniqueID=QWERTYUI";
    case 2:
      return "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Name=A" + n + "|Designator=" + n +
             "|Electrical=4|PinConglomerate=24|PinLength=30|Location.X=100|Location.Y=" + c;
    default: return "|RECORD=41|OwnerIndex=2|Name=Value|Text= 10k |IsHidden=T|ReadOnlyState=0|Location.X=5";
  }
}

// A stream of mixed records as a symbol or sheet holds them: the four kinds of text records
// above and compact binary records. It is built once and held shared, as a reader holds a stream
// it took from its file, so that no timed pass builds or copies it.
const std::shared_ptr<const std::string>& mixed_stream() {
  static const std::shared_ptr<const std::string> stream = [] {
    auto built = std::make_shared<std::string>();
    std::string& s = *built;
    for (int i = 0; i < kMixedRecords; ++i) {
      if (i % 5 < 4) {
        s += text_frame(text_record_payload(i % 5, i));
        continue;
      }
      const std::string payload = "\x02payload" + std::to_string(i);
      s.push_back(static_cast<char>(payload.size()));
      s += std::string("\x00\x00\x01", 3);
      s += payload;
    }
    return std::shared_ptr<const std::string>(std::move(built));
  }();
  return stream;
}

// Reads every record and types it, one record at a time as a reader of a sheet does.
std::size_t read_typed_records(const std::shared_ptr<const std::string>& stream, benchmark::State& state) {
  std::size_t records = 0;
  bool failed = false;
  visit_raw_record_stream(stream, [&](RawRecord&& record) {
    ++records;
    auto* fields = std::get_if<RawFields>(&record);
    if (fields == nullptr || failed) return;
    auto parsed = parse_schematic_record(std::move(*fields));
    if (!parsed) {
      state.SkipWithError(parsed.error().structured().c_str());
      failed = true;
      return;
    }
    benchmark::DoNotOptimize(parsed);
  });
  return failed ? 0 : records;
}

// Reading and typing alone; the allocations of one pass are reported per record.
void BM_RecordCoreRead(benchmark::State& state) {
  const auto& stream = mixed_stream();
  for (auto _ : state) benchmark::DoNotOptimize(read_typed_records(stream, state));
  norvex::bench::AllocationScope scope;
  const std::size_t records = read_typed_records(stream, state);
  state.counters["allocs_per_record"] = static_cast<double>(scope.allocations()) / static_cast<double>(records);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream->size()));
}
BENCHMARK(BM_RecordCoreRead)->Unit(benchmark::kMillisecond);

// Reads every record, types it, writes it back and frames it; every fourth text record is edited
// (its OwnerIndex changes), so a share of the records is encoded anew.
std::size_t round_trip(const std::shared_ptr<const std::string>& stream, std::string& out, benchmark::State& state) {
  out.clear();
  out.reserve(stream->size() + stream->size() / 8);
  std::size_t i = 0;
  bool failed = false;
  visit_raw_record_stream(stream, [&](RawRecord&& raw) {
    const std::size_t index = i++;
    if (failed) return;
    if (auto* fields = std::get_if<RawFields>(&raw)) {
      auto record = parse_schematic_record(std::move(*fields));
      if (!record) {
        state.SkipWithError(record.error().structured().c_str());
        failed = true;
        return;
      }
      if (index % 4 == 0) record->common_mut().owner_index += 1;
      if (auto written = append_schematic_record(out, *record, index); !written) {
        state.SkipWithError(written.error().structured().c_str());
        failed = true;
        return;
      }
    } else {
      (void)append_raw_record(out, raw, index);
    }
  });
  return failed ? 0 : i;
}

// CPU time of this thread, so that ratios hold on a busy machine.
double thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The fastest of a few plain copies of the stream, in CPU seconds. The copies go to a buffer
// made ready beforehand, so that the figure is that of copying and not of whether the heap
// still holds memory the kernel has handed out before.
double plain_copy_seconds(const std::string& stream) {
  std::string out(stream.size(), '\0');
  double best = 1e9;
  for (int i = 0; i < 20; ++i) {
    const double start = thread_cpu_seconds();
    std::memcpy(out.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(out);
    best = std::min(best, thread_cpu_seconds() - start);
  }
  return best;
}

// The round trip of a stream, with its CPU time as a multiple of that of a plain copy of the
// same bytes measured in the same run (`x_plain_copy`), and the allocations of one pass per
// record.
void measure_round_trip(benchmark::State& state, const std::shared_ptr<const std::string>& stream) {
  std::size_t records = 0;
  // The output buffer is made ready beforehand too, as the plain copy's is.
  std::string out(stream->size() + stream->size() / 8, '\0');
  const double start = thread_cpu_seconds();
  for (auto _ : state) {
    records += round_trip(stream, out, state);
    benchmark::DoNotOptimize(out);
  }
  const double seconds = thread_cpu_seconds() - start;
  state.counters["x_plain_copy"] = seconds / static_cast<double>(state.iterations()) / plain_copy_seconds(*stream);
  {
    norvex::bench::AllocationScope scope;
    const std::size_t n = round_trip(stream, out, state);
    state.counters["allocs_per_record"] = static_cast<double>(scope.allocations()) / static_cast<double>(n);
  }
  state.counters["records_per_second"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream->size()));
}

void BM_RecordCoreRoundTrip(benchmark::State& state) { measure_round_trip(state, mixed_stream()); }
BENCHMARK(BM_RecordCoreRoundTrip)->Unit(benchmark::kMillisecond);

// The records of the ten sheets of the real board project, one stream after the other as they
// stand in the sheets' FileHeader streams after their header records: the kinds, key orders and
// values that real sheets hold, in their proportions (mostly parameters and pins, then
// polylines, wires and junctions). Empty when the project is not where the tests find it.
const std::shared_ptr<const std::string>& real_sheet_records() {
  static const std::shared_ptr<const std::string> stream = [] {
    auto built = std::make_shared<std::string>();
    std::vector<std::filesystem::path> sheets;
    if (const std::filesystem::path folder = norvex::bench::real_project_folder(); !folder.empty()) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(folder / "Schematics", ec)) sheets.push_back(entry.path());
    }
    std::sort(sheets.begin(), sheets.end());
    for (const auto& sheet : sheets) {
      auto bytes = norvex::platform::read_file(sheet);
      if (!bytes) continue;
      auto file = norvex::core::parse_compound_file(std::move(*bytes));
      if (!file) continue;
      // The sheet's own header record, the stream's first, is no typed record.
      auto header = file->read_stream("FileHeader");
      if (!header) continue;
      if (const auto first = offset_after_frames(*header, 1)) *built += std::string_view(*header).substr(*first);
    }
    return std::shared_ptr<const std::string>(std::move(built));
  }();
  return stream;
}

// The round trip of the real sheets' records.
void BM_RecordRoundTripOfRealSheets(benchmark::State& state) {
  const auto& stream = real_sheet_records();
  if (stream->empty()) {
    state.SkipWithError("the real board project is not there");
    return;
  }
  measure_round_trip(state, stream);
}
BENCHMARK(BM_RecordRoundTripOfRealSheets)->Unit(benchmark::kMillisecond);

// Record decode and re-encode alone, without typing: every record is cut from the stream into
// its fields and written back, every fourth text record with a changed OwnerIndex.
std::size_t raw_round_trip(const std::shared_ptr<const std::string>& stream, std::string& out) {
  out.clear();
  std::size_t i = 0;
  visit_raw_record_stream(stream, [&](RawRecord&& raw) {
    const std::size_t index = i++;
    if (auto* fields = std::get_if<RawFields>(&raw); fields != nullptr && index % 4 == 0) {
      fields->set("OwnerIndex", std::to_string(index));
    }
    (void)append_raw_record(out, raw, index);
  });
  return i;
}

void BM_RecordCoreRawRoundTrip(benchmark::State& state) {
  const auto& stream = mixed_stream();
  std::string out(stream->size() + stream->size() / 8, '\0');
  const double start = thread_cpu_seconds();
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw_round_trip(stream, out));
    benchmark::DoNotOptimize(out);
  }
  const double seconds = thread_cpu_seconds() - start;
  state.counters["x_plain_copy"] = seconds / static_cast<double>(state.iterations()) / plain_copy_seconds(*stream);
  {
    norvex::bench::AllocationScope scope;
    const std::size_t n = raw_round_trip(stream, out);
    state.counters["allocs_per_record"] = static_cast<double>(scope.allocations()) / static_cast<double>(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream->size()));
}
BENCHMARK(BM_RecordCoreRawRoundTrip)->Unit(benchmark::kMillisecond);

// The same bytes copied plainly: the floor the round trip is compared with.
void BM_PlainCopyOfTheSameBytes(benchmark::State& state) {
  const std::string& stream = *mixed_stream();
  std::string out(stream.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(out);
  }
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kMixedRecords, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond);

// Adds 100k records to one collection: each gets a free UniqueID and is proven writable.
void BM_BuildCollection(benchmark::State& state) {
  std::vector<SchRecord> records;
  records.reserve(kCollectionRecords);
  for (int i = 0; i < kCollectionRecords; ++i) {
    RawFields fields = RawFields::from_pairs({{"RECORD", "4"}, {"Text", "L" + std::to_string(i)}, {"UniqueID", "$$$"}});
    records.push_back(parse_schematic_record(std::move(fields)).value());
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<SchRecord> batch = records;
    RecordCollection collection;
    state.ResumeTiming();
    for (SchRecord& r : batch) {
      if (!collection.add_record(std::move(r))) state.SkipWithError("add failed");
    }
    benchmark::DoNotOptimize(collection);
  }
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCollectionRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildCollection)->Unit(benchmark::kMillisecond);

// A record with 130k keys from which a writer removes every other key and re-adds a few, then
// frames it: removal must stay linear in the record's size.
void BM_RewriteLargeRecord(benchmark::State& state) {
  constexpr int kKeys = 130000;
  FieldList pairs;
  pairs.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) pairs.emplace_back("Key" + std::to_string(i), std::to_string(i));
  const RawFields stored = RawFields::from_pairs(std::move(pairs));
  for (auto _ : state) {
    RawFields fields = stored;
    for (int i = 0; i < kKeys; i += 2) fields.remove("KEY" + std::to_string(i));
    for (int i = 0; i < 100; ++i) fields.set("Added" + std::to_string(i), "x");
    auto bytes = encode_raw_record(RawRecord(std::move(fields)), 0);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["keys_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * kKeys, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RewriteLargeRecord)->Unit(benchmark::kMillisecond);

// Records of one kind read from their stream and typed at once, each with its OwnerIndex
// changed, so that every one goes through its kind's writer (a record held as its fields whose
// owner alone changed is written without it).
std::vector<SchRecord> edited_records(int kind) {
  auto stream = std::make_shared<std::string>();
  for (int i = 0; i < kEditedRecords; ++i) *stream += text_frame(text_record_payload(kind, i));
  std::vector<SchRecord> records;
  records.reserve(kEditedRecords);
  visit_raw_record_stream(std::shared_ptr<const std::string>(std::move(stream)), [&](RawRecord&& raw) {
    if (auto* fields = std::get_if<RawFields>(&raw)) {
      auto record = parse_schematic_record_now(std::move(*fields));
      if (!record) return;
      record->common_mut().owner_index += 1;
      records.push_back(std::move(*record));
    }
  });
  return records;
}

bool write_all(const std::vector<SchRecord>& records, benchmark::State& state) {
  for (const SchRecord& record : records) {
    auto written = serialize_schematic_record(record);
    if (!written) {
      state.SkipWithError(written.error().structured().c_str());
      return false;
    }
    benchmark::DoNotOptimize(written);
  }
  return true;
}

// The writer alone for records whose OwnerIndex was edited, per kind (0 label, 1 wire, 2 pin,
// 3 parameter): the time and the heap allocations of writing one record's fields, without
// reading or framing it.
void BM_EditedRecordWrite(benchmark::State& state) {
  const std::vector<SchRecord> records = edited_records(static_cast<int>(state.range(0)));
  if (records.size() != static_cast<std::size_t>(kEditedRecords)) {
    state.SkipWithError("a record did not read");
    return;
  }
  for (auto _ : state) {
    if (!write_all(records, state)) return;
  }
  state.counters["ns_per_record"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEditedRecords,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  norvex::bench::AllocationScope scope;
  write_all(records, state);
  state.counters["allocs_per_record"] = static_cast<double>(scope.allocations()) / kEditedRecords;
}
BENCHMARK(BM_EditedRecordWrite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
