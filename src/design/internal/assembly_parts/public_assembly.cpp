/*
 * Turns the finished state of a compile into the public design: documents, sheet symbols,
 * components, nets, link groups, diagnostics and summary. assemble_public_design drives the work,
 * calling the row builders in turn and passing one text budget from builder to builder. The order
 * follows what each step reads, as the net rows need the public component rows and their index.
 * When the caller gives up spent input, component texts are moved instead of copied and sources
 * are released once their last reader is done. A failed step returns its error at once and no
 * design comes out.
 */
#include "design/internal/assembly_parts/public_assembly.hpp"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/public_design.hpp"
#include "design/internal/assembly_parts/public_physical_rows.hpp"
#include "design/internal/assembly_parts/public_rows/compile_summary.hpp"
#include "design/internal/assembly_parts/public_rows/harness_bundles.hpp"
#include "design/internal/assembly_parts/public_rows/published_nets.hpp"
#include "design/internal/budget.hpp"
#include "design/model.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

constexpr std::string_view kAssemblyPhase = "compiler_assembly";

// Narrows a compile count to the signed type of the public rows. The comparison is made in
// unsigned 64 bits before the cast, so 9223372036854775807 passes and one more is an invariant
// error instead of turning negative.
DesignResult<std::int64_t> public_count(std::uint64_t value) {
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invariant_failed(kAssemblyPhase, "compiled count is outside Int64"));
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace

namespace {

// Kind codes of components that a bill of materials leaves out: graphical, net tie without
// BOM, standard without BOM.
bool excluded_from_bom(std::uint64_t kind_code) { return kind_code == 2 || kind_code == 4 || kind_code == 5; }

}  // namespace

