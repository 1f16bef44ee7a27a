#pragma once

// The members of the design b0 document's records in their JSON order, for their writer
// (design_b0_members.hpp) and the reader of the legacy net rows (json_input/design_net_reader.hpp):
// project, variants, options, sheets, components, board placements, the compile section, nets
// with their terminals and name sources. Optional members leave no trace when absent; a
// TriStateText is left out, null or a text; the members a record does not declare are its
// additional properties, written after its own in name order.

#include <string_view>

#include "design/json_output/design_b0_member_types.hpp"
#include "design/json_output/row_fields.hpp"

namespace norvex::design::json_output {

constexpr auto describe(RowOf<DesignProject>) {
  using R = DesignProject;
  return row_fields("DesignProject", nullable("name", &R::name), nullable("filename", &R::filename),
                    field("parameters", &R::parameters), omitted("current_variant", &R::current_variant));
}

constexpr auto describe(RowOf<DesignVariant>) {
  using R = DesignVariant;
  return row_fields("DesignVariant", field("name", &R::name), field("dnp", &R::dnp),
                    omitted("variations", &R::variations), omitted("parameters", &R::parameters),
                    omitted("param_variations", &R::param_variations),
                    omitted("parameter_overrides", &R::parameter_overrides), omitted("is_current", &R::is_current));
}

constexpr auto describe(RowOf<DesignOptions>) {
  using R = DesignOptions;
  return row_fields("DesignOptions", field("net_identifier_scope", &R::net_identifier_scope),
                    field("allow_ports_to_name_nets", &R::allow_ports_to_name_nets),
                    field("allow_sheet_entries_to_name_nets", &R::allow_sheet_entries_to_name_nets),
                    field("allow_single_pin_nets", &R::allow_single_pin_nets),
                    field("append_sheet_numbers_to_local_nets", &R::append_sheet_numbers_to_local_nets),
                    field("power_port_names_take_priority", &R::power_port_names_take_priority),
                    field("higher_level_names_take_priority", &R::higher_level_names_take_priority),
                    field("auto_sheet_numbering", &R::auto_sheet_numbering),
                    extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignSheet>) {
  using R = DesignSheet;
  return row_fields("DesignSheet", field("filename", &R::filename), field("sheet_number", &R::sheet_number));
}

constexpr auto describe(RowOf<DesignComponent>) {
  using R = DesignComponent;
  return row_fields("DesignComponent", field("designator", &R::designator), omitted("svg_id", &R::svg_id),
                    omitted("value", &R::value), omitted("footprint", &R::footprint),
                    omitted("library_ref", &R::library_ref), omitted("description", &R::description),
                    omitted("hierarchy", &R::hierarchy), omitted("classification", &R::classification),
                    omitted("parameters", &R::parameters),
                    omitted("compiled_component_id", &R::compiled_component_id),
                    omitted("physical_document_id", &R::physical_document_id),
                    omitted("physical_page_id", &R::physical_page_id),
                    omitted("source_unique_id", &R::source_unique_id),
                    omitted("source_unique_id_path", &R::source_unique_id_path), omitted("dnp", &R::dnp),
                    omitted("fitted", &R::fitted),
                    omitted("ambiguous_physical_designator", &R::ambiguous_physical_designator),
                    extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignPlacement>) {
  using R = DesignPlacement;
  return row_fields("DesignPlacement", field("designator", &R::designator),
                    extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignPlacements>) {
  using R = DesignPlacements;
  constexpr auto position_mode = [](auto& o, std::string_view name, const R& p) {
    return o.str(name, p.position_mode == 1 ? "component-origin" : "norvex-pick-place");
  };
  return row_fields("DesignPlacements", constant("units", "mm"), computed<R>("position_mode", position_mode),
                    field("source_pcbdoc", &R::source_pcbdoc), field("placements", &R::placements));
}

constexpr auto describe(RowOf<DesignCompile>) {
  using R = DesignCompile;
  return row_fields("DesignCompile", omitted("schema", &R::schema), omitted("summary", &R::summary),
                    omitted("options", &R::options), omitted("annotation", &R::annotation),
                    omitted("stats", &R::stats), extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignTerminal>) {
  using R = DesignTerminal;
  return row_fields("DesignTerminal", field("designator", &R::designator), field("pin", &R::pin),
                    omitted("pin_name", &R::pin_name), omitted("pin_type", &R::pin_type),
                    extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignNameSource>) {
  using R = DesignNameSource;
  return row_fields("DesignNameSource", field("name", &R::name), field("role", &R::role),
                    field("source", &R::source), extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignNet>) {
  using R = DesignNet;
  return row_fields("DesignNet", field("uid", &R::uid), field("name", &R::name), field("auto_named", &R::auto_named),
                    field("source_sheets", &R::source_sheets), field("terminals", &R::terminals),
                    field("graphical", &R::graphical), field("aliases", &R::aliases),
                    omitted("endpoints", &R::endpoints), omitted("hierarchy_paths", &R::hierarchy_paths),
                    omitted("name_sources", &R::name_sources), extra(&R::additional_properties, R::kKnown));
}

}  // namespace norvex::design::json_output
