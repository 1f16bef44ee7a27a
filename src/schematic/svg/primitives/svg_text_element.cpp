/*
 * Writes one draw_text command as either an SVG text element or glyph outline paths, appended to
 * the caller's buffer. The command is checked first; its rotation and anchor then become a
 * transform plus an x and y in the text's own frame, which both forms share. The outline form runs
 * through a service object that lets the outline walk reach the writer state and keeps the
 * detailed error. The text form measures each line in its resolved face and states that width.
 * Faces, outline font caches and the last escaped family live in the writer state, so later texts
 * reuse them.
 */
#include "schematic/svg/primitives/svg_text_element.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/unicode_text.hpp"
#include "schematic/svg/primitives/svg_paint_attributes.hpp"
#include "schematic/svg/text/svg_text.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/text_metrics/text_extent.hpp"
#include "text/truetype_text/outline/text_outlines.hpp"
#include "text/ttf_metrics/face_metrics.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

namespace outline = text::truetype_text::outline;

namespace {

// What the glyph outline walk of the text component asks of this writer; the first error any
// service meets is kept for the command's result.
class SvgOutlineServices final : public outline::OutlineServices {
 public:
  SvgOutlineServices(SvgWriterState& state, const paint_ir::Brush& brush) : state_(state), brush_(brush) {}

  std::uint64_t output_limit() const override { return state_.limit; }
  outline::OutlineFontCaches& caches() override { return state_.font_caches; }
  outline::ServiceResult<std::string> normalize_line_breaks(std::string_view text, std::uint64_t limit) override {
    return keep(normalize_text_newlines(text, limit));
  }
  // The walk only learns that a service failed, as ServiceFailed carries no cause, so the
  // allocation limit is recorded here first.
  outline::ServiceResult<void> append_within_limit(std::string& buffer, std::string_view bytes,
                                                   std::uint64_t limit) override {
    if (push_limited(buffer, bytes, limit)) return {};
    record(SvgRenderError{SvgRenderError::AllocationLimit{}});
    return std::unexpected(outline::ServiceFailed{});
  }
  // A number that cannot be written is charged to command_, so set_command has to run before the
  // walk starts.
  outline::ServiceResult<std::string> format_number(double value) override {
    auto text = shortest_number_text(value);
    if (!text) {
      record(SvgRenderError{SvgRenderError::DerivedValue{command_}});
      return std::unexpected(outline::ServiceFailed{});
    }
    return std::string(text->view());
  }
  // The writer gets a pointer to error_, so it must not outlive this object.
  std::unique_ptr<outline::GlyphPathWriter> line_writer(double x_offset, double y_offset, std::uint64_t command,
                                                        std::uint64_t budget) override {
    return std::make_unique<SvgGlyphPathWriter>(x_offset, y_offset, command, budget, &error_);
  }
  outline::ServiceResult<std::string> paint_attributes(std::uint64_t command) override {
    return keep(write_svg_paint_attributes(state_, brush_, command));
  }

  void set_command(std::uint64_t command) { command_ = command; }
  const std::optional<SvgRenderError>& error() const { return error_; }

 private:
  void record(SvgRenderError error) {
    if (!error_) error_ = std::move(error);
  }
  // Splits a writer result in two: the text goes on to the walk, while the detailed error stays
  // here and the walk sees a bare ServiceFailed.
  outline::ServiceResult<std::string> keep(SvgRenderResult<std::string> result) {
    if (result) return std::move(*result);
    record(std::move(result).error());
    return std::unexpected(outline::ServiceFailed{});
  }

