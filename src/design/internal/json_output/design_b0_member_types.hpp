#pragma once

// The members of the design b0 document that are records of their own: project, variants,
// options, sheets, components with their designator parts, board placements, nets with their
// terminals, name sources and hierarchy levels, the owned diagnostics and the lookup indexes. Optional members leave no trace when
// absent; a TriStateText is left out, null or a text; the members a record does not declare are
// its additional properties, written after its own in name order.
// The types and the members of their JSON forms, for the stages that build them;
// design_b0_members.hpp writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/shared_text.hpp"
#include "core/sorted_name_map.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::json_output {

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

// Where a component stands in its sheet's naming: its designator's base and channel letter
// (U1A, IC3_B), the channel's 1-based place in the alphabet, and the sheet; members in name order.
struct DesignDesignatorParts {
  std::string base_designator;
  std::optional<std::string> channel;          // null without a channel
  std::optional<std::int64_t> channel_index;   // null without a channel
  std::string sheet;
  bool operator==(const DesignDesignatorParts&) const = default;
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
                                                "ambiguous_physical_designator",
                                                "annotation_locked",
                                                "annotation_state",
                                                "component_kind",
                                                "component_kind_value",
                                                "current_part_id",
                                                "design_item_id",
                                                "exclude_from_bom",
                                                "id",
                                                "include_in_netlist",
                                                "logical_designator",
                                                "nets",
                                                "part_count",
                                                "physical_designator",
                                                "physical_sheet_id",
                                                "pin_count",
                                                "sheet"};
  std::string designator;
  TriStateText svg_id;
  std::optional<std::string> value;
  std::optional<std::string> footprint;
  std::optional<std::string> library_ref;
  std::optional<std::string> description;
  std::optional<DesignDesignatorParts> hierarchy;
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
  // What the compiled component adds (a component of the netlist has only its designators and
  // sheet id), written after the members above in name order.
  std::optional<bool> annotation_locked;
  std::optional<std::string> annotation_state;
  std::optional<std::string> component_kind;
  std::optional<std::int64_t> component_kind_value;
  std::optional<std::int64_t> current_part_id;
  std::optional<std::string> design_item_id;
  std::optional<bool> exclude_from_bom;
  std::optional<std::string> id;
  std::optional<bool> include_in_netlist;
  std::optional<std::string> logical_designator;
  std::optional<std::vector<std::string>> nets;
  std::optional<std::int64_t> part_count;
  std::optional<std::string> physical_designator;
  std::optional<std::string> physical_sheet_id;
  std::optional<std::int64_t> pin_count;
  std::optional<std::string> sheet;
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

struct DesignTerminal {
  static constexpr std::string_view kKnown[] = {"designator", "pin", "pin_name", "pin_type", "id"};
  std::string designator;
  std::string pin;
  std::optional<std::string> pin_name;
  std::optional<std::string> pin_type;
  SortedJsonObject additional_properties;
  // The compiled terminal's id, for a terminal of a compiled net.
  std::optional<core::SharedText> id;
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

// A pin among the drawn objects of a compiled net.
struct DesignGraphicalPin {
  core::SharedText designator;
  core::SharedText pin;
  core::SharedText svg_id;
  bool operator==(const DesignGraphicalPin&) const = default;
};

// The drawn objects of a compiled net by kind, members in name order: the svg ids of its labels,
// of every object, its pins, its ports, power ports and sheet entries.
struct DesignGraphicalPlacements {
  std::vector<std::string> labels;
  std::vector<std::string> object_ids;
  std::vector<DesignGraphicalPin> pins;
  std::vector<std::string> ports;
  std::vector<std::string> power_ports;
  std::vector<std::string> sheet_entries;
  bool operator==(const DesignGraphicalPlacements&) const = default;
};

// A point in the design's own coordinates.
struct DesignConnectionPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const DesignConnectionPoint&) const = default;
};

