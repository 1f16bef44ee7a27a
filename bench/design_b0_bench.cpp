// The design b0 product and the relation rows of the compiled schematic graph on large
// synthetic designs: the whole record built, measured and written for a design of N components
// with ten pins each on N ten-pin nets (10 N terminals) with its graph; the local net selection
// over many nets that come in identical pairs; and hierarchy terminal bindings over millions of
// terminal occurrences. Each runs at two sizes, so that the growth between them shows whether
// the work stays linear.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/compiled_graph/projection_parts/hierarchy_terminal_bindings.hpp"
#include "design/internal/compiled_graph/projection_parts/local_nets.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/compiled_design/netlist_parts/compiled_design_netlist.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/design_b0_graph.hpp"
#include "design/internal/design_parts/design_components.hpp"
#include "design/internal/design_parts/design_nets.hpp"
#include "design/internal/design_parts/design_products.hpp"
#include "product_bench_support.hpp"
#include "platform/forward_error.hpp"
#include "design/products.hpp"

namespace {

namespace cd = norvex::design::internal::compiled_design;
namespace dp = norvex::design::internal::design_parts;
namespace pp = norvex::design::internal::compiled_graph::projection_parts;
namespace jo = norvex::design::internal::json_output;
using norvex::design::DesignResult;
using namespace norvex::bench;

// Index as decimal text. The synthetic ids below are a fixed prefix plus this, so rows that use
// the same index refer to each other by text: component 7 is "component:7", its designator "U7"
// and its occurrence "CO7".
std::string num(std::size_t i) { return std::to_string(i); }

// Serves both as pins per component and as terminals per net, which is why the design has as many
// nets as components and every pin finds exactly one net.
constexpr std::size_t kPins = 10;

// N components of ten pins; net k joins pin j + 1 of component k + j for j < 10 (wrapping), so
// every pin is on one net; each net has a label, each component an occurrence drawn by one
// element, and with `terminal_occurrences` each terminal an occurrence. With them the design
// cross references of 100k such components (10.5M) pass the hard ceiling of 8M, so the larger
// size runs without them.
struct SyntheticCompile {
  // Stays default-constructed: the inputs of the product take its address, and the constructor
  // puts all synthetic data into the design, the graph and the pages.
  norvex::design::internal::source::LoadedDesign loaded;
  cd::CompiledDesign design;
  norvex::design::internal::compiled_graph::CompiledSchematicGraph graph;
  std::vector<jo::PhysicalPageMetadata> pages;

