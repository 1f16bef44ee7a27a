/*
 * Builds the starting state of a projection, so that the ceilings on diagnostics cover those the
 * design already carries as well as those the projection will add. The identity registry is made
 * first, because the state takes ownership of it, and its error is passed on unchanged.
 */
#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"

#include "core/checked_arithmetic.hpp"
#include "design/internal/compiled_design/compiled_design_limits.hpp"
#include "design/products.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

DesignResult<GraphProjectionState> GraphProjectionState::create(const project::DesignLimits& limits,
                                                                core::JsonValue design_scope,
                                                                std::uint64_t string_total,
                                                                const compiled_design::CompiledDesign& design) {
  auto registry = identity::StableIdentityRegistry::create(std::move(design_scope), limits);
  if (!registry) return platform::forward_error(registry);
  GraphProjectionState state(limits, std::move(*registry), string_total);
  core::CheckedSum bytes;
  compiled_design::for_each_compiled_design_diagnostic(design, [&](const DesignDiagnostic& d) {
    // An absent source adds nothing: code "c", message "mm" and source "s" make 4 bytes, or 3
    // without the source.
    bytes.add(d.code.size() + d.message.size() + (d.source_id ? d.source_id->size() : 0));
    return true;
  });
  // Checked before the sum is read, so a wrapped total never becomes the starting byte count.
  if (bytes.wrapped()) return std::unexpected(arithmetic_overflow(kGraphProjectionPhase, "projection_count", "checked_add"));
  state.prior_diagnostic_count = compiled_design::count_compiled_design_diagnostics(design);
  state.diagnostic_bytes_total = bytes.value();
  return state;
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