// An endpoint of a compiled net, members in name order.
struct DesignCompiledEndpoint {
  std::optional<DesignConnectionPoint> connection_point;  // null when it has none
  core::SharedText designator;
  core::SharedText element_id;
  core::SharedText id;
  core::SharedText name;
  core::SharedText object_id;
  core::SharedText parent_id;
  core::SharedText pin;
  core::SharedText pin_name;
  core::SharedText role;
  bool operator==(const DesignCompiledEndpoint&) const = default;
};

// A net's drawn objects and its endpoints: as the netlist writes them for a netlist net, or
// built from the compiled net.
using DesignGraphical = std::variant<SortedJsonObject, DesignGraphicalPlacements>;
using DesignEndpoint = std::variant<SortedJsonObject, DesignCompiledEndpoint>;

// One level of a net's hierarchy path, members in name order.
struct DesignHierarchyLevel {
  std::optional<std::int64_t> channel_index;  // null without a channel
  std::string channel_name;
  std::string child_filename;
  std::string designator;
  std::optional<std::int64_t> repeat_value;
  std::string sheet_symbol_uid;
  bool operator==(const DesignHierarchyLevel&) const = default;
};

struct DesignNet {
  static constexpr std::string_view kKnown[] = {"uid",      "name",      "auto_named",      "source_sheets", "terminals",
                                                "graphical", "aliases",  "endpoints",       "hierarchy_paths",
                                                "name_sources", "endpoint_ids", "id", "physical_document_ids",
                                                "single_pin", "terminal_count"};
  std::string uid;
  std::string name;
  bool auto_named = false;
  std::vector<std::string> source_sheets;
  std::vector<DesignTerminal> terminals;
  DesignGraphical graphical;
  std::vector<std::string> aliases;
  std::optional<std::vector<DesignEndpoint>> endpoints;
  // Each path is an array of its levels.
  std::optional<std::vector<std::vector<DesignHierarchyLevel>>> hierarchy_paths;
  std::optional<std::vector<DesignNameSource>> name_sources;
  SortedJsonObject additional_properties;
  // What a net built from a compiled net adds, written after the members above in name order.
  std::optional<std::vector<std::string>> endpoint_ids;
  std::optional<std::string> id;
  std::optional<std::vector<std::string>> physical_document_ids;
  std::optional<bool> single_pin;
  std::optional<std::uint64_t> terminal_count;
  bool operator==(const DesignNet&) const = default;
};

// A diagnostic of the compiled design with the kind of the row that holds it and that row's id;
// members in name order.
struct DesignOwnedDiagnostic {
  std::string code;
  std::string message;
  std::optional<std::string> owner_id;  // left out for the design's own diagnostics
  std::string_view owner_kind;
  std::string_view severity;
  std::optional<std::string> source_id;  // null when absent
  bool operator==(const DesignOwnedDiagnostic&) const = default;
};

struct DesignIndexes {
  std::optional<StringMap> svg_to_component;
  std::optional<StringListMap> svg_to_components;
  std::optional<StringListMap> component_to_nets;
  std::optional<StringListMap> net_to_components;
  bool operator==(const DesignIndexes&) const = default;
};

// ---- The members of the JSON form of each record, in their order (json_rows.hpp)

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

constexpr auto describe(RowOf<DesignDesignatorParts>) {
  using R = DesignDesignatorParts;
  return row_fields("DesignDesignatorParts", field("base_designator", &R::base_designator),
                    nullable("channel", &R::channel), nullable("channel_index", &R::channel_index),
                    field("sheet", &R::sheet));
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
                    omitted("annotation_locked", &R::annotation_locked),
                    omitted("annotation_state", &R::annotation_state), omitted("component_kind", &R::component_kind),
                    omitted("component_kind_value", &R::component_kind_value),
                    omitted("current_part_id", &R::current_part_id), omitted("design_item_id", &R::design_item_id),
                    omitted("exclude_from_bom", &R::exclude_from_bom), omitted("id", &R::id),
                    omitted("include_in_netlist", &R::include_in_netlist),
                    omitted("logical_designator", &R::logical_designator), omitted("nets", &R::nets),
                    omitted("part_count", &R::part_count), omitted("physical_designator", &R::physical_designator),
                    omitted("physical_sheet_id", &R::physical_sheet_id), omitted("pin_count", &R::pin_count),
                    omitted("sheet", &R::sheet), extra(&R::additional_properties, R::kKnown));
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

