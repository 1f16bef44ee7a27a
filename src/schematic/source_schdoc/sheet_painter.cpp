/*
 * Paints the sheet itself: workspace backdrop, sheet rectangles, reference zones, visible grid and
 * title block. paint_sheet runs a fixed order of fills, borders, zones, grid and title block and
 * stops at the first failure, while workspace_background is a separate entry that wraps its
 * drawing in a group. Zone and grid geometry is prepared here, but the drawing goes through the
 * painters table. The rectangle, line and text helpers check a cost against the sink before they
 * emit. Title block content comes from tables of offsets around one anchor, plus a date and a file
 * path.
 */
#include "schematic/source_schdoc/sheet_painter.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/clock.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/source_text/source_text.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;

std::unexpected<Error> sheet_refusal(Slot slot, std::string_view reason) {
  return std::unexpected(Error{Error::UnsupportedAppearance{slot, reason}});
}

// Carries the error of one result type over to a function that returns another; call it only on a
// failed result.
template <class T>
std::unexpected<Error> sheet_pass_on(const SourceRenderResult<T>& result) {
  return platform::forward_error(result);
}

// Native units per table unit: an offset of -350 in the title tables is -35000000 native.
constexpr std::int32_t kNative = 100000;

// End points as offsets from the title anchor, in table units; negative x lies to the left of it.
struct TitleLine {
  std::int32_t x1, y1, x2, y2;
};
struct TitleText {
  std::string_view text;  // empty: a value filled in by the caller
  std::int32_t x, y;
};

// A block 350 wide and 80 high, up and to the left of the anchor: horizontal rules first, then the
// verticals. No line is listed for the right or bottom side, which run through the anchor.
constexpr std::array<TitleLine, 8> kStandardLines = {{{-350, 80, 0, 80},
                                                      {-350, 50, 0, 50},
                                                      {-350, 20, 0, 20},
                                                      {-350, 10, 0, 10},
                                                      {-350, 80, -350, 0},
                                                      {-100, 50, -100, 20},
                                                      {-300, 50, -300, 20},
                                                      {-150, 20, -150, 0}}};
// A block 625 wide and 175 high; as above, the sides through the anchor are not drawn.
constexpr std::array<TitleLine, 13> kAnsiLines = {{{0, 175, -625, 175},
                                                   {-625, 0, -625, 175},
                                                   {-425, 0, -425, 175},
                                                   {0, 125, -425, 125},
                                                   {0, 63, -425, 63},
                                                   {0, 25, -425, 25},
                                                   {-425, 63, -625, 63},
                                                   {-425, 25, -625, 25},
                                                   {-387, 25, -387, 63},
                                                   {-325, 0, -325, 25},
                                                   {-175, 0, -175, 25},
                                                   {-276, 25, -276, 63},
                                                   {-36, 25, -36, 63}}};
// The order is the paint order; the entry with empty text receives the sheet size name.
constexpr std::array<TitleText, 5> kStandardTexts = {
    {{"Title", -345, 80}, {"Number", -295, 50}, {"Revision", -95, 50}, {"Size", -345, 50}, {"", -340, 35}}};
constexpr std::array<TitleText, 7> kAnsiTexts = {{{"Scale", -420, 25},
                                                  {"Sheet", -170, 25},
                                                  {"Size", -420, 63},
                                                  {"FCSM No.", -382, 63},
                                                  {"DWG No.", -271, 63},
                                                  {"Rev", -31, 63},
                                                  {"", -420, 50}}};

// The offset is scaled in 64 bits before the wrapping add, so only the final sum is reduced to 32
// bits. An anchor x of 100000000 with dx -350 gives 65000000.
NativeIntPoint offset_point(NativeIntPoint anchor, std::int32_t dx, std::int32_t dy) {
  return NativeIntPoint{wrapping_add_i32(anchor.x, std::int64_t{dx} * kNative),
                        wrapping_add_i32(anchor.y, std::int64_t{dy} * kNative)};
}

