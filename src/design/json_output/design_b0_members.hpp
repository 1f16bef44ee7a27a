#pragma once

// The members of the design b0 document that are records of their own: project, variants,
// options, sheets, components, board placements, the compile section, nets with their
// terminals and name sources, and the lookup indexes. Optional members leave no trace when
// absent; a TriStateText is left out, null or a text; the members a record does not declare are
// its additional properties, written after its own in name order.
// The writers alone; the types are in design_b0_member_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "design/json_output/design_b0_member_types.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::json_output {

namespace design_b0_detail {
template <class Sink>
bool tri_state(JsonObjectOut<Sink>& o, std::string_view name, const TriStateText& value) {
  return !value || o.nullable_str(name, *value);
}
template <class Sink>
bool optional_map(JsonObjectOut<Sink>& o, std::string_view name, const std::optional<SortedJsonObject>& value) {
  return !value || o.json_map(name, *value);
}
template <class Sink>
bool optional_bool(JsonObjectOut<Sink>& o, std::string_view name, const std::optional<bool>& value) {
  return !value || o.boolean(name, *value);
}
template <class Sink>
bool string_list_map(JsonObjectOut<Sink>& o, std::string_view name, const std::optional<StringListMap>& map) {
  if (!map) return true;
  return o.key(name) && [&] {
    JsonObjectOut<Sink> inner(o.sink());
    if (!inner.open(map->empty())) return false;
    for (const auto& [key, texts] : *map) {
      if (!inner.str_array(key, texts)) return false;
    }
    return inner.close();
  }();
}
template <class Sink>
bool string_map_list(JsonObjectOut<Sink>& o, std::string_view name, const std::optional<std::vector<StringMap>>& maps) {
  return !maps || (o.key(name) && write_array(o.sink(), *maps, [](Sink& s, const StringMap& m) { return write_string_map(s, m); }));
}
}  // namespace design_b0_detail

