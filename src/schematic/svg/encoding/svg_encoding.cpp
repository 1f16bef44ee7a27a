/*
 * Turns paint values into pieces of SVG text: escaped strings, numbers, matrices, point lists,
 * colours and a background rectangle. Appending goes through helpers that test a byte limit before
 * they change the string, so a refused append leaves it as it was. Failures come back as
 * SvgRenderError values, many carrying the number of the paint command concerned, which the
 * functions take only for that purpose.
 */
#include "schematic/svg/encoding/svg_encoding.hpp"

#include <array>
#include <cmath>
#include <new>

#include "core/json_writer.hpp"
#include "core/plain_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

SvgRenderError stroke_error_to_svg(StrokeErrorKind kind, std::uint64_t command) {
  switch (kind) {
    case StrokeErrorKind::DerivedValue: return {SvgRenderError::DerivedValue{command}};
    case StrokeErrorKind::DerivedRadius: return {SvgRenderError::DerivedRadius{command}};
    case StrokeErrorKind::DerivedDash: return {SvgRenderError::DerivedDash{command}};
    case StrokeErrorKind::StrokeExpansionLimit: return {SvgRenderError::StrokeExpansionLimit{command}};
    case StrokeErrorKind::AllocationLimit: return {SvgRenderError::AllocationLimit{}};
    case StrokeErrorKind::InvalidColor: return {SvgRenderError::InvalidColor{command}};
  }
  // Reached only by a value outside the cases above. With no default label, a compiler can warn
  // when a new kind is left unhandled.
  return {SvgRenderError::DerivedValue{command}};
}

namespace {

// Capacity at least doubles, so many small appends do not each reallocate, but it stops at the
// limit: capacity 15, needed 20 and limit 25 give 25, not 30. Callers must have checked needed
// against limit, or the capped capacity could fall short.
bool grow_for(std::string& text, std::uint64_t needed, std::uint64_t limit) {
  if (needed <= text.capacity()) return true;
  std::uint64_t capacity = std::max<std::uint64_t>({2 * static_cast<std::uint64_t>(text.capacity()), needed, 8});
  if (capacity > limit) capacity = limit;
  // Reserving more than max_size would throw, so it is turned into an ordinary false.
  if (capacity > text.max_size()) return false;
  if (!platform::try_allocating([&] {
    text.reserve(static_cast<std::size_t>(capacity));
  })) {
    return false;
  }
  return true;
}

}  // namespace

// The limit is for the whole string, not for the added bytes: with 10 bytes held and a limit of
// 12, adding 3 is refused. The bytes must not point into text, since growing may move its storage.
bool push_limited(std::string& text, std::string_view bytes, std::uint64_t limit) {
  const std::uint64_t needed = static_cast<std::uint64_t>(text.size()) + bytes.size();
  if (needed > limit) return false;
  if (!grow_for(text, needed, limit)) return false;
  text.append(bytes);
  return true;
}

// All pieces are added or none, because their total is checked first. As with push_limited, no
// piece may view text itself.
bool push_pieces(std::string& text, std::uint64_t limit, std::initializer_list<std::string_view> pieces) {
  std::uint64_t needed = text.size();
  for (std::string_view piece : pieces) needed += piece.size();
  if (needed > limit) return false;
  if (!grow_for(text, needed, limit)) return false;
  // The room is there: the pieces are copied in one after another, with no check of room each.
  const std::size_t kept = text.size();
  // The first kept characters survive the resize, so the callback writes only behind them and
  // returns the final length.
  text.resize_and_overwrite(static_cast<std::size_t>(needed), [&](char* out, std::size_t) {
    char* at = out + kept;
    for (std::string_view piece : pieces) {
      core::copy_piece(at, piece.data(), piece.size());
      at += piece.size();
    }
    return static_cast<std::size_t>(needed);
  });
  return true;
}

SvgRenderResult<std::string> format_limited(std::uint64_t limit, std::initializer_list<std::string_view> pieces) {
  std::string out;
  if (!push_pieces(out, limit, pieces)) return allocation_limit();
  return out;
}

namespace {

// What a byte may ask of XML text: 1 an entity, 2 a closer look (a control character, or the
// lead byte of U+FFFE and U+FFFF).
constexpr std::array<std::uint8_t, 256> kXmlByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = 2;
  // XML allows these three control characters, so they need no closer look.
  table['\t'] = table['\n'] = table['\r'] = 0;
  // This byte also starts many ordinary characters, so class 2 alone does not mean refusal.
  table[0xEF] = 2;
  table['"'] = table['&'] = table['\''] = table['<'] = table['>'] = 1;
  return table;
}();

