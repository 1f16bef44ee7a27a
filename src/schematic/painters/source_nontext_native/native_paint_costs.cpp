/*
 * Multiplies and adds paint costs with overflow checks, so that a painter can hand one total to
 * the sink before it draws.
 */
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"

#include <string_view>
#include <utility>
#include "core/checked_arithmetic.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"

namespace norvex::schematic {
namespace {

// mul_wraps reports overflow, hence the negation: true means that out holds the exact product.
bool multiply_checked(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return !core::mul_wraps(a, b, &out); }

}  // namespace

SourceRenderResult<PaintCost> scale_paint_cost(const PaintCost& cost, std::uint64_t n) {
  PaintCost scaled;
  // Twice 2^63 commands does not fit 64 bits and refuses as geometry_command_limit; an n of 0
  // gives a zero cost.
  if (!multiply_checked(cost.commands, n, scaled.commands)) return refuse_limit("geometry_command_limit");
  if (!multiply_checked(cost.geometry_points, n, scaled.geometry_points)) {
    return refuse_limit("geometry_point_limit");
  }
  if (!multiply_checked(cost.style_elements, n, scaled.style_elements)) {
    return refuse_limit("style_element_limit");
  }
  if (!multiply_checked(cost.utf16_units, n, scaled.utf16_units)) return refuse_limit("utf16_unit_limit");
  return scaled;
}

SourceRenderResult<PaintCost> sum_paint_costs(std::span<const PaintCost> costs) {
  PaintCost total;
  for (const PaintCost& cost : costs) {
    auto sum = add_paint_cost(total, cost);
    // The refusal already has this function's own result type and goes out unchanged.
    if (!sum) return sum;
    total = *sum;
  }
  return total;
}

SourceRenderResult<void> check_run_cost(const PaintSink& sink, PaintCost cost) { return sink.check_cost_with_bounds(cost); }

}  // namespace norvex::schematic
