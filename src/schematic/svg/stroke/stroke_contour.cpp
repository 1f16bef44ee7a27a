/*
 * Turns points and elliptical arcs into segments of known length, and finds the point and
 * direction at a distance along them. Segments are gathered first, and build_stroke_contour then
 * adds up their lengths into the running totals that point_at_distance searches. A share of a
 * segment's length becomes a point by plain interpolation on a line; on an arc it takes a numeric
 * search for the angle, because equal angles do not cover equal lengths on an ellipse. The state
 * kept between calls is the arc length cache in the writer state, which arc_segment reads and
 * fills.
 */
#include "schematic/svg/stroke/stroke_contour.hpp"

#include <cmath>
#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

namespace {

// The 16-point Gauss-Legendre rule on [-1, 1]: the positive nodes with their weights; the
// negative nodes mirror them with the same weights.
constexpr double kNodes[8] = {
    0.0950125098376374401853193, 0.2816035507792589132304605, 0.4580167776572273863424194,
    0.6178762444026437484466718, 0.7554044083550030338951012, 0.8656312023878317438804679,
    0.9445750230732325760779884, 0.9894009349916499325961542,
};
// Entry k belongs to kNodes[k], so the two tables must keep the same order. The eight weights add
// up to 1, and as each serves a node and its mirror, the whole rule adds up to 2, the width of
// [-1, 1].
constexpr double kWeights[8] = {
    0.1894506104550684962853967, 0.1826034150449235888667637, 0.1691565193950025381893121,
    0.1495959888165767320815017, 0.1246289712555338720524763, 0.0951585116824927848099251,
    0.0622535239386478928628438, 0.0271524594117540948517806,
};

// The degree is the ellipse's parameter, not the direction from the centre to the point: with rx
// 20 and ry 10, 45 degrees lies at about (14.14, 7.07) from the centre. As y grows downwards in
// SVG, rising degrees run clockwise on the screen.
StrokeResult<SvgPoint> arc_point(const StrokeSegment& arc, double degree) {
  const double phi = degree * kDegreesToRadians;
  const double x = arc.cx + arc.rx * std::cos(phi);
  if (!std::isfinite(x)) return std::unexpected(StrokeErrorKind::DerivedValue);
  const double y = arc.cy + arc.ry * std::sin(phi);
  if (!std::isfinite(y)) return std::unexpected(StrokeErrorKind::DerivedValue);
  return SvgPoint{x, y};
}

}  // namespace

// Equal points are accepted and give length 0, but such a segment has no direction and
// point_at_fraction refuses it, so a caller should drop equal neighbours first, as
// polyline_contour does.
StrokeResult<StrokeSegment> line_segment(SvgPoint from, SvgPoint to) {
  StrokeSegment segment;
  segment.start = from;
  segment.end = to;
  segment.length = std::hypot(to.x - from.x, to.y - from.y);
  if (!std::isfinite(segment.length)) return std::unexpected(StrokeErrorKind::DerivedValue);
  return segment;
}

// Lengths 3, 4 and 5 become the totals 3, 7 and 12. The result holds one total per segment in the
// same order, which the lookups depend on when they use an index found in one list for the other.
// No segments give an empty contour whose total is 0.
StrokeResult<StrokeContour> build_stroke_contour(std::vector<StrokeSegment> segments, bool closed) {
  StrokeContour contour;
  contour.closed = closed;
  if (!platform::try_reserve(contour.cumulative, segments.size())) {
    return std::unexpected(StrokeErrorKind::AllocationLimit);
  }
  double sum = 0;
  for (const StrokeSegment& segment : segments) {
    sum += segment.length;
    if (!std::isfinite(sum)) return std::unexpected(StrokeErrorKind::DerivedValue);
    contour.cumulative.push_back(sum);
  }
  contour.segments = std::move(segments);
  return contour;
}