// 2000 and 2024 are leap years, 1900 is not.
bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::size_t digits_of(std::int64_t value) {
  std::size_t n = 1;
  while (value >= 10) value /= 10, ++n;
  return n;
}

SourceRenderResult<void> check_units(PaintSink& sink, std::uint64_t units) {
  PaintCost cost{0, 0, units, 0};
  return sink.check_cost_with_bounds(cost);
}

}  // namespace

// Accepts M/D/YYYY only, with one or two digits for month and day and exactly four for the year.
// 2/29/2024 parses; 2/29/2023, 13/1/2024 and 1/2/24 give nothing.
std::optional<CalendarDate> parse_current_date(std::string_view text) {
  // Reads between min_digits and max_digits digits and moves at past them on success only. The
  // digit cap also keeps the value far from overflow.
  const auto number = [&](std::size_t& at, std::size_t min_digits, std::size_t max_digits) -> std::optional<std::int64_t> {
    std::size_t end = at;
    while (end < text.size() && end - at < max_digits && text[end] >= '0' && text[end] <= '9') ++end;
    if (end - at < min_digits) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(text.data() + at, text.data() + end, value);
    at = end;
    return value;
  };
  std::size_t at = 0;
  const auto month = number(at, 1, 2);
  if (!month || at >= text.size() || text[at++] != '/') return std::nullopt;
  const auto day = number(at, 1, 2);
  if (!day || at >= text.size() || text[at++] != '/') return std::nullopt;
  const auto year = number(at, 4, 4);
  // Anything after the year is refused: 1/2/20245 reads 2024 and leaves a 5.
  if (!year || at != text.size()) return std::nullopt;
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (*month < 1 || *month > 12 || *day < 1) return std::nullopt;
  const int last = kDays[*month - 1] + (*month == 2 && leap(*year) ? 1 : 0);
  if (*day > last) return std::nullopt;
  return CalendarDate{*year, static_cast<int>(*month), static_cast<int>(*day)};
}