// The classes are combined with OR, so one pass answers both questions; 0 means the text can be
// used as it stands.
unsigned xml_byte_classes(std::string_view text) {
  unsigned classes = 0;
  for (char c : text) classes |= kXmlByteClass[static_cast<unsigned char>(c)];
  return classes;
}

}  // namespace

bool is_xml_text(std::string_view text) {
  if ((xml_byte_classes(text) & 2) == 0) return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      return false;
    }
  }
  return true;
}

// Unchanged bytes are copied in runs, not one by one. For a<b, the run "a" is flushed, the entity
// is added, run moves to 2, and the last flush adds "b". The limit counts the escaped length,
// which can be several times that of the input.
SvgRenderResult<std::string> escape_xml_text(std::string_view text, std::uint64_t command, std::uint64_t limit) {
  if (!is_xml_text(text)) return svg_failure(SvgRenderError::XmlCharacter{command});
  std::string out;
  std::size_t run = 0;  // start of the bytes copied as they stand
  auto flush = [&](std::size_t end) { return push_limited(out, text.substr(run, end - run), limit); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '"': entity = "&quot;"; break;
      case '&': entity = "&amp;"; break;
      case '\'': entity = "&apos;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      // Goes on to the next byte, leaving this one in the current run.
      default: continue;
    }
    if (!flush(i) || !push_limited(out, entity, limit)) return allocation_limit();
    run = i + 1;
  }
  if (!flush(text.size())) return allocation_limit();
  return out;
}

// Copies only when an entity is needed; otherwise the view is of the input itself. The caller must
// keep both text and escaped alive and unchanged while using the result.
SvgRenderResult<std::string_view> xml_text_view(std::string_view text, std::uint64_t command, std::uint64_t limit,
                                                std::string& escaped) {
  const unsigned classes = xml_byte_classes(text);
  if ((classes & 1) != 0) {
    auto written = escape_xml_text(text, command, limit);
    if (!written) return platform::forward_error(written);
    escaped = std::move(*written);
    return std::string_view(escaped);
  }
  // The escaping path above makes this test itself, so it is needed only for text returned
  // uncopied.
  if ((classes & 2) != 0 && !is_xml_text(text)) return svg_failure(SvgRenderError::XmlCharacter{command});
  if (text.size() > limit) return allocation_limit();
  return text;
}

SvgRenderResult<SvgNumberText> svg_number_text(double value, std::uint64_t command) {
  auto text = format_svg_number(value);
  if (!text) return svg_failure(SvgRenderError::DerivedValue{command});
  return *text;
}

SvgRenderResult<SvgNumberText> svg_opacity_text(double value, std::uint64_t command) {
  auto text = shortest_number_text(value);
  if (!text) return svg_failure(SvgRenderError::DerivedValue{command});
  return *text;
}

// The comparison is exact. A NaN entry equals nothing, so such a matrix counts as non-identity and
// reaches the number formatter instead of being dropped silently.
bool is_non_identity(const SvgMatrix& m) {
  return !(m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == 0 && m[5] == 0);
}

SvgRenderResult<std::string> svg_matrix_text(const SvgMatrix& m, std::uint64_t command) {
  std::string out = "matrix(";
  for (std::size_t i = 0; i < 6; ++i) {
    auto number = svg_number_text(m[i], command);
    if (!number) return platform::forward_error(number);
    if (i > 0) out.push_back(' ');
    out.append(number->view());
  }
  out.push_back(')');
  return out;
}

// SVG applies the leftmost transform outermost, so m acts on the result of the existing transform.
// Swapping the two would change the drawing. An identity m adds nothing.
SvgRenderResult<std::string> prefix_transform(const SvgMatrix& m, std::string_view transform, std::uint64_t command) {
  if (!is_non_identity(m)) return std::string(transform);
  auto text = svg_matrix_text(m, command);
  if (!text) return text;
  text->push_back(' ');
  text->append(transform);
  return text;
}

bool is_finite_point(const paint_ir::NumberList& point) {
  return point.size() == 2 && std::isfinite(point[0]) && std::isfinite(point[1]);
}

bool all_finite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