StrokeResult<StrokeContour> polyline_contour(const std::vector<SvgPoint>& points, bool closed) {
  std::vector<StrokeSegment> segments;
  // n points make at most n - 1 lines between neighbours plus the closing one, so room for n is
  // enough and the appends below do not allocate.
  if (!platform::try_reserve(segments, points.size())) return std::unexpected(StrokeErrorKind::AllocationLimit);
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Compared exactly: a line of length 0 would have no tangent.
    if (points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) continue;
    auto segment = line_segment(points[i - 1], points[i]);
    if (!segment) return platform::forward_error(segment);
    segments.push_back(*segment);
  }
  // The points (0,0), (10,0), (10,10) get a third line from (10,10) back to (0,0); had (0,0) been
  // repeated at the end, the loop would have made that line already. A single point is its own
  // front and back and adds nothing.
  if (closed && !points.empty() && (points.back().x != points.front().x || points.back().y != points.front().y)) {
    auto segment = line_segment(points.back(), points.front());
    if (!segment) return platform::forward_error(segment);
    segments.push_back(*segment);
  }
  return build_stroke_contour(std::move(segments), closed);
}

StrokeResult<std::vector<StrokeContour>> convert_figures(const std::vector<std::vector<SvgPoint>>& figures) {
  std::vector<StrokeContour> contours;
  if (!platform::try_reserve(contours, figures.size())) return std::unexpected(StrokeErrorKind::AllocationLimit);
  for (const auto& figure : figures) {
    auto contour = polyline_contour(figure, true);
    if (!contour) return platform::forward_error(contour);
    contours.push_back(std::move(*contour));
  }
  return contours;
}

// Integrates the speed hypot(rx sin, ry cos) over the angle, in equal parts of at most an eighth
// of pi (22.5 degrees) so that the rule stays accurate on flat ellipses. A sweep of 90 degrees
// takes 4 parts. The sign of the sweep does not matter, since the half width h is taken as
// positive.
StrokeResult<double> elliptical_arc_length(double rx, double ry, double start_degree, double sweep_degree) {
  const double delta = sweep_degree * kDegreesToRadians;
  if (!std::isfinite(delta)) return std::unexpected(StrokeErrorKind::DerivedValue);
  if (delta == 0) return 0.0;
  double parts = std::ceil(std::fabs(delta) / kEighthPi);
  if (parts < 1) parts = 1;
  // Sixteen parts are one full turn; a sweep of 380 degrees would need 17 and is refused. The
  // check also has to come before the cast, as a huge value does not fit an int.
  if (parts > 16) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  const int n = static_cast<int>(parts);
  const double phi0 = start_degree * kDegreesToRadians;
  if (!std::isfinite(phi0)) return std::unexpected(StrokeErrorKind::DerivedValue);
  double length = 0;
  for (int i = 0; i < n; ++i) {
    // Both bounds are worked out from phi0 rather than by adding up steps, so one part ends
    // exactly where the next begins and rounding does not pile up.
    const double a = phi0 + (i * delta) / n;
    const double b = phi0 + ((i + 1) * delta) / n;
    const double c = (a + b) / 2;
    const double h = std::fabs(b - a) / 2;
    double sum = 0;
    for (int k = 0; k < 8; ++k) {
      for (const double node : {-kNodes[k], kNodes[k]}) {
        const double phi = c + h * node;
        sum += kWeights[k] * std::hypot(rx * std::sin(phi), ry * std::cos(phi));
      }
    }
    // The factor h scales the rule from [-1, 1] to [a, b]. For a circle of radius r the sum is 2r,
    // and h times that is r times the angle, as expected.
    const double part = h * sum;
    if (!std::isfinite(part)) return std::unexpected(StrokeErrorKind::DerivedValue);
    length += part;
    if (!std::isfinite(length)) return std::unexpected(StrokeErrorKind::DerivedValue);
  }
  return length;
}