// The day and year are padded but the month is not: month 3, day 7, year 2024 becomes 3/07/2024.
std::string title_date_text(const CalendarDate& date) {
  std::string year = std::to_string(date.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return std::to_string(date.month) + "/" + (date.day < 10 ? "0" : "") + std::to_string(date.day) + "/" + year;
}

// Shortens a path of 40 or more UTF-16 units that has at least three backslashes, keeping what
// stands before the second and everything from the last one on. C:\work\boards\rev\main.SchDoc, if
// it were long enough, would become C:\work\..\main.SchDoc. Paths with forward slashes come back
// whole.
std::string title_file_text(std::string_view path) {
  const std::size_t first = path.find('\\');
  if (utf16_len(path) < 40 || first == std::string_view::npos) return std::string(path);
  const std::size_t second = path.find('\\', first + 1);
  const std::size_t last = path.rfind('\\');
  if (second == std::string_view::npos || last == second) return std::string(path);
  return std::string(path.substr(0, second)) + "\\.." + std::string(path.substr(last));
}

// Falls back to 1 January 1970 when the local time cannot be determined, so callers get a valid
// date either way.
CalendarDate local_today() {
  const auto now = platform::local_date_time(platform::unix_now());
  if (!now) return CalendarDate{1970, 1, 1};
  return CalendarDate{now->year, now->month, now->day};
}

// Pen width 0 still goes through map_pen_width, so the frame decides the realised width and can
// refuse it.
SourceRenderResult<paint_ir::Stroke> hairline_stroke(Slot slot, const NativeShapeFrame& frame, std::uint32_t color) {
  auto width = frame.map_pen_width(slot, 0);
  if (!width) return sheet_pass_on(width);
  return native_width_stroke(native_color_to_rgba_hex(color), *width, frame.divisor);
}

// A fixed charge, so that paint_sheet_line can check the cost before its stroke exists.
PaintCost sheet_line_style_cost() { return PaintCost{0, 0, 55, 1}; }

paint_ir::Stroke grid_line_stroke(std::string color, bool dashed) {
  return native_line_stroke(std::move(color), 0, dashed ? 1 : 0);
}

// Leaves the command's source unset; paint_sheet_text fills it in from the sink's current group.
paint_ir::DrawText make_text_command(double x_mil, double y_mil, std::string color, paint_ir::PaintFont font,
                                     std::string text) {
  paint_ir::DrawText command;
  command.anchor_mil = {x_mil, y_mil};
  command.text = std::move(text);
  command.font = std::move(font);
  command.brush = solid_brush(std::move(color));
  return command;
}

SourceRenderResult<void> paint_native_rect(Slot slot, const IntRect& rect, paint_ir::Paint paint,
                                           const SourceView& view, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // Widening to double before adding keeps large corners from overflowing, and fabs makes corner
  // order irrelevant: x0 = 100 and x1 = -50 give centre 25 and half width 75.
  const double cx = (static_cast<double>(rect.x0) + rect.x1) / 2;
  const double cy = (static_cast<double>(rect.y0) + rect.y1) / 2;
  const double hw = std::fabs(static_cast<double>(rect.x1) - rect.x0) / 2;
  const double hh = std::fabs(static_cast<double>(rect.y1) - rect.y0) / 2;
  return push_native_rectangle(slot, cx, cy, hw, hh, std::move(paint), view, sink);
}

// Paints either the fill or the outline, so a bordered area takes two calls. area_color matters
// only for the fill, line_color only for the outline.
SourceRenderResult<void> paint_sheet_rect(std::uint32_t line_color, std::uint32_t area_color, const IntRect& rect,
                                          bool fill, const SourceView& view, PaintSink& sink) {
  auto cost = draw_rounded_rectangle_cost(PaintCost{0, 0, fill ? 18U : 61U, 1}, sink.current_group_source(), {});
  if (!cost) return sheet_pass_on(cost);
  if (auto fits = sink.check_cost_with_bounds(*cost); !fits) return fits;
  paint_ir::Paint paint;
  if (fill) {
    paint = paint_ir::FillPaint{solid_brush(native_color_to_rgba_hex(area_color))};
  } else {
    auto stroke = hairline_stroke(view.root, view.frame, line_color);
    if (!stroke) return sheet_pass_on(stroke);
    paint = paint_ir::StrokePaint{std::move(*stroke)};
  }
  return paint_native_rect(view.root, rect, std::move(paint), view, sink);
}

SourceRenderResult<void> paint_sheet_line(std::uint32_t color, NativeIntPoint from, NativeIntPoint to,
                                          const SourceView& view, PaintSink& sink) {
  auto cost = draw_lines_cost(2, sheet_line_style_cost(), sink.current_group_source(), {});
  if (!cost) return sheet_pass_on(cost);
  // The check works on a copy, so the push below is charged exactly the cost computed above.
  PaintCost checked = *cost;
  if (auto fits = sink.check_cost_with_bounds(checked); !fits) return fits;
  auto stroke = hairline_stroke(view.root, view.frame, color);
  if (!stroke) return sheet_pass_on(stroke);
  const MilPoint a = view.frame.map_point_mil_unchecked(from.x, from.y);
  const MilPoint b = view.frame.map_point_mil_unchecked(to.x, to.y);
  paint_ir::DrawLines command{{{a.x, a.y}, {b.x, b.y}}, std::move(*stroke), sink.current_group_source()};
  return sink.push_drawing_command(paint_ir::PaintCommand{std::move(command), {}}, *cost);
}

// Empty text succeeds without drawing, which lets the title block pass an empty size name or path.
// The colour comes from the root sheet record rather than the caller.
SourceRenderResult<void> paint_sheet_text(NativeIntPoint at, std::string_view text, FontIdentityId font,
                                          const SourceView& view, FontRegistry& fonts, PaintSink& sink) {
  if (text.empty()) return {};
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // A first check on the text length stops oversized text before the font is realised; the full
  // cost, which needs the font's share, is checked further down.
  PaintCost first{1, 1, utf16_len(text), 2};
  if (auto fits = sink.check_cost_with_bounds(first); !fits) return fits;
  if (auto realized = fonts.realize_font(view.root, font); !realized) return sheet_pass_on(realized);
  auto frame = fonts.font_frame(font, view.root, 0);
  if (!frame) return sheet_pass_on(frame);
  auto font_units = fonts.paint_font_cost(font);
  if (!font_units) return sheet_pass_on(font_units);
  auto sheet = root_sheet_record(view);
  if (!sheet) return sheet_pass_on(sheet);
  const std::string color = native_color_to_rgba_hex(static_cast<std::uint32_t>((*sheet)->color.value));
  auto cost = text_command_cost(text, *font_units, solid_brush(color), sink.current_group_source(), {});
  if (!cost) return sheet_pass_on(cost);
  if (auto fits = sink.check_cost_with_bounds(*cost); !fits) return fits;
  auto paint_font = fonts.paint_font(font, *frame);
  if (!paint_font) return sheet_pass_on(paint_font);
  const MilPoint anchor = view.frame.map_point_mil_unchecked(at.x, at.y);
  paint_ir::DrawText command = make_text_command(anchor.x, anchor.y, color, std::move(*paint_font), std::string(text));
  command.source = sink.current_group_source();
  return emit_text(view.root, font, *frame, std::move(command), fonts, sink);
}

SourceRenderResult<void> workspace_background(const SourceView& view, std::int32_t width, std::int32_t height,
                                              PaintSink& sink) {
  if (auto opened = sink.begin_group(paint_ir::PaintGroupKind::Background, paint_ir::PaintPass::Background,
                                     std::nullopt);
      !opened) {
    return opened;
  }
  // 2127483647 is the int32 maximum less 20000000, so adding kMargin to an admitted width or
  // height cannot overflow.
  constexpr std::int64_t kLimit = 2127483647;
  if (std::llabs(width) > kLimit || std::llabs(height) > kLimit) {
    return std::unexpected(Error{Error::Limit{"workspace_coordinate_limit"}});
  }
  constexpr std::int32_t kMargin = 10000000;
  const std::int32_t right = width + kMargin;
  const std::int32_t top = height + kMargin;
  // A width or height of -20000000 would collapse the rectangle to nothing, so the group is closed
  // empty.
  if (right == -kMargin || top == -kMargin) return sink.end_group();
  auto cost = draw_rounded_rectangle_cost(PaintCost{0, 2, 37, 3}, std::nullopt, {});
  if (!cost) return sheet_pass_on(cost);
  if (auto fits = sink.check_cost_with_bounds(*cost); !fits) return fits;
  // Both gradient ends share the left edge's x, so the colour changes with height only; min and
  // max fix the direction even if top lies below the lower margin.
  const MilPoint start = view.frame.map_point_mil_unchecked(-kMargin, std::min(top, -kMargin));
  const MilPoint end = view.frame.map_point_mil_unchecked(-kMargin, std::max(top, -kMargin));
  paint_ir::LinearGradientBrush gradient{{start.x, start.y}, {end.x, end.y}, "#e3e3e3ff", "#c1c1c1ff", {}};
  if (auto drawn = paint_native_rect(view.root, IntRect{-kMargin, -kMargin, right, top},
                                     paint_ir::FillPaint{paint_ir::Brush{std::move(gradient)}}, view, sink);
      !drawn) {
    return drawn;
  }
  return sink.end_group();
}

namespace {

// Builds the font identity, stroke and line cost once and shares them with both zone painters
// through the context.
SourceRenderResult<void> paint_zones(const SheetGeometry& geometry, const sch::SheetRecord& sheet,
                                     const SourceView& view, FontRegistry& fonts, PaintSink& sink,
                                     const NativeItemPainters& painters) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // Charges four per zone on either axis: 6 by 4 zones make 4 * (6 + 4) = 40. The sum is widened
  // first so that two large counts cannot overflow.
  PaintCost batch{4 * static_cast<std::uint64_t>(std::int64_t{geometry.zone_count_x} + geometry.zone_count_y), 0, 0, 0};
  if (auto fits = sink.check_cost_with_bounds(batch); !fits) return fits;
  ZonePaintContext context;
  context.font = fonts.native_font_identity(geometry.system_font);
  if (auto realized = fonts.realize_font(view.root, context.font); !realized) return sheet_pass_on(realized);
  auto stroke = hairline_stroke(view.root, view.frame, static_cast<std::uint32_t>(sheet.color.value));
  if (!stroke) return sheet_pass_on(stroke);
  context.stroke = std::move(*stroke);
  auto style = stroke_cost(context.stroke);
  if (!style) return sheet_pass_on(style);
  auto line = draw_lines_cost(2, *style, sink.current_group_source(), {});
  if (!line) return sheet_pass_on(line);
  context.line_cost = *line;
  context.label_color = 0;
  context.reversed = geometry.reference_zone_style == 1;
  if (auto drawn = painters.horizontal_zones(view.root, geometry.zone_count_x, geometry, context, view, fonts, sink);
      !drawn) {
    return drawn;
  }
  return painters.vertical_zones(view.root, geometry.zone_count_y, geometry, context, view, fonts, sink);
}

// grid must be above zero, as paint_sheet ensures, because it is a divisor below.
SourceRenderResult<void> paint_grid(std::int64_t grid, const SheetGeometry& geometry, const SourceView& view,
                                    PaintSink& sink, const NativeItemPainters& painters) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const NativeShapeFrame& f = view.frame;
  // The device lambda mirrors y about 1e8, which fits only a flipped frame.
  if (!f.flip_y) return sheet_refusal(view.root, "unsupported_native_font_frame");
  // Moving the outer box back by its remainder puts its first corner on a grid multiple: x0 =
  // 2500000 with grid 1000000 has remainder 500000 and starts at 2000000. The far corner moves by
  // the same amount, so the size is kept.
  const std::int64_t rx = geometry.outer.x0 % grid;
  const std::int64_t ry = geometry.outer.y0 % grid;
  const auto device = [&](std::int64_t x, std::int64_t y) {
    return DevicePoint{static_cast<float>(f.yx * static_cast<double>(y) + f.xx * static_cast<double>(x) + f.tx),
                       static_cast<float>((1e8 - static_cast<double>(y)) * f.xx)};
  };
  const DevicePoint p0 = device(geometry.outer.x0 - rx, geometry.outer.y0 - ry);
  const DevicePoint p1 = device(geometry.outer.x1 - rx, geometry.outer.y1 - ry);
  const DevicePoint p2 = device(geometry.inner.x0, geometry.inner.y0);
  const DevicePoint p3 = device(geometry.inner.x1, geometry.inner.y1);
  for (const DevicePoint& p : {p0, p1, p2, p3}) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return sheet_refusal(view.root, "nonfinite_derived_value");
  }
  const DeviceBox aligned{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
  const DeviceBox area{std::min(p2.x, p3.x), std::min(p2.y, p3.y), std::max(p2.x, p3.x), std::max(p2.y, p3.y)};
  // The drawable area is the overlap of the shifted outer box and the inner sheet area.
  const DeviceBox inner{std::max(aligned.x_min, area.x_min), std::max(aligned.y_min, area.y_min),
                        std::min(aligned.x_max, area.x_max), std::min(aligned.y_max, area.y_max)};
  struct Level {
    std::uint32_t color;
    std::int64_t spacing;
    bool fine;
  };
  for (const Level& level : {Level{0xEBF0F0, grid, true}, Level{0xD7DCDC, 10 * grid, false}}) {
    const double s = static_cast<double>(level.spacing) * f.xx;
    // Levels closer than about 6 device units are left out: a fine spacing of 3 is skipped while
    // its coarse spacing of 30 is drawn. From about 60, fine lines become dashed and 1.0 wide
    // instead of 0.5.
    if (s < 5.999999761581421) continue;
    const bool dashed = level.fine && s >= 59.99999809265137;
    const double pixels = level.fine && !dashed ? 0.5 : 1.0;
    paint_ir::Stroke stroke = grid_line_stroke(native_color_to_rgba_hex(level.color), dashed);
    // Replaces the widths from grid_line_stroke before stroke_cost reads the stroke, with the
    // pixel width converted to mils by the frame's divisor.
    stroke.minimum_device_width_px = pixels;
    stroke.transformed_width_mil = 0;
    stroke.realized_width_mil = pixels / f.divisor;
    stroke.device_pixels_per_mil = f.divisor;
    auto style = stroke_cost(stroke);
    if (!style) return sheet_pass_on(style);
    auto line = draw_lines_cost(2, *style, sink.current_group_source(), {});
    if (!line) return sheet_pass_on(line);
    for (const bool vertical : {true, false}) {
      const GridSpecification spec{aligned, inner, static_cast<float>(s), static_cast<float>(pixels * 0.5), vertical};
      if (auto drawn = painters.grid_lines(view.root, spec, stroke, *line, f.divisor, f.y_origin, sink); !drawn) {
        return drawn;
      }
    }
  }
  return {};
}

