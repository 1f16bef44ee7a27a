#pragma once

#include <cstdint>
#include <optional>

#include "design/errors.hpp"
#include "design/internal/net_scope.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_input.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_scalar::validation {

// Checks the interface between parent and child sheets before any net exists: in the scopes
// where ports meet sheet entries, every sheet entry of a symbol placed in the physical
// hierarchy must meet a port of a child document and every port of a placed child document a
// sheet entry of a parent symbol. A mismatch is a diagnostic and the compile goes on; broken
// input (repeated identities, a symbol without its owner document, a placed symbol without
// interface data) and every ceiling passed are errors. In FLAT and GLOBAL nothing but the
// limit record is checked.
DesignResult<InterfaceValidationResult> validate_inter_sheet_interface(const physical_hierarchy::PhysicalRows& physical,
                                                                       const InterfaceValidationInput& input,
                                                                       EffectiveNetScope scope,
                                                                       const project::DesignLimits& limits);

// The effective scope of a compile's hierarchy mode, with the interface check it calls for.
struct EffectiveNetScopeResolution {
  std::optional<EffectiveNetScope> scope;  // none for a mode no scope has
  InterfaceValidationResult validation;    // empty unless the mode is HIERARCHICAL or STRICT_HIERARCHICAL
};

// The hierarchy extraction's way into the interface check: mode 0 (unresolved) fails, modes 2
// and 4 validate, every other mode gives an empty result.
DesignResult<EffectiveNetScopeResolution> resolve_effective_net_scope(const physical_hierarchy::PhysicalRows& physical,
                                                                      const InterfaceValidationInput& input,
                                                                      std::uint64_t mode,
                                                                      const project::DesignLimits& limits);

}  // namespace norvex::design::internal::inter_sheet_scalar::validation
