#include "design/internal/assembly_parts/sequencer.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "core/stage_probe.hpp"
#include "design/internal/assembly_parts/assembly_options.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/graphics_facts.hpp"
#include "design/internal/assembly_parts/hierarchy_extraction.hpp"
#include "design/internal/assembly_parts/managed_terminals.hpp"
#include "design/internal/assembly_parts/parent_interface_rows.hpp"
#include "design/internal/assembly_parts/public_assembly.hpp"
#include "design/internal/assembly_parts/sheet_entry_symbols.hpp"
#include "design/internal/assembly_parts/evidence/prepared_evidence_builders.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/products.hpp"
#include "design/internal/compiled_graph/compiled_graph.hpp"
#include "design/internal/compiled_net/compiled_net_copy.hpp"
#include "design/internal/components_parts/components_parts.hpp"
#include "design/internal/flattened/flattened.hpp"
#include "design/internal/physical_local/stage.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

constexpr std::string_view kSequencerPhase = "compiler_assembly";

struct StepContext {
  // The compiler's loaded design, only read; none for a compiler that holds no design.
  const source::LoadedDesign* design;
  bool allow_device_sheet_editing;
  CompileState& state;
  // The rows no later step reads are let go (see release_spent_rows), so a step may take over
  // the rows it is the last to read rather than copy them.
  bool release_spent = false;
  // Whether the result hands over the physical component interfaces; without them each is still
  // checked and charged.
  bool keep_interfaces = true;
  // Whether the compiled design goes to the native compilation alone, whose preparation reads
  // less of the logical local nets than the design's own writers (see release_spent_rows).
  bool native_only = false;
};

using StepFunction = DesignResult<void> (*)(StepContext&);

// The limits the steps after the second validation read.
const project::DesignLimits& step_limits(const CompileState& state) {
  return state.validated_limits ? *state.validated_limits : state.extraction.limits;
}

// One step of the hierarchy extraction, on the extraction the steps before it filled.
template <DesignResult<void> (*Extract)(const ExtractionSource&, HierarchyExtraction&)>
DesignResult<void> run_extraction_step(StepContext& context) {
  if (context.design == nullptr) return std::unexpected(compiler_assembly_invariant("compiler has no loaded design"));
  return Extract({*context.design, context.allow_device_sheet_editing, context.release_spent},
                 context.state.extraction);
}

evidence::PreparedEvidenceInput evidence_input(const CompileState& state) {
  const HierarchyExtraction& extraction = state.extraction;
  return {extraction.component_paths, extraction.sheet_inputs, extraction.logical_hierarchy,
          extraction.physical_hierarchy, extraction.limits};
}

DesignResult<void> run_prepared_component_bodies(StepContext& context) {
  return evidence::prepare_component_bodies(evidence_input(context.state), context.state.prepared_source_evidence);
}
DesignResult<void> run_active_source_pins(StepContext& context) {
  return evidence::prepare_active_source_pins(evidence_input(context.state), context.state.prepared_source_evidence);
}
DesignResult<void> run_prepared_repeat_keys(StepContext& context) {
  const evidence::PreparedEvidenceInput input = evidence_input(context.state);
  if (auto keys = evidence::prepare_repeat_keys(input, context.state.prepared_source_evidence); !keys) return keys;
  return evidence::prepare_channel_indices(input, context.state.prepared_source_evidence);
}

// The physical-local nets: every logical local net compiled in each physical occurrence of its
// document, after the checks that the occurrences line up with the documents they show.
DesignResult<void> run_physical_local_nets(StepContext& context) {
  CompileState& state = context.state;
  const HierarchyExtraction& extraction = state.extraction;
  const project::DesignLimits& limits = step_limits(state);
  const rows::PhysicalLocalOptions& options = *state.physical_local_options;
  if (options.effective_net_identifier_scope == 0) {
    return std::unexpected(invariant_failed(
        "physical_local", "physical-local options require a resolved effective net identifier scope"));
  }
  const auto& documents = extraction.physical_hierarchy.rows.documents;
  const auto& occurrences = extraction.physical_hierarchy.occurrences;
  bool aligned = documents.size() == occurrences.size();
  for (std::size_t k = 0; aligned && k < documents.size(); ++k) {
    const std::uint64_t logical = occurrences[k].logical_document;
    aligned = documents[k].ordinal == k && occurrences[k].ordinal == k &&
              logical < extraction.logical_hierarchy.documents.size() &&
              !extraction.logical_hierarchy.documents[logical].logical_document_id.empty() &&
              extraction.logical_hierarchy.documents[logical].logical_document_id == documents[k].logical_document_id;
  }
  if (!aligned) {
    return std::unexpected(
        invariant_failed("physical_local", "physical documents and occurrence ordinals are not aligned"));
  }
  const auto& bindings = extraction.component_paths.surviving_component_bindings;
  if (bindings.size() > limits.components) {
    return std::unexpected(limit_exceeded("physical_local", "component_bindings", bindings.size(), limits.components));
  }
  if (options.net_name_annotations.size() > limits.project_entries) {
    return std::unexpected(limit_exceeded("physical_local", "project_entries", options.net_name_annotations.size(),
                                          limits.project_entries));
  }
  const local_compile::LocalCompileResult& local = extraction.local_compile;
  std::vector<physical_local::PhysicalLocalNetEntry> entries;
  if (auto reserved = reserve_items(entries, std::max<std::uint64_t>(local.logical_local_nets.size(), 4),
                                    kSequencerPhase, "physical_local_logical_sources",
                                    local.logical_local_nets.size());
      !reserved) {
    return reserved;
  }
  std::uint64_t items = 0;
  for (std::size_t i = 0; i < local.logical_local_nets.size(); ++i) {
    const compiled_net::CompiledNet& net = local.logical_local_nets[i];
    if (core::add_wraps(items, net.active_items.size(), &items)) {
      return std::unexpected(arithmetic_overflow("physical_local", "compiled_net_projection", "checked_count"));
    }
    entries.push_back({&net, local.logical_local_net_documents.at(i)});
  }
  if (items > limits.endpoints) {
    return std::unexpected(limit_exceeded("physical_local", "endpoints", items, limits.endpoints));
  }
  auto stage = physical_local::run_physical_local_stage(
      {extraction.logical_hierarchy, extraction.physical_hierarchy, bindings, options, entries,
       local.compiled_net_totals.total_generated_string_bytes, local.compiled_net_totals.name_resolution_candidate_tests},
      limits);
  if (!stage) return platform::forward_error(stage);
  state.physical_local_nets = std::move(stage->nets);
  return {};
}

