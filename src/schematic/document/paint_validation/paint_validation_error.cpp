/*
 * Reads coordinate lists into fixed-size values, composes transforms, gathers bounds and counts
 * budget use, turning each broken rule into a PaintValidationError. The readers check length
 * before they index and finiteness before they return, so code holding a Point, Rect or Affine
 * from them need not test again. Bounds grow point by point through include_transformed_point and
 * are compared at the end with the stated rectangle by check_supplied_bounds. The budget methods
 * share one helper and differ in counter, limit and limit name.
 */
#include "schematic/document/paint_validation/paint_validation_error.hpp"

#include <algorithm>
#include <cmath>

#include "core/json_number.hpp"
#include "core/running_count.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::paint_validation {

namespace {

constexpr std::string_view kNonfinite = "nonfinite analytic value";

// The counter is written only once the new total is known to be within the limit, so a refused
// addition leaves it unchanged.
PaintValidationResult<> add_counted(std::uint64_t& counter, std::uint64_t n, std::uint64_t limit,
                                    std::string_view name) {
  const core::CountAfter after = core::count_after(counter, n, limit);
  if (!after.within()) return limit_failure(name);
  counter = after.total;
  return {};
}

}  // namespace

// The relative part must be empty or start with a slash: index 12 and "/paint/stroke" give
// "/commands/12/paint/stroke".
std::string command_path(std::uint64_t index, std::string_view relative) {
  std::string path = "/commands/";
  path += core::json_integer_text(index).view();
  path += relative;
  return path;
}

PaintValidationResult<Point> check_point_mil(const paint_ir::NumberList& coordinates, std::string_view path) {
  if (coordinates.size() != 2) {
    return invariant(std::string(path), "point requires two coordinates", PaintValidationClass::Geometry);
  }
  if (!std::isfinite(coordinates[0]) || !std::isfinite(coordinates[1])) {
    return invariant(std::string(path), kNonfinite, PaintValidationClass::Geometry);
  }
  return Point{coordinates[0], coordinates[1]};
}

PaintValidationResult<Rect> check_rect_mil(const paint_ir::NumberList& coordinates, std::string_view path) {
  if (coordinates.size() != 4) {
    return invariant(std::string(path), "rectangle requires four coordinates", PaintValidationClass::Geometry);
  }
  for (const double v : coordinates) {
    if (!std::isfinite(v)) return invariant(std::string(path), kNonfinite, PaintValidationClass::Geometry);
  }
  return Rect{coordinates[0], coordinates[1], coordinates[2], coordinates[3]};
}

PaintValidationResult<Rect> check_ordered_rect_mil(const paint_ir::NumberList& coordinates, bool strict,
                                                   std::string_view path) {
  auto rect = check_rect_mil(coordinates, path);
  if (!rect) return rect;
  const auto [l, b, r, t] = *rect;
  // A rectangle of zero width such as {5, 0, 5, 10} passes the loose order and fails the strict
  // one.
  const bool ordered = strict ? (r > l && t > b) : (r >= l && t >= b);
  if (!ordered) return invariant(std::string(path), "rectangle ordering is invalid", PaintValidationClass::Geometry);
  return rect;
}

// A bad outer transform is reported under "/transform" just like a bad local one.
PaintValidationResult<Affine> compose_paint_transform(const paint_ir::NumberList& local, const Affine& outer) {
  const auto fail = [] { return invariant("/transform", kNonfinite, PaintValidationClass::Geometry); };
  if (local.size() != 6) return fail();
  for (const double v : local) {
    if (!std::isfinite(v)) return fail();
  }
  for (const double v : outer) {
    if (!std::isfinite(v)) return fail();
  }
  const auto [a, b, c, d, e, f] = std::array<double, 6>{local[0], local[1], local[2], local[3], local[4], local[5]};
  const auto [A, B, C, D, E, F] = outer;
  // A point maps as x' = a*x + c*y + e and y' = b*x + d*y + f. With a local shift e = 10 and an
  // outer scale A = 2 and shift E = 5, the new e is 2 * 10 + 5 = 25: the local shift is scaled,
  // the outer one is not.
  const Affine result = {A * a + C * b, B * a + D * b, A * c + C * d, B * c + D * d, A * e + C * f + E,
                         B * e + D * f + F};
  // Finite inputs can still overflow in the products and sums.
  for (const double v : result) {
    if (!std::isfinite(v)) return fail();
  }
  return result;
}

