#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sch/primitives/primitives_kinds.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace {

using norvex::sch::FieldList;
using norvex::sch::RawFields;

// A mix of the primitive kinds as stored files hold them: wires and labels dominate, shapes
// and text frames follow.
const std::vector<FieldList>& mixed_records() {
  static const std::vector<FieldList> records = {
      {{"RECORD", "27"}, {"OwnerIndex", "1"}, {"LineWidth", "1"}, {"Color", "8388608"}, {"LocationCount", "2"},
       {"X1", "100"}, {"Y1", "200"}, {"X2", "300"}, {"Y2", "200"}, {"UniqueID", "WIREWIRE"}},
      {{"RECORD", "25"}, {"Location.X", "100"}, {"Location.Y", "200"}, {"Color", "128"}, {"FontID", "1"},
       {"Text", "NET1"}, {"UniqueID", "NETLABEL"}},
      {{"RECORD", "13"}, {"OwnerIndex", "3"}, {"Location.X", "1"}, {"Location.Y", "2"}, {"Corner.X", "30"},
       {"Corner.Y", "40"}, {"LineWidth", "1"}, {"Color", "16711680"}, {"UniqueID", "LINELINE"}},
      {{"RECORD", "14"}, {"OwnerIndex", "3"}, {"Location.X", "10"}, {"Location.Y", "20"}, {"Corner.X", "50"},
       {"Corner.Y", "80"}, {"Color", "128"}, {"AreaColor", "11599871"}, {"IsSolid", "T"}, {"UniqueID", "RECTANGL"}},
      {{"RECORD", "41"}, {"OwnerIndex", "5"}, {"Location.X", "10"}, {"Location.Y", "20"}, {"Color", "8388608"},
       {"FontID", "1"}, {"Text", "10k"}, {"Name", "Value"}, {"UniqueID", "PARAMETE"}},
      {{"RECORD", "6"}, {"LineWidth", "1"}, {"Color", "0"}, {"LocationCount", "3"}, {"X1", "1"}, {"Y1", "1"},
       {"X2", "5"}, {"Y2", "5"}, {"X3", "9"}, {"Y3", "1"}, {"UniqueID", "POLYLINE"}},
      {{"RECORD", "28"}, {"Location.X", "10"}, {"Location.Y", "20"}, {"Corner.X", "100"}, {"Corner.Y", "50"},
       {"AreaColor", "16777215"}, {"FontID", "1"}, {"IsSolid", "T"}, {"Text", "Line one~1two"},
       {"TextMargin_Frac", "5"}, {"UniqueID", "TEXTFRAM"}},
      {{"RECORD", "29"}, {"Location.X", "100"}, {"Location.Y", "200"}, {"Color", "128"}, {"UniqueID", "JUNCTION"}},
  };
  return records;
}

// Parses and writes one million mixed primitive records; every eighth one is edited first.
void BM_PrimitiveRecordsParseAndWrite(benchmark::State& state) {
  const auto& templates = mixed_records();
  std::vector<RawFields> inputs;
  for (std::size_t i = 0; i < 1000; ++i) inputs.push_back(RawFields::from_pairs(templates[i % templates.size()]));
  const std::int64_t total = state.range(0);
  for (auto _ : state) {
    for (std::int64_t n = 0; n < total; ++n) {
      auto record = norvex::sch::parse_schematic_record(inputs[static_cast<std::size_t>(n) % inputs.size()]);
      if (n % 8 == 0) record->common_mut().owner_index = n & 0xFF;
      auto fields = norvex::sch::serialize_schematic_record(*record);
      benchmark::DoNotOptimize(fields);
    }
  }
  state.SetItemsProcessed(state.iterations() * total);
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrimitiveRecordsParseAndWrite)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reads a polyline of 32817 vertices, replaces its vertices by a short path and writes it.
void BM_PolylineOfMaximalLengthShrinks(benchmark::State& state) {
  FieldList pairs = {{"RECORD", "6"}, {"LocationCount", "50"}, {"ExtraLocationCount", "32767"}};
  for (int i = 1; i <= 32817; ++i) {
    const std::string prefix = i > 50 ? "E" : "";
    pairs.emplace_back(prefix + "X" + std::to_string(i), std::to_string(i % 30000));
    pairs.emplace_back(prefix + "Y" + std::to_string(i), std::to_string(i % 1000));
    pairs.emplace_back(prefix + "X" + std::to_string(i) + "_Frac", "5");
  }
  const RawFields stored = RawFields::from_pairs(std::move(pairs));
  for (auto _ : state) {
    auto record = norvex::sch::parse_schematic_record(stored);
    auto& shape = record->get_if<norvex::sch::SchRecordVariant::Polyline>()->shape;
    (void)norvex::sch::set_vertices_from_mils(shape, {{10.0, 10.0}, {20.0, 30.0}});
    auto fields = norvex::sch::serialize_schematic_record(*record);
    benchmark::DoNotOptimize(fields);
  }
  state.counters["records_per_second"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PolylineOfMaximalLengthShrinks)->Unit(benchmark::kMillisecond);

}  // namespace
