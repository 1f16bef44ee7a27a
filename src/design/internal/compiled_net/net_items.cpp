/*
 * Turns a logical net's terminals, drawn element ids and removed source objects into
 * `CompiledNetItem` rows, appended to lists the caller owns. Terminals bring their own item ids,
 * while links to drawn elements and removed objects get ids from `build_compiled_identifier`, made
 * of the net id, a marker, the kind, a position and the element id, under the caller's budget. A
 * failure returns at once and leaves the items appended before it in the lists.
 */
#include "design/internal/compiled_net/net_items.hpp"

#include <algorithm>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_net {

// A count of zero returns before any reservation is tried, so it cannot fail; a larger count
// yields a list that is still empty but has its room set aside.
DesignResult<std::vector<CompiledNetItem>> reserve_item_list(std::uint64_t count, std::string_view resource) {
  std::vector<CompiledNetItem> items;
  if (count == 0) return items;
  if (auto room = reserve_items(items, count, kCompiledNetAdapterPhase, resource); !room) {
    return platform::forward_error(room);
  }
  return items;
}

// The result is the caller's own view or a literal, so it lives as long as the text behind `role`.
std::string_view interface_kind_of_role(std::string_view role) {
  return role == "harness_power" ? std::string_view("power_port") : role;
}

// The lists are pointers into `net`, so the array must not outlive it. The order of the six is the
// same for every net, which lets callers match other arrays to it by position.
std::array<ElementList, 6> element_lists(const LogicalLocalNet& net) {
  return {ElementList{"wire", &net.wire_uids},          ElementList{"junction", &net.junction_ids},
          ElementList{"net_label", &net.net_label_ids}, ElementList{"power_port", &net.power_port_ids},
          ElementList{"port", &net.port_ids},           ElementList{"sheet_entry", &net.sheet_entry_ids}};
}

DesignResult<void> push_terminal_items(std::span<const CompiledTerminal> terminals,
                                       std::vector<CompiledNetItem>& active_items) {
  // Every terminal's item is of one kind, and shares its terminal's texts.
  static const core::SharedText kTerminalKind("terminal");
  for (const CompiledTerminal& terminal : terminals) {
    CompiledNetItem item;
    item.item_id = terminal.terminal_id;
    item.item_kind = kTerminalKind;
    item.item_designator = terminal.terminal_designator;
    item.item_pin = terminal.terminal_pin;
    item.item_pin_name = terminal.terminal_pin_name;
    item.object_key = terminal.object_key;
    item.component_key = terminal.component_key;
    // A terminal item is its own owner: `owner_key` and `object_key` hold the same key.
    item.owner_key = terminal.object_key;
    active_items.push_back(std::move(item));
  }
  return {};
}

DesignResult<void> push_graphical_artifact_links(std::string_view net_id, const LogicalLocalNet& net,
                                                 std::span<const KindedElement> graphical_pairs,
                                                 std::vector<CompiledNetItem>& lines,
                                                 std::vector<CompiledNetItem>& graphical_artifacts,
                                                 CompiledNetBudget& budget) {
  // Which of the pairs are linked already, by their place in the sorted pairs.
  std::vector<std::uint8_t> linked;
  if (auto room = reserve_items(linked, graphical_pairs.size(), kCompiledNetAdapterPhase, "graphical_artifact_pairs");
      !room) {
    return room;
  }
  linked.assign(graphical_pairs.size(), 0);
  // The kinds of the lists, each one text for every link of its kind.
  const std::array<ElementList, 6> lists = element_lists(net);
  // Filled by the first call only and then used for every net. That holds because the kind at each
  // position is a literal that does not depend on the net.
  static const std::array<core::SharedText, 6> kKinds = [&] {
    std::array<core::SharedText, 6> kinds;
    for (std::size_t k = 0; k < kinds.size(); ++k) kinds[k] = lists[k].kind;
    return kinds;
  }();
  for (std::size_t k = 0; k < lists.size(); ++k) {
    const ElementList& list = lists[k];
    // `p` is the place in the stored list, blank entries included. For net "n1" with wires {"", "
    // w1 "}, the first is skipped and the second gives the id pieces n1, :graphical:, wire, :, 1,
    // :, w1.
    for (std::uint64_t p = 0; p < list.ids->size(); ++p) {
      const std::string_view entry = core::trim_unicode_white_space((*list.ids)[p]);
      if (entry.empty()) continue;
      const KindedElement pair{list.kind, entry};
      // A pair not among them is an endpoint of the net.
      const auto found = std::lower_bound(graphical_pairs.begin(), graphical_pairs.end(), pair);
      if (found == graphical_pairs.end() || *found != pair) continue;
      // The offset of the found pair is also its place in `linked`, so a repeated id is recognised
      // without another lookup.
      std::uint8_t& done = linked[static_cast<std::size_t>(found - graphical_pairs.begin())];
      if (done != 0) continue;
      done = 1;
      auto id = build_compiled_identifier(budget, {net_id, std::string_view(":graphical:"), list.kind,
                                                   std::string_view(":"), p, std::string_view(":"), entry});
      if (!id) return platform::forward_error(id);
      CompiledNetItem item;
      item.item_id = std::move(*id);
      item.item_kind = kKinds[k];
      FieldCopier copy(kCompiledNetAdapterPhase);
      copy(item.item_element_id, entry, "compiled_graphical_element_id");
      if (!copy.result()) return copy.result();
      // The object id is the same text as the element id.
      item.item_object_id = item.item_element_id;
      (list.kind == "wire" ? lines : graphical_artifacts).push_back(std::move(item));
    }
  }
  return {};
}

DesignResult<void> push_associated_removed_items(std::string_view net_id,
                                                 std::span<const RemovedSourceObject* const> removed,
                                                 std::vector<CompiledNetItem>& removed_items,
                                                 CompiledNetBudget& budget) {
  for (std::uint64_t i = 0; i < removed.size(); ++i) {
    const RemovedSourceObject& object = *removed[i];
    // The position `i` keeps ids apart when two removed objects share kind and element id: they
    // differ as ":removed:0:" and ":removed:1:".
    auto id = build_compiled_identifier(budget, {net_id, std::string_view(":removed:"), i, std::string_view(":"),
                                                 object.kind, std::string_view(":"),
                                                 std::string_view(object.element_id)});
    if (!id) return platform::forward_error(id);
    CompiledNetItem item;
    item.item_id = std::move(*id);
    item.item_kind = object.kind;
    FieldCopier copy(kCompiledNetAdapterPhase);
    copy(item.item_element_id, object.element_id, "compiled_removed_element_id");
    copy(item.item_object_id, item.item_element_id);
    copy(item.item_designator, object.component_designator, "compiled_removed_component_designator");
    copy(item.item_pin, object.pin_designator, "compiled_removed_pin_designator");
    // Tested once after all the copies and before the push, so an item with a refused text never
    // reaches the list.
    if (!copy.result()) return copy.result();
    // The removed object's component is its removed key and its pin the object it stands for.
    item.set_removed_key(object.source_component_object_id);
    item.object_key = object.source_pin_object_id;
    // An absent component gives key 0 here, while `set_removed_key` above receives the optional
    // itself.
    item.component_key = object.source_component_object_id.value_or(0);
    item.owner_key = object.source_pin_object_id;
    item.removed = true;
    // "harness_" is eight characters long, so a kind of plain "harness" does not count as inside a
    // harness.
    item.in_harness = object.kind.size() >= 8 && object.kind.starts_with("harness_");
    removed_items.push_back(std::move(item));
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_net
