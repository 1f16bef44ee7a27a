/*
 * Maps each compiled component row to one grouping row at the same position, filtering and merging
 * nothing, so results can be paired with their inputs by index.
 */
#include "design/components_parts/group_sources.hpp"

#include <algorithm>
#include <limits>

namespace norvex::design::components_parts {

std::vector<ComponentGroupSource> component_builtin_parameters(
    std::span<const compiled_design::CompiledComponentRow> components) {
  std::vector<ComponentGroupSource> sources;
  sources.reserve(components.size());
  for (const compiled_design::CompiledComponentRow& component : components) {
    ComponentGroupSource source;
    source.physical_designator = component.physical_designator;
    source.design_item_id = component.design_item_id;
    source.footprint = component.footprint;
    source.parameters.reserve(component.parameters.size());
    // Repeated parameter names are all kept, in their stored order.
    for (const auto& parameter : component.parameters) source.parameters.emplace_back(parameter.name, parameter.value);
    source.builtin_parameter_names = {"Comment", "Description", "Library Reference", "Library Name", "Component Kind"};
    source.all_pin_count = std::max<std::int64_t>(component.all_pin_count, 0);
    // Adding one to the largest Int64 would be signed overflow, which is undefined behaviour, so
    // that value passes through unchanged. Unlike the pin count, a negative part count is not
    // raised to zero: -1 becomes 0 and -3 becomes -2.
    source.part_count_plus_one = component.part_count == std::numeric_limits<std::int64_t>::max()
                                     ? component.part_count
                                     : component.part_count + 1;
    source.current_part_id = component.current_part_id;
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace norvex::design::components_parts