// The sweep is signed and may run backwards. The ends are computed from the angles, while the
// length comes from the document's cache when an arc of the same shape was measured before.
StrokeResult<StrokeSegment> arc_segment(SvgPoint centre, double rx, double ry, double start_degree,
                                        double sweep_degree, SvgWriterState& state) {
  StrokeSegment arc;
  arc.arc = true;
  arc.cx = centre.x;
  arc.cy = centre.y;
  arc.rx = rx;
  arc.ry = ry;
  arc.start_degree = start_degree;
  arc.sweep_degree = sweep_degree;
  auto start = arc_point(arc, start_degree);
  if (!start) return platform::forward_error(start);
  auto end = arc_point(arc, start_degree + sweep_degree);
  if (!end) return platform::forward_error(end);
  arc.start = *start;
  arc.end = *end;
  // The centre is not part of the key because it does not change the length, so equal arcs in
  // different places share one entry.
  const ArcLengthKey key = ArcLengthKey::of(rx, ry, start_degree, sweep_degree);
  if (auto found = state.arc_lengths.find(key); found != state.arc_lengths.end()) {
    arc.length = found->second;
  } else {
    auto length = elliptical_arc_length(rx, ry, start_degree, sweep_degree);
    if (!length) return platform::forward_error(length);
    arc.length = *length;
    // A full cache keeps its entries and takes no more; later arcs are still measured, just not
    // remembered.
    if (state.arc_lengths.size() < kArcLengthCacheLimit) state.arc_lengths.emplace(key, *length);
  }
  return arc;
}

// An SVG arc command whose two ends coincide draws nothing, so a whole ellipse cannot be one
// command. The quarters follow rising angles, each starting where the one before it ended.
StrokeResult<std::vector<StrokeSegment>> quarter_arc_pieces(SvgPoint centre, double rx, double ry,
                                                            SvgWriterState& state) {
  std::vector<StrokeSegment> pieces;
  core::reserve_bounded(pieces, 4);
  for (const double start : {0.0, 90.0, 180.0, 270.0}) {
    auto arc = arc_segment(centre, rx, ry, start, 90.0, state);
    if (!arc) return platform::forward_error(arc);
    pieces.push_back(*arc);
  }
  return pieces;
}