  // Borrowed, like the brush below: the object is meant to live no longer than the call that makes
  // it.
  SvgWriterState& state_;
  const paint_ir::Brush& brush_;
  std::uint64_t command_ = 0;
  std::optional<SvgRenderError> error_;
};

// Runs the outline walk for command i and turns its error kinds into render errors of that
// command.
SvgRenderResult<std::string> outline_text(SvgWriterState& state, const paint_ir::DrawText& text, double x, double y,
                                          double line_height, std::string_view transform, std::uint64_t i) {
  SvgOutlineServices services(state, text.brush);
  services.set_command(i);
  const outline::OutlineTextCommand command{text.text,         text.font.family,    text.font.size_mil,
                                            text.font.bold,    text.font.italic,    text.font.underline,
                                            text.font.strikeout};
  auto written = outline::write_svg_text_outlines(services, command, {x, y, line_height}, transform, i);
  if (written) return std::move(*written);
  using Kind = outline::OutlineError::Kind;
  switch (written.error().kind) {
    case Kind::InvalidGeometry: return svg_failure(SvgRenderError::InvalidGeometry{i});
    case Kind::FontUnavailable: return svg_failure(SvgRenderError::FontUnavailable{i});
    case Kind::DerivedValue: return svg_failure(SvgRenderError::DerivedValue{i});
    case Kind::AllocationLimit: return allocation_limit();
    // The walk knows no more than that a service failed; the cause is read from the service object
    // after the switch.
    case Kind::ServiceError: break;
  }
  if (services.error()) return std::unexpected(*services.error());
  // Reached when the walk reports a service error but none was recorded, so the caller still gets
  // an error that names the command.
  return svg_failure(SvgRenderError::DerivedValue{i});
}

// The face the font resolves to exactly, as the drawing measured its texts in it; nothing for a
// style fallback or a stand-in, whose advances the viewer's own face may not share.
const text::ttf_metrics::FaceMetrics* printed_face(SvgWriterState& state, const paint_ir::PaintFont& font) {
  auto key = std::tuple{font.family, font.bold, font.italic};
  auto found = state.text_faces.find(key);
  if (found == state.text_faces.end()) {
    namespace resolver = text::font_resolver;
    std::shared_ptr<const text::ttf_metrics::FaceMetrics> metrics;
    const resolver::FontResolution answer =
        resolver::resolve_font_request_cached(resolver::font_style_request(font.family, font.bold, font.italic));
    // Any answer but an exact one with both a path and a family leaves metrics null, and so does a
    // face that fails to load or has no positive units per em.
    if (answer.kind == resolver::FontResolutionKind::exact && answer.path && answer.resolved_family) {
      auto loaded = text::ttf_metrics::parse_font_tables(answer.path->string(), *answer.resolved_family);
      if (loaded && loaded->metrics && loaded->metrics->units_per_em > 0) metrics = loaded->metrics;
    }
    // A null face is stored too, so a family that does not resolve is looked up once per document
    // and not once per text.
    found = state.text_faces.emplace(std::move(key), std::move(metrics)).first;
  }
  // The map in the state keeps ownership; the pointer stays good while its entry is there, since a
  // std::map does not move its entries when others are added.
  return found->second.get();
}

// The characters a viewer sets of each line of one text element: its white space (space, TAB)
// collapses across the lines into single spaces, and none is set at the start or the end of the
// element.
std::vector<std::u32string> viewer_runs(const std::vector<std::pair<std::string_view, std::uint64_t>>& lines) {
  // One run per line under the same index, so runs[k] always belongs to lines[k], even when it
  // ends up empty.
  std::vector<std::u32string> runs(lines.size());
  // Starting as if after a space drops leading white space. The flag is not reset between lines:
  // "a " followed by " b" gives "a " and "b", the space at the break being counted once.
  bool after_space = true;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k].first;
    for (std::size_t pos = 0; pos < line.size();) {
      // The call moves pos past the character; the loop has no step of its own.
      const char32_t c = core::next_code_point(line, pos);
      if (c == U' ' || c == U'\t') {
        if (!after_space) runs[k] += U' ';
        after_space = true;
      } else {
        runs[k] += c;
        after_space = false;
      }
    }
  }
  // Trims the end of the element, not of each line. For "a " followed by a line of one space the
  // runs are "a " and "", so the walk goes back past the empty one and leaves "a".
  for (std::size_t k = runs.size(); k-- > 0;) {
    while (!runs[k].empty() && runs[k].back() == U' ') runs[k].pop_back();
    if (!runs[k].empty()) break;
  }
  return runs;
}

