#include "design/json_output/design_b0_members.hpp"

namespace norvex::design::json_output {

std::expected<core::JsonValue, SinkError> design_name_sources_to_json_value(const std::vector<DesignNameSource>& sources) {
  core::JsonValue::Array items;
  items.reserve(sources.size());
  for (const DesignNameSource& source : sources) {
    for (const auto& [name, value] : source.additional_properties) {
      for (std::string_view known : DesignNameSource::kKnown) {
        if (name == known) return std::unexpected(SinkError{std::string(kAdditionalPropertyCollision)});
      }
    }
    core::JsonValue::Object members;
    members.reserve(3 + source.additional_properties.size());
    members.emplace_back("name", core::JsonValue::string(source.name));
    members.emplace_back("role", core::JsonValue::string(source.role));
    members.emplace_back("source", core::JsonValue::string(source.source));
    for (const auto& [name, value] : source.additional_properties) members.emplace_back(name, value);
    items.push_back(core::JsonValue::object(std::move(members)));
  }
  return core::JsonValue::array(std::move(items));
}

}  // namespace norvex::design::json_output