constexpr auto describe(RowOf<DesignTerminal>) {
  using R = DesignTerminal;
  return row_fields("DesignTerminal", field("designator", &R::designator), field("pin", &R::pin),
                    omitted("pin_name", &R::pin_name), omitted("pin_type", &R::pin_type), omitted("id", &R::id),
                    extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignNameSource>) {
  using R = DesignNameSource;
  return row_fields("DesignNameSource", field("name", &R::name), field("role", &R::role),
                    field("source", &R::source), extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignGraphicalPin>) {
  using R = DesignGraphicalPin;
  return row_fields("DesignGraphicalPin", field("designator", &R::designator), field("pin", &R::pin),
                    field("svg_id", &R::svg_id));
}

constexpr auto describe(RowOf<DesignGraphicalPlacements>) {
  using R = DesignGraphicalPlacements;
  return row_fields("DesignGraphicalPlacements", field("labels", &R::labels), field("object_ids", &R::object_ids),
                    field("pins", &R::pins), field("ports", &R::ports), field("power_ports", &R::power_ports),
                    field("sheet_entries", &R::sheet_entries));
}

constexpr auto describe(RowOf<DesignConnectionPoint>) {
  using R = DesignConnectionPoint;
  return row_fields("DesignConnectionPoint", field("x", &R::x), field("y", &R::y),
                    constant("units", "norvex_coord"));
}

constexpr auto describe(RowOf<DesignCompiledEndpoint>) {
  using R = DesignCompiledEndpoint;
  return row_fields("DesignCompiledEndpoint", nullable("connection_point", &R::connection_point),
                    field("designator", &R::designator), field("element_id", &R::element_id), field("id", &R::id),
                    field("name", &R::name), field("object_id", &R::object_id), field("parent_id", &R::parent_id),
                    field("pin", &R::pin), field("pin_name", &R::pin_name), field("role", &R::role));
}

constexpr auto describe(RowOf<DesignHierarchyLevel>) {
  using R = DesignHierarchyLevel;
  return row_fields("DesignHierarchyLevel", nullable("channel_index", &R::channel_index),
                    field("channel_name", &R::channel_name), field("child_filename", &R::child_filename),
                    field("designator", &R::designator), nullable("repeat_value", &R::repeat_value),
                    field("sheet_symbol_uid", &R::sheet_symbol_uid));
}

constexpr auto describe(RowOf<DesignNet>) {
  using R = DesignNet;
  return row_fields("DesignNet", field("uid", &R::uid), field("name", &R::name), field("auto_named", &R::auto_named),
                    field("source_sheets", &R::source_sheets), field("terminals", &R::terminals),
                    field("graphical", &R::graphical), field("aliases", &R::aliases),
                    omitted("endpoints", &R::endpoints), omitted("hierarchy_paths", &R::hierarchy_paths),
                    omitted("name_sources", &R::name_sources), omitted("endpoint_ids", &R::endpoint_ids),
                    omitted("id", &R::id), omitted("physical_document_ids", &R::physical_document_ids),
                    omitted("single_pin", &R::single_pin), omitted("terminal_count", &R::terminal_count),
                    extra(&R::additional_properties, R::kKnown));
}

constexpr auto describe(RowOf<DesignOwnedDiagnostic>) {
  using R = DesignOwnedDiagnostic;
  return row_fields("DesignOwnedDiagnostic", field("code", &R::code), field("message", &R::message),
                    omitted("owner_id", &R::owner_id), field("owner_kind", &R::owner_kind),
                    field("severity", &R::severity), nullable("source_id", &R::source_id));
}

constexpr auto describe(RowOf<DesignIndexes>) {
  using R = DesignIndexes;
  return row_fields("DesignIndexes", omitted("svg_to_component", &R::svg_to_component),
                    omitted("svg_to_components", &R::svg_to_components),
                    omitted("component_to_nets", &R::component_to_nets),
                    omitted("net_to_components", &R::net_to_components));
}

}  // namespace norvex::design::internal::json_output