DesignResult<void> run_inter_sheet_integration(StepContext& context) {
  CompileState& state = context.state;
  const HierarchyExtraction& extraction = state.extraction;
  if (!extraction.aggregate_model) {
    return std::unexpected(compiler_assembly_invariant("inter-sheet aggregate model is absent"));
  }
  auto integrated = integrate_inter_sheet(
      {extraction.logical_hierarchy, extraction.physical_hierarchy, extraction.sheet_inputs,
       *extraction.aggregate_model, state.physical_local_options->effective_net_identifier_scope, step_limits(state)},
      state.physical_local_nets);
  if (!integrated) return platform::forward_error(integrated);
  state.inter_sheet = std::move(*integrated);
  return {};
}

DesignResult<void> run_flatten_connectivity(StepContext& context) {
  CompileState& state = context.state;
  auto flat = flattened::flatten_connectivity(step_limits(state), state.physical_local_nets,
                                              state.inter_sheet->inter_sheet_nets,
                                              state.inter_sheet->scalar.merge_relations,
                                              state.extraction.options->effective_hierarchy_mode);
  if (!flat) return platform::forward_error(flat);
  state.flattened = std::move(*flat);
  return {};
}

DesignResult<void> run_name_flattened_nets(StepContext& context) {
  CompileState& state = context.state;
  const project::ProjectOptions& options = *state.extraction.options;
  return flattened::name_flattened_nets(
      step_limits(state), *state.flattened, state.physical_local_nets, state.inter_sheet->inter_sheet_nets,
      {static_cast<std::uint32_t>(options.channel_room_naming_style), options.name_nets_hierarchically},
      state.physical_local_options->net_name_annotations);
}

// The pin counts of every component row from its body evidence, and the duplicate pins the
// evidence dropped. The placed pins find their signals through the named flat groups.
DesignResult<void> run_component_pin_designators(StepContext& context) {
  CompileState& state = context.state;
  if (!state.flattened || !state.inter_sheet) {
    return std::unexpected(compiler_assembly_invariant("flattened connectivity is absent"));
  }
  HierarchyExtraction& extraction = state.extraction;
  components_parts::ComponentSignalGroups groups;
  if (auto reserved = reserve_items(groups, state.flattened->groups.size(), kSequencerPhase,
                                    "component_signal_groups");
      !reserved) {
    return reserved;
  }
  // The groups are read in place: the step ends before anything changes them.
  for (const flattened::FlatGroup& group : state.flattened->groups) groups.emplace_back(group.sources);
  const local_compile::LocalCompileResult& local = extraction.local_compile;
  const components_parts::ComponentSignalInput signals{state.physical_local_nets,
                                                        state.inter_sheet->inter_sheet_nets,
                                                        local.logical_local_nets,
                                                        local.logical_local_net_documents,
                                                        local.removed_pin_signals,
                                                        extraction.physical_hierarchy.rows.documents,
                                                        state.flattened->group_source_positions};
  components_parts::ComponentPathsResult& components = extraction.component_paths;
  // The signal tables and the pin index are kept for the signal indexes and the interfaces: the
  // nets, pins and sheets they view stand unchanged until those steps have run.
  auto indexes = components_parts::index_component_flat_signals(signals, &groups);
  if (!indexes) return platform::forward_error(indexes);
  state.component_signal_indexes = std::move(*indexes);
  auto pins = components_parts::ComponentPinIndex::build(extraction.sheet_inputs);
  if (!pins) return platform::forward_error(pins);
  state.component_pin_index = std::move(*pins);
  auto duplicates = components_parts::project_component_pin_designators(
      {signals, &groups, components.collapsed_component_pin_rows, extraction.sheet_inputs,
       extraction.logical_hierarchy.documents, step_limits(state)},
      *state.component_signal_indexes, *state.component_pin_index, components.collapsed_component_rows);
  if (!duplicates) return platform::forward_error(duplicates);
  state.component_duplicate_pin_ids = std::move(*duplicates);
  return {};
}