SourceRenderResult<void> paint_title_block(const sch::schdoc::SchDocument* source, const SchDocPaintOptions& options,
                                           const SheetGeometry& geometry, const SourceView& view, FontRegistry& fonts,
                                           PaintSink& sink, const std::function<CalendarDate()>& today) {
  auto root = root_sheet_record(view);
  if (!root) return sheet_pass_on(root);
  const sch::SheetRecord& sheet = **root;
  const bool zones = sheet_reference_zones_shown(sheet);
  // With reference zones shown the block sits at the anchor held in the geometry; otherwise it
  // uses the sheet's right edge at y 0.
  const NativeIntPoint anchor = zones ? NativeIntPoint{geometry.title_anchor_x, geometry.title_anchor_y}
                                      : NativeIntPoint{geometry.width, 0};
  const FontIdentityId font = fonts.native_font_identity(sheet.system_font.value);
  const auto color = static_cast<std::uint32_t>(sheet.color.value);
  const std::string_view size_name = sheet_size_name(sheet.sheet_style.value);
  const auto lines = [&](std::span<const TitleLine> table) -> SourceRenderResult<void> {
    for (const TitleLine& line : table) {
      if (auto drawn = paint_sheet_line(color, offset_point(anchor, line.x1, line.y1),
                                        offset_point(anchor, line.x2, line.y2), view, sink);
          !drawn) {
        return drawn;
      }
    }
    return {};
  };
  const auto texts = [&](std::span<const TitleText> table) -> SourceRenderResult<void> {
    for (const TitleText& text : table) {
      const std::string_view shown = text.text.empty() ? size_name : text.text;
      if (auto drawn = paint_sheet_text(offset_point(anchor, text.x, text.y), shown, font, view, fonts, sink); !drawn) {
        return drawn;
      }
    }
    return {};
  };
  // Border style 1 ends here, so that layout has no date, file or drawn-by entries.
  if (sheet.document_border_style.value == 1) {
    if (auto drawn = lines(kAnsiLines); !drawn) return drawn;
    return texts(kAnsiTexts);
  }
  if (auto drawn = lines(kStandardLines); !drawn) return drawn;
  if (auto drawn = texts(kStandardTexts); !drawn) return drawn;
  if (auto drawn = paint_sheet_text(offset_point(anchor, -345, 20), "Date:", font, view, fonts, sink); !drawn) {
    return drawn;
  }
  CalendarDate date;
  // A supplied date replaces the clock, and today is called only without one. A malformed date is
  // an error rather than a reason to fall back.
  if (options.current_date) {
    const auto parsed = parse_current_date(*options.current_date);
    if (!parsed) return std::unexpected(Error{Error::InvalidOptions{"current_date must use M/D/YYYY format"}});
    date = *parsed;
  } else {
    date = today();
  }
  // The length title_date_text will produce: the trailing 4 covers two slashes and a two-digit
  // day. Month 3 of 2024 gives 4 + 1 + 4 = 9, the length of 3/07/2024.
  const std::uint64_t date_units = std::max<std::size_t>(digits_of(date.year), 4) + digits_of(date.month) + 4;
  if (auto fits = check_units(sink, date_units); !fits) return fits;
  if (auto drawn = paint_sheet_text(offset_point(anchor, -300, 20), title_date_text(date), font, view, fonts, sink);
      !drawn) {
    return drawn;
  }
  if (auto again = root_sheet_record(view); !again) return sheet_pass_on(again);
  if (auto drawn = paint_sheet_text(offset_point(anchor, -145, 20), "Sheet   of", font, view, fonts, sink); !drawn) {
    return drawn;
  }
  if (auto drawn = paint_sheet_text(offset_point(anchor, -345, 10), "File:", font, view, fonts, sink); !drawn) {
    return drawn;
  }
  // The option wins over the document's stored path; with neither, path stays empty and only the
  // label is painted. The view borrows its text, so options and source must stay alive through the
  // call.
  std::string_view path;
  if (options.document_path) {
    path = *options.document_path;
  } else if (source != nullptr && source->source_path) {
    path = *source->source_path;
  }
  // The whole path is charged here, not the shortened form that is drawn.
  if (auto fits = check_units(sink, utf16_len(path)); !fits) return fits;
  if (auto drawn = paint_sheet_text(offset_point(anchor, -300, 10), title_file_text(path), font, view, fonts, sink);
      !drawn) {
    return drawn;
  }
  return paint_sheet_text(offset_point(anchor, -145, 10), "Drawn By:", font, view, fonts, sink);
}

}  // namespace

