/*
 * Turns a stroke's colour, width, caps, joins and dashes into SVG attribute text.
 * stroke_base_attributes writes what both kinds of element share; the path and shape builders
 * extend its result, and the two public functions in front of them remember the last text made on
 * the thread. Attribute texts start with a space, so they can follow an element name or another
 * attribute directly. A limit counts the whole string being built, not the bytes added by one
 * call, and failures travel back as a StrokeErrorKind.
 */
#include "schematic/svg/stroke/stroke_encoding.hpp"

#include <cmath>
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

using paint_ir::LineCap;
using paint_ir::LineJoin;

namespace {

// SVG has no triangular cap. Where the triangle would be seen, the expansion draws it as a shape
// of its own; where it is not, as on an undashed closed outline, butt does no harm.
std::string_view cap_svg_name(LineCap cap) {
  switch (cap) {
    case LineCap::Flat: return "butt";
    case LineCap::Square: return "square";
    case LineCap::Round: return "round";
    case LineCap::Triangle: return "butt";
  }
  return "butt";
}

// The two miter kinds differ in what happens past the miter limit: miter-clip cuts the tip off,
// while plain miter falls back to a bevel.
std::string_view join_svg_name(LineJoin join) {
  switch (join) {
    case LineJoin::Miter: return "miter-clip";
    case LineJoin::Bevel: return "bevel";
    case LineJoin::Round: return "round";
    case LineJoin::MiterOrBevel: return "miter";
  }
  return "round";
}

StrokeResult<SplitColour> split_stroke_colour(std::string_view colour) {
  auto split = split_rgba_colour(colour);
  if (!split) return std::unexpected(StrokeErrorKind::InvalidColor);
  return *split;
}

}  // namespace

StrokeResult<SvgNumberText> stroke_number(double value, NumberForm form) {
  auto text = form == NumberForm::Compact ? format_svg_number(value) : shortest_number_text(value);
  if (!text) return std::unexpected(StrokeErrorKind::DerivedValue);
  return *text;
}

StrokeResult<void> push_stroke_text(std::string& text, std::uint64_t limit,
                                    std::initializer_list<std::string_view> pieces) {
  if (!push_pieces(text, limit, pieces)) return std::unexpected(StrokeErrorKind::AllocationLimit);
  return {};
}

bool is_dashed(const paint_ir::Stroke& stroke) { return !stroke.dash_values.empty(); }

// SVG has one cap setting for dashes and line ends alike, so a dashed stroke is represented by its
// dash cap. The end cap is not looked at here; expand_svg_stroke compares it for open contours
// before it relies on this value.
LineCap effective_cap(const paint_ir::Stroke& stroke) { return is_dashed(stroke) ? stroke.dash_cap : stroke.start_cap; }

// Dash values count in pen widths: 4 and 2 with a width of 10 become 40 and 20, with a cycle of
// 60. An undashed stroke succeeds with no entries and cycle 0, so a caller must test for that
// before dividing by the cycle.
StrokeResult<ScaledDashPattern> scaled_dash_pattern(const paint_ir::Stroke& stroke) {
  ScaledDashPattern pattern;
  if (stroke.dash_values.empty()) return pattern;
  if (!platform::try_reserve(pattern.entries, stroke.dash_values.size())) {
    return std::unexpected(StrokeErrorKind::AllocationLimit);
  }
  for (double value : stroke.dash_values) {
    const double scaled = value * stroke.realized_width_mil;
    if (!std::isfinite(scaled)) return std::unexpected(StrokeErrorKind::DerivedDash);
    pattern.entries.push_back(scaled);
    pattern.cycle += scaled;
  }
  // Finite entries can still overflow when added, so the sum needs its own check. A single zero
  // entry is fine, but a pattern of zeros, or a zero pen width, has no length to repeat and fails
  // here.
  if (!std::isfinite(pattern.cycle) || !(pattern.cycle > 0)) return std::unexpected(StrokeErrorKind::DerivedDash);
  return pattern;
}

