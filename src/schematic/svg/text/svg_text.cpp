/*
 * Turns font names and text into strings an SVG page can hold, and collects glyph outlines as path
 * data. svg_font_family_value checks the raw names for characters XML forbids, then the
 * simple-name test decides whether each is written bare or quoted. Output past the byte limit is
 * an error, not a cut string. The path writer keeps its error as state, since write returns
 * nothing, so failed() or error() tells whether the path data is complete.
 */
#include "schematic/svg/text/svg_text.hpp"

#include <fmt/format.h>

#include "core/plain_text.hpp"
#include "core/unicode_text.hpp"

namespace norvex::schematic::svg {

namespace {

// The code point at `i` of a UTF-8 text and its length; a broken sequence reads as its lead byte.
std::pair<std::uint32_t, std::size_t> code_point_at(std::string_view text, std::size_t i) {
  // Through unsigned char, because a signed char would turn bytes from 0x80 up into negative
  // values and break the comparisons.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (i + length > text.size()) return {lead, 1};
  // The shift leaves the payload bits of the lead byte: E3 82 B4 has length 3, so the mask is
  // 0x0F, and 3, 2 and 0x34 join to 0x30B4.
  std::uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return {value, length};
}

}  // namespace

bool outlines_font(const SvgRenderOptions& options, const paint_ir::PaintFont& font) {
  if (options.outline_all_text) return true;
  for (const std::string& name : options.outline_families) {
    if (core::ascii_equal_ignore_case(name, font.family)) return true;
    if (font.localized_family && core::ascii_equal_ignore_case(name, *font.localized_family)) return true;
  }
  return false;
}

bool is_simple_family_name(std::string_view name) {
  if (name.empty() || !(core::is_ascii_letter(name[0]) || name[0] == '_')) return false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ') {
      // CSS collapses runs of spaces in an unquoted name, so a doubled or trailing space forces
      // quoting.
      if (name[i - 1] == ' ' || i + 1 == name.size()) return false;
    } else if (!(core::is_ascii_letter(c) || core::is_ascii_digit(c) || c == '-' || c == '_')) {
      return false;
    }
  }
  return true;
}

SvgRenderResult<std::string> css_quoted_string(std::string_view text, std::uint64_t limit) {
  std::string out;
  if (!push_limited(out, "\"", limit)) return allocation_limit();
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (core::is_ascii_letter(c) || core::is_ascii_digit(c) || c == ' ' || c == '-' || c == '_') {
      if (!push_limited(out, std::string_view(&text[i], 1), limit)) return allocation_limit();
      ++i;
      continue;
    }
    const auto [code_point, length] = code_point_at(text, i);
    // Six digits are the most a CSS escape takes and the space after them belongs to it, so a
    // following letter or digit is not read as part of the number. Quotes and backslashes are
    // escaped here too and cannot end the string early.
    if (!push_limited(out, fmt::format("\\{:06x} ", code_point), limit)) return allocation_limit();
    i += length;
  }
  if (!push_limited(out, "\"", limit)) return allocation_limit();
  return out;
}

SvgRenderResult<std::string> css_font_family_name(std::string_view name, std::uint64_t limit) {
  if (is_simple_family_name(name)) return format_limited(limit, {name});
  auto quoted = css_quoted_string(name, limit);
  if (!quoted) return quoted;
  if (!push_limited(*quoted, ", sans-serif", limit)) return allocation_limit();
  return quoted;
}

SvgRenderResult<std::string> svg_font_family_value(const paint_ir::PaintFont& font, std::uint64_t command,
                                                   std::uint64_t limit) {
  // Must precede quoting: an escape would turn a control character into plain ASCII and hide it.
  if (!is_xml_text(font.family)) return svg_failure(SvgRenderError::XmlCharacter{command});
  if (font.localized_family && !font.localized_family->empty() && *font.localized_family != font.family) {
    if (!is_xml_text(*font.localized_family)) return svg_failure(SvgRenderError::XmlCharacter{command});
    // The first name is written without the generic fallback, which has to come last in the list.
    auto first = is_simple_family_name(font.family) ? format_limited(limit, {font.family})
                                                    : css_quoted_string(font.family, limit);
    if (!first) return first;
    auto second = css_font_family_name(*font.localized_family, limit);
    if (!second) return second;
    return format_limited(limit, {*first, ", ", *second});
  }
  return css_font_family_name(font.family, limit);
}

SvgRenderResult<std::string> normalize_text_newlines(std::string_view text, std::uint64_t limit) {
  if (text.size() > limit) {
    // A copy can only shrink by dropping CRs before LFs; count them before refusing.
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) ++length;
    }
    if (length > limit) return allocation_limit();
  }
  return core::normalize_line_breaks(text);
}

void SvgGlyphPathWriter::write(char letter, std::span<const text::truetype_text::outline::OutlinePoint> points) {
  if (error_) return;
  std::string segment(1, letter);
  for (const auto& point : points) {
    auto x = svg_opacity_text(double{point.x} + dx_, command_);
    auto y = x ? svg_opacity_text(double{point.y} + dy_, command_) : x;
    if (!x || !y) {
      fail((!x ? x : y).error());
      return;
    }
    segment.append(" ").append(x->view()).append(" ").append(y->view());
  }
  // The segment is complete before it is appended, so a failed coordinate leaves no half-written
  // segment in the data.
  if (!push_limited(data_, segment, limit_)) fail(SvgRenderError{SvgRenderError::AllocationLimit{}});
}

void SvgGlyphPathWriter::fail(SvgRenderError error) {
  // Copied before the move below empties the error. Writers sharing one first_error leave the
  // earliest failure there.
  if (first_error_ != nullptr && !first_error_->has_value()) *first_error_ = error;
  error_ = std::move(error);
}

}  // namespace norvex::schematic::svg
