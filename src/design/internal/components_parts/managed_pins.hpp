#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/internal/components_parts/component_pin_part.hpp"
#include "design/internal/components_parts/managed_pin.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::components_parts {

inline constexpr std::string_view kComponentsPhase = "components";

// A component's parts by part id (references into the caller's list).
DesignResult<std::vector<const ComponentPinPart*>> order_managed_parts(std::span<const ComponentPinPart> parts);

struct ManagedPins {
  std::vector<ManagedPin> pins;
  // Ascending, each once: a component has a few parts, and they come in part id order.
  std::vector<std::int32_t> visited_part_ids;
};

// The active pins of every part, part after part, each part's pins in managed pin order, as
// placed pins that view the parts; and the ids of the parts walked.
DesignResult<ManagedPins> build_managed_pins(std::span<const ComponentPinPart* const> parts,
                                             std::uint64_t pin_capacity, std::uint64_t part_capacity);

}  // namespace norvex::design::internal::components_parts
