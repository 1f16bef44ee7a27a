#pragma once

#include <cstdint>
#include <span>

#include "design/internal/components_parts/component_pin_part.hpp"
#include "design/internal/components_parts/managed_pin.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::components_parts {

// The body evidence of one component from its placed parts: the pins of every placed part, the
// pins of parts that are not placed inferred from the symbol of the last part, common pins given
// the signal their copies agree on, all in managed pin order, without duplicates; and where the
// dropped duplicates' records stand. Signal texts are charged to the component's retained
// bytes, starting from what the caller has charged already.
DesignResult<ComponentBodyEvidence> build_component_body_evidence(std::span<const ComponentPinPart> parts,
                                                                  const project::DesignLimits& limits,
                                                                  std::uint64_t retained_signal_bytes);

}  // namespace norvex::design::internal::components_parts