SvgRenderResult<std::vector<SvgPoint>> paint_points(const paint_ir::PointList& points, std::size_t minimum,
                                                    std::uint64_t command) {
  if (points.size() < minimum) return svg_failure(SvgRenderError::InvalidPoint{command});
  std::vector<SvgPoint> out;
  // Reserving up front turns a failed allocation into an error value, and the appends below then
  // need no further memory.
  if (!platform::try_reserve(out, points.size())) {
    return std::unexpected(SvgRenderError{SvgRenderError::AllocationLimit{}});
  }
  for (const paint_ir::NumberList& p : points) {
    if (p.size() != 2 || !std::isfinite(p[0]) || !std::isfinite(p[1])) {
      return svg_failure(SvgRenderError::InvalidPoint{command});
    }
    out.push_back({p[0], p[1]});
  }
  return out;
}

SvgRenderResult<void> push_svg_point_list(std::string& text, const std::vector<SvgPoint>& points, std::uint64_t command,
                                          std::uint64_t limit) {
  // Fixed once before the loop, so the limit covers the whole point list and not each point. With
  // 100 bytes already in text and a limit of 50, the string may reach 150. Points added before a
  // failure stay in text.
  const std::uint64_t room = room_after(text, limit);
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto x = svg_number_text(points[i].x, command);
    if (!x) return platform::forward_error(x);
    auto y = svg_number_text(points[i].y, command);
    if (!y) return platform::forward_error(y);
    if (!push_pieces(text, room, {i > 0 ? " " : "", x->view(), ",", y->view()})) return allocation_limit();
  }
  return {};
}

// Saturates instead of wrapping: a limit near the 64-bit maximum would otherwise add up to a tiny
// number and refuse everything.
std::uint64_t room_after(const std::string& text, std::uint64_t limit) {
  return limit > UINT64_MAX - text.size() ? UINT64_MAX : text.size() + limit;
}

namespace {

// True for no digits at all, so callers have to check the length as well.
bool all_hex(std::string_view digits) {
  for (char c : digits) {
    if (core::hex_digit_value(c) < 0) return false;
  }
  return true;
}

}  // namespace

// Takes exactly '#' and eight hex digits, and keeps their case. "#11223380" gives "#112233" with
// 0x80 = 128, so the opacity is 128 / 255, about 0.502.
std::optional<SplitColour> split_rgba_colour(std::string_view text) {
  if (text.size() != 9 || text[0] != '#' || !all_hex(text.substr(1))) return std::nullopt;
  const int alpha = core::hex_digit_value(text[7]) * 16 + core::hex_digit_value(text[8]);
  return SplitColour{text.substr(0, 7), alpha / 255.0};
}

SvgRenderResult<SplitColour> split_svg_colour(std::string_view text, std::uint64_t command) {
  auto colour = split_rgba_colour(text);
  if (!colour) return svg_failure(SvgRenderError::InvalidColor{command});
  return *colour;
}

// No background is not an error and yields no markup. Six digits mean full opacity, eight carry
// their own. The rect holds two corners: {10, 20, 110, 70} gives width 100 and height 50.
SvgRenderResult<std::string> svg_background_rect(const std::optional<std::string>& background,
                                                 const std::array<double, 4>& rect) {
  if (!background) return std::string();
  const std::string& text = *background;
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#' || !all_hex(std::string_view(text).substr(1))) {
    return svg_failure(SvgRenderError::InvalidBackground{});
  }
  const double opacity = text.size() == 9 ? (core::hex_digit_value(text[7]) * 16 + core::hex_digit_value(text[8])) / 255.0 : 1.0;
  std::string fill = text.substr(0, 7);
  // Only the letters A to F change, so "#AABBCC" is written as "#aabbcc".
  for (char& c : fill) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  auto x = svg_number_text(rect[0], 0);
  auto y = svg_number_text(rect[1], 0);
  auto w = svg_number_text(rect[2] - rect[0], 0);
  auto h = svg_number_text(rect[3] - rect[1], 0);
  auto o = svg_opacity_text(opacity, 0);
  // All five results are checked before any is read; the first failure in this order is the one
  // returned.
  for (const auto* n : {&x, &y, &w, &h, &o}) {
    if (!*n) return std::unexpected(n->error());
  }
  std::string out;
  out.append("<rect x=\"").append(x->view()).append("\" y=\"").append(y->view());
  out.append("\" width=\"").append(w->view()).append("\" height=\"").append(h->view());
  out.append("\" fill=\"").append(fill).append("\" fill-opacity=\"").append(o->view()).append("\"/>");
  return out;
}

}  // namespace norvex::schematic::svg
