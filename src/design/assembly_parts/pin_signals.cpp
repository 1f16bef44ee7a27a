/*
 * Bounds and copies one pin signal at a time, while the caller carries the component's running
 * total from call to call.
 */
#include "design/assembly_parts/pin_signals.hpp"

#include "design/budget.hpp"

namespace norvex::design::assembly_parts {

DesignResult<std::string> copy_pin_signal_name(std::string_view signal, std::uint64_t& retained,
                                               std::uint64_t per_signal_limit, std::uint64_t retained_limit) {
  constexpr std::string_view kPhase = "compiler_assembly";
  // An oversized signal is refused first, before the running total is considered.
  if (signal.size() > per_signal_limit) {
    return std::unexpected(limit_exceeded(kPhase, "component_pin_signal_bytes", signal.size(), per_signal_limit));
  }
  // With 90 bytes retained and a limit of 100, a 10-byte signal still fits and an 11-byte one is
  // refused.
  auto total = total_after(retained, signal.size(),
                           CountRule{.phase = kPhase,
                                     .resource = "component_pin_signal_retained_bytes",
                                     .overflow_resource = "component_pin_signal_retained_bytes",
                                     .limit = retained_limit});
  if (!total) return std::unexpected(std::move(total.error()));
  // Written only after the sum is accepted, so a refused signal leaves the caller's total
  // unchanged.
  retained = *total;
  return try_copy_string(signal, kPhase, "component_pin_signal");
}

}  // namespace norvex::design::assembly_parts