// Gives one row per logical document, in the order given. sheet_inputs and logical_net_counts are
// matched to documents by position and may be shorter: a document past the end of the first gets
// no ports or harness bundles, one past the end of the second a net count of 0. With three
// documents and two sheet inputs, the third row still appears with its ids and paths.
DesignResult<std::vector<compiled_design::CompiledLogicalDocumentRow>> build_public_logical_documents(
    std::span<const logical_hierarchy::LogicalDocument> documents, const std::vector<sources::SheetInput>& sheet_inputs,
    std::span<const std::uint64_t> logical_net_counts, public_rows::AssemblyBudget& budget) {
  std::vector<compiled_design::CompiledLogicalDocumentRow> rows;
  if (auto reserved = reserve_items(rows, documents.size(), kAssemblyPhase, "public_logical_documents"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const logical_hierarchy::LogicalDocument& document = documents[i];
    const local_aggregate::AggregateSource* source =
        i < sheet_inputs.size() ? &sheet_inputs[i].local_aggregate_source : nullptr;
    compiled_design::CompiledLogicalDocumentRow row;
    if (source != nullptr) {
      // Ports are counted in a first pass because items of other kinds share the list; five items
      // of which two are ports reserve two places, which the second pass fills exactly.
      std::uint64_t ports = 0;
      for (const local_aggregate::AggregateItem& item : source->items) {
        ports += item.kind == local_aggregate::AggregateItemKind::Port ? 1 : 0;
      }
      if (auto reserved = reserve_items(row.ports, ports, kAssemblyPhase, "public_source_ports"); !reserved) {
        return platform::forward_error(reserved);
      }
      for (const local_aggregate::AggregateItem& item : source->items) {
        if (item.kind != local_aggregate::AggregateItemKind::Port) continue;
        auto name = public_rows::copy_string_with_budget(budget, item.name, "public_source_port_name");
        if (!name) return platform::forward_error(name);
        row.ports.push_back({std::move(*name), true});
      }
    }
    // The copies below leave their outcome in copy.result, so the single check after the last of
    // them covers all three; the copied texts must not be relied on before it.
    public_rows::BudgetTexts copy{budget};
    copy(row.id, document.logical_document_id, "public_logical_document_id");
    copy(row.source_path, document.source_path, "public_logical_source_path");
    copy(row.file_name, document.file_name, "public_logical_file_name");
    if (!copy.result) return platform::forward_error(copy.result);
    auto ordinal = public_count(document.ordinal);
    if (!ordinal) return platform::forward_error(ordinal);
    auto symbols =
        public_rows::copy_strings_with_budget(budget, document.document_sheet_symbol_ids, "public_logical_sheet_symbol_ids");
    if (!symbols) return platform::forward_error(symbols);
    auto parents =
        public_rows::copy_strings_with_budget(budget, document.parent_sheet_symbol_ids, "public_logical_parent_symbol_ids");
    if (!parents) return platform::forward_error(parents);
    auto components = public_count(document.component_source_count);
    if (!components) return platform::forward_error(components);
    auto nets = public_count(i < logical_net_counts.size() ? logical_net_counts[i] : 0);
    if (!nets) return platform::forward_error(nets);
    if (source != nullptr) {
      auto bundles = public_rows::build_harness_bundles(*source, budget);
      if (!bundles) return platform::forward_error(bundles);
      row.harness_bundles = std::move(*bundles);
    }
    row.ordinal = *ordinal;
    row.is_top_level_candidate = document.is_top_level_candidate;
    row.sheet_symbol_ids = std::move(*symbols);
    row.parent_sheet_symbol_ids = std::move(*parents);
    row.component_source_count = *components;
    row.local_net_count = *nets;
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// Moves a given-up row's parameter list into the public row as it stands, when the list is held
// tight and its names and values all pass both ceilings: charged at once to the total that
// charging them in turn would reach. Anything else charges nothing and is copied or moved text by
// text, so that a refusal names the text it would. A list moved whole is neither copied here nor
// walked again when the part rows are let go, long after they left the cache.
template <class Parameters>
bool take_parameters_whole(std::vector<compiled_design::ComponentParameter>& target, Parameters& parameters,
                           public_rows::BudgetTexts& copy) {
  // std::move on a const list would quietly select the copy assignment. Answering false here sends
  // a const row to the reserved, text by text copy instead.
  if constexpr (std::is_const_v<Parameters>) {
    return false;
  } else {
    // A list with spare room is copied tight, since the public rows live to the end of the compile.
    if (parameters.capacity() != parameters.size()) return false;
    TextLengths lengths;
    for (const compiled_design::ComponentParameter& parameter : parameters) {
      lengths.add(parameter.name.size());
      lengths.add(parameter.value.size());
    }
    // The charge comes before the move, so a refusal leaves both lists as they were and the caller
    // can still walk the parameters one by one.
    if (!copy.generated.charge_passing(lengths)) return false;
    target = std::move(parameters);
    return true;
  }
}

// The public row of a component, its texts copied when `Row` is const and moved out of the row
// otherwise, each charged either way and in the same order.
template <class Row>
DesignResult<compiled_design::CompiledComponentRow> public_component_row(Row& row,
                                                                          public_rows::AssemblyBudget& budget) {
  // The order of the takes fixes the order of the charges and so which text a refusal names;
  // moving a line changes the error that a design at the ceiling reports.
  compiled_design::CompiledComponentRow component;
  public_rows::BudgetTexts copy{budget};
  copy.take(component.id, row.component_id, "public_component_id");
  copy.take(component.logical_document_id, row.logical_document_id, "public_component_logical_id");
  copy.take(component.physical_document_id, row.physical_document_id, "public_component_physical_id");
  copy.take(component.source_object_id, row.unique_id, "public_component_source_id");
  copy.take(component.source_unique_id_path, row.local_uid, "public_component_unique_id_path");
  copy.take(component.logical_designator, row.source_designator, "public_component_logical_designator");
  copy.take(component.physical_designator, row.designator, "public_component_physical_designator");
  copy.take(component.display_designator, row.second_designator, "public_component_display_designator");
  copy.take(component.lib_reference, row.library_reference, "public_component_lib_reference");
  copy.take(component.design_item_id, row.design_item_id, "public_component_design_item_id");
  copy.take(component.footprint, row.footprint, "public_component_footprint");
  copy.take(component.component_kind, row.kind_name, "public_component_kind");
  copy.take(component.value, row.value, "public_component_value");
  copy.take(component.description, row.description, "public_component_description");
  copy.take(component.annotation_state, row.designator_source, "public_component_annotation_state");
  if (!copy.result) return platform::forward_error(copy.result);
  if (!take_parameters_whole(component.parameters, row.parameters, copy)) {
    if (auto reserved = reserve_items(component.parameters, row.parameters.size(), kAssemblyPhase,
                                      "public_component_parameters");
        !reserved) {
      return platform::forward_error(reserved);
    }
    // For a const row the bindings are const and the texts are copied; otherwise each name and
    // value is moved out of the row's own list. The check sits inside the loop so that a refused
    // text stops it before its parameter is added.
    for (auto& [name, value] : row.parameters) {
      compiled_design::ComponentParameter parameter;
      copy.take(parameter.name, name, "public_component_parameter_name");
      copy.take(parameter.value, value, "public_component_parameter_value");
      if (!copy.result) return platform::forward_error(copy.result);
      component.parameters.push_back(std::move(parameter));
    }
  }
  // A given-up list with spare room (a row may keep room reserved for diagnostics it never
  // gets) is copied tight like a kept one, since the public rows live to the end of the compile.
  bool tight = true;
  // A const row skips this test and leaves tight true, so the condition below has to ask for
  // constness separately. A given-up list of 2 diagnostics with capacity 2 is moved, one with
  // capacity 8 is copied.
  if constexpr (!std::is_const_v<Row>) tight = row.diagnostics.capacity() == row.diagnostics.size();
  if (std::is_const_v<Row> || !tight) {
    if (auto reserved = reserve_items(component.diagnostics, row.diagnostics.size(), kAssemblyPhase,
                                      "public_component_diagnostics");
        !reserved) {
      return platform::forward_error(reserved);
    }
    component.diagnostics = row.diagnostics;
  } else {
    component.diagnostics = std::move(row.diagnostics);
  }
  auto kind = public_count(row.kind_code);
  if (!kind) return platform::forward_error(kind);
  component.component_kind_value = *kind;
  // The netlist and bill of materials answers are independent: the first comes from flag_a, any
  // nonzero value counting as yes, the second from the kind code. A flag_a of 1 with kind code 4
  // gives a component that is in the netlist and excluded from the bill.
  component.include_in_netlist = row.flag_a != 0;
  component.exclude_from_bom = excluded_from_bom(row.kind_code);
  component.pin_count = row.pin_count;
  component.all_pin_count = row.all_pin_count;
  // The stored PartCount is one more than the number of parts, which the row keeps.
  component.part_count = row.part_count.value_or(0);
  component.current_part_id = row.current_part_id;
  component.annotation_locked = row.annotation_locked;
  return component;
}

// Shared body of the two entry points below: the constness of Row decides whether texts are copied
// or moved. Rows keep their order. The first failing row ends the run; in the moving case the rows
// before it have already given up their texts and are not restored, so the input is unfit for a
// second try.
template <class Row>
DesignResult<std::vector<compiled_design::CompiledComponentRow>> public_component_rows(
    std::span<Row> rows, public_rows::AssemblyBudget& budget) {
  std::vector<compiled_design::CompiledComponentRow> out;
  if (auto reserved = reserve_items(out, rows.size(), kAssemblyPhase, "public_components"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (Row& row : rows) {
    auto component = public_component_row(row, budget);
    if (!component) return platform::forward_error(component);
    out.push_back(std::move(*component));
  }
  return out;
}

}  // namespace

// Deduces a const Row, so the given rows stay intact and may be read again afterwards.
DesignResult<std::vector<compiled_design::CompiledComponentRow>> build_public_component_rows(
    std::span<const components_parts::ComponentPartRow> rows, public_rows::AssemblyBudget& budget) {
  return public_component_rows(rows, budget);
}

// Deduces a non-const Row, so the texts are moved out. The span cannot shrink the caller's vector:
// the spent rows remain in it until the caller lets them go, and their texts must not be read
// again.
DesignResult<std::vector<compiled_design::CompiledComponentRow>> take_public_component_rows(
    std::span<components_parts::ComponentPartRow> rows, public_rows::AssemblyBudget& budget) {
  return public_component_rows(rows, budget);
}

// Lays out the legacy document indexes by document and then by number for the net row builders. A
// number without a row is kept as the entry {0, false}, while row 0 itself gives {0, true};
// readers have to look at the flag, since the row number alone cannot tell the two apart.
DesignResult<public_rows::PublicComponentIndex> build_public_component_index(
    const components_parts::ComponentPathsResult& paths) {
  public_rows::PublicComponentIndex index;
  // The maps grow inside this call, which answers false when an allocation fails; the partly
  // filled index is then dropped and the error carries the number of documents.
  if (!platform::try_allocating([&] {
    index.reserve(paths.legacy_component_document_indexes.size());
    for (const auto& [document, sources] : paths.legacy_component_document_indexes) {
      auto& inner = index[document];
      inner.reserve(sources.size());
      for (const auto& [number, row] : sources) inner.emplace(number, public_rows::PublicComponentEntry{row.value_or(0), row.has_value()});
    }
  })) {
    return std::unexpected(
        allocation_failed(kAssemblyPhase, "public_component_index", paths.legacy_component_document_indexes.size()));
  }
  return index;
}

namespace {

// A consumed member as a link row: the child sheet's net, the parent net and the link between
// them; the net label by its text and element, the carrier harness entry by object and
// occurrence, the member and type paths, the entry name the link matched and the label's
// source ordinal.
DesignResult<compiled_design::CompiledLinkRow> public_link_row(const flattened::HarnessContextConsumption& member,
                                                               public_rows::AssemblyBudget& budget) {
  compiled_design::CompiledLinkRow row;
  public_rows::BudgetTexts copy{budget};
  copy(row.child_net_id, member.physical_net_id, "public_link_child_net_id");
  copy(row.parent_net_id, member.parent_net_id, "public_link_parent_net_id");
  copy(row.link_id, member.link_net_id, "public_link_id");
  copy(row.net_label_name, member.candidate_source_value, "public_link_label_name");
  copy(row.label_detail, member.candidate_element_id, "public_link_label_element");
  copy(row.harness_entry_name, member.entry_object_id, "public_link_entry_object");
  copy(row.sheet_entry_name, member.entry_occurrence_id, "public_link_entry_occurrence");
  copy(row.trailing_text, member.child_entry_name, "public_link_child_entry_name");
  copy.take(row.first_list, member.consumed_member_path, "public_link_member_path");
  copy.take(row.second_list, member.consumed_type_path, "public_link_type_path");
  if (!copy.result) return platform::forward_error(copy.result);
  row.trailing_number = member.source_ordinal;
  return row;
}

}  // namespace

// Gives one group per trace, in trace order, with its consumptions as rows in their own order. A
// trace without consumptions still yields a group, with an empty row list. The traces are read
// through a const span, so they remain intact whether or not the caller gives up spent input.
DesignResult<std::vector<compiled_design::CompiledLinkGroup>> build_public_link_groups(
    std::span<const flattened::RepresentedHarnessTrace> traces, public_rows::AssemblyBudget& budget) {
  std::vector<compiled_design::CompiledLinkGroup> groups;
  if (auto r = reserve_items(groups, traces.size(), kAssemblyPhase, "public_link_groups"); !r) {
    return platform::forward_error(r);
  }
  for (const flattened::RepresentedHarnessTrace& trace : traces) {
    compiled_design::CompiledLinkGroup group;
    public_rows::BudgetTexts copy{budget};
    copy(group.net_id, trace.scalar_net_id, "public_link_group_net_id");
    copy(group.parent_net_id, trace.represented_net_id, "public_link_group_parent");
    copy.take(group.source_net_ids, trace.sources, "public_link_group_sources");
    if (!copy.result) return platform::forward_error(copy.result);
    if (auto r = reserve_items(group.rows, trace.consumptions.size(), kAssemblyPhase, "public_link_rows"); !r) {
      return platform::forward_error(r);
    }
    for (const flattened::HarnessContextConsumption& member : trace.consumptions) {
      auto row = public_link_row(member, budget);
      if (!row) return platform::forward_error(row);
      group.rows.push_back(std::move(*row));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

// Needs a state whose flattened and inter-sheet results, options and annotation state are present.
// It consumes the last two on success, so a second call on the same state ends in an invariant
// error. With take_spent it also gives up the extracted sheets, the component rows and the input
// of the net rows as it goes, and a failure midway does not restore them. In both modes
// state.compiled_net_text_bytes is filled along the way.
DesignResult<compiled_design::CompiledDesign> assemble_public_design(const source::LoadedDesign& design,
                                                                     CompileState& state,
                                                                     const project::DesignLimits& limits,
                                                                     bool take_spent) {
  HierarchyExtraction& extraction = state.extraction;
  // Both results are dereferenced without a further test below, so their absence is caught before
  // any row is built.
  if (!state.flattened || !state.inter_sheet) {
    return std::unexpected(compiler_assembly_invariant("flattened connectivity is absent"));
  }
  // One budget runs through the row builders, so texts charged by an early one count against a
  // later one, and reordering the steps can change which text is refused.
  public_rows::AssemblyBudget budget{limits, 0};
  const physical_hierarchy::PhysicalHierarchy& physical = extraction.physical_hierarchy;
  const logical_hierarchy::LogicalHierarchy& logical = extraction.logical_hierarchy;
  compiled_design::CompiledDesign compiled;

  auto physical_rows = build_public_physical_documents(physical, budget);
  if (!physical_rows) return platform::forward_error(physical_rows);
  const auto& component_ids = extraction.component_paths.physical_document_component_ids;
  for (PublicPhysicalDocumentRow& row : *physical_rows) {
    // Ids are looked up by document id rather than by position, so this may run before the rows
    // are put in order. A document that the map does not list keeps its component ids as they were
    // built.
    const auto found = component_ids.find(row.id);
    if (found == component_ids.end()) continue;
    auto ids = public_rows::copy_strings_with_budget(budget, found->second, "public_physical_component_ids");
    if (!ids) return platform::forward_error(ids);
    row.component_ids = std::move(*ids);
  }
  if (auto ordered = order_public_physical_documents(*physical_rows, physical.rows.documents); !ordered) {
    return platform::forward_error(ordered);
  }
  compiled.physical_documents = std::move(*physical_rows);

  // These rows read extraction.sheet_inputs for ports and harness bundles, so they have to be
  // built before that list is released; afterwards each document would silently look like one
  // without a source.
  auto logical_rows = build_public_logical_documents(logical.documents, extraction.sheet_inputs,
                                                     extraction.local_compile.logical_net_counts, budget);
  if (!logical_rows) return platform::forward_error(logical_rows);
  compiled.logical_documents = std::move(*logical_rows);

  auto symbols = build_public_sheet_symbols(logical, extraction.sheet_inputs, physical.rows.sheet_symbols, budget);
  if (!symbols) return platform::forward_error(symbols);
  compiled.sheet_symbols = std::move(*symbols);
  // The sheet symbols were the extracted sources' last reader: a caller that gives up what is
  // spent has them let go before the net rows, the largest part of the design, are built.
  if (take_spent) platform::release_room(extraction.sheet_inputs);

  auto physical_symbols = build_public_physical_sheet_symbols(physical.rows.sheet_symbols, budget);
  if (!physical_symbols) return platform::forward_error(physical_symbols);
  compiled.physical_sheet_symbols = std::move(*physical_symbols);

  // The net rows read the component rows, so these come first.
  auto& collapsed = extraction.component_paths.collapsed_component_rows;
  // Either way compiled.components receives the rows; the taking call leaves collapsed with spent
  // texts, so nothing after it may read them from there.
  auto components = take_spent ? take_public_component_rows(collapsed, budget)
                               : build_public_component_rows(collapsed, budget);
  if (!components) return platform::forward_error(components);
  compiled.components = std::move(*components);
  // The collapsed rows gave their texts to the public rows and no later step reads them: a
  // caller that gives up what is spent lets their husks go before the net rows are built.
  if (take_spent) platform::release_room(collapsed);
  // The index is drawn from the document maps in component_paths, not from the collapsed rows, so
  // releasing those beforehand does not touch it.
  auto component_index = build_public_component_index(extraction.component_paths);
  if (!component_index) return platform::forward_error(component_index);
  flattened::FlatConnectivity& flat = *state.flattened;
  // Both inputs name the same sources; the spent one lets the builder take from them, the other is
  // for a caller that keeps them. compiled.components and the index are passed along in both
  // cases, so both must be filled by now.
  auto nets = take_spent ? public_rows::take_public_net_rows(
                               public_rows::SpentNetRowsInput{extraction.local_compile.logical_local_nets,
                                                              state.physical_local_nets, flat.published_nets, {},
                                                              compiled.components, *component_index},
                               budget)
                         : public_rows::build_public_net_rows(
                               public_rows::PublicNetRowsInput{extraction.local_compile.logical_local_nets,
                                                               state.physical_local_nets, flat.published_nets, {},
                                                               compiled.components, *component_index},
                               budget);
  if (!nets) return platform::forward_error(nets);
  compiled.nets = std::move(nets->rows);
  // The text sizes go back into the state rather than the design; nets itself stays alive because
  // its physical net count is read further down.
  state.compiled_net_text_bytes = std::move(nets->text_bytes);
  auto link_groups = build_public_link_groups(flat.represented_harness_traces, budget);
  if (!link_groups) return platform::forward_error(link_groups);
  compiled.link_groups = std::move(*link_groups);

  auto top_logical =
      public_rows::copy_optional_string_with_budget(budget, logical.top_level_document_id, "public_top_logical_document_id");
  if (!top_logical) return platform::forward_error(top_logical);
  std::optional<std::string> top_physical;
  // The dereference reaches the optional inside the result, and the test then asks whether there
  // is a top document at all. Without one, or when no physical document is found for it,
  // top_physical stays empty.
  if (*top_logical) {
    if (const physical_hierarchy::PhysicalDocument* document =
            find_physical_document_for_logical(physical.rows.documents, **top_logical)) {
      auto id = public_rows::copy_string_with_budget(budget, document->id, "public_top_physical_document_id");
      if (!id) return platform::forward_error(id);
      top_physical = std::move(*id);
    }
  }

  // The compile's diagnostics: those of loading, the hierarchy's cut cycles, then the ports and
  // sheet entries the interface check found unmatched, then the designators given to more than
  // one listed component. Component diagnostics stay on their rows.
  const std::vector<DesignDiagnostic> none;
  // The fallback is a named empty list so that this reference, and the pointer taken from it
  // below, stay valid when there is no net scope.
  const std::vector<DesignDiagnostic>& interface_diagnostics =
      state.extraction.net_scope ? state.extraction.net_scope->validation.diagnostics : none;
  // This reads the design built so far, so it has to follow the filling of compiled.components.
  auto shared_designators = compiled_design::shared_designator_diagnostics(compiled);
  if (!shared_designators) return platform::forward_error(shared_designators);
  // The sources are passed by pointer and held to the two diagnostic limits instead of the shared
  // text budget.
  auto diagnostics = public_rows::build_compile_diagnostic_rows(
      {&design.diagnostics, &state.extraction.diagnostics, &interface_diagnostics, &*shared_designators},
      limits.diagnostics, limits.diagnostic_bytes);
  if (!diagnostics) return platform::forward_error(diagnostics);
  compiled.diagnostics = std::move(*diagnostics);

  const InterSheetIntegration& inter_sheet = *state.inter_sheet;
  // The project's own mode, as it names it; a design without a project runs in the mode its
  // documents suggest.
  const std::int64_t hierarchy_mode =
      design.raw_options ? design.raw_options->hierarchy_mode_value : design.effective_hierarchy_mode;
  public_rows::CompileSummaryCounts counts;
  counts.local_connectivity = extraction.local_compile.statistics;
  counts.scalar_candidates = inter_sheet.scalar.counters.inter_sheet_candidates;
  counts.scalar_matched = inter_sheet.scalar.counters.matched_inter_sheet_links;
  counts.scalar_unmatched = inter_sheet.scalar.counters.unmatched_inter_sheet_candidates;
  counts.aggregate_candidates = inter_sheet.aggregate.candidate_count;
  counts.aggregate_matched = inter_sheet.aggregate.matched_count;
  counts.aggregate_unmatched = inter_sheet.aggregate.unmatched_candidate_count;
  counts.harness_candidates = inter_sheet.aggregate.harness_candidate_count;
  counts.harness_matched = inter_sheet.aggregate.harness_matched_count;
  counts.harness_endpoint_only = inter_sheet.aggregate.harness_endpoint_only_count;
  counts.inter_sheet_link_count = inter_sheet.inter_sheet_net_count;
  counts.physical_net_count = nets->published_physical_net_count;
  // The length is read after the net rows were built, so the count relies on the taking call
  // leaving the size of published_nets alone even when it takes the contents.
  counts.flattened_net_count = flat.published_nets.size();
  counts.hierarchy_link_merges = flat.hierarchy_link_merges;
  counts.port_merges = flat.port_merges;
  counts.harness_entry_merges = flat.harness_entry_merges;
  counts.power_merges = flat.power_merges;
  counts.same_name_merges = flat.same_name_merges;
  counts.physical_sheet_symbol_count = physical.rows.sheet_symbols.size();
  // Both ids are moved here, so every use of top_logical has to come earlier, the lookup of the
  // physical document included.
  auto summary = public_rows::build_compile_summary(std::move(*top_logical), std::move(top_physical),
                                                    hierarchy_mode, counts);
  if (!summary) return platform::forward_error(summary);
  compiled.compile = core::json_rows::InNameOrder<compiled_design::CompileStatistics>{std::move(*summary)};

  auto schema = public_rows::copy_string_with_budget(budget, compiled_design::kCompiledDesignModelSchema,
                                                     "compiled_design_schema");
  if (!schema) return platform::forward_error(schema);
  compiled.schema = std::move(*schema);
  // A design without a project, or whose project has no source identity, leaves source_path as it
  // was created.
  if (design.project && design.project->source_identity) {
    auto path = public_rows::copy_string_with_budget(budget, *design.project->source_identity,
                                                     "compiled_design_source_path");
    if (!path) return platform::forward_error(path);
    compiled.source_path = std::move(*path);
  }

  // Options and annotation state are handed over last, so an error in any step above leaves both
  // in the state.
  if (!extraction.options) return std::unexpected(compiler_assembly_invariant("assembly project options are absent"));
  compiled.options = std::move(*extraction.options);
  // Moving out of an optional leaves it engaged with a spent value; the reset is what makes a
  // later call find the options absent instead of publishing what is left of them.
  extraction.options.reset();
  if (!extraction.annotation_state) {
    return std::unexpected(compiler_assembly_invariant("assembly annotation state is absent"));
  }
  compiled.annotation = std::move(*extraction.annotation_state);
  extraction.annotation_state.reset();
  return compiled;
}

}  // namespace norvex::design::internal::assembly_parts
