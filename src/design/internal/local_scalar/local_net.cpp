/*
 * Builds the parts of a local net that come from a named item: its naming record, its entry in an
 * id list, and its endpoint with the matching net item row. The two add functions skip an item
 * without an element id, while the naming record is made for any item. The records' constructors
 * and copy and move members are defined here too.
 */
#include "design/internal/local_scalar/local_net.hpp"

#include "core/checked_reserve.hpp"
#include "core/special_members.hpp"
#include "design/internal/local_scalar/sources.hpp"

namespace norvex::design::internal::local_scalar {

NetNameSource::NetNameSource() = default;
NORVEX_DEFAULT_COPY_MOVE(NetNameSource);

// Fills the optional at once because place() dereferences it without a check. The fresh place has
// tag 0 on both coordinates, which reads as position 0, 0 and not as kNoPosition.
LocalEndpoint::LocalEndpoint() { location.emplace(); }
NORVEX_DEFAULT_COPY_MOVE(LocalEndpoint);

// Leaves the texts of the target as they were. A number added to LocalTerminal has to be added
// here as well, or copies made through this function lose it.
void copy_terminal_values(LocalTerminal& out, const LocalTerminal& in) {
  out.component_key = in.component_key;
  out.object_key = in.object_key;
  out.part_index = in.part_index;
  out.carried_code = in.carried_code;
}

LocalNet::LocalNet() = default;
NORVEX_DEFAULT_COPY_MOVE(LocalNet);

std::uint8_t name_source_kind_rank(std::string_view kind) {
  // The index in this table is the rank, so reordering it changes which source wins. The order
  // differs from NamedItemKind: a power port is kind 1 there but rank 4 here.
  static constexpr std::string_view kRanked[] = {"pin",  "net_label",  "offsheet_connector",
                                                 "port", "power_port", "sheet_entry"};
  for (std::uint8_t rank = 0; rank < std::size(kRanked); ++rank) {
    if (kind == kRanked[rank]) return rank;
  }
  return 6;
}

std::pair<std::string_view, std::string_view> differential_split(std::string_view name) {
  // The size test comes first, since size() - 2 would wrap around for a shorter name. Both
  // returned views point into the caller's text and are valid only as long as it is; "_n" gives an
  // empty base.
  if (name.size() >= 2 && name[name.size() - 2] == '_') {
    const char last = name.back();
    if (last == 'n' || last == 'N' || last == 'p' || last == 'P') {
      return {name.substr(0, name.size() - 2), name.substr(name.size() - 2)};
    }
  }
  return {name, {}};
}

NetNameSource named_item_name_source(const NamedItem& item, std::int64_t rank, std::string_view document) {
  const auto [base, diff] = differential_split(item.name);
  NetNameSource source;
  source.name_source_raw = item.name;
  source.name_source_element_id = item.object_id.empty() ? item.element_id : item.object_id;
  source.name_source_schematic_id = std::string(document);
  source.name_source_base = std::string(base);
  source.name_source_diff = std::string(diff);
  source.position = item.source_object_id;
  source.rank = rank;
  // Shifts the kind past the two pin sources, 0 and 1: a port, kind 3, becomes 5.
  source.source_kind = static_cast<std::uint8_t>(static_cast<std::uint8_t>(item.kind) + 2);
  return source;
}

void add_named_item_id(LocalNet& net, const NamedItem& item) {
  if (item.element_id.empty()) return;
  switch (item.kind) {
    case NamedItemKind::NetLabel:
      net.net_label_ids.push_back(item.element_id);
      break;
    case NamedItemKind::Port:
      net.port_ids.push_back(item.element_id);
      break;
    case NamedItemKind::SheetEntry:
      net.sheet_entry_ids.push_back(item.element_id);
      break;
    case NamedItemKind::PowerPort:
    // Cross-sheet connectors share the power port list, so the list alone does not tell the two
    // apart.
    case NamedItemKind::CrossSheetConnector:
      net.power_port_ids.push_back(item.element_id);
      break;
  }
}

void add_named_item_endpoint(LocalNet& net, const NamedItem& item) {
  if (item.element_id.empty()) return;
  const std::string_view role = kind_name(item.kind);
  // Made in its place: an endpoint is many texts to move.
  LocalEndpoint& endpoint = net.endpoints.emplace_back();
  // Runs inside the local scalar compile's checked step, which reports a refusal of this growth.
  core::reserve_bounded(endpoint.endpoint_id, role.size() + 1 + item.element_id.size());
  // An item of kind Port with element id "P1" gets "port:P1", 4 + 1 + 2 = 7 characters, the length
  // reserved above.
  endpoint.endpoint_id.append(role).append(":").append(item.element_id);
  endpoint.endpoint_role = std::string(role);
  endpoint.endpoint_element_id = item.element_id;
  endpoint.endpoint_object_id = item.object_id.empty() ? item.element_id : item.object_id;
  endpoint.endpoint_name = item.name;
  // Takes the anchor's whole units only and drops its fractions; the tags keep their default 0, a
  // whole-unit value.
  endpoint.place() = {{.value = item.anchor.x}, {.value = item.anchor.y}};
  endpoint.set_electrical_type(kPassiveElectricalType);
  // Added in the same call as the endpoint, because the two lists are parallel: row i describes
  // endpoint i.
  LocalNetItem& net_item = net.net_items.emplace_back();
  net_item.occurrence_id = item.source_occurrence;
  net_item.object_id = item.source_object_id;
}

}  // namespace norvex::design::internal::local_scalar