// The copies the duplicate pins change for the publication: the physical-local nets first, then
// the inter-sheet nets; the state keeps its own lists for the steps after it. Without a dropped
// pin the managed terminals change nothing and the publication reads the state's lists in place.
DesignResult<void> run_compiled_net_copies(StepContext& context) {
  CompileState& state = context.state;
  if (!state.inter_sheet) return std::unexpected(compiler_assembly_invariant("inter-sheet nets are absent"));
  if (state.component_duplicate_pin_ids.empty()) return {};
  auto physical = compiled_net::copy_compiled_nets(state.physical_local_nets);
  if (!physical) return platform::forward_error(physical);
  auto links = compiled_net::copy_compiled_nets(state.inter_sheet->inter_sheet_nets);
  if (!links) return platform::forward_error(links);
  state.published_physical_nets = std::move(*physical);
  state.published_link_nets = std::move(*links);
  return {};
}

DesignResult<void> run_managed_terminals(StepContext& context) {
  CompileState& state = context.state;
  std::span<compiled_net::CompiledNet> nets;
  if (state.published_physical_nets) nets = *state.published_physical_nets;
  auto removed = collect_managed_terminals(nets, state.component_duplicate_pin_ids);
  if (!removed) return platform::forward_error(removed);
  state.duplicate_publication_terminal_ids = std::move(*removed);
  return {};
}

DesignResult<void> run_managed_pin_items(StepContext& context) {
  CompileState& state = context.state;
  if (!state.published_link_nets) return {};
  for (compiled_net::CompiledNet& net : *state.published_link_nets) {
    if (auto split = split_managed_pin_items(net, state.component_duplicate_pin_ids,
                                             state.duplicate_publication_terminal_ids);
        !split) {
      return split;
    }
  }
  return {};
}

// The flat nets published from the named groups, read from the copies the duplicate pins
// changed or else from the state's own lists; the copies go with the step.
DesignResult<void> run_publish_flattened_nets(StepContext& context) {
  CompileState& state = context.state;
  const HierarchyExtraction& extraction = state.extraction;
  if (!state.flattened || !extraction.options || !state.inter_sheet) {
    return std::unexpected(compiler_assembly_invariant("flattened connectivity is absent"));
  }
  auto entries = build_sheet_entry_symbol_rows(extraction.logical_hierarchy, extraction.sheet_inputs);
  if (!entries) return platform::forward_error(entries);
  state.sheet_entry_symbol_rows = std::move(*entries);
  // No stage of this build records the harness members that link rows carry, so no harness
  // trace is planned.
  flattened::PublicationContext publication{extraction.physical_hierarchy.rows.documents,
                                            extraction.physical_hierarchy.rows.sheet_symbols,
                                            state.sheet_entry_symbol_rows, &*extraction.options, nullptr};
  const std::span<const compiled_net::CompiledNet> physical =
      state.published_physical_nets ? *state.published_physical_nets : state.physical_local_nets;
  // The publication is the last to read the physical-local nets' naming facts and the groups (see
  // release_spent_rows): when it reads the state's own list, it lets them go as it goes.
  if (context.release_spent && !state.published_physical_nets) publication.spent_physical_nets = state.physical_local_nets;
  const std::span<const compiled_net::CompiledNet> links =
      state.published_link_nets ? *state.published_link_nets : state.inter_sheet->inter_sheet_nets;
  auto published = flattened::publish_flattened_nets(*state.flattened, physical, links, publication, step_limits(state));
  // Read from copies, the publication let go of nothing of the state's own list: its naming facts
  // go here.
  if (context.release_spent && published && publication.spent_physical_nets.empty()) {
    for (compiled_net::CompiledNet& net : state.physical_local_nets) compiled_net::release_naming_facts(net);
  }
  state.published_physical_nets.reset();
  state.published_link_nets.reset();
  return published;
}

// The tables through which every placed pin finds its signals, owner net and room. The tables the
// pin designators built are taken on, their flat signals taken anew from the inter-sheet nets.
DesignResult<void> run_component_signal_indexes(StepContext& context) {
  CompileState& state = context.state;
  if (!state.inter_sheet) return std::unexpected(compiler_assembly_invariant("inter-sheet nets are absent"));
  if (state.component_signal_indexes) {
    return components_parts::retake_inter_sheet_flat_signals(*state.component_signal_indexes,
                                                             state.inter_sheet->inter_sheet_nets);
  }
  const local_compile::LocalCompileResult& local = state.extraction.local_compile;
  auto indexes = components_parts::index_component_flat_signals(
      {state.physical_local_nets, state.inter_sheet->inter_sheet_nets, local.logical_local_nets,
       local.logical_local_net_documents, local.removed_pin_signals,
       state.extraction.physical_hierarchy.rows.documents});
  if (!indexes) return platform::forward_error(indexes);
  state.component_signal_indexes = std::move(*indexes);
  return {};
}