  // Fills the design first, then the graph that mirrors it. One logical sheet "L1" and one
  // physical page "P1" carry everything, so the size of the input depends on the component count
  // alone.
  SyntheticCompile(std::size_t components, bool terminal_occurrences) {
    design.annotation.status = "absent";
    cd::CompiledLogicalDocumentRow sheet;
    sheet.id = "L1";
    sheet.file_name = "Top.SchDoc";
    sheet.is_top_level_candidate = true;
    design.logical_documents.push_back(sheet);
    cd::CompiledPhysicalDocumentRow page;
    page.id = "P1";
    page.logical_document_id = "L1";
    page.file_name = "Top.SchDoc";
    design.physical_documents.push_back(page);
    design.components.reserve(components);
    for (std::size_t i = 0; i < components; ++i) {
      cd::CompiledComponentRow c;
      c.id = "component:" + num(i);
      c.logical_document_id = "L1";
      c.physical_document_id = "P1";
      c.source_object_id = "S" + num(i);
      c.source_unique_id_path = "\\S" + num(i);
      // All three designators are equal, so the "U" text that a net terminal carries names the
      // same component whichever of them is compared.
      c.logical_designator = c.physical_designator = c.display_designator = "U" + num(i);
      c.lib_reference = "CHIP";
      c.footprint = "SOIC10";
      c.value = "X";
      // The second parameter refers to the first by name instead of holding plain text, so the
      // rows contain both kinds of value.
      c.parameters = {{"Value", "X"}, {"Comment", "=Value"}};
      c.pin_count = c.all_pin_count = kPins;
      c.part_count = 1;
      design.components.push_back(std::move(c));
    }
    design.nets.reserve(components);
    for (std::size_t k = 0; k < components; ++k) {
      cd::CompiledNetRow net;
      net.id = "net:" + num(k);
      net.name = "NET" + num(k);
      net.scope = "compiled_flat";
      net.physical_document_ids = {"P1"};
      for (std::size_t j = 0; j < kPins; ++j) {
        // The modulo closes the ring of nets. With 50,000 components, net 49,995 takes pins 1 to 5
        // from components 49,995 to 49,999 and pins 6 to 10 from components 0 to 4. Without it the
        // last nine nets would name components that do not exist.
        const std::size_t c = (k + j) % components;
        cd::CompiledNetTerminal t;
        t.id = "P1:T" + num(c) + "." + num(j + 1);
        t.designator = "U" + num(c);
        t.pin = num(j + 1);
        t.pin_name = "IO" + num(j + 1);
        t.pin_type = "IO";
        // The id is copied into the id list before the terminal is moved away; in the other order
        // the list would receive a moved-from value.
        net.terminal_ids.push_back(t.id);
        net.terminals.push_back(std::move(t));
      }
      cd::CompiledNetItem label;
      label.id = "item:" + num(k);
      label.kind = "net_label";
      label.name = net.name;
      label.element_id = "lbl" + num(k);
      label.physical_document_id = "P1";
      // Same order as for the terminals: copy the id, then move the item.
      net.item_ids.push_back(label.id);
      net.items.push_back(std::move(label));
      design.nets.push_back(std::move(net));
    }
    // A single unit "UO" holds a single page "PO". The component occurrences, links and terminals
    // below all refer to that page by its id, so these literals must change together.
    graph.unit_occurrences.push_back({"UO", "UD", "Top", {"PO"}, std::nullopt, {}});
    graph.page_occurrences.push_back({"PO", "PD", "UO", "Top", "1", 0, {}});
    graph.component_occurrences.reserve(components);
    graph.graphical_artifact_links.reserve(components);
    // Reserved for either value of the flag. This happens while the input is built, before the
    // benchmark opens its allocation scope, so it does not enter the reported heap.
    graph.terminal_occurrences.reserve(components * kPins);
    for (std::size_t i = 0; i < components; ++i) {
      const std::string designator = "U" + num(i);
      graph.component_occurrences.push_back({"CO" + num(i), "PO", designator, designator, designator, 1, 0, {}});
      // Ties occurrence "CO" + i to the one drawn element "g" + i; the kind text says which sort
      // of row the reference points to.
      graph.graphical_artifact_links.push_back({"GL" + num(i), "PO", "sch.component_occurrence", "CO" + num(i),
                                                "g" + num(i), {}});
      // The flag is part of the loop condition, so without it the inner loop never starts and the
      // graph keeps no terminal rows. Ids count pins from 0 while names and designators count from
      // 1: "TO7.0" is pin "1", named "IO1", of "CO7".
      for (std::size_t j = 0; terminal_occurrences && j < kPins; ++j) {
        jo::GraphTerminalOccurrence t;
        t.id = "TO" + num(i) + "." + num(j);
        t.page_occurrence_ref = "PO";
        t.local_net_occurrence_ref = "LN";
        t.component_occurrence_ref = "CO" + num(i);
        t.role = "pin";
        t.name = "IO" + num(j + 1);
        t.pin_designator = num(j + 1);
        graph.terminal_occurrences.push_back(std::move(t));
      }
    }
    pages.push_back({{"/Top", 0, "", "", "", "", ""}, "PO"});
  }
};

// The record built (budgets, components, nets, indexes, compile section, graph conversion),
// then the text measured and written into its exact buffer, each timed apart.
void BM_DesignProducts(benchmark::State& state) {
  // The first argument is the number of components, the second switches the terminal occurrences
  // on when it is not 0.
  const SyntheticCompile compile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  // Holds plain pointers into the synthetic compile, which therefore has to outlive every call
  // below. The last member keeps its default limits, and the later steps read them from here so
  // that all work under the same ones.
  const dp::DesignProductInputs inputs{&compile.loaded, &compile.design, &compile.graph, &compile.pages, {}};
  for (auto _ : state) {
    // Kept in an optional so that it can be closed in the middle of the iteration, before the
    // separate timing of the build steps allocates again.
    std::optional<AllocationScope> scope(std::in_place);
    auto start = std::chrono::steady_clock::now();
    auto record = dp::design_products(inputs, true, true);
    if (!ok_or_skip(state, record)) return;
    const double build_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    // Run on its own only to learn what measuring costs; the writer below takes the record and the
    // limit, not this length.
    auto length = dp::measure_design_b0(*record, inputs.limits.json_output_bytes);
    if (!ok_or_skip(state, length)) return;
    const double measure_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    auto text = dp::write_design_b0(*record, inputs.limits.json_output_bytes);
    if (!ok_or_skip(state, text)) return;
    const double write_seconds = seconds_since(start) - measure_seconds;  // the writer measures first
    // Heap figures are read here, while the scope is open and the record and the text are both
    // still alive, so the peak covers building, measuring and writing together.
    report_heap(state, *scope);
    state.counters["peak_over_text"] = static_cast<double>(scope->peak_bytes()) / static_cast<double>(text->size());
    scope.reset();
    // The measuring done inside the writer was subtracted from the write time, so it is counted
    // once here. If measuring takes 300 ms and the writer call 900 ms, the write counts as 600 ms
    // and the sum is the build plus 900 ms.
    state.SetIterationTime(build_seconds + measure_seconds + write_seconds);
    state.counters["build_ms"] = build_seconds * 1e3;
    state.counters["measure_ms"] = measure_seconds * 1e3;
    state.counters["write_ms"] = write_seconds * 1e3;
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    state.counters["write_over_memcpy"] = write_seconds / memcpy_seconds(*text);

    // Where the build goes, its largest steps timed apart.
    start = std::chrono::steady_clock::now();
    // Repeats parts of the build after the iteration time has been set, so the repetition shows up
    // in its own counters but not in the reported time. The netlist comes first because the nets
    // and the components are both built from it.
    auto netlist = cd::netlist_parts::build_compiled_design_netlist(compile.design, inputs.limits);
    if (!ok_or_skip(state, netlist)) return;
    state.counters["netlist_ms"] = seconds_since(start) * 1e3;
    start = std::chrono::steady_clock::now();
    auto nets = dp::build_design_nets(compile.design, *netlist);
    if (!ok_or_skip(state, nets)) return;
    state.counters["nets_ms"] = seconds_since(start) * 1e3;
    start = std::chrono::steady_clock::now();
    auto components = dp::build_design_b0_netlist_components(compile.design, *netlist, nullptr, inputs.limits);
    if (!ok_or_skip(state, components)) return;
    state.counters["components_ms"] = seconds_since(start) * 1e3;
    start = std::chrono::steady_clock::now();
    auto graph = dp::convert_compiled_schematic_graph(compile.graph, compile.pages, inputs.limits.json_output_bytes);
    if (!ok_or_skip(state, graph)) return;
    state.counters["graph_ms"] = seconds_since(start) * 1e3;
  }
}
// The two runs without terminal occurrences, at 50,000 and 100,000 components, form the pair to
// compare for growth; the two runs at 50,000 differ only in the flag and show what the terminal
// rows cost.
BENCHMARK(BM_DesignProducts)
    ->Args({50'000, 1})
    ->Args({50'000, 0})
    ->Args({100'000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A terminal stage that only records positions: the local nets' own work is what is measured.
struct PositionsOnly : pp::LocalNetTerminalStage {
  // Reports success without reserving anything, so the projection goes on and the row list grows
  // as rows are pushed.
  DesignResult<void> reserve_terminal_rows(pp::GraphProjectionState&,
                                           std::span<const cd::CompiledNetRow* const>,
                                           std::span<const pp::NetTerminalCounts>) override {
    return {};
  }
  // Appends one row for each terminal of the net to the graph and returns the positions gathered
  // by the push helper. Only the id and the page are filled in; a failed push ends the loop and is
  // handed on to the caller.
  DesignResult<std::vector<std::uint64_t>> project_net_page_terminal_occurrences(pp::GraphProjectionState& state,
                                                                                const cd::CompiledNetRow& net,
                                                                                std::string_view, std::string_view page,
                                                                                const pp::TextPairSet&) override {
    std::vector<std::uint64_t> positions;
    for (const auto& terminal : net.terminals) {
      jo::GraphTerminalOccurrence row;
      row.id = terminal.id.view();
      row.page_occurrence_ref = std::string(page);
      if (auto pushed = pp::push_graph_terminal_occurrence(state.graph.terminal_occurrences, positions, std::move(row));
          !pushed) {
        return norvex::platform::forward_error(pushed);
      }
    }
    return positions;
  }
  // Accepts the drawn places and drops them, so the cost of turning them into links stays out of
  // the measurement.
  DesignResult<void> project_local_net_drawing_links(pp::GraphProjectionState&, std::vector<pp::LocalNetPlace>,
                                                     const pp::TextPairSet&, const pp::LocalNetReferenceIndex&,
                                                     pp::LocalNetDrawings) override {
    return {};
  }
};

// Makes a new state for each iteration, so that rows and test counts left by one run do not add to
// the next. Callers keep the design in a variable that outlives the state.
pp::GraphProjectionState bench_state(const cd::CompiledDesign& design) {
  auto state = pp::GraphProjectionState::create({}, norvex::core::parse_json_strict(R"({"project":"bench"})").value(), 0, design);
  return std::move(*state);
}

// N physical-local nets of one page in identical pairs, four terminals and two drawn items each:
// every second net is found redundant, and each test is charged before it is made.
void BM_LocalNetSelection(benchmark::State& state) {
  const auto nets = static_cast<std::size_t>(state.range(0));
  cd::CompiledDesign design;
  design.nets.reserve(nets);
  for (std::size_t i = 0; i < nets; ++i) {
    // Integer division gives two neighbours the same number. Nets 6 and 7 both get pair 3: name
    // "N3", component "C3", designator "U3" and elements "W3.0" and "W3.1". Only the net ids and
    // the terminal ids, "T6.0" against "T7.0", come from i and stay distinct.
    const std::size_t pair = i / 2;
    cd::CompiledNetRow net;
    net.id = "local:" + num(i);
    net.name = "N" + num(pair);
    net.scope = "physical_local";
    net.physical_document_ids = {"P1"};
    for (std::size_t j = 0; j < 4; ++j) {
      cd::CompiledNetTerminal t;
      t.id = "T" + num(i) + "." + num(j);
      t.component_uid = "C" + num(pair);
      t.pin_uid = "PIN" + num(j);
      t.designator = "U" + num(pair);
      t.pin = num(j);
      net.terminals.push_back(std::move(t));
    }
    for (std::size_t j = 0; j < 2; ++j) {
      cd::CompiledNetItem item;
      item.kind = "wire";
      item.element_id = "W" + num(pair) + "." + num(j);
      net.items.push_back(std::move(item));
    }
    design.nets.push_back(std::move(net));
  }
  for (auto _ : state) {
    pp::GraphProjectionState projection = bench_state(design);
    // Gives page "P1", which every net names as its document, one occurrence to be projected onto.
    // Like the creation of the state, this comes before the scope and the clock.
    projection.physical_page_occurrences["P1"] = {"PO1"};
    PositionsOnly stage;
    std::optional<AllocationScope> scope(std::in_place);
    const auto start = std::chrono::steady_clock::now();
    auto pages = pp::project_local_nets(projection, design, stage);
    if (!ok_or_skip(state, pages)) return;
    state.SetIterationTime(seconds_since(start));
    report_heap(state, *scope);
    // With one net of each pair dropped, 100,000 nets leave 50,000 rows. Twice the nets should
    // also double the tests below; a larger factor would mean that nets are compared beyond their
    // own pair.
    state.counters["local_net_rows"] = static_cast<double>(projection.graph.local_net_occurrences.size());
    state.counters["candidate_tests"] = static_cast<double>(projection.candidate_test_count);
  }
}
BENCHMARK(BM_LocalNetSelection)->Arg(100'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// T terminal occurrences and one binding per tenth of them, each parent given by its position.
void BM_HierarchyTerminalBindings(benchmark::State& state) {
  const auto terminals = static_cast<std::size_t>(state.range(0));
  // Left empty: the state needs a design to be created, but the bindings work on the terminal rows
  // pushed below.
  const cd::CompiledDesign design;
  for (auto _ : state) {
    pp::GraphProjectionState projection = bench_state(design);
    projection.graph.terminal_occurrences.reserve(terminals);
    for (std::size_t i = 0; i < terminals; ++i) {
      jo::GraphTerminalOccurrence row;
      // Pads the index with zeros to twelve digits, so every id has the same 36 characters:
      // 1234567 becomes "000001234567". The min keeps the unsigned subtraction from wrapping if an
      // index ever had more than twelve digits.
      row.id = "019fd985-0000-7000-8000-" + std::string(12 - std::min<std::size_t>(12, num(i).size()), '0') + num(i);
      row.resolution_diagnostics = {std::string(pp::kUnresolvedBindingDiagnostic)};
      projection.graph.terminal_occurrences.push_back(std::move(row));
    }
    // The rows were pushed directly, without accounting for their text, so the figure is set by
    // hand to the middle of its range, where neither adding nor subtracting ordinary sizes can
    // wrap.
    projection.graph_string_bytes = UINT64_MAX / 2;
    pp::HierarchyBindingContext context;
    std::optional<AllocationScope> scope(std::in_place);
    const auto start = std::chrono::steady_clock::now();
    // The bound is on i + 1 because each binding also reads the following row. Steps of ten give
    // 200,000 bindings for 2,000,000 terminals, and the iteration time below covers all of them
    // together.
    for (std::size_t i = 0; i + 1 < terminals; i += 10) {
      // Row i is named by its id and its position, row i + 1 by its id alone, so that second
      // terminal has to be found from its text.
      auto bound = pp::project_hierarchy_terminal_binding(projection, context, "H",
                                                          projection.graph.terminal_occurrences[i].id, i,
                                                          projection.graph.terminal_occurrences[i + 1].id, {});
      if (!ok_or_skip(state, bound)) return;
    }
    state.SetIterationTime(seconds_since(start));
    report_heap(state, *scope);
    state.counters["bindings"] = static_cast<double>(projection.graph.hierarchy_terminal_bindings.size());
  }
}
BENCHMARK(BM_HierarchyTerminalBindings)->Arg(2'000'000)->Arg(4'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
