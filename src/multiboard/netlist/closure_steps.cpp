/*
 * Independent passes that turn an input list into result rows in the same order, dropping an item
 * when a lookup fails or a needed part is absent. Because of those drops a row's index need not
 * match its input's index. The functions share no state and may be called in any order; the
 * union-find is the one argument passed as mutable.
 */
#include "multiboard/netlist/closure_steps.hpp"

#include "multiboard/mbsdoc/lookups.hpp"

namespace norvex::multiboard::netlist {

std::vector<PinCoverage> component_pin_coverage(const mbsdoc::LogicalGraph& graph, std::span<const ObjectId> components,
                                                const std::unordered_set<ObjectId, mbsdoc::ObjectIdHash>& pins) {
  std::vector<PinCoverage> rows;
  for (const ObjectId& id : components) {
    const mbsdoc::LogicalComponent* component = mbsdoc::find_component_by_key(graph, mbsdoc::object_id_key_text(id));
    if (component == nullptr) continue;
    PinCoverage row{component->id, 0, component->pins.size()};
    // Counts listed pins, so pins_in_set cannot exceed pins: three pins with two in the set give 2
    // of 3, and a component without pins still gets a row of 0 of 0.
    for (const mbsdoc::LogicalPin& pin : component->pins) row.pins_in_set += pins.contains(pin.id) ? 1 : 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ObjectId> other_end_ids(const std::optional<ObjectId>& first, const std::optional<ObjectId>& second,
                                    const ObjectId& given) {
  std::vector<ObjectId> ends;
  for (const auto* end : {&first, &second}) {
    if (*end && **end != given) ends.push_back(**end);
  }
  return ends;
}

std::vector<ChildProjectRef> child_project_refs(std::span<const project::ModuleResolution> resolutions) {
  std::vector<ChildProjectRef> refs;
  for (const project::ModuleResolution& resolution : resolutions) {
    if (!resolution.resolved) continue;
    refs.push_back({resolution.module_id, resolution.resolved->normalized_path, resolution.resolved->resolved_path});
  }
  return refs;
}

std::vector<EndNetName> end_net_names(std::span<const mbsdoc::LogicalPhysicalConnection* const> items,
                                      const mbsdoc::LogicalGraph& graph, const SystemNetNameOf& net_name_of) {
  std::vector<EndNetName> rows;
  for (const mbsdoc::LogicalPhysicalConnection* item : items) {
    if (!item->pin_pair) continue;
    std::optional<std::string> joined;
    for (const mbsdoc::PinPairEnd* end : {&item->pin_pair->pin1, &item->pin_pair->pin2}) {
      if (!end->pin) continue;
      const mbsdoc::LogicalPin* pin = mbsdoc::find_pin_by_key(graph, mbsdoc::object_id_key_text(*end->pin));
      if (pin == nullptr) continue;
      const std::optional<std::string> name = net_name_of(pin->id);
      if (!name) continue;
      // One named end gives "A" with no slash, two give "A/B" in pin1, pin2 order, and the same
      // net at both ends gives "A/A".
      joined = joined ? *joined + "/" + *name : *name;
    }
    EndNetName row;
    const bool own = item->designator && !item->designator->empty();
    row.name = own ? item->designator : joined;
    row.derived = !own;
    // Moved only now, as row.name may have been copied from it above; derived stays true even when
    // neither end gave a name.
    row.joined_net_names = std::move(joined);
    // Swaps 1 and 2 and keeps 0; the numeric value of the connection kind must lie within 0 to 2
    // to index the table.
    static constexpr std::uint8_t kRemapped[] = {0, 2, 1};
    row.kind = kRemapped[static_cast<std::size_t>(item->kind)];
    row.connection = item->id;
    row.pin_pair = item->pin_pair->id;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::pair<std::string, std::string>> endpoint_closure_names(
    std::span<const project::NetGraphPin> pins, project::ObjectIdUnionFind& sets,
    const std::unordered_map<std::size_t, std::string>& root_names) {
  std::vector<std::pair<std::string, std::string>> names;
  for (const project::NetGraphPin& pin : pins) {
    const auto position = sets.find_position(pin.pin_id);
    if (!position) continue;
    // root_names has to be keyed by the roots as they stand now: a join made after it was filled
    // can change a set's root, and that set's pins would then be left out.
    const auto name = root_names.find(sets.root(*position));
    if (name == root_names.end()) continue;
    names.emplace_back(mbsdoc::format_object_id(pin.pin_id), name->second);
  }
  return names;
}

std::vector<ChildNetIdentifierRow> child_net_identifier_rows(std::span<const ChildNetItem> items,
                                                             const std::unordered_map<std::string, std::string>& names) {
  std::vector<ChildNetIdentifierRow> rows;
  for (const ChildNetItem& item : items) {
    std::uint8_t kind = 0;
    if (item.kind == "net_label") {
      kind = 0;
    } else if (item.kind == "port") {
      kind = 1;
    } else if (item.kind == "power_port") {
      kind = 2;
    } else {
      continue;
    }
    // A key without a name keeps its row with an empty looked_up, whereas an unmatched kind drops
    // the item.
    const auto found = names.find(item.key);
    rows.push_back({kind, item.name, found == names.end() ? std::string() : found->second, item.second});
  }
  return rows;
}

}  // namespace norvex::multiboard::netlist