// The interface of every physical component, built from the records the component paths left;
// its texts start the compile's own count of generated-string bytes.
DesignResult<void> run_physical_component_interfaces(StepContext& context) {
  CompileState& state = context.state;
  if (!state.component_signal_indexes) {
    return std::unexpected(compiler_assembly_invariant("component signal indexes are absent"));
  }
  std::vector<components_parts::PhysicalComponentInterface> records =
      std::move(state.extraction.component_paths.physical_component_interfaces);
  state.extraction.component_paths.physical_component_interfaces.clear();
  // The pin index the pin designators built from the same sheets, else one built here; it goes
  // with the step.
  std::optional<components_parts::ComponentPinIndex> pins = std::move(state.component_pin_index);
  state.component_pin_index.reset();
  if (!pins) {
    auto built = components_parts::ComponentPinIndex::build(state.extraction.sheet_inputs);
    if (!built) return platform::forward_error(built);
    pins = std::move(*built);
  }
  // An interface's parts and evidence view the sheets and nets that go before the result is
  // handed on, and nothing reads them after this step: a caller that keeps only the result keeps
  // only the pins each interface owns, and a caller that takes no interface keeps none.
  using components_parts::InterfaceEvidence;
  const InterfaceEvidence evidence = !context.keep_interfaces ? InterfaceEvidence::Counted
                                     : context.release_spent  ? InterfaceEvidence::Released
                                                              : InterfaceEvidence::Kept;
  auto interfaces = components_parts::build_physical_component_interfaces(
      std::move(records),
      {state.extraction.sheet_inputs, state.extraction.logical_hierarchy.documents, *state.component_signal_indexes,
       step_limits(state), *pins},
      evidence);
  if (!interfaces) return platform::forward_error(interfaces);
  state.physical_component_interfaces = std::move(interfaces->physical_component_interfaces);
  state.stage_generated_string_bytes = interfaces->stage_generated_string_bytes;
  return {};
}

// The public rows of the compiled design, from everything the steps before left in the state.
DesignResult<void> run_public_design(StepContext& context) {
  CompileState& state = context.state;
  const source::LoadedDesign* design = context.design;
  if (design == nullptr) return std::unexpected(compiler_assembly_invariant("compiler has no loaded design"));
  auto compiled = assemble_public_design(*design, state, step_limits(state), context.release_spent);
  if (!compiled) return platform::forward_error(compiled);
  state.compiled_design = std::move(*compiled);
  return {};
}

DesignResult<void> run_assembly_options(StepContext& context) {
  CompileState& state = context.state;
  if (!state.extraction.options) {
    return std::unexpected(compiler_assembly_invariant("assembly project options are absent"));
  }
  if (context.design == nullptr) return std::unexpected(compiler_assembly_invariant("compiler has no loaded design"));
  auto options = build_physical_local_options(*context.design, *state.extraction.options,
                                              std::move(state.extraction.harness_repeat_bindings));
  state.extraction.harness_repeat_bindings.clear();
  if (!options) return platform::forward_error(options);
  state.physical_local_options = std::move(*options);
  return {};
}

DesignResult<void> run_second_limit_validation(StepContext& context) {
  auto validated = project::validate_design_limits(context.state.extraction.limits);
  if (!validated) return platform::forward_error(validated);
  context.state.validated_limits = *validated;
  return {};
}

// The parent interfaces of every harness sheet entry of a placed symbol, read from the
// physical-local nets and the inter-sheet links; their texts join the compile's generated
// strings and their references the evidence.
DesignResult<void> run_parent_interface_rows(StepContext& context) {
  CompileState& state = context.state;
  const HierarchyExtraction& extraction = state.extraction;
  const source::LoadedDesign* design = context.design;
  if (design == nullptr) return std::unexpected(compiler_assembly_invariant("compiler has no loaded design"));
  if (!extraction.aggregate_model) {
    return std::unexpected(compiler_assembly_invariant("inter-sheet aggregate model is absent"));
  }
  if (!state.inter_sheet) return std::unexpected(compiler_assembly_invariant("inter-sheet nets are absent"));
  auto occurrences = collect_harness_interface_occurrences(extraction.aggregate_model->harness_relations);
  if (!occurrences) return platform::forward_error(occurrences);
  // No stage of this build records the harness members that link rows carry (as for the
  // publication), so the rows hold no projections onto child nets.
  const ParentInterfaceInput input{design,
                                   extraction.logical_hierarchy.documents,
                                   extraction.physical_hierarchy.rows.documents,
                                   extraction.physical_hierarchy.rows.sheet_symbols,
                                   *occurrences,
                                   state.physical_local_nets,
                                   state.inter_sheet->inter_sheet_nets,
                                   nullptr,
                                   step_limits(state)};
  ParentInterfaceTotals totals;
  totals.generated_string_bytes = state.stage_generated_string_bytes;
  if (auto built = build_parent_interface_rows(input, totals); !built) return built;
  state.prepared_source_evidence.parent_interface_rows = std::move(totals.parent_interfaces);
  state.prepared_source_evidence.parent_interface_reference_count = totals.cross_references;
  state.stage_generated_string_bytes = totals.generated_string_bytes;
  return {};
}

// The references of the compiled design and of the parent interfaces, within the ceiling of
// the compile.
DesignResult<void> run_cross_reference_count(StepContext& context) {
  CompileState& state = context.state;
  if (!state.compiled_design) return std::unexpected(compiler_assembly_invariant("compiled design is absent"));
  auto counted = compiled_design::count_compiled_design_cross_references(*state.compiled_design, state.compiled_net_text_bytes);
  if (!counted) return platform::forward_error(counted);
  std::uint64_t total = 0;
  if (core::add_wraps(*counted, state.prepared_source_evidence.parent_interface_reference_count, &total)) {
    return std::unexpected(compiler_assembly_invariant("prepared reference count overflow"));
  }
  const std::uint64_t ceiling = step_limits(state).total_cross_references;
  if (total > ceiling) return std::unexpected(limit_exceeded(kSequencerPhase, "total_cross_references", total, ceiling));
  state.cross_references = total;
  return {};
}