// ` textLength="..."`: the length the line takes on the print raster (or, laid out, at the face's
// own advances), so that every viewer sets it as wide as the suite prints it whatever its own
// face's advances; nothing when the face or a glyph of the line is not known.
struct LengthAttribute {
  bool written = false;
  SvgNumberText length;
  std::string_view open() const { return written ? " textLength=\"" : ""; }
  // Pushed whether or not written is set, so a default SvgNumberText has to read as empty text
  // here.
  std::string_view value() const { return length.view(); }
  std::string_view close() const { return written ? "\"" : ""; }
};
SvgRenderResult<LengthAttribute> printed_length_attribute(const text::ttf_metrics::FaceMetrics* face,
                                                          std::u32string_view run, double size, bool laid_out,
                                                          std::uint64_t i) {
  if (face == nullptr) return LengthAttribute{};
  // A laid-out line passes 0 for the raster, which selects the face's own advances; any other line
  // passes its size in printer dots.
  const std::optional<double> length = text::text_metrics::printed_run_length(
      run, size, *face, laid_out ? 0 : size * text::text_metrics::kPrintedDotsPerMil);
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // lengths. A missing length is no failure: the line is simply written without the attribute.
  if (!length || !(*length > 0)) return LengthAttribute{};
  auto number = svg_number_text(*length, i);
  if (!number) return platform::forward_error(number);
  return LengthAttribute{true, *number};
}

}  // namespace

