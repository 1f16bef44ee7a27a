/*
 * Orders terminals, document rows, managed pins and part pointers by chains of keys, where a later
 * key decides only if the earlier ones tie. Text keys go through the natural name order, which can
 * fail, so a comparison gives either an order or an error. The sorts over positions rearrange only
 * the index list and leave the rows in place. The caller supplies the depth bound of each sort,
 * and for terminals also a running count of comparisons.
 */
#include "design/internal/components_parts/alpha_numeric_sort.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {
namespace {

constexpr std::string_view kSortPhase = "flattened_publication";

// The natural order of a first pair of names, then of a second.
DesignResult<std::weak_ordering> then_compare(std::string_view a1, std::string_view b1, std::string_view a2,
                                              std::string_view b2) {
  auto first = naming::compare_alpha_numeric(a1, b1);
  // A failed comparison and a decided one both leave here, so the second pair counts only on a
  // tie: for R9/2 and R9/10 the designators tie and the pins 2 and 10 decide.
  if (!first || *first != 0) return first;
  return naming::compare_alpha_numeric(a2, b2);
}

// The view points into the row's own text, so it is valid only while the row lives unchanged.
std::string_view physical_room(const physical_hierarchy::PhysicalDocument& row) {
  return row.room_name.empty() ? std::string_view(row.room_name_source) : std::string_view(row.room_name);
}

template <class Compare>
DesignResult<void> sort_positions(std::span<std::size_t> order, std::uint64_t depth, Compare compare) {
  return fallible_introsort(order, depth, compare);
}

}  // namespace

DesignResult<void> sort_alpha_numeric_budgeted(std::span<compiled_net::CompiledTerminal> terminals,
                                               std::uint64_t depth, std::uint64_t& tests, std::uint64_t limit) {
  const CountRule rule{.phase = kSortPhase,
                       .resource = "name_resolution_candidate_tests",
                       .overflow_resource = "aggregate_count",
                       .limit = limit};
  auto compare = [&](const compiled_net::CompiledTerminal& a,
                     const compiled_net::CompiledTerminal& b) -> DesignResult<std::weak_ordering> {
    // The charge comes before the comparison, so a refused test compares no text. The count
    // belongs to the caller and carries on from the value passed in: entering with 5 and a limit
    // of 7 leaves two comparisons.
    if (auto charged = charge_tests(tests, rule); !charged) return platform::forward_error(charged);
    return then_compare(a.terminal_designator, b.terminal_designator, a.terminal_pin, b.terminal_pin);
  };
  // A terminal is six shared texts: its position moves while the sort runs, the terminal once.
  return fallible_introsort_by_position(terminals, depth, compare);
}

DesignResult<void> sort_alpha_numeric(std::span<std::size_t> order,
                                      std::span<const physical_hierarchy::PhysicalDocument> documents,
                                      std::uint64_t depth) {
  // The values being sorted are positions; each must be a valid index into documents, as they are
  // used unchecked.
  return sort_positions(order, depth, [&](std::size_t a, std::size_t b) {
    return then_compare(documents[a].file_name, documents[b].file_name, physical_room(documents[a]),
                        physical_room(documents[b]));
  });
}

namespace {

// What the managed pin order reads of a pin, placed or inferred.
struct PinKeys {
  std::string_view component_designator;
  std::string_view pin_designator;
  bool inferred = false;
  std::int32_t part_id = 0;
  std::string_view logical_document;
  std::string_view room;
  std::int32_t location_x = 0;
  std::int32_t location_y = 0;
};

// The natural order of two texts that are mostly one text: the pins of a part share their
// component's designator, document and room. Texts equal byte for byte are equivalent, as the
// natural order finds at its first test, without the call.
DesignResult<std::weak_ordering> order_of_shared(std::string_view a, std::string_view b) {
  if (a == b) return std::weak_ordering::equivalent;
  return naming::compare_alpha_numeric(a, b);
}

DesignResult<std::weak_ordering> compare_pin_keys(const PinKeys& a, const PinKeys& b) {
  auto component = order_of_shared(a.component_designator, b.component_designator);
  if (!component || *component != 0) return component;
  auto pin = naming::compare_alpha_numeric(a.pin_designator, b.pin_designator);
  if (!pin || *pin != 0) return pin;
  // Placement is weighed before part id, so an inferred pin follows a placed one with the same
  // designators even if its part id is lower.
  if (a.inferred != b.inferred) return a.inferred ? std::weak_ordering::greater : std::weak_ordering::less;
  if (a.part_id != b.part_id) return a.part_id <=> b.part_id;
  auto document = order_of_shared(a.logical_document, b.logical_document);
  if (!document || *document != 0) return document;
  auto room = order_of_shared(a.room, b.room);
  if (!room || *room != 0) return room;
  // x decides before y, so (1, 9) comes before (2, 0); pins equal in both are equivalent.
  if (a.location_x != b.location_x) return a.location_x <=> b.location_x;
  return a.location_y <=> b.location_y;
}

PinKeys keys_of(const ManagedPin& pin) {
  // The values are matched to the fields of PinKeys by position, so the two orders must change
  // together.
  return {pin.component_designator, pin.pin_designator, pin.inferred, pin.part_id, pin.logical_document, pin.room,
          pin.location_x, pin.location_y};
}

}  // namespace

DesignResult<std::weak_ordering> compare_managed_pins(const ManagedPin& a, const ManagedPin& b) {
  return compare_pin_keys(keys_of(a), keys_of(b));
}

DesignResult<void> sort_managed_pin_order(std::span<std::size_t> order, std::span<const ManagedPin> pins,
                                          std::uint64_t depth) {
  return sort_positions(order, depth, [&](std::size_t a, std::size_t b) { return compare_managed_pins(pins[a], pins[b]); });
}

// Only the pointers move, and each is dereferenced, so none may be null. Comparing two integers
// has no error to return.
void sort_parts_by_id(std::span<const ComponentPinPart*> parts, std::uint64_t depth) {
  auto compare = [](const ComponentPinPart* a, const ComponentPinPart* b) -> DesignResult<std::weak_ordering> {
    return a->part_id <=> b->part_id;
  };
  (void)fallible_introsort(parts, depth, compare);
}

}  // namespace norvex::design::internal::components_parts