StrokeResult<PointTexts> point_texts(double x, double y, NumberForm form) {
  auto xs = stroke_number(x, form);
  if (!xs) return platform::forward_error(xs);
  auto ys = stroke_number(y, form);
  if (!ys) return platform::forward_error(ys);
  return PointTexts{*xs, *ys};
}

StrokeResult<std::string> point_text(double x, double y, NumberForm form) {
  auto xs = stroke_number(x, form);
  if (!xs) return platform::forward_error(xs);
  auto ys = stroke_number(y, form);
  if (!ys) return platform::forward_error(ys);
  std::string out;
  // The extra byte is for the comma; with the room taken beforehand, the appends do not allocate.
  if (!platform::try_reserve(out, xs->view().size() + ys->view().size() + 1)) {
    return std::unexpected(StrokeErrorKind::AllocationLimit);
  }
  out.append(xs->view()).append(",").append(ys->view());
  return out;
}

StrokeResult<std::string> stroke_base_attributes(const paint_ir::Stroke& stroke, std::uint64_t limit) {
  auto colour = split_stroke_colour(stroke.color);
  if (!colour) return platform::forward_error(colour);
  std::string out;
  if (auto pushed = push_stroke_text(out, limit, {" stroke=\"", colour->rgb, "\""}); !pushed) {
    return platform::forward_error(pushed);
  }
  // Full opacity is the SVG default and is left out.
  if (colour->opacity < 1) {
    auto opacity = stroke_number(colour->opacity, NumberForm::Shortest);
    if (!opacity) return platform::forward_error(opacity);
    if (auto pushed = push_stroke_text(out, limit, {" stroke-opacity=\"", opacity->view(), "\""}); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  // A pen narrower than one pixel of the drawing's own raster is a hairline, as the print draws
  // it: one dot wide at any scale. The thin no-connect cross (a pen of a tenth of a mil) prints as
  // thin as a part's outline, not as a wire.
  const bool hairline = stroke.minimum_device_width_px && !is_dashed(stroke) &&
                        stroke.transformed_width_mil * stroke.device_pixels_per_mil < *stroke.minimum_device_width_px;
  // With a minimum of 1 pixel, a pen of 0.1 mil at 0.5 pixels per mil covers 0.05 pixels and gets
  // the class in place of a width. Dashed strokes keep their width whatever its size, and a stroke
  // without a minimum does too.
  if (!hairline) {
    auto width = stroke_number(stroke.realized_width_mil, NumberForm::Compact);
    if (!width) return platform::forward_error(width);
    if (auto pushed = push_stroke_text(out, limit, {" stroke-width=\"", width->view(), "\""}); !pushed) {
      return platform::forward_error(pushed);
    }
  } else {
    if (auto pushed = push_stroke_text(out, limit, {" class=\"h\""}); !pushed) return platform::forward_error(pushed);
  }
  return out;
}

// Values 4 and 2 with offset 1 and a width of 10 give the list "40 20" and the offset 10. An
// undashed stroke gives an empty text, which callers append without a test.
StrokeResult<std::string> dash_attributes(const paint_ir::Stroke& stroke, NumberForm form, std::uint64_t limit) {
  if (!is_dashed(stroke)) return std::string();
  auto pattern = scaled_dash_pattern(stroke);
  if (!pattern) return platform::forward_error(pattern);
  std::string list;
  for (std::size_t i = 0; i < pattern->entries.size(); ++i) {
    auto entry = stroke_number(pattern->entries[i], form);
    if (!entry) return platform::forward_error(entry);
    if (i > 0) {
      if (list.size() >= limit) return std::unexpected(StrokeErrorKind::AllocationLimit);
      if (auto pushed = push_stroke_text(list, limit, {" "}); !pushed) return platform::forward_error(pushed);
    }
    if (auto pushed = push_stroke_text(list, limit, {entry->view()}); !pushed) return platform::forward_error(pushed);
  }
  // The offset counts in pen widths like the dash values, so it has to be scaled by the same width
  // to stay in step with the pattern.
  const double offset = stroke.dash_offset * stroke.realized_width_mil;
  if (!std::isfinite(offset)) return std::unexpected(StrokeErrorKind::DerivedDash);
  auto offset_text = stroke_number(offset, form);
  if (!offset_text) return platform::forward_error(offset_text);
  std::string out;
  if (auto pushed = push_stroke_text(
          out, limit, {" stroke-dasharray=\"", list, "\" stroke-dashoffset=\"", offset_text->view(), "\""});
      !pushed) {
    return platform::forward_error(pushed);
  }
  return out;
}

namespace {

// The attributes a thread made last for a stroke, with the stroke and what else they were made
// from: a page draws nearly every command with one of a few strokes, so the next are mostly
// the same ones. Kept for strokes alike bit for bit and without extensions only.
struct LastAttributes {
  // While this is false the other fields mean nothing and must not be compared.
  bool held = false;
  paint_ir::Stroke stroke;
  // The caller's options packed into one number. Its meaning differs between the path and the
  // shape attributes, so the two must not share an entry.
  std::uint64_t form = 0;
  std::uint64_t limit = 0;
  std::string text;
};

// Returns a copy of the remembered text when stroke, options and limit all match, and otherwise
// runs make and keeps its result. Anything else that make's result depends on must be added to the
// comparison, or a stale text would be returned. Errors are passed on but not kept.
template <class Make>
StrokeResult<std::string> made_once(LastAttributes& last, const paint_ir::Stroke& stroke, std::uint64_t form,
                                    std::uint64_t limit, Make&& make) {
  // The limit belongs to the comparison because a text made under a larger limit may have to fail
  // under a smaller one.
  if (last.held && last.form == form && last.limit == limit && paint_ir::same_plain_stroke(last.stroke, stroke)) {
    std::string copy;
    if (!platform::try_reserve(copy, last.text.size())) return std::unexpected(StrokeErrorKind::AllocationLimit);
    copy.append(last.text);
    return copy;
  }
  auto made = make();
  // Cleared before the fields are overwritten and set again as the last step, so an entry that was
  // replaced halfway cannot match.
  last.held = false;
  // When there is no memory for the copy, only the shortcut is lost; the text just made is still
  // returned.
  if (made && platform::try_reserve(last.text, made->size())) {
    last.stroke = stroke;
    last.form = form;
    last.limit = limit;
    last.text.assign(*made);
    last.held = true;
  }
  return made;
}

// The cap is a parameter rather than taken from the stroke because the body of an expanded piece
// needs flat ends and no dashes, whatever the stroke itself says.
StrokeResult<std::string> make_path_stroke_attributes(const paint_ir::Stroke& stroke, LineCap cap, bool with_dashes,
                                                      std::uint64_t limit) {
  auto out = stroke_base_attributes(stroke, limit);
  if (!out) return out;
  auto miter = stroke_number(stroke.miter_limit, NumberForm::Shortest);
  if (!miter) return platform::forward_error(miter);
  if (auto pushed = push_stroke_text(*out, limit,
                                     {" stroke-linecap=\"", cap_svg_name(cap), "\" stroke-linejoin=\"",
                                      join_svg_name(stroke.line_join), "\" stroke-miterlimit=\"", miter->view(), "\""});
      !pushed) {
    return platform::forward_error(pushed);
  }
  if (with_dashes && is_dashed(stroke)) {
    auto dashes = dash_attributes(stroke, NumberForm::Shortest, limit);
    if (!dashes) return platform::forward_error(dashes);
    if (auto pushed = push_stroke_text(*out, limit, {*dashes}); !pushed) return platform::forward_error(pushed);
  }
  return out;
}

StrokeResult<std::string> make_shape_stroke_attributes(const paint_ir::Stroke& stroke, bool with_joins,
                                                       bool sharp_corners, std::uint64_t limit) {
  auto out = stroke_base_attributes(stroke, limit);
  if (!out) return out;
  const LineCap cap = effective_cap(stroke);
  // A triangle is written as butt here, the same choice cap_svg_name makes.
  if (cap != LineCap::Round) {
    if (auto pushed =
            push_stroke_text(*out, limit, {" stroke-linecap=\"", cap == LineCap::Square ? "square" : "butt", "\""});
        !pushed) {
      return platform::forward_error(pushed);
    }
  }
  if (with_joins) {
    // With sharp_corners a Miter join becomes plain miter instead of miter-clip; the other joins
    // keep their usual names.
    const std::string_view join =
        sharp_corners && stroke.line_join == LineJoin::Miter ? "miter" : join_svg_name(stroke.line_join);
    if (join != "round") {
      if (auto pushed = push_stroke_text(*out, limit, {" stroke-linejoin=\"", join, "\""}); !pushed) {
        return platform::forward_error(pushed);
      }
    }
    // The miter limit has no effect on round and bevel joins, so it is left out for them.
    if (join == "miter" || join == "miter-clip") {
      auto miter = stroke_number(stroke.miter_limit, NumberForm::Shortest);
      if (!miter) return platform::forward_error(miter);
      if (auto pushed = push_stroke_text(*out, limit, {" stroke-miterlimit=\"", miter->view(), "\""}); !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  auto dashes = dash_attributes(stroke, NumberForm::Compact, limit);
  if (!dashes) return platform::forward_error(dashes);
  if (auto pushed = push_stroke_text(*out, limit, {*dashes}); !pushed) return platform::forward_error(pushed);
  return out;
}

}  // namespace

StrokeResult<std::string> path_stroke_attributes(const paint_ir::Stroke& stroke, LineCap cap, bool with_dashes,
                                                 std::uint64_t limit) {
  // One entry per thread needs no lock. It outlives the call and the document, which works because
  // stroke, options and limit together decide the text.
  thread_local LastAttributes last;
  // The cap sits above the lowest bit, which holds the dash flag, so different pairs give
  // different numbers: a cap of value 2 with dashes gives 5, without them 4.
  const std::uint64_t form = static_cast<std::uint64_t>(cap) << 1 | (with_dashes ? 1 : 0);
  return made_once(last, stroke, form, limit,
                   [&] { return make_path_stroke_attributes(stroke, cap, with_dashes, limit); });
}

StrokeResult<std::string> shape_stroke_attributes(const paint_ir::Stroke& stroke, bool with_joins, bool sharp_corners,
                                                  std::uint64_t limit) {
  thread_local LastAttributes last;
  // Gives 0 to 3, one number for each pair of flags.
  const std::uint64_t form = (with_joins ? 2 : 0) | (sharp_corners ? 1 : 0);
  return made_once(last, stroke, form, limit,
                   [&] { return make_shape_stroke_attributes(stroke, with_joins, sharp_corners, limit); });
}

// For shapes that stand in for parts of a stroke: the stroke's colour becomes the fill. Writing
// stroke none keeps a stroke set on an enclosing group from making the shape larger.
StrokeResult<std::string> cap_fill_attributes(std::string_view colour, std::uint64_t limit) {
  auto split = split_stroke_colour(colour);
  if (!split) return platform::forward_error(split);
  std::string opacity;
  if (split->opacity < 1) {
    auto text = stroke_number(split->opacity, NumberForm::Shortest);
    if (!text) return platform::forward_error(text);
    opacity.append(" fill-opacity=\"").append(text->view()).append("\"");
  }
  std::string out;
  if (auto pushed = push_stroke_text(out, limit, {" fill=\"", split->rgb, "\"", opacity, " stroke=\"none\""});
      !pushed) {
    return platform::forward_error(pushed);
  }
  return out;
}

}  // namespace norvex::schematic::svg