DesignResult<void> run_physical_graphics_facts(StepContext& context) {
  CompileState& state = context.state;
  if (!state.compiled_design) return std::unexpected(compiler_assembly_invariant("compiled design is absent"));
  const project::ProjectOptions& options = state.compiled_design->options;
  auto facts = collect_physical_graphics_facts(state.extraction.logical_hierarchy, state.extraction.physical_hierarchy,
                                               options.auto_sheet_numbering, options.allow_device_sheet_editing);
  if (!facts) return platform::forward_error(facts);
  state.prepared_page_graphics = std::move(*facts);
  return {};
}

DesignResult<void> run_compile_diagnostics(StepContext& context) {
  CompileState& state = context.state;
  if (!state.compiled_design) return std::unexpected(compiler_assembly_invariant("compiled design is absent"));
  const project::DesignLimits& limits = step_limits(state);
  return collect_compile_diagnostics(state.compiled_design->diagnostics, state.graph_diagnostics, limits.diagnostics,
                                     limits.diagnostic_bytes);
}

DesignResult<void> run_compiled_design_json_limits(StepContext& context) {
  if (!context.state.compiled_design) {
    return std::unexpected(compiler_assembly_invariant("compiled design is absent"));
  }
  return compiled_design::check_compiled_design_json_limits(*context.state.compiled_design, false, true,
                                                            step_limits(context.state),
                                                            &context.state.compiled_design_json_string_bytes,
                                                            std::move(context.state.compiled_net_text_bytes));
}

// One body per placed part of a component, as the component paths resolved it. `take`: the rows
// are let go once the bodies are made, so the bodies take over their own texts rather than copy
// them beside the rows into the projection.
DesignResult<std::vector<compiled_graph::projection::ComponentBody>> projection_component_bodies(
    components_parts::ComponentPathsResult& paths, bool take) {
  std::vector<compiled_graph::projection::ComponentBody> bodies;
  if (!platform::try_allocating([&] {
    bodies.reserve(paths.component_occurrence_rows.size());
    for (components_parts::ComponentOccurrenceRow& row : paths.component_occurrence_rows) {
      // The rows carry no display mode: a body is drawn in its normal mode.
      bodies.push_back({take ? std::move(row.component_id) : row.component_id,
                        take ? std::move(row.logical_document_id) : row.logical_document_id,
                        take ? std::move(row.physical_document_id) : row.physical_document_id,
                        take ? std::move(row.unique_id) : row.unique_id,
                        take ? std::move(row.source_designator) : row.source_designator, row.designator,
                        take ? std::move(row.designator) : row.designator, row.current_part_id, 0});
    }
  })) {
    return std::unexpected(
        allocation_failed(kSequencerPhase, "graph_component_bodies", paths.component_occurrence_rows.size()));
  }
  return bodies;
}

// The sheet number and page marks of each physical document, as the graph reads them.
DesignResult<compiled_graph::projection::RealizedPageSheetNumbers> projection_sheet_numbers(
    const PreparedPageGraphicsMap& graphics) {
  compiled_graph::projection::RealizedPageSheetNumbers numbers;
  if (!platform::try_allocating([&] {
    numbers.reserve(graphics.size());
    for (const auto& [document, page] : graphics) {
      numbers.try_emplace(document, compiled_graph::projection::RealizedPageSheetNumber{
                                        page.sheet_number, page.page_mark, page.document_mark});
    }
  })) {
    return std::unexpected(allocation_failed(kSequencerPhase, "realized_page_sheet_number", graphics.size()));
  }
  return numbers;
}

// The compiled schematic graph of the design; its references join the compile's within the
// same ceiling, its diagnostics wait for the closing steps.
DesignResult<void> run_schematic_graph_projection(StepContext& context) {
  CompileState& state = context.state;
  if (!state.compiled_design) return std::unexpected(compiler_assembly_invariant("compiled design is absent"));
  const source::LoadedDesign* design = context.design;
  if (design == nullptr) return std::unexpected(compiler_assembly_invariant("compiler has no loaded design"));
  auto bodies = projection_component_bodies(state.extraction.component_paths, context.release_spent);
  if (!bodies) return platform::forward_error(bodies);
  // The bodies were the component rows' last reader: a caller that keeps only the result lets
  // them go before the projection, the compile's largest step, runs.
  if (context.release_spent) state.extraction.component_paths = {};
  auto numbers = projection_sheet_numbers(state.prepared_page_graphics);
  if (!numbers) return platform::forward_error(numbers);
  const project::DesignLimits& limits = step_limits(state);
  auto projected = compiled_graph::projection::project_compiled_schematic_graph(
      *design, *state.compiled_design, *bodies, state.compiled_design_json_string_bytes, limits, &*numbers);
  if (!projected) return platform::forward_error(projected);
  std::uint64_t total = 0;
  if (core::add_wraps(state.cross_references, projected->cross_references, &total)) {
    return std::unexpected(compiler_assembly_invariant("realized page context reference count overflow"));
  }
  const std::uint64_t ceiling = limits.total_cross_references;
  if (total > ceiling) return std::unexpected(limit_exceeded(kSequencerPhase, "total_cross_references", total, ceiling));
  state.cross_references = total;
  state.schematic_graph = std::move(projected->graph);
  state.physical_page_metadata = std::move(projected->physical_page_metadata);
  state.realized_page_contexts = std::move(projected->realized_page_contexts);
  state.graph_diagnostics = std::move(projected->diagnostics);
  state.graph_generated_string_bytes = projected->generated_string_bytes;
  return {};
}

