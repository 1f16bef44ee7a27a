#pragma once

#include <cstdint>
#include <string_view>

#include "design/allocation_site.hpp"
#include "design/compile_errors/compile_errors.hpp"

namespace norvex::design::compilation {

// Room for `count` rows of the native compilation, or AllocationFailed {phase, resource, count}
// as its input error, the form the refusals of its steps take.
template <class Rows>
compile_errors::NativeCompilationResult<void> reserve_native_rows(Rows& rows, std::uint64_t count,
                                                                  std::string_view phase, std::string_view resource) {
  return reserve_items_as<compile_errors::NativeCompilationError::Input>(rows, count, phase, resource);
}

}  // namespace norvex::design::compilation
