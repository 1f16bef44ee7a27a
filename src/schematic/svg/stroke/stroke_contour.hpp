#pragma once

// The geometry of stroked outlines: line and elliptical arc segments, contours with their
// cumulative lengths, arc length by 16-point Gauss-Legendre quadrature (cached per document),
// the point and direction at a distance, and the path command of a whole or partial segment.
// Everything is computed in double precision.

#include <cstdint>
#include <string>
#include <vector>

#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/stroke/stroke_encoding.hpp"

namespace norvex::schematic::svg {

inline constexpr double kDegreesToRadians = 0.017453292519943295;
inline constexpr double kEighthPi = 0.39269908169872414;

struct StrokeSegment {
  bool arc = false;
  double start_degree = 0;
  double sweep_degree = 0;
  double cx = 0;
  double cy = 0;
  double rx = 0;
  double ry = 0;
  SvgPoint start;
  SvgPoint end;
  double length = 0;
};

struct StrokeContour {
  std::vector<StrokeSegment> segments;
  std::vector<double> cumulative;  // entry i: the lengths of segments 0..i added in order
  bool closed = false;
  double total() const { return cumulative.empty() ? 0 : cumulative.back(); }
};

struct PointAndTangent {
  SvgPoint point;
  SvgPoint tangent;  // unit length
};

StrokeResult<StrokeSegment> line_segment(SvgPoint from, SvgPoint to);
StrokeResult<StrokeContour> build_stroke_contour(std::vector<StrokeSegment> segments, bool closed);
// Lines between the points that differ from their predecessor, closed by a last line back to
// the first point when it is not already there.
StrokeResult<StrokeContour> polyline_contour(const std::vector<SvgPoint>& points, bool closed);
// One closed contour per figure.
StrokeResult<std::vector<StrokeContour>> convert_figures(const std::vector<std::vector<SvgPoint>>& figures);

StrokeResult<double> elliptical_arc_length(double rx, double ry, double start_degree, double sweep_degree);
StrokeResult<StrokeSegment> arc_segment(SvgPoint centre, double rx, double ry, double start_degree,
                                        double sweep_degree, SvgWriterState& state);
// The four quarter arcs of an ellipse starting at 0, 90, 180 and 270 degrees.
StrokeResult<std::vector<StrokeSegment>> quarter_arc_pieces(SvgPoint centre, double rx, double ry,
                                                            SvgWriterState& state);

StrokeResult<double> arc_parameter_at_fraction(const StrokeSegment& arc, double fraction);
StrokeResult<PointAndTangent> point_at_fraction(const StrokeSegment& segment, double fraction);
StrokeResult<PointAndTangent> point_at_distance(const StrokeContour& contour, double distance, bool at_start);
// Appends `before` and the segment's path text ("L x,y" or "A rx ry 0 large sweep x,y" for the
// part of the segment from f0 to f1), all or nothing, when the text then holds at most `limit`
// bytes; AllocationLimit when it would not.
StrokeResult<void> push_segment_path_text(std::string& text, std::uint64_t limit, std::string_view before,
                                          const StrokeSegment& segment, double f0, double f1, NumberForm form);

}  // namespace norvex::schematic::svg