// Returns the share of the sweep at which the given share of the length is reached. The length
// grows with the sweep, so halving works: 44 steps narrow the range to 2^-44, about 6e-14. Every
// step integrates again from the arc's start, which makes this the costly part of arc work.
StrokeResult<double> arc_parameter_at_fraction(const StrokeSegment& arc, double fraction) {
  // The two ends are returned exactly, without the search, so whole segments meet without a gap.
  if (fraction <= 0) return 0.0;
  if (fraction >= 1) return 1.0;
  const double target = fraction * arc.length;
  double lo = 0;
  double hi = 1;
  for (int step = 0; step < 44; ++step) {
    const double m = (lo + hi) / 2;
    auto length = elliptical_arc_length(arc.rx, arc.ry, arc.start_degree, arc.sweep_degree * m);
    if (!length) return platform::forward_error(length);
    if (target > *length) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return (lo + hi) / 2;
}

StrokeResult<PointAndTangent> point_at_fraction(const StrokeSegment& segment, double fraction) {
  PointAndTangent out;
  if (segment.arc) {
    auto t = arc_parameter_at_fraction(segment, fraction);
    if (!t) return platform::forward_error(t);
    const double theta = segment.start_degree + *t * segment.sweep_degree;
    auto point = arc_point(segment, theta);
    if (!point) return platform::forward_error(point);
    out.point = *point;
    const double phi = theta * kDegreesToRadians;
    // The derivative by angle points towards rising degrees; the sign turns it round for a
    // negative sweep, so the tangent follows the direction of travel. At 0 degrees a positive
    // sweep gives (0, 1) and a negative one (0, -1).
    const double s = segment.sweep_degree > 0 ? 1 : -1;
    const double tx = s * -segment.rx * std::sin(phi);
    const double ty = s * segment.ry * std::cos(phi);
    const double length = std::hypot(tx, ty);
    if (length == 0 || !std::isfinite(length)) return std::unexpected(StrokeErrorKind::DerivedValue);
    out.tangent = {tx / length, ty / length};
    return out;
  }
  // Rounding in a caller's division can put the fraction slightly outside 0 to 1; clamping keeps
  // the point on the line.
  const double t = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
  const double dx = segment.end.x - segment.start.x;
  const double dy = segment.end.y - segment.start.y;
  out.point = {segment.start.x + t * dx, segment.start.y + t * dy};
  if (!std::isfinite(out.point.x) || !std::isfinite(out.point.y)) {
    return std::unexpected(StrokeErrorKind::DerivedValue);
  }
  const double length = std::hypot(dx, dy);
  if (length == 0 || !std::isfinite(length)) return std::unexpected(StrokeErrorKind::DerivedValue);
  out.tangent = {dx / length, dy / length};
  return out;
}

// Finds the first segment whose running total reaches the distance, then the point within it. On a
// joint, at_start picks the side: with totals 10 and 15, distance 10 is the start of the second
// segment when at_start is set and the end of the first otherwise. The point is the same, but the
// tangent, and with it the cap direction, differs at a corner.
StrokeResult<PointAndTangent> point_at_distance(const StrokeContour& contour, double distance, bool at_start) {
  const std::size_t count = contour.segments.size();
  std::size_t k = 0;
  while (k < contour.cumulative.size() && contour.cumulative[k] < distance) ++k;
  if (k < count) {
    if (at_start && distance == contour.cumulative[k]) {
      if (k + 1 < count) return point_at_fraction(contour.segments[k + 1], 0);
      return point_at_fraction(contour.segments[k], 1);
    }
    const double before = k == 0 ? 0 : contour.cumulative[k - 1];
    return point_at_fraction(contour.segments[k], (distance - before) / contour.segments[k].length);
  }
  if (count == 0) return std::unexpected(StrokeErrorKind::DerivedValue);
  // A distance beyond the total, for instance through rounding, lands on the end of the last
  // segment.
  return point_at_fraction(contour.segments[count - 1], 1);
}

// Writes no starting point: a path command continues from the current point, so the caller must
// already have brought the path to f0. For a line f0 is therefore not used at all.
StrokeResult<void> push_segment_path_text(std::string& text, std::uint64_t limit, std::string_view before,
                                          const StrokeSegment& segment, double f0, double f1, NumberForm form) {
  auto end = point_at_fraction(segment, f1);
  if (!end) return platform::forward_error(end);
  auto end_text = point_texts(end->point.x, end->point.y, form);
  if (!end_text) return platform::forward_error(end_text);
  if (!segment.arc) return push_stroke_text(text, limit, {before, "L ", end_text->x.view(), ",", end_text->y.view()});
  auto t1 = arc_parameter_at_fraction(segment, f1);
  if (!t1) return platform::forward_error(t1);
  auto t0 = arc_parameter_at_fraction(segment, f0);
  if (!t0) return platform::forward_error(t0);
  // The signed angle of the part, from which both flags follow: a whole segment with a sweep of
  // -270 degrees gets large flag 1 and sweep flag 0.
  const double delta = segment.sweep_degree * (*t1 - *t0);
  auto rx = stroke_number(segment.rx, form);
  if (!rx) return platform::forward_error(rx);
  auto ry = stroke_number(segment.ry, form);
  if (!ry) return platform::forward_error(ry);
  return push_stroke_text(text, limit,
                          {before, "A ", rx->view(), " ", ry->view(), " 0 ", std::fabs(delta) > 180 ? "1 " : "0 ",
                           delta > 0 ? "1 " : "0 ", end_text->x.view(), ",", end_text->y.view()});
}

}  // namespace norvex::schematic::svg