DesignResult<void> run_final_string_check(StepContext& context) {
  CompileState& state = context.state;
  std::uint64_t total = state.stage_generated_string_bytes;
  if (core::add_wraps(total, state.graph_generated_string_bytes, &total) ||
      core::add_wraps(total, state.prepared_source_evidence.retained_string_count, &total)) {
    return std::unexpected(compiler_assembly_invariant("physical interface retained-string count overflow"));
  }
  const std::uint64_t ceiling = step_limits(state).total_generated_string_bytes;
  if (total > ceiling) return std::unexpected(limit_exceeded("compiler", "total_generated_string_bytes", total, ceiling));
  state.stage_generated_string_bytes = total;
  return {};
}

// Every step in order with the function that runs it. The hierarchy extraction's steps come
// first; a run of them alone is `extract_hierarchy`.
constexpr std::array<std::pair<CompileStep, StepFunction>, kCompileStepCount> kSteps = {{
    {CompileStep::CompileOptions, &run_extraction_step<&resolve_compile_options>},
    {CompileStep::LogicalHierarchy, &run_extraction_step<&extract_logical_hierarchy>},
    {CompileStep::PhysicalHierarchy, &run_extraction_step<&extract_physical_hierarchy>},
    {CompileStep::SheetInputs, &run_extraction_step<&extract_sheet_inputs>},
    {CompileStep::MultipartDesignators, &run_extraction_step<&extract_multipart_designators>},
    {CompileStep::DocumentAggregates, &run_extraction_step<&extract_document_aggregates>},
    {CompileStep::EffectiveNetScope, &run_extraction_step<&extract_effective_net_scope>},
    {CompileStep::LocalNets, &run_extraction_step<&extract_local_nets>},
    {CompileStep::ComponentPaths, &run_extraction_step<&extract_component_paths>},
    {CompileStep::PreparedComponentBodies, &run_prepared_component_bodies},
    {CompileStep::ActiveSourcePins, &run_active_source_pins},
    {CompileStep::PreparedRepeatKeys, &run_prepared_repeat_keys},
    {CompileStep::AssemblyOptions, &run_assembly_options},
    {CompileStep::SecondLimitValidation, &run_second_limit_validation},
    {CompileStep::PhysicalLocalNets, &run_physical_local_nets},
    {CompileStep::InterSheetIntegration, &run_inter_sheet_integration},
    {CompileStep::FlattenConnectivity, &run_flatten_connectivity},
    {CompileStep::NameFlattenedNets, &run_name_flattened_nets},
    {CompileStep::ComponentPinDesignators, &run_component_pin_designators},
    {CompileStep::CompiledNetCopies, &run_compiled_net_copies},
    {CompileStep::ManagedTerminals, &run_managed_terminals},
    {CompileStep::ManagedPinItems, &run_managed_pin_items},
    {CompileStep::ComponentSignalIndexes, &run_component_signal_indexes},
    {CompileStep::PhysicalComponentInterfaces, &run_physical_component_interfaces},
    {CompileStep::PublishFlattenedNets, &run_publish_flattened_nets},
    {CompileStep::PublicDesign, &run_public_design},
    {CompileStep::ParentInterfaceRows, &run_parent_interface_rows},
    {CompileStep::CrossReferenceCount, &run_cross_reference_count},
    {CompileStep::CompiledDesignJsonLimits, &run_compiled_design_json_limits},
    {CompileStep::PhysicalGraphicsFacts, &run_physical_graphics_facts},
    {CompileStep::SchematicGraphProjection, &run_schematic_graph_projection},
    {CompileStep::CompileDiagnostics, &run_compile_diagnostics},
    {CompileStep::StageResult, &run_final_string_check},
}};

