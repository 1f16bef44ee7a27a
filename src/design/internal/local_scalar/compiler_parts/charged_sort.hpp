#pragma once

#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/local_scalar/context.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// The local compile's merge sorts charge each comparison to the naming tests of its context.
template <class T, class Compare>
DesignResult<void> charged_merge_sort(std::vector<T>& items, std::vector<T>& scratch, LocalScalarContext& context,
                                      Compare&& compare) {
  return design::internal::charged_merge_sort(items, scratch, context.name_resolution_candidate_tests, std::forward<Compare>(compare));
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
