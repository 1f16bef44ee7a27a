#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "design/internal/allocation_site.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compilation {

// Room for `count` rows of the native compilation, or AllocationFailed {phase, resource, count}
// as its input error, the form the refusals of its steps take.
template <class Rows>
compile_errors::NativeCompilationResult<void> reserve_native_rows(Rows& rows, std::uint64_t count,
                                                                  std::string_view phase, std::string_view resource) {
  return reserve_items_as<compile_errors::NativeCompilationError::Input>(rows, count, phase, resource);
}

// Runs `build()`, which fills an index or a list as large as its input, or AllocationFailed
// {phase, resource, count} as the native compilation's input error when memory is refused.
template <class Build>
compile_errors::NativeCompilationResult<void> build_native_rows(Build&& build, std::uint64_t count,
                                                                std::string_view phase, std::string_view resource) {
  if (platform::try_allocating(std::forward<Build>(build))) return {};
  return std::unexpected(
      compile_errors::NativeCompilationError{compile_errors::NativeCompilationError::Input{allocation_failed(phase, resource, count)}});
}

}  // namespace norvex::design::internal::compilation
