#pragma once

// The members of the design b0 document that are records of their own: project, variants,
// options, sheets, components, board placements, the compile section, nets with their
// terminals and name sources, and the lookup indexes. Optional members leave no trace when
// absent; a TriStateText is left out, null or a text; the members a record does not declare are
// its additional properties, written after its own in name order.
// The types and the members of their JSON forms, for the stages that build and read them;
// design_b0_members.hpp writes them and json_input/design_net_reader.hpp reads the nets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/sorted_name_map.hpp"
#include "design/json_output/member_maps.hpp"
#include "design/json_output/row_fields.hpp"

namespace norvex::design::json_output {

inline constexpr std::string_view kDesignB0Schema = "norvex_tembly.design.b0";

// A key-sorted object of any JSON values.
using SortedJsonObject = JsonMemberMap;
// A map from texts to lists of texts, in key order.
using StringListMap = core::SortedNameMap<std::vector<std::string>>;
// Left out (the member does not apply), null (it applies without a value), or a text.
using TriStateText = std::optional<std::optional<std::string>>;

struct DesignProject {
  std::optional<std::string> name;      // null when absent
  std::optional<std::string> filename;  // null when absent
  SortedJsonObject parameters;
  TriStateText current_variant;
  bool operator==(const DesignProject&) const = default;
};

struct DesignVariant {
  std::string name;
  std::vector<std::string> dnp;
  std::optional<std::vector<StringMap>> variations;
  std::optional<std::vector<StringMap>> parameters;
  std::optional<std::vector<StringMap>> param_variations;
  std::optional<core::SortedNameMap<SortedJsonObject>> parameter_overrides;
  std::optional<bool> is_current;
  bool operator==(const DesignVariant&) const = default;
};

struct DesignOptions {
  static constexpr std::string_view kKnown[] = {"net_identifier_scope",
                                                "allow_ports_to_name_nets",
                                                "allow_sheet_entries_to_name_nets",
                                                "allow_single_pin_nets",
                                                "append_sheet_numbers_to_local_nets",
                                                "power_port_names_take_priority",
                                                "higher_level_names_take_priority",
                                                "auto_sheet_numbering"};
  std::string net_identifier_scope;
  bool allow_ports_to_name_nets = false;
  bool allow_sheet_entries_to_name_nets = false;
  bool allow_single_pin_nets = false;
  bool append_sheet_numbers_to_local_nets = false;
  bool power_port_names_take_priority = false;
  bool higher_level_names_take_priority = false;
  bool auto_sheet_numbering = false;
  SortedJsonObject additional_properties;
  bool operator==(const DesignOptions&) const = default;
};

// A sheet number is held as an integer or as a text and written as such.
using DesignSheetNumber = std::variant<std::int64_t, std::string>;
struct DesignSheet {
  std::string filename;
  DesignSheetNumber sheet_number;
  bool operator==(const DesignSheet&) const = default;
};

struct DesignComponent {
  static constexpr std::string_view kKnown[] = {"designator",
                                                "svg_id",
                                                "value",
                                                "footprint",
                                                "library_ref",
                                                "description",
                                                "hierarchy",
                                                "classification",
                                                "parameters",
                                                "compiled_component_id",
                                                "physical_document_id",
                                                "physical_page_id",
                                                "source_unique_id",
                                                "source_unique_id_path",
                                                "dnp",
                                                "fitted",
                                                "ambiguous_physical_designator"};
  std::string designator;
  TriStateText svg_id;
  std::optional<std::string> value;
  std::optional<std::string> footprint;
  std::optional<std::string> library_ref;
  std::optional<std::string> description;
  std::optional<SortedJsonObject> hierarchy;
  std::optional<SortedJsonObject> classification;
  std::optional<SortedJsonObject> parameters;
  std::optional<std::string> compiled_component_id;
  std::optional<std::string> physical_document_id;
  std::optional<std::string> physical_page_id;
  TriStateText source_unique_id;
  TriStateText source_unique_id_path;
  std::optional<bool> dnp;
  std::optional<bool> fitted;
  std::optional<bool> ambiguous_physical_designator;
  SortedJsonObject additional_properties;
  bool operator==(const DesignComponent&) const = default;
};

struct DesignPlacement {
  static constexpr std::string_view kKnown[] = {"designator"};
  std::string designator;
  SortedJsonObject additional_properties;
  bool operator==(const DesignPlacement&) const = default;
};

// Board placements. The position mode byte 1 is "component-origin", every other value
// "norvex-pick-place"; "units" is always "mm".
struct DesignPlacements {
  std::uint8_t position_mode = 0;
  std::string source_pcbdoc;
  std::vector<DesignPlacement> placements;
  bool operator==(const DesignPlacements&) const = default;
};

struct DesignCompile {
  static constexpr std::string_view kKnown[] = {"schema", "summary", "options", "annotation", "stats"};
  std::optional<std::string> schema;
  std::optional<SortedJsonObject> summary;
  std::optional<SortedJsonObject> options;
  std::optional<SortedJsonObject> annotation;
  std::optional<SortedJsonObject> stats;
  SortedJsonObject additional_properties;
  bool operator==(const DesignCompile&) const = default;
};

struct DesignTerminal {
  static constexpr std::string_view kKnown[] = {"designator", "pin", "pin_name", "pin_type"};
  std::string designator;
  std::string pin;
  std::optional<std::string> pin_name;
  std::optional<std::string> pin_type;
  SortedJsonObject additional_properties;
  bool operator==(const DesignTerminal&) const = default;
};

struct DesignNameSource {
  static constexpr std::string_view kKnown[] = {"name", "role", "source"};
  std::string name;
  std::string role;
  std::string source;
  SortedJsonObject additional_properties;
  bool operator==(const DesignNameSource&) const = default;
};

struct DesignNet {
  static constexpr std::string_view kKnown[] = {"uid",      "name",      "auto_named",      "source_sheets", "terminals",
                                                "graphical", "aliases",  "endpoints",       "hierarchy_paths",
                                                "name_sources"};
  std::string uid;
  std::string name;
  bool auto_named = false;
  std::vector<std::string> source_sheets;
  std::vector<DesignTerminal> terminals;
  SortedJsonObject graphical;
  std::vector<std::string> aliases;
  std::optional<std::vector<SortedJsonObject>> endpoints;
  // Each path is an array of its level objects.
  std::optional<std::vector<std::vector<SortedJsonObject>>> hierarchy_paths;
  std::optional<std::vector<DesignNameSource>> name_sources;
  SortedJsonObject additional_properties;
  bool operator==(const DesignNet&) const = default;
};

struct DesignIndexes {
  std::optional<StringMap> svg_to_component;
  std::optional<StringListMap> svg_to_components;
  std::optional<StringListMap> component_to_nets;
  std::optional<StringListMap> net_to_components;
  bool operator==(const DesignIndexes&) const = default;
};

// ---- The members of the JSON form of each record, in their order (row_fields.hpp)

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