// The first point sets both corners; merging it into the zero-filled box would draw the origin
// into the bounds. Finiteness is not tested here, include_transformed_point does that before it
// calls.
void AnalyticBounds::add(double x, double y) {
  if (empty) {
    box = {x, y, x, y};
    empty = false;
    return;
  }
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

// Two opposite corners are enough to cover the other box. An empty one is skipped because its box
// holds zeros, not a real extent.
void AnalyticBounds::unite(const AnalyticBounds& other) {
  if (other.empty) return;
  add(other.box[0], other.box[1]);
  add(other.box[2], other.box[3]);
}

PaintValidationResult<> include_transformed_point(AnalyticBounds& bounds, double x, double y, const Affine& t) {
  const double tx = t[0] * x + t[2] * y + t[4];
  const double ty = t[1] * x + t[3] * y + t[5];
  // Tested before the point is added, so a failure leaves the bounds as they were.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(tx) || !std::isfinite(ty)) {
    return invariant("/point", kNonfinite, PaintValidationClass::Geometry);
  }
  bounds.add(tx, ty);
  return {};
}

PaintValidationResult<> check_supplied_bounds(const std::optional<paint_ir::NumberList>& supplied,
                                              const AnalyticBounds& computed, std::string_view path) {
  constexpr std::string_view kDiffer = "supplied bounds differ from analytic control geometry";
  if (!supplied) {
    if (computed.empty) return {};
    return invariant(std::string(path), kDiffer, PaintValidationClass::Geometry);
  }
  // The loose order is used because a horizontal or vertical line has bounds of zero height or
  // width.
  auto rect = check_ordered_rect_mil(*supplied, false, path);
  if (!rect) return platform::forward_error(rect);
  if (computed.empty) return invariant(std::string(path), kDiffer, PaintValidationClass::Geometry);
  for (std::size_t i = 0; i < 4; ++i) {
    // The tolerance applies to each edge separately. Written as a negated <=, the test also
    // rejects a NaN difference.
    if (!(std::fabs((*rect)[i] - computed.box[i]) <= 5e-8)) {
      return invariant(std::string(path), kDiffer, PaintValidationClass::Geometry);
    }
  }
  return {};
}

PaintValidationResult<> PaintValidationBudget::add_geometry_points(std::uint64_t n) {
  return add_counted(geometry_points, n, kGeometryPointLimit, "geometry_point_limit");
}
PaintValidationResult<> PaintValidationBudget::add_style_elements(std::uint64_t n) {
  return add_counted(style_elements, n, kStyleElementLimit, "style_element_limit");
}
// Images and patterns share the value of kOccurrenceLimit but not a counter, so using up one
// leaves the other untouched.
PaintValidationResult<> PaintValidationBudget::add_image_occurrence() {
  return add_counted(image_occurrences, 1, kOccurrenceLimit, "image_occurrence_limit");
}
PaintValidationResult<> PaintValidationBudget::add_pattern_occurrence() {
  return add_counted(pattern_occurrences, 1, kOccurrenceLimit, "pattern_occurrence_limit");
}
PaintValidationResult<> PaintValidationBudget::add_extension_entries(std::uint64_t n) {
  return add_counted(extension_entries, n, kExtensionEntryLimit, "extension_entry_limit");
}

}  // namespace norvex::schematic::paint_validation
