// Terminal partitions of a compiled design: one sheet of components placed many times, every
// pin of every placement on a flat net of two terminals, at two sizes ten times apart, with
// time, peak memory and heap allocations.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "design/internal/prepared_parent_interface/terminal_partitions.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace {

namespace design = norvex::design;
using norvex::sch::schdoc::Warehouse;

// Must be even, since the nets take components in pairs: with an odd count the last pair would
// name a component that the sheet does not have.
constexpr std::uint64_t kComponents = 1000;
constexpr std::uint64_t kPins = 4;

// Pads to seven digits, so 12 with prefix C gives C0000012 and names sort as their numbers do up
// to 9,999,999. The longest result, a prefix and 20 digits, still fits the buffer with its
// terminator.
std::string numbered(char prefix, std::uint64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%c%07llu", prefix, static_cast<unsigned long long>(n));
  return text;
}

// The view points at identity, document and ignore of this same object, so an instance must stay
// where it was built: a copy or a move would leave the view pointing at the old one.
struct PartitionInputs {
  norvex::sch::schdoc::SchDocument document;
  design::internal::source::SourceIgnore ignore;
  std::string identity = "bench";
  design::internal::source::SourceView view;
  design::internal::compiled_design::CompiledDesign compiled;
  design::internal::assembly_parts::evidence::PreparedSourceEvidence evidence;

  explicit PartitionInputs(std::uint64_t placements) {
    std::vector<std::string> records{std::string(norvex::sch::schdoc::testing::kSheet)};
    for (std::uint64_t c = 0; c < kComponents; ++c) {
      // Taken before the push, so it is the index of the component's own record. The sheet is
      // record 0 and each component takes five records: component 2 is record 11 and its pins are
      // 12 to 15.
      const std::uint64_t owner = records.size();
      records.push_back("|RECORD=1|OwnerIndex=0|UniqueID=" + numbered('C', c));
      for (std::uint64_t p = 0; p < kPins; ++p) {
        records.push_back("|RECORD=2|OwnerIndex=" + std::to_string(owner) +
                          "|UniqueID=" + numbered('P', c * kPins + p) + "|Designator=" + std::to_string(p + 1));
      }
    }
    document = norvex::sch::schdoc::testing::read_schdoc(
        {{"FileHeader", norvex::sch::schdoc::testing::warehouse(records)}});
    ignore = design::internal::source::prepare_source_ignore(document, {}).value();
    view = design::internal::source::SourceView{&identity, &document, &ignore};

    design::internal::compiled_design::CompiledLogicalDocumentRow logical;
    logical.id = "L";
    compiled.logical_documents.push_back(logical);
    const auto& handles = document.in(Warehouse::FileHeader).handles;
    std::vector<design::internal::assembly_parts::evidence::ActiveSourcePins::Row> pins;
    for (std::uint64_t c = 0; c < kComponents; ++c) {
      // Repeats the record layout above to find each pin's handle: component 2, pin 3 gives 1 + 2
      // * 5 + 1 + 3 = 15, with ordinal 2 * 4 + 3 + 1 = 12. This relies on the handles being in
      // record order. The loops yield the ordinals ascending from 1, as from_ordered is given
      // them.
      for (std::uint64_t p = 0; p < kPins; ++p) pins.push_back({0, c * kPins + p + 1, handles[1 + c * (kPins + 1) + 1 + p]});
    }
    evidence.active_source_pins = design::internal::assembly_parts::evidence::ActiveSourcePins::from_ordered(std::move(pins));
    // Each placement adds its own physical document, component bodies and 2,000 nets, while the
    // sheet and its 4,000 pin rows above exist once and are shared by all placements.
    for (std::uint64_t placement = 0; placement < placements; ++placement) {
      const std::string physical = numbered('D', placement);
      design::internal::compiled_design::CompiledPhysicalDocumentRow row;
      row.id = physical;
      row.logical_document_id = "L";
      compiled.physical_documents.push_back(row);
      for (std::uint64_t c = 0; c < kComponents; ++c) {
        evidence.prepared_component_bodies.push_back({physical + ":" + numbered('C', c), physical, "L", c + 1});
      }
      // Pin p of components 2m and 2m+1 of one placement make a net.
      for (std::uint64_t c = 0; c < kComponents; c += 2) {
        for (std::uint64_t p = 0; p < kPins; ++p) {
          design::internal::compiled_design::CompiledNetRow net;
          // The number runs over the first component's pins, so it is unique within a placement
          // though it skips values: pairs start at 0, 8, 16. The placement's name in front keeps
          // nets of different placements apart.
          net.id = physical + ":" + numbered('N', c * kPins + p);
          net.scope = "compiled_flat";
          net.physical_document_ids = {physical};
          for (std::uint64_t k = c; k < c + 2; ++k) {
            design::internal::compiled_design::CompiledNetTerminal terminal;
            terminal.id = net.id + ":" + std::to_string(k);
            terminal.pin = std::to_string(p + 1);
            terminal.component_uid = numbered('C', k);
            terminal.pin_uid = numbered('P', k * kPins + p);
            // Must be the same ordinal as in the active pin rows, and the uids must match those in
            // the sheet's records. Pin 1 of component 3 has uid P0000013 and ordinal 14.
            terminal.pin_source_ordinal = k * kPins + p + 1;
            net.terminals.push_back(std::move(terminal));
          }
          compiled.nets.push_back(std::move(net));
        }
      }
    }
  }
};

// The inputs are built before the loop, outside the time and the allocation scope. An error or a
// reported issue ends the run, so figures are not taken from a design that the builder objected
// to.
void BM_TerminalPartitions(benchmark::State& state) {
  const PartitionInputs inputs(static_cast<std::uint64_t>(state.range(0)));
  std::uint64_t allocations = 0;
  std::uint64_t peak_bytes = 0;
  std::size_t partitions = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto result = design::internal::prepared_parent_interface::build_terminal_partitions(inputs.compiled, {&inputs.view, 1},
                                                                               inputs.evidence);
    if (!result) {
      state.SkipWithError(result.error().structured().c_str());
      return;
    }
    if (!result->issues.empty()) {
      state.SkipWithError(("unexpected issue: " + result->issues.front()).c_str());
      return;
    }
    partitions = result->partitions.size();
    allocations = scope.allocations();
    peak_bytes = scope.peak_bytes();
    benchmark::DoNotOptimize(result);
  }
  // Every net is built with exactly two terminals, which gives 40,000 at 10 placements and 400,000
  // at 100.
  state.counters["terminals"] = static_cast<double>(inputs.compiled.nets.size() * 2);
  state.counters["partitions"] = static_cast<double>(partitions);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_MiB"] = static_cast<double>(peak_bytes) / (1024.0 * 1024.0);
  state.counters["rss_peak_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// One fixed iteration spares the repeated calls that the library makes to choose a count, each of
// which would build the large inputs again.
BENCHMARK(BM_TerminalPartitions)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
