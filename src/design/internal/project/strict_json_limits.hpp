#pragma once

// The contract's ceilings as the strict JSON check takes them, for the readers that feed that
// check a text in pieces; validate_strict_json feeds it a whole text the same way.

#include "core/json_strict_stream.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::project {

// The input size, the depth, the value, element and member counts and the two string sizes.
core::StrictJsonLimits strict_json_limits(const ContractLimits& limits);

// The verdict on the text the check was fed under strict_json_limits(limits), as
// validate_strict_json gives it: "invalid_limits" first, then the check's first fault.
ContractResult<void> finish_strict_json(core::StrictJsonStream& stream, const ContractLimits& limits);

}  // namespace norvex::design::internal::project
