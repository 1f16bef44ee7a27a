// Stable identities of a prepared design: physical documents in deep chains below top sheets,
// component bodies spread over them and terminals grouped into nets, at two sizes a tenth
// apart, with time, peak memory and heap allocations.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace {

namespace design = norvex::design;
using design::internal::prepared_parent_interface::TerminalPartitions;
using design::internal::prepared_parent_interface::TerminalKey;

std::string numbered(char prefix, std::uint64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%c%07llu", prefix, static_cast<unsigned long long>(n));
  return text;
}

constexpr std::uint64_t kDepth = 1024;
constexpr std::uint64_t kPinsPerComponent = 10;
constexpr std::uint64_t kTerminalsPerNet = 10;

// Chains of kDepth physical documents, each below its own top sheet. The sheets below the top
// are one logical document per level, shared by every chain (each places the next level through
// one sheet symbol); a tenth of the levels are channels of a repeated symbol. Components of ten
// pins lie on documents spread over the chains, and the nets join about ten pins each.
struct PreparedInputs {
  std::vector<norvex::sch::schdoc::SchDocument> documents;
  std::vector<design::internal::source::SourceIgnore> ignores;
  std::string identity = "bench";
  std::vector<design::internal::source::SourceView> views;
  design::internal::compiled_design::CompiledDesign compiled;
  design::internal::assembly_parts::evidence::PreparedSourceEvidence evidence;
  TerminalPartitions partition;

  PreparedInputs(std::uint64_t physical_documents, std::uint64_t terminals) {
    const std::uint64_t chains = physical_documents / kDepth;
    const auto document = [&](std::string unique_id, const std::string& symbol) {
      std::vector<std::string> records{std::string(norvex::sch::schdoc::testing::kSheet),
                                       "|RECORD=15|OwnerIndex=0|UniqueID=" + symbol};
      auto parsed = norvex::sch::schdoc::parse_schdoc_bytes(norvex::sch::schdoc::testing::compound_file(
                        {{"FileHeader", norvex::sch::schdoc::testing::warehouse(records)}}))
                        .value();
      parsed.header.set("UniqueID", unique_id);
      documents.push_back(std::move(parsed));
    };
    const auto logical = [&](std::string id) {
      design::internal::compiled_design::CompiledLogicalDocumentRow row;
      row.id = std::move(id);
      row.ordinal = static_cast<std::int64_t>(compiled.logical_documents.size());
      compiled.logical_documents.push_back(std::move(row));
    };
    const auto symbol = [&](std::string id, std::string logical_id, std::string source, bool repeat) {
      design::internal::compiled_design::CompiledSheetSymbolRow row;
      row.id = std::move(id);
      row.logical_document_id = std::move(logical_id);
      row.source_object_id = std::move(source);
      row.is_repeat = repeat;
      compiled.sheet_symbols.push_back(std::move(row));
    };
    for (std::uint64_t level = 1; level < kDepth; ++level) {
      document(numbered('L', level), numbered('S', level));
      logical(numbered('l', level));
      symbol(numbered('s', level), numbered('l', level), numbered('S', level), level % 10 == 0);
    }
    for (std::uint64_t chain = 0; chain < chains; ++chain) {
      document(numbered('T', chain), numbered('R', chain));
      logical(numbered('t', chain));
      symbol(numbered('r', chain), numbered('t', chain), numbered('R', chain), false);
      for (std::uint64_t level = 0; level < kDepth; ++level) {
        design::internal::compiled_design::CompiledPhysicalDocumentRow row;
        row.id = numbered('P', chain * kDepth + level);
        row.logical_document_id = level == 0 ? numbered('t', chain) : numbered('l', level);
        if (level > 0) {
          row.parent_id = numbered('P', chain * kDepth + level - 1);
          row.parent_sheet_symbol_id = level == 1 ? numbered('r', chain) : numbered('s', level - 1);
          const bool repeat = level > 1 && (level - 1) % 10 == 0;
          evidence.channel_indices.emplace(row.id, repeat ? std::optional<std::int64_t>(1) : std::nullopt);
        }
        compiled.physical_documents.push_back(std::move(row));
      }
    }
    for (const auto& d : documents) ignores.push_back(design::internal::source::prepare_source_ignore(d, {}).value());
    for (std::size_t i = 0; i < documents.size(); ++i) views.push_back({&identity, &documents[i], &ignores[i]});

    const std::uint64_t components = terminals / kPinsPerComponent;
    for (std::uint64_t c = 0; c < components; ++c) {
      partition.component_sources.push_back(
          {numbered('C', c), numbered('P', (c * 7919) % physical_documents), "", "source:" + numbered('B', c), {}});
    }
    const std::uint64_t nets = terminals / kTerminalsPerNet;
    for (std::uint64_t t = 0; t < terminals; ++t) {
      const std::uint64_t component = t / kPinsPerComponent;
      const std::uint64_t pin = t % kPinsPerComponent;
      const std::uint64_t net = (component + pin * 9973) % nets;
      partition.partitions[numbered('N', net)].insert(TerminalKey{numbered('C', component), std::to_string(pin)});
    }
  }
};

void BM_PreparedIdentities(benchmark::State& state) {
  const auto physical_documents = static_cast<std::uint64_t>(state.range(0));
  const auto terminals = static_cast<std::uint64_t>(state.range(1));
  const PreparedInputs inputs(physical_documents, terminals);
  std::uint64_t allocations = 0;
  std::uint64_t peak_bytes = 0;
  std::size_t identified = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto result = design::internal::prepared_identity::build_prepared_source_identities(inputs.compiled, inputs.views,
                                                                               inputs.evidence, inputs.partition);
    if (!result) {
      state.SkipWithError(result.error().structured().c_str());
      return;
    }
    identified = result->terminals.size() + result->nets.size() + result->components.size();
    if (!result->coverage_gaps.empty()) {
      state.SkipWithError(("unexpected gap: " + result->coverage_gaps.front()).c_str());
      return;
    }
    allocations = scope.allocations();
    peak_bytes = scope.peak_bytes();
    benchmark::DoNotOptimize(result);
  }
  state.counters["identities"] = static_cast<double>(identified);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_MiB"] = static_cast<double>(peak_bytes) / (1024.0 * 1024.0);
  state.counters["rss_peak_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_PreparedIdentities)
    ->Args({26624, 100000})
    ->Args({262144, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
