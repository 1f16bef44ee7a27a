#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/components_parts/component_pin_part.hpp"
#include "design/internal/components_parts/managed_pin.hpp"
#include "design/errors.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {

// The terminals of a flat net by designator, then pin, in natural order; each comparison is one
// name_resolution_candidate_tests charged to `tests` (phase "flattened_publication").
DesignResult<void> sort_alpha_numeric_budgeted(std::span<compiled_net::CompiledTerminal> terminals,
                                               std::uint64_t depth, std::uint64_t& tests, std::uint64_t limit);

// Positions of physical document rows by file name, then the physical room name (the room
// name when it has none).
DesignResult<void> sort_alpha_numeric(std::span<std::size_t> order,
                                      std::span<const physical_hierarchy::PhysicalDocument> documents,
                                      std::uint64_t depth);

// The order of two managed pins: component designator, pin designator, placed before inferred,
// part id, logical document, room, x, y.
DesignResult<std::weak_ordering> compare_managed_pins(const ManagedPin& a, const ManagedPin& b);

// Positions of a component's managed pins, by compare_managed_pins.
DesignResult<void> sort_managed_pin_order(std::span<std::size_t> order, std::span<const ManagedPin> pins,
                                          std::uint64_t depth);

// References to a component's parts by part id, ascending; the comparison cannot fail.
void sort_parts_by_id(std::span<const ComponentPinPart*> parts, std::uint64_t depth);

}  // namespace norvex::design::internal::components_parts
