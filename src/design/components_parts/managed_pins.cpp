/*
 * Flattens the placed pins of a component's parts into one list of owned pin copies.
 * order_managed_parts sorts pointers to the parts, and build_managed_pins takes such a pointer
 * list, sorts the pins inside each part and copies them in that order, noting each part's id. An
 * allocation that fails is returned as an error naming the resource, and the partial result is
 * dropped.
 */
#include "design/components_parts/managed_pins.hpp"

#include <new>
#include <numeric>

#include "design/budget.hpp"
#include "design/components_parts/alpha_numeric_sort.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::components_parts {
namespace {

// The target is assigned only after the copy has succeeded, so a failure leaves it as it was.
DesignResult<void> copy_text(std::string& target, std::string_view text, std::string_view resource) {
  auto copy = try_copy_string(text, kComponentsPhase, resource);
  if (!copy) return platform::forward_error(copy);
  target = std::move(*copy);
  return {};
}

// An absent text leaves the target untouched, which keeps "no signal" distinct from a signal whose
// name is empty.
DesignResult<void> copy_optional(std::optional<std::string>& target, const std::optional<std::string>& text,
                                 std::string_view resource) {
  if (!text) return {};
  auto copy = try_copy_string(*text, kComponentsPhase, resource);
  if (!copy) return platform::forward_error(copy);
  target = std::move(*copy);
  return {};
}

DesignResult<ManagedPin> managed_copy(const ComponentActivePin& pin) {
  ManagedPin managed;
  // The braced list is evaluated in full, left to right, before the loop looks at a result. A
  // failed copy therefore does not stop the later ones, and the error returned is the first in
  // list order.
  for (auto r : {copy_text(managed.uid, pin.uid, "component_managed_pin_uid"),
                 copy_text(managed.name, pin.name, "component_managed_pin_name"),
                 copy_optional(managed.owner_net, pin.owner_net, "component_managed_pin_owner_net"),
                 copy_text(managed.component_designator, pin.designator, "component_managed_pin_designator"),
                 copy_text(managed.pin_designator, pin.pin_designator, "component_managed_pin_designator"),
                 copy_optional(managed.local_signal, pin.local_signal, "component_managed_pin_local_signal"),
                 copy_optional(managed.global_signal, pin.global_signal, "component_managed_pin_global_signal"),
                 copy_text(managed.physical_document, pin.document, "component_managed_pin_document"),
                 copy_text(managed.logical_document, pin.logical_file_name, "component_managed_pin_document"),
                 copy_text(managed.room, pin.room, "component_managed_pin_room")}) {
    if (!r) return platform::forward_error(r);
  }
  managed.source_ordinal = pin.source_object_id;
  managed.part_id = pin.part_id;
  managed.location_x = pin.location_x;
  managed.location_y = pin.location_y;
  managed.common = pin.common;
  return managed;
}

}  // namespace

// The result points into the caller's parts, so those must neither move nor be destroyed while the
// ordered list is in use.
DesignResult<std::vector<const ComponentPinPart*>> order_managed_parts(std::span<const ComponentPinPart> parts) {
  std::vector<const ComponentPinPart*> ordered;
  if (auto r = reserve_items(ordered, parts.size(), kComponentsPhase, "component_managed_parts"); !r) {
    return platform::forward_error(r);
  }
  for (const ComponentPinPart& part : parts) ordered.push_back(&part);
  if (ordered.size() > 1) sort_parts_by_id(ordered, sort_depth_budget(ordered.size()));
  return ordered;
}

// Parts are taken in the order given and not sorted here, so the pins come out grouped by part, in
// the caller's part order. Both capacities only size the containers in advance; they do not cap
// what is added.
DesignResult<ManagedPins> build_managed_pins(std::span<const ComponentPinPart* const> parts,
                                             std::uint64_t pin_capacity, std::uint64_t part_capacity) {
  ManagedPins result;
  if (pin_capacity != 0) {
    if (auto r = reserve_items(result.pins, pin_capacity, kComponentsPhase, "component_managed_pins"); !r) {
      return platform::forward_error(r);
    }
  }
  if (!platform::try_allocating([&] {
    result.visited_part_ids.reserve(part_capacity);
  })) {
    return std::unexpected(allocation_failed(kComponentsPhase, "component_visited_part_ids", part_capacity));
  }
  for (const ComponentPinPart* part : parts) {
    const std::size_t n = part->active_pins.size();
    std::vector<std::size_t> order;
    if (auto r = reserve_items(order, n, kComponentsPhase, "component_active_pin_order"); !r) {
      return platform::forward_error(r);
    }
    // Positions are sorted instead of the pins, because the parts are const and moving whole pin
    // records would be costlier. With an order of [2, 0, 1], pin 2 is copied first, then 0, then
    // 1.
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (n > 1) {
      if (auto r = sort_part_pin_order(order, part->active_pins, sort_depth_budget(n)); !r) {
        return platform::forward_error(r);
      }
    }
    for (const std::size_t position : order) {
      auto pin = managed_copy(part->active_pins[position]);
      if (!pin) return platform::forward_error(pin);
      if (auto r = push_item(result.pins, std::move(*pin), kComponentsPhase, "component_managed_pins"); !r) {
        return platform::forward_error(r);
      }
    }
    // Runs for a part without active pins too, so its id is recorded although it adds nothing to
    // the pin list.
    if (!platform::try_allocating([&] {
      result.visited_part_ids.insert(part->part_id);
    })) {
      return std::unexpected(allocation_failed(kComponentsPhase, "component_visited_part_ids", 1));
    }
  }
  return result;
}

}  // namespace norvex::design::components_parts
