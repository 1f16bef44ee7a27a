// The services the compile's products share, on large inputs: the natural order of a million
// net names, a million stable row identities, and canonical JSON up to 100 MB. Each runs at two
// sizes and reports time, peak heap and allocations.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/identity/canonical_json.hpp"
#include "design/internal/identity/stable_identity.hpp"
#include "design/internal/netlist/support/net_sort_key.hpp"
#include "product_bench_support.hpp"

namespace {

namespace core = norvex::core;
using namespace norvex::bench;

std::string number_text(std::uint64_t i) { return std::to_string(i); }

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// Net names as a flattened design publishes them: numbered nets of several prefixes and cases,
// bus members, a few names in other scripts.
std::vector<std::string> net_names(std::size_t count) {
  static constexpr const char* kPrefixes[] = {"NET", "net", "GND", "VCC_3V3", "ADC_IN", "\u03A3BUS", "D"};
  std::vector<std::string> names;
  names.reserve(count);
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t r = seed >> 33;
    std::string name = kPrefixes[r % 7];
    name += number_text(r % 100'000);
    if (r % 5 == 0) name += joined({"[", number_text(r % 32), "]"});
    names.push_back(std::move(name));
  }
  return names;
}

// Sorting by keys built once per name: N key builds and N log N byte comparisons.
void BM_NetNameSort(benchmark::State& state) {
  const std::vector<std::string> names = net_names(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string_view> views(names.begin(), names.end());
  for (auto _ : state) {
    const AllocationScope scope;
    auto order = norvex::design::internal::netlist::support::net_sort_order(views);
    if (!ok_or_skip(state, order)) return;
    report_heap(state, scope);
    state.counters["key_builds"] = static_cast<double>(views.size());
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_NetNameSort)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Terminal occurrence identities from one registry, one per pin of the design.
void BM_StableIdentities(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  std::vector<core::JsonValue> identities;
  identities.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    core::JsonValue identity = core::JsonValue::object();
    identity.set_member("sch.source_key.source_uuid", core::JsonValue::string(joined({"U", number_text(i / 4)})));
    identity.set_member("sch.source_key.source_subobject",
                        core::JsonValue::string(joined({"[\"pin\",1,\"", number_text(i % 4), "\",\"VCC\"]"})));
    identities.push_back(std::move(identity));
  }
  core::JsonValue scope_value = core::JsonValue::object();
  scope_value.set_member("project", core::JsonValue::string("/work/board/Board.PrjPcb"));
  for (auto _ : state) {
    const AllocationScope scope;
    auto registry = norvex::design::internal::identity::StableIdentityRegistry::create(scope_value, {});
    if (!ok_or_skip(state, registry)) return;
    norvex::design::internal::RunningCount text{norvex::design::internal::CountRule{"graph_projection", "total_generated_string_bytes",
                                                                "total_generated_string_bytes", 8589934592}};
    for (const core::JsonValue& identity : identities) {
      auto id = registry->allocate(norvex::design::internal::identity::StableIdentityKind::TerminalOccurrence,
                                   "sch.terminal_occurrence", identity, text);
      if (!ok_or_skip(state, id)) return;
      benchmark::DoNotOptimize(id);
    }
    report_heap(state, scope);
    state.counters["identity_text_MB"] = static_cast<double>(text.used) / 1e6;
  }
}
BENCHMARK(BM_StableIdentities)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A JSON value of about `megabytes` of canonical text: rows of mixed members inserted out of
// order, non-ASCII text, numbers of every kind.
core::JsonValue canonical_value(std::size_t megabytes) {
  core::JsonValue::Array rows;
  const std::size_t count = megabytes * 1'000'000 / 112;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    core::JsonValue row = core::JsonValue::object();
    row.set_member("name", core::JsonValue::string(joined({"R", number_text(i), " \u00e9t\u00e9 \"q\""})));
    row.set_member("id", core::JsonValue::unsigned_integer(i));
    row.set_member("offset", core::JsonValue::integer(-static_cast<std::int64_t>(i)));
    row.set_member("scale", core::JsonValue::floating(static_cast<double>(i) * 0.001 + 1e-7));
    core::JsonValue::Array flags;
    flags.push_back(core::JsonValue::boolean(i % 2 == 0));
    flags.push_back(core::JsonValue());
    flags.push_back(core::JsonValue::string("pin"));
    row.set_member("flags", core::JsonValue::array(std::move(flags)));
    rows.push_back(std::move(row));
  }
  return core::JsonValue::array(std::move(rows));
}

// Through the entry the compile calls, whose text is held to the ceiling on one generated text
// (at most 16 MiB).
void BM_CanonicalJson(benchmark::State& state) {
  const core::JsonValue value = canonical_value(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const AllocationScope scope;
    auto text = norvex::design::internal::identity::render_canonical_json(value, {});
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CanonicalJson)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

// The measuring and writing passes themselves on values past that ceiling.
void BM_CanonicalJsonPasses(benchmark::State& state) {
  namespace identity = norvex::design::internal::identity;
  const core::JsonValue value = canonical_value(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const AllocationScope scope;
    identity::GraphIdentityCounter counter(128);
    if (auto measured = counter.value(value, 0).status(); !ok_or_skip(state, measured)) return;
    const std::uint64_t length = counter.sink().byte_count();
    auto buffer = identity::reserve_canonical_text(length);
    if (!ok_or_skip(state, buffer)) return;
    identity::GraphIdentityWriter writer(identity::AdmittedText(std::move(*buffer), length), 128);
    if (auto written = writer.value(value, 0).status(); !ok_or_skip(state, written)) return;
    auto text = std::move(writer).finish();
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CanonicalJsonPasses)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