template <class Sink>
bool write_json(Sink& sink, const DesignProject& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.nullable_str("name", p.name) && o.nullable_str("filename", p.filename) &&
         o.json_map("parameters", p.parameters) && design_b0_detail::tri_state(o, "current_variant", p.current_variant) &&
         o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignVariant& v) {
  JsonObjectOut<Sink> o(sink);
  if (!(o.open() && o.str("name", v.name) && o.str_array("dnp", v.dnp) &&
        design_b0_detail::string_map_list(o, "variations", v.variations) &&
        design_b0_detail::string_map_list(o, "parameters", v.parameters) &&
        design_b0_detail::string_map_list(o, "param_variations", v.param_variations))) {
    return false;
  }
  if (v.parameter_overrides) {
    if (!o.key("parameter_overrides")) return false;
    JsonObjectOut<Sink> overrides(sink);
    if (!overrides.open(v.parameter_overrides->empty())) return false;
    for (const auto& [name, map] : *v.parameter_overrides) {
      if (!overrides.json_map(name, map)) return false;
    }
    if (!overrides.close()) return false;
  }
  return design_b0_detail::optional_bool(o, "is_current", v.is_current) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignOptions& d) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("net_identifier_scope", d.net_identifier_scope) &&
         o.boolean("allow_ports_to_name_nets", d.allow_ports_to_name_nets) &&
         o.boolean("allow_sheet_entries_to_name_nets", d.allow_sheet_entries_to_name_nets) &&
         o.boolean("allow_single_pin_nets", d.allow_single_pin_nets) &&
         o.boolean("append_sheet_numbers_to_local_nets", d.append_sheet_numbers_to_local_nets) &&
         o.boolean("power_port_names_take_priority", d.power_port_names_take_priority) &&
         o.boolean("higher_level_names_take_priority", d.higher_level_names_take_priority) &&
         o.boolean("auto_sheet_numbering", d.auto_sheet_numbering) &&
         o.additional_properties(d.additional_properties, DesignOptions::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignSheet& s) {
  JsonObjectOut<Sink> o(sink);
  const auto* number = std::get_if<std::int64_t>(&s.sheet_number);
  return o.open() && o.str("filename", s.filename) &&
         (number ? o.integer("sheet_number", *number) : o.str("sheet_number", std::get<std::string>(s.sheet_number))) &&
         o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignComponent& c) {
  using namespace design_b0_detail;
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("designator", c.designator) && tri_state(o, "svg_id", c.svg_id) &&
         o.omitted_str("value", c.value) && o.omitted_str("footprint", c.footprint) &&
         o.omitted_str("library_ref", c.library_ref) && o.omitted_str("description", c.description) &&
         optional_map(o, "hierarchy", c.hierarchy) && optional_map(o, "classification", c.classification) &&
         optional_map(o, "parameters", c.parameters) && o.omitted_str("compiled_component_id", c.compiled_component_id) &&
         o.omitted_str("physical_document_id", c.physical_document_id) &&
         o.omitted_str("physical_page_id", c.physical_page_id) && tri_state(o, "source_unique_id", c.source_unique_id) &&
         tri_state(o, "source_unique_id_path", c.source_unique_id_path) && optional_bool(o, "dnp", c.dnp) &&
         optional_bool(o, "fitted", c.fitted) &&
         optional_bool(o, "ambiguous_physical_designator", c.ambiguous_physical_designator) &&
         o.additional_properties(c.additional_properties, DesignComponent::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignPlacement& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("designator", p.designator) &&
         o.additional_properties(p.additional_properties, DesignPlacement::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignPlacements& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("units", "mm") &&
         o.str("position_mode", p.position_mode == 1 ? "component-origin" : "norvex-pick-place") &&
         o.str("source_pcbdoc", p.source_pcbdoc) && o.list("placements", p.placements) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignCompile& c) {
  using namespace design_b0_detail;
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.omitted_str("schema", c.schema) && optional_map(o, "summary", c.summary) &&
         optional_map(o, "options", c.options) && optional_map(o, "annotation", c.annotation) &&
         optional_map(o, "stats", c.stats) && o.additional_properties(c.additional_properties, DesignCompile::kKnown) &&
         o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignTerminal& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("designator", t.designator) && o.str("pin", t.pin) && o.omitted_str("pin_name", t.pin_name) &&
         o.omitted_str("pin_type", t.pin_type) &&
         o.additional_properties(t.additional_properties, DesignTerminal::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignNameSource& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("name", n.name) && o.str("role", n.role) && o.str("source", n.source) &&
         o.additional_properties(n.additional_properties, DesignNameSource::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignNet& n) {
  JsonObjectOut<Sink> o(sink);
  const auto maps = [](Sink& s, const std::vector<SortedJsonObject>& list) {
    return write_array(s, list, [](Sink& e, const SortedJsonObject& m) { return write_json_map(e, m); });
  };
  return o.open() && o.str("uid", n.uid) && o.str("name", n.name) && o.boolean("auto_named", n.auto_named) &&
         o.str_array("source_sheets", n.source_sheets) && o.list("terminals", n.terminals) &&
         o.json_map("graphical", n.graphical) && o.str_array("aliases", n.aliases) &&
         (!n.endpoints || o.member("endpoints", [&](Sink& s) { return maps(s, *n.endpoints); })) &&
         (!n.hierarchy_paths || o.member("hierarchy_paths", [&](Sink& s) { return write_array(s, *n.hierarchy_paths, maps); })) &&
         (!n.name_sources || o.list("name_sources", *n.name_sources)) &&
         o.additional_properties(n.additional_properties, DesignNet::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignIndexes& i) {
  JsonObjectOut<Sink> o(sink);
  const bool empty = !i.svg_to_component && !i.svg_to_components && !i.component_to_nets && !i.net_to_components;
  return o.open(empty) && (!i.svg_to_component || o.string_map("svg_to_component", *i.svg_to_component)) &&
         design_b0_detail::string_list_map(o, "svg_to_components", i.svg_to_components) &&
         design_b0_detail::string_list_map(o, "component_to_nets", i.component_to_nets) &&
         design_b0_detail::string_list_map(o, "net_to_components", i.net_to_components) && o.close();
}

// The name sources of a net as a JSON array value, for nets built as values; a name source
// whose extra members take one of its own names fails the whole conversion.
std::expected<core::JsonValue, SinkError> design_name_sources_to_json_value(const std::vector<DesignNameSource>& sources);
// A terminal and a whole net the same way: the value has the members and order of the written
// text.
std::expected<core::JsonValue, SinkError> design_terminal_to_json_value(const DesignTerminal& terminal);
std::expected<core::JsonValue, SinkError> design_net_to_json_value(const DesignNet& net);

}  // namespace norvex::design::json_output
