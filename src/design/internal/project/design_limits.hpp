#pragma once

#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::project {

// The record unchanged when every member is at most its ceiling; otherwise LimitExceeded
// {phase "limit_validation"} for the first member, in declaration order, above it.
DesignResult<DesignLimits> validate_design_limits(const DesignLimits& limits);

}  // namespace norvex::design::internal::project
