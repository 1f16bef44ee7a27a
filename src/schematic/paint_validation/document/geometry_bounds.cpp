/*
 * Computes the box that a paint command's geometry covers after an affine transform, and rejects
 * values that are not finite. A command is dispatched on its kind: point lists and rectangles feed
 * their points straight into the box, while arcs, ellipses and rounded corners go through one
 * routine that finds the extreme points of a transformed elliptical arc. Stroke width is not read,
 * so the box describes the bare geometry. The first error ends the walk and is returned in place
 * of the box.
 */
#include "schematic/paint_validation/document/geometry_bounds.hpp"
#include "platform/forward_error.hpp"

#include <cmath>

namespace norvex::schematic::paint_validation {

namespace {

using namespace paint_ir;

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

std::unexpected<PaintValidationError> nonfinite(std::string_view path) {
  return invariant(std::string(path), "nonfinite analytic value", PaintValidationClass::Geometry);
}

// Stops at the first bad point with the earlier ones already in `bounds`; the caller drops the box
// on error, so the partial state is not seen.
PaintValidationResult<> add_points(AnalyticBounds& bounds, const PointList& points, std::string_view path,
                                   const Affine& t) {
  for (const NumberList& p : points) {
    const auto point = check_point_mil(p, path);
    if (!point) return platform::forward_error(point);
    if (auto r = include_transformed_point(bounds, point->x, point->y, t); !r) return r;
  }
  return {};
}

}  // namespace

PaintValidationResult<AnalyticBounds> elliptical_arc_bounds(double cx, double cy, double rx, double ry, double start,
                                                            double sweep, const Affine& t) {
  // A transformed coordinate of the ellipse peaks where its derivative by angle is zero, which
  // gives tan(theta) = t[2]*ry / (t[0]*rx) for x and the same with t[3] and t[1] for y. With the
  // identity transform this yields 0 and 90 degrees. Zero radii are fine, as atan2(0, 0) is 0.
  const double theta_x = std::atan2(t[2] * ry, t[0] * rx) * kRadToDeg;
  const double theta_y = std::atan2(t[3] * ry, t[1] * rx) * kRadToDeg;
  const double end = start + sweep;
  // Two finite angles can still overflow when added, so the sum is tested too.
  if (!std::isfinite(end) || !std::isfinite(theta_x) || !std::isfinite(theta_y)) return nonfinite("/extrema");
  AnalyticBounds bounds;
  const auto add_at = [&](double degrees) {
    const double radians = degrees * kDegToRad;
    return include_transformed_point(bounds, cx + rx * std::cos(radians), cy + ry * std::sin(radians), t);
  };
  if (auto r = add_at(start); !r) return platform::forward_error(r);
  if (auto r = add_at(end); !r) return platform::forward_error(r);
  // Each axis has a maximum and a minimum half a turn apart, hence the +180 partners.
  const double candidates[] = {theta_x, theta_x + 180, theta_y, theta_y + 180};
  for (const double phi : candidates) {
    bool on_arc = std::fabs(sweep) == 360;
    if (!on_arc) {
      // Measures how far phi lies from the start in the direction of travel, brought into one
      // turn. Start 0 and sweep -90 with phi 270 gives fmod(-270) = -270, then 90, which the sweep
      // just reaches, so the point counts. Phi 180 gives 180 and is left out.
      double delta = sweep >= 0 ? std::fmod(phi - start, 360.0) : std::fmod(start - phi, 360.0);
      if (delta < 0) delta += 360;
      on_arc = sweep >= 0 ? sweep >= delta : -sweep >= delta;
    }
    if (on_arc) {
      if (auto r = add_at(phi); !r) return platform::forward_error(r);
    }
  }
  return bounds;
}

PaintValidationResult<AnalyticBounds> paint_command_bounds(const PaintCommand& command, const Affine& t) {
  // Checked before the dispatch, so even a kind that adds no points fails on a nonfinite
  // transform.
  for (const double v : t) {
    if (!std::isfinite(v)) return nonfinite("/transform");
  }
  AnalyticBounds bounds;
  PaintValidationResult<> result = std::visit(
      [&](const auto& k) -> PaintValidationResult<> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, DrawLines>) {
          return add_points(bounds, k.points_mil, "/points_mil", t);
        } else if constexpr (std::is_same_v<K, DrawPolygons>) {
          for (const PointList& figure : k.figures_mil) {
            if (auto r = add_points(bounds, figure, "/figures_mil", t); !r) return r;
          }
          return {};
        } else if constexpr (std::is_same_v<K, DrawArc>) {
          const auto center = check_point_mil(k.center_mil, "/center_mil");
          if (!center) return platform::forward_error(center);
          if (!std::isfinite(k.width_mil) || !std::isfinite(k.height_mil) || !std::isfinite(k.start_degree) ||
              !std::isfinite(k.sweep_degree)) {
            return nonfinite("/arc");
          }
          // A zero sweep adds no point, not even the start; its centre and sizes have been
          // validated by then.
          if (k.sweep_degree == 0) return {};
          auto arc = elliptical_arc_bounds(center->x, center->y, k.width_mil * 0.5, k.height_mil * 0.5, k.start_degree,
                                           k.sweep_degree, t);
          if (!arc) return platform::forward_error(arc);
          bounds = *arc;
          return {};
        } else if constexpr (std::is_same_v<K, DrawEllipse>) {
          const auto center = check_point_mil(k.center_mil, "/center_mil");
          if (!center) return platform::forward_error(center);
          if (!std::isfinite(k.width_mil) || !std::isfinite(k.height_mil)) return nonfinite("/dimensions");
          auto arc = elliptical_arc_bounds(center->x, center->y, k.width_mil * 0.5, k.height_mil * 0.5, 0, 360, t);
          if (!arc) return platform::forward_error(arc);
          bounds = *arc;
          return {};
        } else if constexpr (std::is_same_v<K, DrawRoundedRectangle>) {
          const auto rect = check_rect_mil(k.rect_mil, "/rect_mil");
          if (!rect) return platform::forward_error(rect);
          const double rx = k.radius_x_mil;
          const double ry = k.radius_y_mil;
          if (!std::isfinite(rx) || !std::isfinite(ry)) return nonfinite("/radius");
          const auto [l, b, r, top] = *rect;
          // The eight points where the straight sides meet the rounded corners. For a rectangle
          // from (0, 0) to (100, 60) with both radii 10, the bottom side runs from (10, 0) to (90,
          // 0).
          const double edges[8][2] = {{l + rx, b},       {r - rx, b},   {r, b + ry},   {r, top - ry},
                                      {r - rx, top},     {l + rx, top}, {l, top - ry}, {l, b + ry}};
          for (const auto& e : edges) {
            if (auto res = include_transformed_point(bounds, e[0], e[1], t); !res) return res;
          }
          // Centre and start angle of each quarter turn, counter-clockwise from the bottom right.
          // Under rotation the extreme point can lie inside a corner arc, so the side ends alone
          // would give too small a box.
          const double corners[4][3] = {{r - rx, b + ry, -90}, {r - rx, top - ry, 0}, {l + rx, top - ry, 90},
                                        {l + rx, b + ry, 180}};
          for (const auto& c : corners) {
            auto arc = elliptical_arc_bounds(c[0], c[1], rx, ry, c[2], 90, t);
            if (!arc) return platform::forward_error(arc);
            // Must merge, not assign as the arc and ellipse branches do, because the side points
            // are already in the box.
            bounds.unite(*arc);
          }
          return {};
        } else if constexpr (std::is_same_v<K, DrawText>) {
          const auto anchor = check_point_mil(k.anchor_mil, "/anchor_mil");
          if (!anchor) return platform::forward_error(anchor);
          // Only the anchor counts; the extent of the glyphs is not part of this box.
          return include_transformed_point(bounds, anchor->x, anchor->y, t);
        } else if constexpr (std::is_same_v<K, DrawImage>) {
          const auto rect = check_rect_mil(k.destination_mil, "/destination_mil");
          if (!rect) return platform::forward_error(rect);
          const auto [l, b, r, top] = *rect;
          const double corners[4][2] = {{l, b}, {r, b}, {r, top}, {l, top}};
          for (const auto& c : corners) {
            if (auto res = include_transformed_point(bounds, c[0], c[1], t); !res) return res;
          }
          return {};
        } else {
          return {};
        }
      },
      command.kind);
  if (!result) return platform::forward_error(result);
  return bounds;
}

}  // namespace norvex::schematic::paint_validation