// Each fill precedes its border, and the outer sheet precedes the inner one, because a later fill
// would cover what lies under it. Zones and grid depend on the inner area; the title block does
// not.
SourceRenderResult<void> paint_sheet(const sch::schdoc::SchDocument* source, const SchDocPaintOptions& options,
                                     const SheetGeometry& geometry, const SourceView& view, FontRegistry& fonts,
                                     PaintSink& sink, const NativeItemPainters& painters,
                                     const std::function<CalendarDate()>& today) {
  auto root = root_sheet_record(view);
  if (!root) return sheet_pass_on(root);
  const sch::SheetRecord& sheet = **root;
  const auto color = static_cast<std::uint32_t>(sheet.color.value);
  const auto area = static_cast<std::uint32_t>(sheet.area_color.value);
  if (auto drawn = paint_sheet_rect(color, area, geometry.outer, true, view, sink); !drawn) return drawn;
  if (sheet.border_on.value) {
    if (auto drawn = paint_sheet_rect(color, area, geometry.outer, false, view, sink); !drawn) return drawn;
  }
  if (geometry.has_inner_area) {
    if (auto drawn = paint_sheet_rect(color, area, geometry.inner, true, view, sink); !drawn) return drawn;
    if (sheet.border_on.value) {
      if (auto drawn = paint_sheet_rect(color, area, geometry.inner, false, view, sink); !drawn) return drawn;
    }
    if (geometry.zone_count_x > 0 && geometry.zone_count_y > 0) {
      if (auto drawn = paint_zones(geometry, sheet, view, fonts, sink, painters); !drawn) return drawn;
    }
    const std::int64_t grid = native_coordinate(sheet.visible_grid_size.whole.value, sheet.visible_grid_size.fraction.value);
    if (options.show_visible_grid && sheet.visible_grid_on.value && grid > 0) {
      if (auto drawn = paint_grid(grid, geometry, view, sink, painters); !drawn) return drawn;
    }
  }
  if (!sheet.title_block_on.value) return {};
  return paint_title_block(source, options, geometry, view, fonts, sink, today);
}

}  // namespace norvex::schematic
