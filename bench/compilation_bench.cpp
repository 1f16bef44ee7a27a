// The checks a compilation and a compiled view pass before anything uses them: validation of a
// hand-built compilation (rendered under the input ceiling, re-read strictly, its compiled view
// derived and admitted, its invariants proved) and admission of a compiled view c0 read from
// text, and the realization of a schematic from its compiled graph, each at two sizes, with time,
// peak memory and heap allocations.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation/native/schematic_realization.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"

namespace {

namespace design = norvex::design;
namespace jo = design::internal::json_output;

// Pads the number to seven digits, so 42 with prefix U gives "U0000042" and text order equals
// number order up to 9,999,999. The longest result, a prefix, twenty digits and the terminator,
// takes 22 of the 24 bytes.
std::string numbered(char prefix, std::uint64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%c%07llu", prefix, static_cast<unsigned long long>(n));
  return text;
}

// Used both to number the parts and to lay out the sheet's records below, where a part takes this
// many records plus one for its body.
constexpr std::uint64_t kPinsPerPart = 10;
// Both builders divide their size by this to get the number of nets and then take a remainder by
// that number, so a size below ten would divide by zero.
constexpr std::uint64_t kTerminalsPerNet = 10;

// One design definition: parts of ten pins each, nets of ten terminals spread over the parts,
// every part a known component and every terminal a described pin.
design::internal::compilation::CompilationC0 hand_built_compilation(std::uint64_t terminals) {
  // The size must be a multiple of ten. With 25 terminals there would be two parts, while
  // terminals 20 to 24 would name a third, U0000002, that has no instance.
  jo::CompilationDefinition d;
  d.id = "design";
  const std::uint64_t parts = terminals / kPinsPerPart;
  d.instances.reserve(parts);
  for (std::uint64_t p = 0; p < parts; ++p) {
    jo::KnownComponent part;
    part.base.designator = numbered('U', p);
    part.base.value = "10k";
    part.base.parameters = jo::StringMap::from_entries({{"Tolerance", "1%"}});
    d.instances.push_back({numbered('U', p), std::nullopt, std::move(part)});
  }
  d.terminals.reserve(terminals);
  for (std::uint64_t t = 0; t < terminals; ++t) {
    // The quotient picks the part and the remainder the pin: terminal 57 is pin "7" of U0000005.
    d.terminals.push_back({numbered('T', t), numbered('U', t / kPinsPerPart),
                           jo::CompilationPin{std::to_string(t % kPinsPerPart), "P", "Passive"}});
  }
  const std::uint64_t nets = terminals / kTerminalsPerNet;
  // A net's terminals come up scattered over the whole loop, so they are gathered by net first and
  // moved into the nets afterwards.
  std::vector<std::vector<jo::StructuralMember>> members(nets);
  for (std::uint64_t t = 0; t < terminals; ++t) {
    // Each pin position is shifted by its own multiple of 9973. With 50,000 nets, part 3 puts pin
    // 0 on net 3, pin 1 on net 9976 and pin 6 on net 9841 (59841 less 50000). At the sizes run
    // there are as many parts as nets, so a pin position reaches each net once, and a net holds
    // ten terminals of ten different parts.
    const std::uint64_t net = (t / kPinsPerPart + (t % kPinsPerPart) * 9973) % nets;
    members[net].push_back(jo::StructuralTerminalMember{numbered('T', t)});
  }
  d.nets.reserve(nets);
  for (std::uint64_t n = 0; n < nets; ++n) {
    d.nets.push_back({numbered('N', n), numbered('N', n), std::move(members[n]),
                      jo::CompilationNetNaming{true, {}, std::nullopt, std::nullopt, jo::UnavailableNamingOrigin{"none"}}});
  }
  d.project = jo::CompilationProject{"Bench", "x/Bench.PrjPcb", {}};
  jo::CompilationDesignSource source;
  source.entry_path = "x/Bench.PrjPcb";
  source.compile_context = jo::UnavailableCompileContext{"not read"};
  d.source = std::variant<jo::CompilationDesignSource, jo::SystemSource>(std::move(source));
  design::internal::compilation::CompilationC0 c;
  // Has to be the id given to the definition above, since the root is named by reference and not
  // by position.
  c.root_definition_ref = "design";
  c.definitions.push_back(std::move(d));
  return c;
}

// One root definition of leaf instances with one terminal each, the terminals joined ten to a
// net, written as compiled view c0 text.
std::string compiled_view_text(std::uint64_t instances) {
  design::internal::compilation::CompiledViewC0 v;
  v.root_definition_ref = "root";
  jo::CompiledDefinition root;
  root.id = "root";
  root.instances.reserve(instances);
  root.terminals.reserve(instances);
  for (std::uint64_t i = 0; i < instances; ++i) {
    root.instances.push_back({numbered('U', i), std::nullopt});
    root.terminals.push_back({numbered('T', i), numbered('U', i)});
  }
  const std::uint64_t nets = instances / kTerminalsPerNet;
  std::vector<std::vector<jo::StructuralMember>> members(nets);
  // 7919 shares no factor with 50,000 or 100,000, so each run of that many consecutive instances
  // reaches every net once and the ten runs give ten terminals a net. With 50,000 nets, terminals
  // 1 and 50,001 both land on net 7919.
  for (std::uint64_t i = 0; i < instances; ++i) members[(i * 7919) % nets].push_back(jo::StructuralTerminalMember{numbered('T', i)});
  jo::DesignSource source;
  source.project_path = "x/Bench.PrjPcb";
  source.compile_context = jo::UnavailableCompileContext{"not read"};
  for (std::uint64_t n = 0; n < nets; ++n) {
    root.nets.push_back({numbered('N', n), numbered('N', n), std::move(members[n])});
    // The naming row carries the same id as the net pushed just before it. The rows gather in the
    // source, which is why it is moved into the root definition after this loop.
    source.net_naming.push_back({numbered('N', n), true, {}, std::nullopt, std::nullopt, jo::UnavailableNamingOrigin{"none"}});
  }
  root.source = jo::DefinitionSource{std::move(source)};
  v.definitions.push_back(std::move(root));
  auto buffer = jo::JsonByteVec::growable();
  design::internal::compilation::write_compiled_view_c0(buffer, v);
  return buffer.take();
}

// The heap figures are passed in because they must be read while the caller's scope is open; the
// resident size is read here, after the loop, and turned from KiB to MiB.
void report(benchmark::State& state, std::uint64_t allocations, std::uint64_t peak_bytes) {
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_MiB"] = static_cast<double>(peak_bytes) / (1024.0 * 1024.0);
  state.counters["rss_peak_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_CompilationValidation(benchmark::State& state) {
  const auto terminals = static_cast<std::uint64_t>(state.range(0));
  // Built once, outside the timed loop and before any scope opens, so its cost is in none of the
  // figures.
  const design::internal::compilation::CompilationC0 built = hand_built_compilation(terminals);
  std::uint64_t allocations = 0;
  std::uint64_t peak_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Validation takes its input by move, so each iteration needs a copy of its own. It is made
    // with the clock stopped and before the scope opens. What validation frees of the copy is
    // subtracted from the live bytes, so the peak is the growth above a heap that already holds
    // the copy.
    design::internal::compilation::CompilationC0 copy = built;
    state.ResumeTiming();
    norvex::bench::AllocationScope scope;
    auto validated = design::internal::compilation::validate_compilation(std::move(copy), {});
    if (!validated) {
      state.SkipWithError(validated.error().message().c_str());
      // Returning here also skips the counters below, so a failed run reports no figures.
      return;
    }
    // Read before the result is destroyed at the end of the iteration, so the figures cover the
    // work up to a finished result and not its teardown.
    allocations = scope.allocations();
    peak_bytes = scope.peak_bytes();
    benchmark::DoNotOptimize(validated);
  }
  state.counters["terminals"] = static_cast<double>(terminals);
  report(state, allocations, peak_bytes);
}
// The argument counts terminals: 500,000 make 50,000 parts and 50,000 nets, and the second size
// doubles all three, so the two rows show the growth. One iteration is run for each size.
BENCHMARK(BM_CompilationValidation)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CompiledViewAdmissionFromText(benchmark::State& state) {
  const auto instances = static_cast<std::uint64_t>(state.range(0));
  // The text is made before the scope opens, so its own bytes are not in the peak; its size is
  // reported beside the peak for comparison. Parsing leaves it unchanged, so no copy per iteration
  // is needed.
  const std::string text = compiled_view_text(instances);
  std::uint64_t allocations = 0;
  std::uint64_t peak_bytes = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto admitted = design::internal::compilation::parse_compiled_view_c0_json(text, {});
    if (!admitted) {
      state.SkipWithError(admitted.error().message().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_bytes = scope.peak_bytes();
    benchmark::DoNotOptimize(admitted);
  }
  state.counters["text_MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  report(state, allocations, peak_bytes);
}
BENCHMARK(BM_CompiledViewAdmissionFromText)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One sheet of parts with ten pins each on one page: every body and pin retained and bound, each
// part's pins on a local net of their own.
struct RealizationFixture {
  norvex::sch::schdoc::SchDocument document;
  design::internal::source::SourceIgnore ignore;
  design::internal::compiled_graph::CompiledSchematicGraph graph;
  std::vector<jo::PhysicalPageMetadata> metadata{{{"/", 0, "", "", "", "", ""}, "P1"}};
  std::vector<design::internal::compiled_graph::projection::RealizedPageContext> pages{{"P1", "PD1", std::nullopt}};
  // Holds the addresses of the document, the ignore, the graph, the metadata and the pages beside
  // it. A copied or moved fixture would still point into the old one, so it must be built in place
  // and outlive the context's use.
  design::internal::compilation::NativeCompilationContext context;
  jo::DesignSource source;

  explicit RealizationFixture(std::uint64_t parts) {
    namespace st = norvex::sch::schdoc::testing;
    std::vector<std::string> records{std::string(st::kSheet)};
    for (std::uint64_t p = 0; p < parts; ++p) {
      // Taken before the push, this is the position the part's own record is about to get, which
      // its pins name as their owner: 1 for the first part, 12 for the second.
      const std::uint64_t owner = records.size();
      records.push_back("|RECORD=1|OwnerIndex=0|CurrentPartId=1|UniqueID=" + numbered('C', p));
      for (std::uint64_t k = 0; k < kPinsPerPart; ++k) {
        records.push_back("|RECORD=2|OwnerIndex=" + std::to_string(owner) + "|Designator=" + std::to_string(k) +
                          "|Name=P" + std::to_string(k));
      }
    }
    document = norvex::sch::schdoc::parse_schdoc_bytes(st::compound_file({{"FileHeader", st::warehouse(records)}})).value();
    // Derived from the parsed document, so it has to follow the parse.
    ignore = design::internal::source::prepare_source_ignore(document, {}).value();
    const auto& handles = document.in(norvex::sch::schdoc::Warehouse::FileHeader).handles;
    // The context's entries name the sheet by this path, while the source keys call it
    // "top.SchDoc"; the document owners pair the two, and "PD1" leads to the path. A change to one
    // string must be made wherever it is used.
    const std::string path = "/p/top.SchDoc";
    context.source_views.resize(1);
    context.source_views[0].document = &document;
    context.source_views[0].ignore = &ignore;
    context.logical_documents = {{path, 0}};
    context.document_owners = {{path, "top.SchDoc"}};
    context.physical_documents = {{"PD1", path}};
    graph.page_occurrences = {{"P1", "PDEF1", "U0", "Top", "1", 0, {}}};
    for (std::uint64_t p = 0; p < parts; ++p) {
      // One part goes by several ids with the same number: C is the unique id in its record, U the
      // instance it is bound to, B its component occurrence and L its local net. They must stay in
      // step for the references to meet.
      const std::string uid = numbered('C', p);
      // Finds the part's record again: one place for the sheet, then eleven for each earlier part.
      // Part 2 is at 23 and its pins at 24 to 33. This must match the order in which the records
      // were pushed above.
      const std::uint64_t at = 1 + p * (kPinsPerPart + 1);
      const jo::SchematicSourceKey body{"top.SchDoc", jo::PersistedUidLocator{std::nullopt, jo::SchematicObjectKind::Component, uid}};
      context.source_selectors.push_back({path, handles[at], body});
      source.schematic_graph.source_bindings.push_back({body, std::nullopt, "PD1", {jo::LocalInstanceTarget{numbered('U', p)}}, {}});
      graph.component_occurrences.push_back(
          {numbered('B', p), "P1", uid, uid, uid, 1, 0, jo::GraphSourceIdentity::from_entries({{"sch.source_key.source_uuid", uid}})});
      graph.local_net_occurrences.push_back({numbered('L', p), "P1", uid, uid, {}, {}});
      for (std::uint64_t k = 0; k < kPinsPerPart; ++k) {
        const std::uint64_t t = p * kPinsPerPart + k;
        // The pin records carry no unique id, so a pin is located by its ordinal among all pins of
        // the sheet, counted from zero: pin 3 of part 2 is 23.
        const jo::SchematicSourceKey pin{"top.SchDoc", jo::SourceOrdinalLocator{std::nullopt, jo::SchematicObjectKind::Pin,
                                                                                static_cast<std::int64_t>(t)}};
        context.source_selectors.push_back({path, handles[at + 1 + k], pin});
        source.schematic_graph.source_bindings.push_back({pin, std::nullopt, "PD1", {jo::LocalTerminalTarget{numbered('T', t)}}, {}});
        // Built from the same unique id, designator and name that were written into the records,
        // so that graph and document describe the same pin.
        const auto identity = design::internal::identity::source::build_pin_source_identity(
                                  uid, std::nullopt, std::to_string(k), "P" + std::to_string(k), std::nullopt, {})
                                  .value();
        std::vector<jo::GraphSourceIdentity::Entry> entries;
        // The identity arrives as a JSON object and the graph wants name and text pairs; this
        // relies on all its values being strings.
        for (const auto& [name, value] : identity.as_object()) entries.emplace_back(name, value.as_string());
        // The T id is the one the pin's source binding targets, which joins the graph's terminal
        // to the sheet's pin.
        graph.terminal_occurrences.push_back({numbered('T', t), "P1", numbered('L', p), numbered('B', p), std::nullopt,
                                              std::nullopt, "component_pin", "P" + std::to_string(k), std::to_string(k),
                                              {}, jo::GraphSourceIdentity::from_entries(std::move(entries))});
      }
    }
    context.compiled_graph = &graph;
    context.physical_page_metadata = &metadata;
    context.realized_page_contexts = &pages;
  }
};

void BM_SchematicRealization(benchmark::State& state) {
  const auto parts = static_cast<std::uint64_t>(state.range(0));
  // The fixture is constant and serves all iterations, so building and parsing the sheet stay out
  // of the time and the heap figures.
  const RealizationFixture fixture(parts);
  std::uint64_t allocations = 0;
  std::uint64_t peak_bytes = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto realized = design::internal::compilation::realize_native_schematic(fixture.context, fixture.source);
    if (!realized) {
      state.SkipWithError(realized.error().message().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_bytes = scope.peak_bytes();
    benchmark::DoNotOptimize(realized);
  }
  state.counters["contacts"] = static_cast<double>(parts * kPinsPerPart);
  report(state, allocations, peak_bytes);
}
// The argument counts parts, so the two sizes realize 100,000 and 200,000 contacts.
BENCHMARK(BM_SchematicRealization)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
