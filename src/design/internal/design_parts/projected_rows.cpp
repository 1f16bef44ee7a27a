/*
 * Adds up the byte sizes of a compiled design's own rows by running the row writers against a
 * counter. Components and flat nets are measured in every case, the compile context and
 * diagnostics on request. Rows are listed by pointer into the design, so the design must stay
 * unchanged during the call. The first failed reservation, measurement or sum ends the work with
 * its error.
 */
#include "design/internal/design_parts/projected_rows.hpp"

#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/compiled_design_limits.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/flat_design_nets.hpp"
#include "design/internal/compiled_design/serialization/compiled_design_rows.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::design_parts {

namespace {

DesignResult<std::uint64_t> retained_sum(std::uint64_t a, std::uint64_t b) {
  return checked_add(a, b, kDesignB0Phase, "design_retained_bytes", "checked arithmetic");
}

}  // namespace

DesignResult<std::uint64_t> measure_design_b0_projected_rows(const compiled_design::CompiledDesign& design,
                                                             bool include_compile_details, std::uint64_t limit) {
  using compiled_design::CompiledNetRow;
  std::vector<const CompiledNetRow*> flat;
  // Counting first lets the one fallible reservation cover the whole list, so the push_back calls
  // below need no allocation. One flat net reserves 4 slots, ten reserve 10, none reserves
  // nothing.
  const auto flat_count = static_cast<std::uint64_t>(std::count_if(
      design.nets.begin(), design.nets.end(), [](const CompiledNetRow& n) { return n.scope == kFlatNetScope; }));
  if (flat_count && !platform::try_reserve(flat, std::max<std::uint64_t>(4, flat_count))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "projected_compiled_flat_nets", flat_count));
  }
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope == kFlatNetScope) flat.push_back(&net);
  }
  auto components = measure_design_b0_piece(limit, [&](auto& counter) {
    return json_output::write_array(counter, design.components, [](auto& s, const auto& c) { return write_json(s, c); });
  });
  if (!components) return components;
  auto nets = measure_design_b0_piece(limit, [&](auto& counter) {
    return json_output::write_array(counter, flat, [](auto& s, const CompiledNetRow* n) { return write_json(s, *n); });
  });
  if (!nets) return nets;
  // The sum is guarded against overflow but not compared with the limit: with a limit of 100,
  // pieces of 60 and 60 both pass and give 120.
  auto total = retained_sum(*components, *nets);
  // One return serves two cases: a failed sum hands on its error, and without compile details the
  // sum is the result.
  if (!total || !include_compile_details) return total;

  const std::uint64_t count = compiled_design::count_compiled_design_diagnostics(design);
  std::vector<const DesignDiagnostic*> diagnostics;
  // The count has to agree with the walk below, since that is what keeps its push_back calls
  // inside the reserved room.
  if (count && !platform::try_reserve(diagnostics, std::max<std::uint64_t>(4, count))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "projected_compiled_diagnostics", count));
  }
  compiled_design::for_each_compiled_design_diagnostic(design, [&](const DesignDiagnostic& d) {
    diagnostics.push_back(&d);
    return true;
  });
  auto context = measure_design_b0_compile_context(design, limit);
  if (!context) return context;
  auto listed = measure_design_b0_diagnostics(diagnostics, limit);
  if (!listed) return listed;
  total = retained_sum(*total, *context);
  if (!total) return total;
  return retained_sum(*total, *listed);
}

}  // namespace norvex::design::internal::design_parts