// Lets go of the rows no step after `step` reads, so that the later steps, the graph projection
// above all, run beside what the compile still needs rather than beside every row it made. The
// rows released here hold no views the later steps or the result read.
void release_spent_rows(CompileStep step, CompileState& state, bool native_only) {
  HierarchyExtraction& extraction = state.extraction;
  switch (step) {
    case CompileStep::LocalNets:
      // Every later step reads the compiled nets, none the documents' connectivity they came from.
      platform::release_room(extraction.local_compile.documents);
      break;
    case CompileStep::PreparedRepeatKeys:
      // The local nets were the last to read the sheets' wires, junctions, port segments, labels
      // and compile masks, the component paths the masks, and the source evidence the pins'
      // handles; the later steps read only the sheets' components and pins.
      for (sources::SheetInput& input : extraction.sheet_inputs) {
        local_scalar::LocalScalarSources& scalar = input.local_scalar_source;
        platform::release_room(scalar.pin_source_handles);
        platform::release_room(scalar.wires);
        platform::release_room(scalar.junctions);
        platform::release_room(scalar.port_segments);
        platform::release_room(scalar.named_items);
        platform::release_room(scalar.compile_masks);
      }
      break;
    case CompileStep::ComponentPaths:
      // An interface is built from its parts and the bytes its texts were charged; nothing reads
      // the texts themselves, which would otherwise stand until the interfaces are built.
      for (components_parts::PhysicalComponentInterface& interface :
           extraction.component_paths.physical_component_interfaces) {
        components_parts::PhysicalComponentInterface kept;
        kept.parts = std::move(interface.parts);
        kept.metadata_size = interface.metadata_size;
        interface = std::move(kept);
      }
      break;
    case CompileStep::PhysicalLocalNets:
      // The logical nets were named, and their objects visited, for the physical ones; the later
      // steps read only their rows, names and documents.
      for (compiled_net::CompiledNet& net : extraction.local_compile.logical_local_nets) {
        compiled_net::release_naming_facts(net);
      }
      break;
    case CompileStep::InterSheetIntegration:
      // The union of the physical nets served the integration alone, and no step reads the
      // harness link contexts; the link rows of both kinds moved into the inter-sheet nets.
      if (state.inter_sheet) {
        platform::release_room(state.inter_sheet->scalar.closure);
        platform::release_room(state.inter_sheet->scalar.link_rows);
        platform::release_room(state.inter_sheet->aggregate.links);
        platform::release_room(state.inter_sheet->aggregate.harness_link_contexts);
      }
      break;
    case CompileStep::FlattenConnectivity:
      // The flattening was the scalar merge relations' only reader: its groups and merge events
      // hold their own copies of what it took from them.
      if (state.inter_sheet) platform::release_room(state.inter_sheet->scalar.merge_relations);
      break;
    case CompileStep::ManagedPinItems:
      platform::release_room(state.component_duplicate_pin_ids);
      platform::release_room(state.duplicate_publication_terminal_ids);
      break;
    case CompileStep::PublishFlattenedNets:
      // The publication was the last to read how the physical-local nets were named and joined
      // (their naming facts went with it, see run_publish_flattened_nets); the public rows and
      // parent interfaces read their rows, names and documents. It was the inter-sheet nets' last
      // reader too: the public rows read only the integration's counts, and the parent interface
      // rows read link nets only through harness members, which no stage of this build records
      // (see run_parent_interface_rows).
      if (state.inter_sheet) platform::release_room(state.inter_sheet->inter_sheet_nets);
      // The published list was made at the most rows it could reach and is the public rows' last
      // input. A tight copy would stand beside it at once, above the step's own peak, so one is
      // made only when the spare room is larger than the list; a list that cannot be moved into a
      // tight one keeps its room.
      if (state.flattened) {
        // The groups and their merges were read by the publication last (which emptied each group
        // as it was done with it, when it read the state's own nets); the public rows read only
        // what it published and its counts.
        platform::release_room(state.flattened->groups);
        platform::release_room(state.flattened->merge_events);
        std::vector<compiled_net::CompiledNet>& published = state.flattened->published_nets;
        // The public rows read none of the interface objects a flat net visited.
        for (compiled_net::CompiledNet& net : published) compiled_net::release_naming_facts(net);
        if (published.capacity() - published.size() > published.size()) {
          (void)platform::try_allocating([&] { published.shrink_to_fit(); });
        }
      }
      break;
    case CompileStep::PhysicalComponentInterfaces:
      // The interfaces kept only their pins (see run_physical_component_interfaces).
      state.component_signal_indexes.reset();
      // The interfaces were the last to read the sheets' components and pins (the rest of each
      // sheet's scalar source went after the repeat keys) and their parameters, the collapsed pins
      // and the bindings; of each sheet the public rows read only its aggregate source.
      for (sources::SheetInput& input : extraction.sheet_inputs) {
        platform::release_room(input.local_scalar_source);
        platform::release_room(input.component_sheet_parameters);
        platform::release_room(input.sheet_symbol_parameters);
      }
      platform::release_room(extraction.component_paths.collapsed_component_pin_rows);
      platform::release_room(extraction.component_paths.surviving_component_bindings);
      platform::release_room(extraction.local_compile.removed_pin_signals);
      platform::release_room(extraction.local_compile.logical_local_net_documents);
      break;
    case CompileStep::PublicDesign:
      // The public rows took the texts of the flat and logical local nets; the extracted sources
      // were let go within the step (see assemble_public_design).
      state.flattened.reset();
      platform::release_room(state.sheet_entry_symbol_rows);
      platform::release_room(extraction.local_compile);
      break;
    case CompileStep::ParentInterfaceRows:
      platform::release_room(state.physical_local_nets);
      state.inter_sheet.reset();
      state.physical_local_options.reset();
      platform::release_room(extraction.multipart_designators);
      platform::release_room(extraction.harness_repeat_bindings);
      extraction.aggregate_model.reset();
      extraction.net_scope.reset();
      platform::release_room(extraction.diagnostics);
      break;
    case CompileStep::CompiledDesignJsonLimits:
      // The limits were the last to read the logical local nets whole. The graph reads none of
      // them, and of a design bound for the native compilation alone its preparation reads no
      // terminal or endpoint of them, nor an item's id (its source trace matches items by their
      // other texts): their long ids would otherwise stand through the graph's peak.
      if (native_only && state.compiled_design) {
        std::vector<compiled_design::CompiledNetRow>& nets = state.compiled_design->nets;
        compiled_design::drop_terminals_and_endpoints(nets, compiled_net::kLogicalLocalScope);
        (void)compiled_design::drop_item_ids(nets, {compiled_net::kLogicalLocalScope});
      }
      break;
    case CompileStep::PhysicalGraphicsFacts:
      // The page graphics were the hierarchies' last reader: the graph projection reads the
      // compiled design's rows of the documents and sheet symbols instead.
      platform::release_room(extraction.logical_hierarchy);
      platform::release_room(extraction.physical_hierarchy);
      break;
    default:
      break;
  }
}

