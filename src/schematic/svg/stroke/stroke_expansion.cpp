/*
 * Writes a stroke either as one native SVG element that the viewer strokes itself, or, where SVG
 * cannot express its caps or dots, as a group of separately drawn pieces. Arcs and ellipses are
 * first turned into contours; expand_svg_stroke then drops those without length and chooses
 * between write_native and write_expanded. Plain ellipses take a shortcut and become an ellipse
 * element. Text is appended to the caller's string, while the dash, piece and byte counters in the
 * writer state add up over the strokes of a document. A failed call may leave part of an element
 * at the end of that string, so the caller must not go on using it.
 */
#include "schematic/svg/stroke/stroke_expansion.hpp"

#include <cmath>

#include "schematic/svg/stroke/dash_layout.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

using paint_ir::LineCap;

namespace {

// A dash of length 0 stands for a dot. SVG paints nothing for it with butt caps and has no
// triangular cap for it, so such strokes are laid out piece by piece.
bool has_zero_dash(const paint_ir::Stroke& stroke) {
  for (double value : stroke.dash_values) {
    if (value == 0) return true;
  }
  return false;
}

// Appends the path data of a whole contour, the contour's own text held to the limit; compact
// numbers unless two different points of one segment would read the same, then shortest numbers
// for the whole contour.
StrokeResult<void> push_contour_path_data(std::string& text, std::uint64_t limit, const StrokeContour& contour) {
  NumberForm form = NumberForm::Compact;
  for (const StrokeSegment& segment : contour.segments) {
    // Points that are truly equal read the same in any form, so they are no reason to switch to
    // longer numbers.
    if (segment.start.x == segment.end.x && segment.start.y == segment.end.y) continue;
    // Two points read the same when both their numbers do: no number's text holds the comma.
    const double coordinates[4] = {segment.start.x, segment.start.y, segment.end.x, segment.end.y};
    SvgNumberText texts[4];
    for (int i = 0; i < 4; ++i) {
      auto number = stroke_number(coordinates[i], NumberForm::Compact);
      if (!number) return platform::forward_error(number);
      texts[i] = *number;
    }
    // One such segment decides for the whole contour. Left alone, an arc whose ends read the same
    // would vanish, as SVG skips an arc command that ends where it starts.
    if (texts[0].view() == texts[2].view() && texts[1].view() == texts[3].view()) {
      form = NumberForm::Shortest;
      break;
    }
  }
  // Needs at least one segment; the selection in expand_svg_stroke guarantees that.
  const StrokeSegment& first = contour.segments.front();
  auto start = point_texts(first.start.x, first.start.y, form);
  if (!start) return platform::forward_error(start);
  // The text before the contour does not count against its limit.
  const std::uint64_t room = room_after(text, limit);
  if (auto pushed = push_stroke_text(text, room, {"M ", start->x.view(), ",", start->y.view()}); !pushed) {
    return platform::forward_error(pushed);
  }
  for (const StrokeSegment& segment : contour.segments) {
    if (auto pushed = push_segment_path_text(text, room, " ", segment, 0, 1, form); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  // Closing with Z joins the last segment to the first with a line join; without it the two ends
  // would get caps.
  if (contour.closed) {
    if (auto pushed = push_stroke_text(text, room, {" Z"}); !pushed) return platform::forward_error(pushed);
  }
  return {};
}

// The element is written in place at the end of `out`; every limit below is its own, counted
// from where it starts.
StrokeResult<void> write_native(const std::vector<const StrokeContour*>& selected, const paint_ir::Stroke& stroke,
                                std::string_view extra, SvgWriterState& state, std::string& out) {
  const std::uint64_t limit = state.limit;
  // All contours are checked before anything is appended, so a refused dash count leaves the
  // output as it was.
  for (const StrokeContour* contour : selected) {
    if (auto checked = check_dash_budget(state, contour->total(), stroke); !checked) {
      return platform::forward_error(checked);
    }
  }
  const std::size_t start = out.size();
  // A room is the length the whole string may reach, not the bytes still free: with 500 bytes
  // present and a limit of 1000, the element may grow the string to 1500.
  const std::uint64_t element_room = room_after(out, limit);
  // An opening gets exactly the room it needs, so the limit cannot refuse it at this point. Its
  // bytes still count when the end of the element is pushed against element_room.
  auto open = [&](std::string_view opening) { return push_stroke_text(out, room_after(out, opening.size()), {opening}); };
  const bool dashed = is_dashed(stroke);
  if (selected.size() == 1 && !dashed) {
    const StrokeContour& contour = *selected.front();
    bool all_lines = true;
    for (const StrokeSegment& segment : contour.segments) all_lines = all_lines && !segment.arc;
    // A closed outline of two lines, or one with an arc, does not fit a polygon here and falls
    // through to the path below.
    if (contour.closed && contour.segments.size() > 2 && all_lines) {
      // The points are written in place after the element's opening; they alone are held to the
      // limit until the whole element is.
      if (auto opened = open("<polygon points=\""); !opened) return opened;
      const std::uint64_t points_room = room_after(out, limit);
      // Start points are enough: each segment ends where the next begins, and a polygon closes
      // itself. A triangle writes three points.
      for (std::size_t i = 0; i < contour.segments.size(); ++i) {
        auto text = point_texts(contour.segments[i].start.x, contour.segments[i].start.y, NumberForm::Compact);
        if (!text) return platform::forward_error(text);
        if (auto pushed = push_stroke_text(out, points_room, {i > 0 ? " " : "", text->x.view(), ",", text->y.view()});
            !pushed) {
          return platform::forward_error(pushed);
        }
      }
      auto attributes = shape_stroke_attributes(stroke, true, false, limit);
      if (!attributes) return platform::forward_error(attributes);
      if (auto pushed = push_stroke_text(out, element_room, {"\"", *attributes, extra, "/>"}); !pushed) {
        return platform::forward_error(pushed);
      }
    } else if (!contour.closed && contour.segments.size() == 1 && !contour.segments.front().arc) {
      const StrokeSegment& line = contour.segments.front();
      auto x1 = stroke_number(line.start.x, NumberForm::Compact);
      auto y1 = stroke_number(line.start.y, NumberForm::Compact);
      auto x2 = stroke_number(line.end.x, NumberForm::Compact);
      auto y2 = stroke_number(line.end.y, NumberForm::Compact);
      // Checks the four results in one place; the views used below are valid only once all of them
      // hold a value.
      for (const auto* n : {&x1, &y1, &x2, &y2}) {
        if (!*n) return std::unexpected(n->error());
      }
      // A single line has no corner, so no join is asked for.
      auto attributes = shape_stroke_attributes(stroke, false, false, limit);
      if (!attributes) return platform::forward_error(attributes);
      if (auto pushed = push_stroke_text(out, element_room,
                                         {"<line x1=\"", x1->view(), "\" y1=\"", y1->view(), "\" x2=\"", x2->view(),
                                          "\" y2=\"", y2->view(), "\"", *attributes, extra, "/>"});
          !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  // An unchanged length means that neither the polygon nor the line applied.
  if (out.size() == start) {
    // The path data is written in place after the element's opening: each contour's text is held
    // to the limit, then the data so far, then the whole element.
    constexpr std::string_view kOpen = "<path d=\"";
    if (auto opened = open(kOpen); !opened) return opened;
    for (std::size_t i = 0; i < selected.size(); ++i) {
      if (i > 0) {
        if (auto spaced = open(" "); !spaced) return spaced;
      }
      if (auto pushed = push_contour_path_data(out, limit, *selected[i]); !pushed) {
        return platform::forward_error(pushed);
      }
      // Each contour has passed the limit by itself, but several together may not, so the data so
      // far, without the opening, is measured after each one.
      if (out.size() - start - kOpen.size() > limit) return std::unexpected(StrokeErrorKind::AllocationLimit);
    }
    auto attributes = path_stroke_attributes(stroke, effective_cap(stroke), true, limit);
    if (!attributes) return platform::forward_error(attributes);
    if (auto pushed = push_stroke_text(out, element_room, {"\"", *attributes, extra, "/>"}); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  // Counts the bytes of this element alone, not what the string held before.
  return count_stroke_bytes(state, out.size() - start);
}

// Draws a cap as a filled shape. The direction must have unit length and point away from the line.
// With p at (100,50), direction (1,0) and width 10, h is 5, a is (100,45) and b is (100,55); a
// triangle adds the tip (105,50), a square the corners (105,55) and (105,45). A flat cap needs no
// shape and gives an empty text.
StrokeResult<std::string> cap_element(SvgPoint p, SvgPoint direction, LineCap cap, const paint_ir::Stroke& stroke,
                                      std::uint64_t limit) {
  if (cap == LineCap::Flat) return std::string();
  const double h = stroke.realized_width_mil * 0.5;
  // Without a usable half width the shape would collapse or hold numbers that cannot be written.
  if (h == 0 || !std::isfinite(h)) return std::unexpected(StrokeErrorKind::DerivedRadius);
  const double nx = h * direction.y;
  const double ny = h * -direction.x;
  const SvgPoint a{p.x + nx, p.y + ny};
  const SvgPoint b{p.x - nx, p.y - ny};
  auto fill = cap_fill_attributes(stroke.color, limit);
  if (!fill) return platform::forward_error(fill);
  // Shortest numbers, as in the piece's body, so that cap and body meet without a visible step.
  auto text_of = [](SvgPoint q) { return point_text(q.x, q.y, NumberForm::Shortest); };
  auto at = text_of(a);
  if (!at) return platform::forward_error(at);
  auto bt = text_of(b);
  if (!bt) return platform::forward_error(bt);
  std::string out;
  if (cap == LineCap::Triangle) {
    auto tip = text_of({p.x + h * direction.x, p.y + h * direction.y});
    if (!tip) return platform::forward_error(tip);
    if (auto pushed = push_stroke_text(out, limit, {"<polygon points=\"", *at, " ", *bt, " ", *tip, "\"", *fill, "/>"});
        !pushed) {
      return platform::forward_error(pushed);
    }
  } else if (cap == LineCap::Square) {
    auto bf = text_of({b.x + h * direction.x, b.y + h * direction.y});
    if (!bf) return platform::forward_error(bf);
    auto af = text_of({a.x + h * direction.x, a.y + h * direction.y});
    if (!af) return platform::forward_error(af);
    if (auto pushed =
            push_stroke_text(out, limit, {"<polygon points=\"", *at, " ", *bt, " ", *bf, " ", *af, "\"", *fill, "/>"});
        !pushed) {
      return platform::forward_error(pushed);
    }
  } else {
    // The arc runs from a to b with sweep flag 1, which bulges towards the direction: in the
    // example above it passes through (105,50). The line back through p follows the flat side and
    // does not change the area.
    auto ht = stroke_number(h, NumberForm::Shortest);
    if (!ht) return platform::forward_error(ht);
    auto pt = text_of(p);
    if (!pt) return platform::forward_error(pt);
    if (auto pushed = push_stroke_text(
            out, limit,
            {"<path d=\"M ", *at, " A ", ht->view(), " ", ht->view(), " 0 0 1 ", *bt, " L ", *pt, " Z\"", *fill, "/>"});
        !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return out;
}

// Writes the line of one piece without its caps. The start point has to be the one at piece.start,
// because the path commands that follow carry only their end points.
StrokeResult<std::string> piece_body(const StrokeContour& contour, const StrokePiece& piece, SvgPoint start,
                                     const paint_ir::Stroke& stroke, std::uint64_t limit) {
  auto start_text = point_texts(start.x, start.y, NumberForm::Shortest);
  if (!start_text) return platform::forward_error(start_text);
  // The path data is written in place after the element's opening and held to the limit alone
  // until the whole element is.
  constexpr std::string_view kOpen = "<path d=\"";
  std::string out(kOpen);
  // The room is widened by the opening, so the path data alone is held to the limit.
  const std::uint64_t room = limit + kOpen.size();
  if (auto pushed = push_stroke_text(out, room, {"M ", start_text->x.view(), ",", start_text->y.view()}); !pushed) {
    return platform::forward_error(pushed);
  }
  // Skips the segments that end at or before the piece's start, so a piece that begins on a joint
  // begins with the next segment, as point_at_distance does with at_start set. With totals 10, 25
  // and 30, a piece from 8 to 27 takes the first segment from 0.8 to 1, the whole second one, and
  // the third from 0 to 0.4.
  std::size_t k = 0;
  while (k < contour.cumulative.size() && contour.cumulative[k] <= piece.start) ++k;
  for (; k < contour.segments.size(); ++k) {
    const StrokeSegment& segment = contour.segments[k];
    const double a = k == 0 ? 0 : contour.cumulative[k - 1];
    const double b = contour.cumulative[k];
    const double lo = std::max(a, piece.start);
    const double hi = std::min(b, piece.end);
    // Leaves out segments the piece does not cover, and keeps those of length 0 away from the
    // divisions below.
    if (hi > lo) {
      if (auto pushed = push_segment_path_text(out, room, " ", segment, (lo - a) / segment.length,
                                               (hi - a) / segment.length, NumberForm::Shortest);
          !pushed) {
        return platform::forward_error(pushed);
      }
    }
    if (b >= piece.end) break;
  }
  // Flat and undashed, because the caps are shapes of their own and the dash is already cut to
  // length. The extra attributes are not written here, since the surrounding group carries them.
  auto attributes = path_stroke_attributes(stroke, LineCap::Flat, false, limit);
  if (!attributes) return platform::forward_error(attributes);
  if (auto pushed = push_stroke_text(out, limit, {"\" fill=\"none\"", *attributes, "/>"}); !pushed) {
    return platform::forward_error(pushed);
  }
  return out;
}

// Lays every selected contour out in pieces and draws each as a dot, or as a body with its caps.
// The text is collected separately and reaches the output as one finished group, so a failure in
// any piece adds nothing to it.
StrokeResult<void> write_expanded(const std::vector<const StrokeContour*>& selected, const paint_ir::Stroke& stroke,
                                  std::string_view extra, SvgWriterState& state, std::string& out) {
  const std::uint64_t limit = state.limit;
  // For a transformed width of 0 the dots are drawn larger: a realized width of 4 gives radius 3
  // instead of 2.
  const double dot_radius = stroke.realized_width_mil * (stroke.transformed_width_mil == 0 ? 0.75 : 0.5);
  std::string result;
  for (const StrokeContour* contour : selected) {
    auto pieces = layout_dash_pieces(state, *contour, stroke);
    if (!pieces) return platform::forward_error(pieces);
    bool has_arc = false;
    for (const StrokeSegment& segment : contour->segments) has_arc = has_arc || segment.arc;
    for (const StrokePiece& piece : *pieces) {
      // Charges three elements per piece, a body and two caps, even when fewer are written.
      // Testing before adding keeps the counter from passing the limit.
      if (state.counters.piece_elements > kPieceElementLimit - 3) {
        return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
      }
      state.counters.piece_elements += 3;
      // Pieces on contours with arcs have a budget of their own, because finding a point inside an
      // arc repeats the length integral up to 44 times.
      if (has_arc) {
        if (state.counters.arc_pieces > kArcPieceLimit - 1) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
        ++state.counters.arc_pieces;
      }
      // The start looks forward and the end looks back, so on a corner each takes the direction of
      // the segment the piece really covers.
      auto from = point_at_distance(*contour, piece.start, true);
      if (!from) return platform::forward_error(from);
      auto to = point_at_distance(*contour, piece.end, false);
      if (!to) return platform::forward_error(to);
      std::string text;
      // Two round caps on a piece of length 0 make a full disc, written as one circle. Other caps
      // on such a piece go through the branch below and are drawn as two shapes.
      if (piece.start == piece.end && piece.start_cap == LineCap::Round && piece.end_cap == LineCap::Round) {
        auto cx = stroke_number(from->point.x, NumberForm::Shortest);
        auto cy = stroke_number(from->point.y, NumberForm::Shortest);
        auto r = stroke_number(dot_radius, NumberForm::Shortest);
        for (const auto* n : {&cx, &cy, &r}) {
          if (!*n) return std::unexpected(n->error());
        }
        auto fill = cap_fill_attributes(stroke.color, limit);
        if (!fill) return platform::forward_error(fill);
        if (auto pushed = push_stroke_text(
                text, limit,
                {"<circle cx=\"", cx->view(), "\" cy=\"", cy->view(), "\" r=\"", r->view(), "\"", *fill, "/>"});
            !pushed) {
          return platform::forward_error(pushed);
        }
      } else {
        // A piece of length 0 has no body and consists of its caps alone.
        if (piece.end > piece.start) {
          auto body = piece_body(*contour, piece, from->point, stroke, limit);
          if (!body) return platform::forward_error(body);
          // The body is the piece's first text and already within the limit.
          text = std::move(*body);
        }
        // The tangent follows the direction of travel, so it is reversed for the start cap to
        // point out of the piece.
        auto start_cap = cap_element(from->point, {-from->tangent.x, -from->tangent.y}, piece.start_cap, stroke, limit);
        if (!start_cap) return platform::forward_error(start_cap);
        auto end_cap = cap_element(to->point, to->tangent, piece.end_cap, stroke, limit);
        if (!end_cap) return platform::forward_error(end_cap);
        if (auto pushed = push_stroke_text(text, limit, {*start_cap, *end_cap}); !pushed) {
          return platform::forward_error(pushed);
        }
      }
      // Counted piece by piece, so a document that exceeds its byte total stops here instead of
      // after the whole stroke. The group's own tags are not part of the count.
      if (auto ok = count_stroke_bytes(state, text.size()); !ok) return platform::forward_error(ok);
      if (auto pushed = push_stroke_text(result, limit, {text}); !pushed) return platform::forward_error(pushed);
    }
  }
  // No pieces, or pieces without any shape, leave no empty group behind.
  if (result.empty()) return {};
  return push_stroke_text(out, room_after(out, limit), {"<g", extra, ">", result, "</g>"});
}

}  // namespace

// The first test keeps the addition from wrapping round to a small number; the second holds the
// document to its total. A failed second test leaves the bytes added, so the counter stays above
// the limit.
StrokeResult<void> count_stroke_bytes(SvgWriterState& state, std::uint64_t bytes) {
  if (state.counters.stroke_bytes > UINT64_MAX - bytes) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  state.counters.stroke_bytes += bytes;
  if (state.counters.stroke_bytes > kStrokeByteLimit) return std::unexpected(StrokeErrorKind::StrokeExpansionLimit);
  return {};
}

// Appends nothing and succeeds when there is nothing to draw, so success does not mean that an
// element was written.
StrokeResult<void> expand_svg_stroke(const std::vector<StrokeContour>& contours, const paint_ir::Stroke& stroke,
                                     std::string_view extra, SvgWriterState& state, std::string& out) {
  // Holds pointers into the caller's contours, which must stay in place until the writers return.
  std::vector<const StrokeContour*> selected;
  for (const StrokeContour& contour : contours) {
    // A contour without length has no direction for caps and no distance to lay dashes along.
    if (!contour.cumulative.empty() && contour.total() > 0) selected.push_back(&contour);
  }
  if (selected.empty()) return {};
  // A pen of width 0 has to leave here: further on, its dash cycle would be 0 and its cap radius
  // 0, and both are errors.
  if (stroke.realized_width_mil == 0) return {};
  const bool dashed = is_dashed(stroke);
  bool expanded = false;
  if (dashed && has_zero_dash(stroke)) {
    expanded = true;
  } else {
    bool any_closed = false;
    for (const StrokeContour* contour : selected) any_closed = any_closed || contour->closed;
    // A closed outline has no ends, so start and end caps do not matter and only triangular dashes
    // need shapes. One closed contour is enough to apply this rule to the whole stroke.
    if (any_closed) {
      expanded = dashed && stroke.dash_cap == LineCap::Triangle;
    } else {
      const LineCap cap = effective_cap(stroke);
      // Native output needs one cap, not a triangle, that fits the dashes and both ends. Flat
      // dashes with a round start cap are expanded, as is an undashed line whose two ends differ.
      expanded = !(cap != LineCap::Triangle && stroke.start_cap == cap && stroke.end_cap == cap);
    }
  }
  return expanded ? write_expanded(selected, stroke, extra, state, out)
                  : write_native(selected, stroke, extra, state, out);
}

StrokeResult<void> write_arc_stroke(SvgPoint centre, const paint_ir::DrawArc& arc, const paint_ir::Stroke& stroke,
                                    std::string_view extra, SvgWriterState& state, std::string& out) {
  const double rx = arc.width_mil * 0.5;
  const double ry = arc.height_mil * 0.5;
  // Width and height are full extents, so these are the radii. A zero radius is an error, unlike a
  // zero pen width, which simply draws nothing.
  if (rx == 0 || !std::isfinite(rx) || ry == 0 || !std::isfinite(ry)) {
    return std::unexpected(StrokeErrorKind::DerivedRadius);
  }
  auto segment = arc_segment(centre, rx, ry, arc.start_degree, arc.sweep_degree, state);
  if (!segment) return platform::forward_error(segment);
  // The contour is open whatever the sweep, so the start and end caps count when the form of
  // output is chosen.
  auto contour = build_stroke_contour({*segment}, false);
  if (!contour) return platform::forward_error(contour);
  std::vector<StrokeContour> contours;
  contours.push_back(std::move(*contour));
  return expand_svg_stroke(contours, stroke, extra, state, out);
}

StrokeResult<void> write_ellipse_stroke(SvgPoint centre, double width_mil, double height_mil,
                                        const paint_ir::Stroke& stroke, std::string_view extra, SvgWriterState& state,
                                        std::string& out) {
  const double rx = width_mil * 0.5;
  const double ry = height_mil * 0.5;
  if (rx == 0 || !std::isfinite(rx) || ry == 0 || !std::isfinite(ry)) {
    return std::unexpected(StrokeErrorKind::DerivedRadius);
  }
  // The quarters are built even when an ellipse element is written in the end, because the dash
  // budget needs the length of the outline.
  auto arcs = quarter_arc_pieces(centre, rx, ry, state);
  if (!arcs) return platform::forward_error(arcs);
  auto contour = build_stroke_contour(std::move(*arcs), true);
  if (!contour) return platform::forward_error(contour);
  // Mirrors the choice expand_svg_stroke makes for closed contours, so a change to one has to be
  // made in the other. What fails the test goes there: a zero pen draws nothing, and dots or
  // triangular dashes are expanded.
  if (rx > 0 && ry > 0 && stroke.realized_width_mil > 0 && !has_zero_dash(stroke) &&
      !(is_dashed(stroke) && stroke.dash_cap == LineCap::Triangle)) {
    if (auto checked = check_dash_budget(state, contour->total(), stroke); !checked) {
      return platform::forward_error(checked);
    }
    auto cx = stroke_number(centre.x, NumberForm::Compact);
    auto cy = stroke_number(centre.y, NumberForm::Compact);
    auto rxt = stroke_number(rx, NumberForm::Compact);
    auto ryt = stroke_number(ry, NumberForm::Compact);
    for (const auto* n : {&cx, &cy, &rxt, &ryt}) {
      if (!*n) return std::unexpected(n->error());
    }
    // An ellipse has no corners, so neither a join nor a miter limit is asked for.
    auto attributes = shape_stroke_attributes(stroke, false, false, state.limit);
    if (!attributes) return platform::forward_error(attributes);
    const std::size_t start = out.size();
    if (auto pushed = push_stroke_text(out, room_after(out, state.limit),
                                       {"<ellipse cx=\"", cx->view(), "\" cy=\"", cy->view(), "\" rx=\"", rxt->view(),
                                        "\" ry=\"", ryt->view(), "\"", *attributes, extra, "/>"});
        !pushed) {
      return platform::forward_error(pushed);
    }
    return count_stroke_bytes(state, out.size() - start);
  }
  std::vector<StrokeContour> contours;
  contours.push_back(std::move(*contour));
  return expand_svg_stroke(contours, stroke, extra, state, out);
}

}  // namespace norvex::schematic::svg
