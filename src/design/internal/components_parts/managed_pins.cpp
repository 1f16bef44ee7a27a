#include "design/internal/components_parts/managed_pins.hpp"

#include <algorithm>
#include <new>

#include "design/internal/budget.hpp"
#include "design/internal/components_parts/alpha_numeric_sort.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {
namespace {

// The managed form of a placed pin, written over a new managed pin: the same texts, viewed; its
// local signal views the part's own text.
void set_managed_view(ManagedPin& managed, const ComponentActivePin& pin) {
  managed.uid = pin.uid;
  managed.name = pin.name;
  managed.owner_net = pin.owner_net;
  managed.component_designator = pin.designator;
  managed.pin_designator = pin.pin_designator;
  if (pin.local_signal) managed.local_signal = std::string_view(*pin.local_signal);
  managed.global_signal = pin.global_signal;
  managed.physical_document = pin.document;
  managed.logical_document = pin.logical_file_name;
  managed.room = pin.room;
  managed.source_ordinal = pin.source_object_id;
  managed.part_id = pin.part_id;
  managed.location_x = pin.location_x;
  managed.location_y = pin.location_y;
  managed.common = pin.common;
}

}  // namespace

DesignResult<std::vector<const ComponentPinPart*>> order_managed_parts(std::span<const ComponentPinPart> parts) {
  std::vector<const ComponentPinPart*> ordered;
  if (auto r = reserve_items(ordered, parts.size(), kComponentsPhase, "component_managed_parts"); !r) {
    return platform::forward_error(r);
  }
  for (const ComponentPinPart& part : parts) ordered.push_back(&part);
  if (ordered.size() > 1) sort_parts_by_id(ordered, sort_depth_budget(ordered.size()));
  return ordered;
}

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
    // A part's pins are put in order as managed pins: a managed pin reads the same keys as the
    // placed pin it views, and its views move as plainly as the positions would.
    const std::size_t first = result.pins.size();
    for (const ComponentActivePin& pin : part->active_pins) {
      // Made in its place in the room reserved; a list without room grows as an appended pin would.
      if (result.pins.size() == result.pins.capacity()) {
        if (auto r = push_item(result.pins, ManagedPin{}, kComponentsPhase, "component_managed_pins"); !r) {
          return platform::forward_error(r);
        }
      } else {
        result.pins.emplace_back();
      }
      set_managed_view(result.pins.back(), pin);
    }
    const std::span<ManagedPin> placed = std::span<ManagedPin>(result.pins).subspan(first);
    if (placed.size() > 1) {
      auto compare = [](const ManagedPin& a, const ManagedPin& b) { return compare_managed_pins(a, b); };
      if (auto r = fallible_introsort(placed, sort_depth_budget(placed.size()), compare); !r) {
        return platform::forward_error(r);
      }
    }
    if (!platform::try_allocating([&] {
      std::vector<std::int32_t>& ids = result.visited_part_ids;
      const auto at = std::lower_bound(ids.begin(), ids.end(), part->part_id);
      if (at == ids.end() || *at != part->part_id) ids.insert(at, part->part_id);
    })) {
      return std::unexpected(allocation_failed(kComponentsPhase, "component_visited_part_ids", 1));
    }
  }
  return result;
}

}  // namespace norvex::design::internal::components_parts