// Whether a refusal of `step` waits for the flat publication after it. The signal indexes and the
// component interfaces run ahead of the publication so that what only they read, the sheets'
// components and pins above all, is let go before the publication's peak. Neither reads what the
// publication writes nor writes what it reads, and each keeps its own counts, so only which
// refusal comes first could change: a design both refuse is refused as the publication refuses it.
bool refusal_waits_for_publication(CompileStep step) {
  return step == CompileStep::ComponentSignalIndexes || step == CompileStep::PhysicalComponentInterfaces;
}

// The hierarchy extraction's steps: the first of the table, up to the component paths.
constexpr std::size_t kExtractionStepCount = static_cast<std::size_t>(CompileStep::ComponentPaths);
static_assert(kSteps[kExtractionStepCount - 1].first == CompileStep::ComponentPaths);

// Every step in order on a new state; `release_spent`: rows are let go once no later step reads
// them, for a caller that keeps only the result; `keep_interfaces`: the result hands over the
// physical component interfaces.
DesignResult<CompileRun> run_steps(const Compiler& compiler, bool allow_device_sheet_editing, bool release_spent,
                                   bool keep_interfaces, bool native_only = false) {
  CompileRun run;
  CompileState& state = run.state;
  if (auto reserved = reserve_items(state.steps, kCompileStepCount, kSequencerPhase, "compile_steps"); !reserved) {
    return platform::forward_error(reserved);
  }
  StepContext context{compiler.loaded_design(), allow_device_sheet_editing, state, release_spent, keep_interfaces,
                      native_only};
  // The refusal of a step that runs ahead of the publication, held until the publication ran; the
  // waiting steps after it do not run.
  DesignResult<void> held_refusal;
  for (const auto& [step, function] : kSteps) {
    const bool waits = refusal_waits_for_publication(step);
    if (waits && !held_refusal) continue;
    const core::StageScope measured(compile_step_stage(step));
    auto ran = function(context);
    if (!ran && waits) {
      held_refusal = std::move(ran);
      continue;
    }
    if (!ran) return platform::forward_error(ran);
    if (!held_refusal) return platform::forward_error(held_refusal);
    state.steps.push_back(step);
    if (release_spent) release_spent_rows(step, state, native_only);
  }
  if (!state.compiled_design) {
    return std::unexpected(compiler_assembly_invariant("successful compilation did not publish a compiled design"));
  }
  if (!state.schematic_graph) {
    return std::unexpected(compiler_assembly_invariant("successful compilation did not project a schematic graph"));
  }
  run.result = StageResult{std::move(*state.compiled_design),
                           std::move(*state.schematic_graph),
                           std::move(state.physical_page_metadata),
                           std::move(state.realized_page_contexts),
                           std::move(state.physical_component_interfaces),
                           std::move(state.prepared_source_evidence),
                           {},
                           state.stage_generated_string_bytes};
  state.compiled_design.reset();
  return run;
}

}  // namespace

DesignResult<void> run_compile_step(CompileStep step, const Compiler& compiler, bool allow_device_sheet_editing,
                                    CompileState& state) {
  StepContext context{compiler.loaded_design(), allow_device_sheet_editing, state};
  for (const auto& [listed, function] : kSteps) {
    if (listed == step) return function(context);
  }
  return std::unexpected(compiler_assembly_invariant("unknown compile step"));
}

DesignResult<HierarchyExtraction> extract_hierarchy(const source::LoadedDesign& design,
                                                    bool allow_device_sheet_editing) {
  CompileState state;
  StepContext context{&design, allow_device_sheet_editing, state};
  for (const auto& [step, function] : std::span(kSteps).first<kExtractionStepCount>()) {
    const core::StageScope measured(compile_step_stage(step));
    if (auto ran = function(context); !ran) return platform::forward_error(ran);
  }
  return std::move(state.extraction);
}

DesignResult<CompileRun> run_compile_stages(const Compiler& compiler, bool allow_device_sheet_editing) {
  return run_steps(compiler, allow_device_sheet_editing, false, true);
}

DesignResult<StageResult> run_all_compile_stages(const Compiler& compiler, bool allow_device_sheet_editing) {
  auto run = run_steps(compiler, allow_device_sheet_editing, true, true);
  if (!run) return platform::forward_error(run);
  return std::move(run->result);
}

DesignResult<StageResult> run_compile_stages_for_compiler(const Compiler& compiler, bool allow_device_sheet_editing) {
  auto run = run_steps(compiler, allow_device_sheet_editing, true, false);
  if (!run) return platform::forward_error(run);
  return std::move(run->result);
}

DesignResult<StageResult> run_compile_stages_for_native_compilation(const Compiler& compiler,
                                                                    bool allow_device_sheet_editing) {
  auto run = run_steps(compiler, allow_device_sheet_editing, true, false, true);
  if (!run) return platform::forward_error(run);
  return std::move(run->result);
}

}  // namespace norvex::design::internal::assembly_parts
