/*
 * Turns a compile step into the fixed name of its stage through a table kept in step order.
 */
#include "design/internal/project/project_options.hpp"
#include "design/internal/assembly_parts/compile_state.hpp"
#include "design/products.hpp"

#include <array>

namespace norvex::design::internal::assembly_parts {

namespace {
// Row n names step n + 1, so a step added or moved in CompileStep must be added or moved here too.
// Too many rows do not compile, but too few leave empty names at the end.
constexpr std::array<std::string_view, kCompileStepCount> kStageNames = {
    "resolve_project_options",
    "compile_logical_hierarchy",
    "build_physical_hierarchy",
    "extract_local_sources",
    "assign_multipart_designators",
    "build_document_aggregates",
    "resolve_effective_net_scope",
    "compile_local_nets",
    "resolve_component_paths",
    "prepared_component_bodies",
    "active_source_pins",
    "prepared_repeat_keys",
    "assembly_options",
    "validate_design_limits",
    "physical_local_nets",
    "integrate_inter_sheet",
    "flatten_connectivity",
    "name_flattened_nets",
    "project_component_pin_designators",
    "copy_compiled_nets",
    "collect_managed_terminals",
    "split_managed_pin_items",
    "index_component_flat_signals",
    "physical_component_interfaces",
    "publish_flattened_nets",
    "assemble_public_design",
    "build_parent_interface_rows",
    "count_compiled_design_cross_references",
    "check_compiled_design_json_limits",
    "collect_physical_graphics_facts",
    "project_compiled_schematic_graph",
    "collect_compile_diagnostics",
    "stage_result",
};
}  // namespace

std::string_view compile_step_stage(CompileStep step) {
  // Steps count from 1, rows from 0: LocalNets is 8 and reads row 7, "compile_local_nets". The
  // index is not checked, so step must be a named enumerator.
  return kStageNames[static_cast<std::size_t>(step) - 1];
}

}  // namespace norvex::design::internal::assembly_parts
