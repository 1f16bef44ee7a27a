#include "design/internal/prepared_design/component_pairing_rows.hpp"

#include <string_view>
#include <unordered_map>

#include "core/checked_reserve.hpp"

namespace norvex::design::internal::prepared_design {

std::vector<assembly_parts::ComponentPairingRow> derive_component_pairings(
    const compiled_design::CompiledDesign& design, const prepared_parent_interface::TerminalPartitions& partitions) {
  // One pass over the sources and the members, so a component's rows cost a lookup each.
  std::unordered_map<std::string_view, std::string_view> unique_ids;
  for (const auto& source : partitions.component_sources) unique_ids.try_emplace(source.component_key, source.unique_id);
  std::unordered_map<std::string_view, std::vector<const prepared_parent_interface::TerminalMemberRow*>> members;
  for (const auto& row : partitions.terminal_members) members[row.member.component_key].push_back(&row);

  std::vector<assembly_parts::ComponentPairingRow> rows;
  // The preparation runs this as a checked step, which reports a refusal of the rows' growth.
  core::reserve_bounded(rows, design.components.size());
  for (const compiled_design::CompiledComponentRow& component : design.components) {
    assembly_parts::ComponentPairingRow row;
    row.physical_document_id = component.physical_document_id;
    row.component_key = component.id;
    if (const auto found = unique_ids.find(component.id); found != unique_ids.end()) {
      row.component_source_id = found->second;
    } else {
      // The last step of the unique-id path is the component's own.
      const std::string_view path = component.source_unique_id_path;
      const auto slash = path.rfind('\\');
      row.component_source_id = slash == std::string_view::npos ? path : path.substr(slash + 1);
    }
    core::reserve_bounded(row.parameters, component.parameters.size());
    for (const auto& parameter : component.parameters) row.parameters.emplace_back(parameter.name, parameter.value);
    if (const auto pins = members.find(component.id); pins != members.end()) {
      for (const auto* member : pins->second) row.pins.push_back({member->member.pin_unique_id, member->net_id});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace norvex::design::internal::prepared_design