// Each path writes to out in a single push after its checks and conversions, so a command refused
// by one of those leaves out untouched.
SvgRenderResult<void> write_svg_text_element(SvgWriterState& state, const paint_ir::DrawText& text,
                                             const paint_ir::PaintExtensions& extensions, std::uint64_t i,
                                             std::string& out) {
  const core::JsonValue* mark = extensions.find(paint_ir::kLaidOutTextExtension);
  // Only a boolean true counts as the mark; an absent extension, false or a value of another type
  // means the print raster.
  const bool laid_out = mark != nullptr && mark->is_bool() && mark->as_bool();
  const auto& anchor = text.anchor_mil;
  if (anchor.size() != 2 || !std::isfinite(anchor[0]) || !std::isfinite(anchor[1])) {
    return svg_failure(SvgRenderError::InvalidPoint{i});
  }
  const paint_ir::PaintFont& font = text.font;
  // A ratio of 1 is refused because the line height below divides by 1 less the ratio.
  if (!std::isfinite(font.size_mil) || !std::isfinite(font.rotation_degree) || !std::isfinite(font.line_space_ratio) ||
      !(font.size_mil > 0) || font.line_space_ratio == 1) {
    return svg_failure(SvgRenderError::InvalidGeometry{i});
  }
  if (!is_xml_text(text.text)) return svg_failure(SvgRenderError::XmlCharacter{i});
  // The ratio is the share of the line height that is not glyph size: size 100 with ratio 0.5
  // gives 200. A ratio very near 1 can still overflow, hence the check that follows.
  const double line_height = font.size_mil / (1 - font.line_space_ratio);
  if (!std::isfinite(line_height)) return svg_failure(SvgRenderError::DerivedValue{i});

  const double ax = anchor[0];
  const double ay = anchor[1];
  // fmod keeps the sign, so -90 stays -90 and becomes 270 below, while 450 becomes 90. Quarter
  // turns then compare exactly and get short transforms without rounded sines.
  double r = std::fmod(font.rotation_degree, 360.0);
  if (r < 0) r += 360;
  std::string local;
  double x = ax;
  double y = ay;
  // In each quarter turn x and y are the anchor taken back through the local transform. Here the
  // flip sends (ax, -ay) to (ax, ay), and a growing y moves down the page.
  if (r == 0) {
    local = "scale(1 -1)";
    y = -ay;
  } else if (r == 90) {
    // This matrix swaps the axes, so (ay, ax) lands on (ax, ay); text runs up the page and further
    // lines go towards larger x.
    local = "matrix(0 1 1 0 0 0)";
    x = ay;
    y = ax;
  } else if (r == 180) {
    local = "scale(-1 1)";
    x = -ax;
  } else if (r == 270) {
    // Swaps and negates both axes, so (-ay, -ax) lands on (ax, ay).
    local = "matrix(0 -1 -1 0 0 0)";
    x = -ay;
    y = -ax;
  } else {
    // For other angles x and y stay the page anchor: the last translate moves it to the origin,
    // the flip and the turn leave it there, and the first translate puts it back.
    auto tx = svg_number_text(ax, i);
    auto ty = svg_number_text(ay, i);
    auto rot = svg_number_text(font.rotation_degree, i);
    auto nx = svg_number_text(-ax, i);
    auto ny = svg_number_text(-ay, i);
    // All five are checked before any is read; the first failure in this order is the one
    // returned.
    for (const auto* n : {&tx, &ty, &rot, &nx, &ny}) {
      if (!*n) return std::unexpected(n->error());
    }
    local.append("translate(").append(tx->view()).append(" ").append(ty->view()).append(") rotate(");
    local.append(rot->view()).append(") scale(1 -1) translate(").append(nx->view()).append(" ").append(ny->view());
    local.append(")");
  }
  auto transform = prefix_transform(state.transform, local, i);
  if (!transform) return platform::forward_error(transform);
  // Outlines need neither a font family nor a textLength, so this path leaves before both and does
  // not touch last_family.
  if (outlines_font(state.options, font)) {
    auto outlines = outline_text(state, text, x, y, line_height, *transform, i);
    if (!outlines) return platform::forward_error(outlines);
    if (!push_limited(out, *outlines, room_after(out, outlines->size()))) return allocation_limit();
    return {};
  }

  // A family made once has nothing left to refuse: the same texts under the same limit.
  auto& last_family = state.last_family;
  const bool family_known = last_family.held && last_family.family == font.family &&
                            last_family.localized_family == font.localized_family;
  // Stays unfilled when the family is known; it is read again only under the same family_known
  // test.
  SvgRenderResult<std::string> family;
  if (!family_known) {
    family = svg_font_family_value(font, i, state.limit);
    if (!family) return platform::forward_error(family);
  }
  auto brush = write_svg_paint_attributes(state, text.brush, i);
  if (!brush) return platform::forward_error(brush);
  auto normalized = normalize_text_newlines(text.text, state.limit);
  if (!normalized) return platform::forward_error(normalized);

  // The views point into normalized, which must stay alive and unchanged until the element is
  // written.
  std::vector<std::pair<std::string_view, std::uint64_t>> lines;
  {
    std::string_view rest = *normalized;
    std::uint64_t number = 0;
    for (;;) {
      const std::size_t feed = rest.find('\n');
      const std::string_view piece = rest.substr(0, feed);
      // Empty lines are left out but still counted: "a\n\nb" gives a with number 0 and b with
      // number 2, so b sits two line heights down.
      if (!piece.empty()) lines.emplace_back(piece, number);
      // Has to come before remove_prefix, since npos + 1 wraps to 0 and the loop would never
      // advance.
      if (feed == std::string_view::npos) break;
      rest.remove_prefix(feed + 1);
      ++number;
    }
  }
  const text::ttf_metrics::FaceMetrics* face = printed_face(state, font);
  // The runs serve only to measure; what is written is the line itself, escaped, with its white
  // space as it came.
  const std::vector<std::u32string> runs = viewer_runs(lines);
  // A text of one line has its position, length and content written in place in the element;
  // the lines of a longer one are its content, each in a tspan of its own.
  std::pair<SvgNumberText, SvgNumberText> position;
  LengthAttribute single_length;
  std::string content;
  // Storage that single may point into, so it is declared out here to outlive the branch that
  // fills it.
  std::string escaped_single;
  std::string_view single;
  // Counts lines that have text, so "a\n" is still written in place as a single line.
  const bool multiline = lines.size() > 1;
  auto line_position = [&](std::uint64_t number) -> SvgRenderResult<std::pair<SvgNumberText, SvgNumberText>> {
    auto xt = svg_number_text(x, i);
    if (!xt) return platform::forward_error(xt);
    auto yt = svg_number_text(y + line_height * static_cast<double>(number), i);
    if (!yt) return platform::forward_error(yt);
    return std::pair{*xt, *yt};
  };
  if (lines.size() > 1) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const auto& [line, number] = lines[k];
      auto at = line_position(number);
      if (!at) return platform::forward_error(at);
      auto length = printed_length_attribute(face, runs[k], font.size_mil, laid_out, i);
      if (!length) return platform::forward_error(length);
      std::string escaped_line;
      auto escaped = xml_text_view(line, i, state.limit, escaped_line);
      if (!escaped) return platform::forward_error(escaped);
      // Held to the limit while it grows, so a long text stops early; the whole element is
      // measured again at the end.
      if (!push_pieces(content, state.limit,
                       {"<tspan x=\"", at->first.view(), "\" y=\"", at->second.view(), "\"", length->open(),
                        length->value(), length->close(), ">", *escaped, "</tspan>"})) {
        return allocation_limit();
      }
    }
  } else {
    auto at = line_position(lines.empty() ? 0 : lines.front().second);
    if (!at) return platform::forward_error(at);
    position = *at;
    if (!lines.empty()) {
      auto length = printed_length_attribute(face, runs.front(), font.size_mil, laid_out, i);
      if (!length) return platform::forward_error(length);
      single_length = *length;
      // The same refusals as escaping it: the text is its own escape when nothing in it is one.
      auto escaped = xml_text_view(lines.front().first, i, state.limit, escaped_single);
      if (!escaped) return platform::forward_error(escaped);
      single = *escaped;
    }
  }
  if (!family_known) {
    std::string escaped_family;
    auto family_escaped = xml_text_view(*family, i, state.limit, escaped_family);
    if (!family_escaped) return platform::forward_error(family_escaped);
    // Cleared before the fields change and set again last, so an exception from one of the
    // assignments cannot leave a half-written entry marked as held.
    last_family.held = false;
    last_family.value.assign(*family_escaped);
    last_family.family = font.family;
    last_family.localized_family = font.localized_family;
    last_family.held = true;
  }
  // Read from the state whether the value was just made or held from before; nothing below changes
  // it before the push.
  const std::string_view family_escaped = last_family.value;
  auto size = svg_number_text(font.size_mil, i);
  if (!size) return platform::forward_error(size);
  // Each optional attribute brings its own leading space, so an absent one leaves no gap.
  const std::string_view weight = font.bold ? " font-weight=\"700\"" : "";
  const std::string_view style = font.italic ? " font-style=\"italic\"" : "";
  const std::string_view decoration = font.underline && font.strikeout ? " text-decoration=\"underline line-through\""
                                      : font.underline                 ? " text-decoration=\"underline\""
                                      : font.strikeout                 ? " text-decoration=\"line-through\""
                                                                       : "";
  // With several lines the tspans carry x and y, so the text element itself has none.
  const bool placed = !multiline;
  // The room is worked out from what out already holds, so the element alone counts against the
  // limit.
  if (!push_pieces(out, room_after(out, state.limit),
                   {"<text", placed ? " x=\"" : "", placed ? position.first.view() : "", placed ? "\" y=\"" : "",
                    placed ? position.second.view() : "", placed ? "\"" : "", single_length.open(),
                    single_length.value(), single_length.close(), " font-family=\"", family_escaped,
                    "\" font-size=\"", size->view(), "\"", weight, style, decoration, *brush, " transform=\"",
                    *transform, "\">", multiline ? std::string_view(content) : single, "</text>"})) {
    return allocation_limit();
  }
  return {};
}

}  // namespace norvex::schematic::svg
