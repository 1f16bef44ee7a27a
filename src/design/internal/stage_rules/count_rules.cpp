/*
 * Adds one element's seven list lengths to a running total with overflow checks, and strips one
 * fixed code from a list in place.
 */
#include "design/internal/stage_rules/count_rules.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"

namespace norvex::design::internal::stage_rules {

DesignResult<std::uint64_t> add_projection_lengths(std::uint64_t total, const std::array<std::uint64_t, 7>& lengths) {
  for (const std::uint64_t length : lengths) {
    // On overflow the partial sum is dropped and only the error returns.
    if (core::add_wraps(total, length, &total)) {
      return std::unexpected(arithmetic_overflow("compiled_schematic_graph_projection", "projection_count", "checked_add"));
    }
  }
  return total;
}

void remove_unresolved_binding_codes(std::vector<std::string>& codes) {
  std::erase(codes, kUnresolvedBindingCode);
}

}  // namespace norvex::design::internal::stage_rules
