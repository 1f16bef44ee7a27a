#include "design/json_output/design_b0_members.hpp"

#include <span>

#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::json_output {

namespace {

using Object = core::JsonValue::Object;

// The value form of writing a row's extra members: the check against its own names first, then
// the members appended after the row's own ones in name order, closing the row's object.
std::expected<core::JsonValue, SinkError> object_with_additional_properties(Object members,
                                                                            const SortedJsonObject& extra,
                                                                            std::span<const std::string_view> known) {
  for (const auto& [name, value] : extra) {
    for (std::string_view k : known) {
      if (name == k) return std::unexpected(SinkError{std::string(kAdditionalPropertyCollision)});
    }
  }
  for (const auto& [name, value] : extra) members.emplace_back(name, value);
  return core::JsonValue::object(std::move(members));
}

core::JsonValue map_value(const SortedJsonObject& map) {
  Object members;
  core::reserve_bounded(members, map.size());
  for (const auto& [name, value] : map) members.emplace_back(name, value);
  return core::JsonValue::object(std::move(members));
}

core::JsonValue strings_value(const std::vector<std::string>& texts) {
  core::JsonValue::Array items;
  core::reserve_bounded(items, texts.size());
  for (const std::string& text : texts) items.push_back(core::JsonValue::string(text));
  return core::JsonValue::array(std::move(items));
}

core::JsonValue maps_value(const std::vector<SortedJsonObject>& maps) {
  core::JsonValue::Array items;
  core::reserve_bounded(items, maps.size());
  for (const SortedJsonObject& map : maps) items.push_back(map_value(map));
  return core::JsonValue::array(std::move(items));
}

}  // namespace

std::expected<core::JsonValue, SinkError> design_name_sources_to_json_value(const std::vector<DesignNameSource>& sources) {
  core::JsonValue::Array items;
  // The design's net rows run this as a checked step, which reports a refusal of its growth.
  items.reserve(sources.size());
  for (const DesignNameSource& source : sources) {
    Object members;
    members.reserve(3 + source.additional_properties.size());
    members.emplace_back("name", core::JsonValue::string(source.name));
    members.emplace_back("role", core::JsonValue::string(source.role));
    members.emplace_back("source", core::JsonValue::string(source.source));
    auto object =
        object_with_additional_properties(std::move(members), source.additional_properties, DesignNameSource::kKnown);
    if (!object) return platform::forward_error(object);
    items.push_back(std::move(*object));
  }
  return core::JsonValue::array(std::move(items));
}

std::expected<core::JsonValue, SinkError> design_terminal_to_json_value(const DesignTerminal& terminal) {
  Object members;
  members.reserve(4 + terminal.additional_properties.size());
  members.emplace_back("designator", core::JsonValue::string(terminal.designator));
  members.emplace_back("pin", core::JsonValue::string(terminal.pin));
  if (terminal.pin_name) members.emplace_back("pin_name", core::JsonValue::string(*terminal.pin_name));
  if (terminal.pin_type) members.emplace_back("pin_type", core::JsonValue::string(*terminal.pin_type));
  return object_with_additional_properties(std::move(members), terminal.additional_properties, DesignTerminal::kKnown);
}

std::expected<core::JsonValue, SinkError> design_net_to_json_value(const DesignNet& net) {
  Object members;
  members.reserve(10 + net.additional_properties.size());
  members.emplace_back("uid", core::JsonValue::string(net.uid));
  members.emplace_back("name", core::JsonValue::string(net.name));
  members.emplace_back("auto_named", core::JsonValue::boolean(net.auto_named));
  members.emplace_back("source_sheets", strings_value(net.source_sheets));
  core::JsonValue::Array terminals;
  terminals.reserve(net.terminals.size());
  for (const DesignTerminal& terminal : net.terminals) {
    auto value = design_terminal_to_json_value(terminal);
    if (!value) return value;
    terminals.push_back(std::move(*value));
  }
  members.emplace_back("terminals", core::JsonValue::array(std::move(terminals)));
  members.emplace_back("graphical", map_value(net.graphical));
  members.emplace_back("aliases", strings_value(net.aliases));
  if (net.endpoints) members.emplace_back("endpoints", maps_value(*net.endpoints));
  if (net.hierarchy_paths) {
    core::JsonValue::Array paths;
    paths.reserve(net.hierarchy_paths->size());
    for (const auto& path : *net.hierarchy_paths) paths.push_back(maps_value(path));
    members.emplace_back("hierarchy_paths", core::JsonValue::array(std::move(paths)));
  }
  if (net.name_sources) {
    auto sources = design_name_sources_to_json_value(*net.name_sources);
    if (!sources) return sources;
    members.emplace_back("name_sources", std::move(*sources));
  }
  return object_with_additional_properties(std::move(members), net.additional_properties, DesignNet::kKnown);
}

}  // namespace norvex::design::json_output
