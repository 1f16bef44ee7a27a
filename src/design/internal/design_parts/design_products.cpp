/*
 * Assembles the whole design document from a loaded design, its compiled form, the schematic graph
 * and the page metadata, and can write it as JSON. Sizes are checked against the limits before the
 * rows are built, and what the budget leaves over bounds the sheet hierarchy. The sections are
 * then filled in order, since sheets need the options and the lookup tables need the finished
 * components and nets. Whether sheets are repeated decides which pair of builders makes the
 * components and nets. The finished record is counted once more before it is returned.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/design_parts/design_products.hpp"

#include "design/internal/budget.hpp"
#include "design/products.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/compile_section.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/design_b0_graph.hpp"
#include "design/internal/design_parts/design_budgets.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/internal/design_parts/design_components.hpp"
#include "design/internal/design_parts/design_indexes.hpp"
#include "design/internal/design_parts/design_nets.hpp"
#include "design/internal/design_parts/flat_design_nets.hpp"
#include "design/internal/design_parts/projected_rows.hpp"
#include "design/internal/design_parts/sheets_variants.hpp"
#include "design/internal/project/project_parameters.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {
// The code of a part the design document leaves out for want of a designator.
constexpr std::string_view kUnlistedComponent = "unlisted_component";

DesignResult<DesignProject> design_project(const source::LoadedDesign& loaded) {
  DesignProject record;
  // A design loaded without a project gets an empty project section, not an error.
  if (!loaded.project) return record;
  const project::PrjPcbProject& project = *loaded.project;
  if (project.source_identity) {
    const std::string_view file = path_file_name(*project.source_identity);
    // A name made up only of slashes is no file name, so the name and filename members are then
    // left unset.
    if (!file.empty() && file.find_first_not_of("/\\") != std::string_view::npos) {
      const std::size_t dot = file.rfind('.');
      // Only the last extension is cut: "a.b.PrjPcb" gives "a.b". A name with no dot, or with its
      // only dot in front such as ".board", is kept whole, since cutting it would leave nothing
      // useful. The name ".." needs its own test because its last dot is at position 1.
      const bool whole = dot == std::string_view::npos || dot == 0 || file == "." || file == "..";
      record.name = std::string(whole ? file : file.substr(0, dot));
      record.filename = std::string(file);
    }
  }
  auto parameters = project::project_parameter_rows(project);
  if (!parameters) return platform::forward_error(parameters);
  std::vector<SortedJsonObject::Entry> entries;
  if (auto reserved = reserve_items(entries, parameters->size(), kDesignB0Phase, "project_parameters"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& row : *parameters) entries.emplace_back(row.name, core::JsonValue::string(row.value));
  record.parameters = SortedJsonObject::from_entries(std::move(entries));
  const auto current = design_section_current_variant(project);
  record.current_variant = current ? std::optional<std::string>(std::string(*current)) : std::optional<std::string>();
  return record;
}

// The mode is handed back separately because the options record holds only its name, which
// design_products fills in near the end.
DesignOptions design_options(const source::LoadedDesign& loaded, std::int64_t& hierarchy_mode) {
  DesignOptions options;
  if (!loaded.raw_options) {
    // Without raw options the mode is 3, which net_identifier_scope_name calls GLOBAL, and sheet
    // entries may name nets; the other options keep their defaults.
    hierarchy_mode = 3;
    options.allow_sheet_entries_to_name_nets = true;
    return options;
  }
  const project::RawProjectOptions& raw = *loaded.raw_options;
  // Taken over without a range check; a value outside 0 to 4 ends up as UNKNOWN in the document.
  hierarchy_mode = raw.hierarchy_mode_value;
  options.allow_ports_to_name_nets = raw.allow_port_net_names;
  options.allow_sheet_entries_to_name_nets = raw.allow_sheet_entry_net_names;
  options.allow_single_pin_nets = raw.netlist_single_pin_nets;
  options.append_sheet_numbers_to_local_nets = raw.append_sheet_number_to_local_nets;
  options.power_port_names_take_priority = raw.power_port_names_take_priority;
  options.higher_level_names_take_priority = raw.name_nets_hierarchically;
  options.auto_sheet_numbering = raw.auto_sheet_numbering;
  return options;
}

}  // namespace

std::string_view net_identifier_scope_name(std::int64_t hierarchy_mode) {
  constexpr std::string_view kNames[] = {"AUTOMATIC", "FLAT", "HIERARCHICAL", "GLOBAL", "STRICT_HIERARCHICAL"};
  // The range test comes before the table is read, so -1 or 5 gives UNKNOWN instead of an access
  // outside the array. The table order is the meaning of the numbers and must not be rearranged.
  return hierarchy_mode >= 0 && hierarchy_mode < 5 ? kNames[hierarchy_mode] : std::string_view("UNKNOWN");
}

DesignResult<DesignB0> design_products(const DesignProductInputs& inputs, bool include_indexes,
                                       bool include_compile_details) {
  const auto missing = [](std::string_view what) {
    return std::unexpected(invariant_failed(kDesignB0Phase, "compiler has no " + std::string(what)));
  };
  // The four pointers are tested before they are turned into references below, so a missing input
  // is an error that names the input.
  if (inputs.loaded_design == nullptr) return missing("loaded design");
  if (inputs.compiled_design == nullptr) return missing("compiled design");
  if (inputs.compiled_schematic_graph == nullptr) return missing("compiled schematic graph");
  if (inputs.physical_page_metadata == nullptr) return missing("physical-page metadata");
  const source::LoadedDesign& loaded = *inputs.loaded_design;
  const compiled_design::CompiledDesign& design = *inputs.compiled_design;
  const compiled_graph::CompiledSchematicGraph& graph = *inputs.compiled_schematic_graph;
  const std::vector<PhysicalPageMetadata>& pages = *inputs.physical_page_metadata;
  const project::DesignLimits& limits = inputs.limits;

  // Filled in by the check below and then passed to the budget check, so the two must stay in this
  // order.
  std::uint64_t compiled_bytes = 0;
  if (auto checked = compiled_design::check_compiled_design_json_limits(design, false, true, limits, &compiled_bytes);
      !checked) {
    return platform::forward_error(checked);
  }
  auto projected = measure_design_b0_projected_rows(design, include_compile_details, limits.json_output_bytes);
  if (!projected) return platform::forward_error(projected);
  auto graph_pair = count_design_b0_graph_rows(graph, pages, limits);
  if (!graph_pair) return platform::forward_error(graph_pair);
  // Adds up the measurements made above before rows are built, so a document over its budget is
  // refused without the cost of building it. The result is what remains for the hierarchy.
  auto remainder = check_design_b0_budgets(
      DesignBudgetInputs{loaded.project ? &*loaded.project : nullptr, &design, &graph, pages.size(),
                         loaded.generated_string_bytes, compiled_bytes, *projected, *graph_pair, include_indexes,
                         include_compile_details},
      limits);
  if (!remainder) return platform::forward_error(remainder);
  // The hierarchy must fit what the rest of the document leaves. Built under the full limits
  // it is the same value whenever it fits under the reduced ones, so the one build serves
  // both checks.
  project::DesignLimits reduced = limits;
  // Only the hierarchy is built under these reduced limits; the builders further down get the full
  // ones.
  reduced.total_cross_references = remainder->cross_references;
  reduced.total_generated_string_bytes = remainder->string_bytes;
  auto hierarchy = schematic_hierarchy_from_design(design, reduced);
  if (!hierarchy) return platform::forward_error(hierarchy);

  DesignB0 record;
  record.schematic_hierarchy = std::move(*hierarchy);
  std::int64_t hierarchy_mode = 3;
  record.options = design_options(loaded, hierarchy_mode);
  auto project = design_project(loaded);
  if (!project) return platform::forward_error(project);
  record.project = std::move(*project);
  if (loaded.project) {
    auto variants = build_design_variants(*loaded.project, limits);
    if (!variants) return platform::forward_error(variants);
    record.variants = std::move(*variants);
  }
  // Reads the sheet numbering option, so the options must be in the record by now.
  auto sheets = build_design_sheets(loaded, record.options.auto_sheet_numbering);
  if (!sheets) return platform::forward_error(sheets);
  record.sheets = std::move(*sheets);
  auto repeated = has_repeated_physical_instances(design.physical_documents);
  if (!repeated) return platform::forward_error(repeated);
  auto variations = current_variant_variations(loaded.project ? &*loaded.project : nullptr, limits);
  if (!variations) return platform::forward_error(variations);
  // Points into the variations result above, which therefore has to stay alive until the component
  // builder has returned. Null means that there are no current variations and the parts count as
  // fitted.
  const std::vector<project::ManagedVariation>* varied = *variations ? &(*variations)->variations : nullptr;
  // Where a sheet is placed more than once, components and nets both come from the compiled
  // design. The two must take the same branch, and design_b0_listing_rule makes the same test for
  // the diagnostics below.
  if (*repeated) {
    auto components = build_design_b0_compiled_components(design, varied, limits);
    if (!components) return platform::forward_error(components);
    record.components = std::move(*components);
    auto nets = build_flat_design_nets(design.nets);
    if (!nets) return platform::forward_error(nets);
    record.nets = std::move(*nets);
  } else {
    // Both builders read the netlist: it is built once.
    auto netlist = compiled_design::netlist_parts::build_compiled_design_netlist(design, limits);
    if (!netlist) return platform::forward_error(netlist);
    auto components = build_design_b0_netlist_components(design, *netlist, varied, limits);
    if (!components) return platform::forward_error(components);
    record.components = std::move(*components);
    auto nets = build_design_nets(design, *netlist);
    if (!nets) return platform::forward_error(nets);
    record.nets = std::move(*nets);
  }
  if (include_indexes) {
    // Reads the components and nets from the record itself, so it has to follow both branches
    // above and sees just the rows that the document will show.
    auto indexes = build_design_indexes(record.components, record.nets, graph);
    if (!indexes) return platform::forward_error(indexes);
    record.indexes = std::move(*indexes);
  }
  if (include_compile_details) {
    auto section = build_design_b0_compile_section(design);
    if (!section) return platform::forward_error(section);
    record.compile = std::move(*section);
    auto diagnostics = collect_design_b0_diagnostics(design);
    if (!diagnostics) return platform::forward_error(diagnostics);
    // A part the document leaves out for want of a designator is a finding of the document itself,
    // as standard error tells it: the compiled design, whose diagnostics these are, holds the part.
    auto rule = design_b0_listing_rule(design);
    if (!rule) return platform::forward_error(rule);
    // The entries point to components inside the compiled design, from which the ids of the new
    // diagnostics are taken.
    std::vector<compiled_design::UnlistedComponent> unlisted =
        compiled_design::unlisted_components(design, *rule, "the design document");
    if (!platform::try_allocating([&] {
          // These findings go after the compiled design's own diagnostics, as warnings.
          for (compiled_design::UnlistedComponent& left_out : unlisted) {
            diagnostics->push_back({std::string(kUnlistedComponent), std::move(left_out.text),
                                          left_out.component->id, "component",
                                          diagnostic_severity_name(DiagnosticSeverity::Warning), std::nullopt});
          }
        })) {
      return std::unexpected(allocation_failed(kDesignB0Phase, "diagnostics", diagnostics->size() + unlisted.size()));
    }
    record.diagnostics = std::move(*diagnostics);
  }
  auto converted = convert_compiled_schematic_graph(graph, pages, limits.json_output_bytes);
  if (!converted) return platform::forward_error(converted);
  record.compiled_schematic_graph = std::move(converted->graph);
  record.physical_page_metadata = std::move(converted->physical_page_metadata);
  record.options.net_identifier_scope = std::string(net_identifier_scope_name(hierarchy_mode));
  // The earlier checks worked from measurements of the inputs; this one counts the record as it
  // was really built.
  if (auto counted = count_design_b0_rows(record, limits); !counted) return platform::forward_error(counted);
  return record;
}

DesignResult<std::string> design_products_to_design_b0_json(const DesignProductInputs& inputs, bool include_indexes,
                                                            bool include_compile_details) {
  auto record = design_products(inputs, include_indexes, include_compile_details);
  if (!record) return platform::forward_error(record);
  auto valid = project::validate_design_limits(inputs.limits);
  if (!valid) return platform::forward_error(valid);
  if (auto counted = count_design_b0_rows(*record, inputs.limits); !counted) return platform::forward_error(counted);
  // The byte limit goes to the writer as a bound of its own, because a record that passes the row
  // count can still be too long as text.
  return write_design_b0(*record, inputs.limits.json_output_bytes);
}

}  // namespace norvex::design::internal::design_parts
