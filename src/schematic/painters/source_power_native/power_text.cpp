/*
 * Paints a power port's label as overbar segments followed by one text command. The label is held
 * in two UTF-16 forms: units keeps the backslashes and drives the bars, while display drops them
 * and supplies the characters that are drawn. emit_power_text builds both and, when their lengths
 * differ, calls draw_power_overbars before emitting the text. The two functions apply the same
 * mode bits separately, the bars in truncated integers and the text in doubles, so a change to the
 * shift or raise has to be made in both.
 */
#include "schematic/painters/source_power_native/power_text.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/utf16.hpp"
#include "platform/fallible_alloc.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_power_native/power_primitives.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

constexpr char16_t kBackslash = u'\\';
constexpr std::uint64_t kMaxOverlinedUnits = 2000000;

// A high half must be followed at once by a low half, which the extra ++i steps over so that it is
// not then taken for a lone one. Empty input passes.
bool valid_utf16(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Casting a float outside the int32 range is undefined, so the range is checked first.
// -2147483649.0f rounds to -2147483648.0f, which means -2^31 itself is refused too. The fraction
// is dropped toward zero: 12.9 gives 12 and -12.9 gives -12.
SourceRenderResult<std::int32_t> truncated_width(std::uint64_t slot, float value) {
  if (!std::isfinite(value) || value <= -2147483649.0f || value >= 2147483648.0f) {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "nonfinite_derived_value"}});
  }
  return static_cast<std::int32_t>(value);
}

bool mode_has(std::uint32_t mode, std::uint32_t bit) { return (mode & bit) != 0; }

SourceRenderResult<void> draw_power_overbars(Slot slot, const SourceView& view, const PowerText& text,
                                             std::u16string_view units, std::u16string_view display,
                                             NativeIntPoint anchor, std::uint32_t mode, FontIdentityId font,
                                             FontRegistry& registry, PaintSink& sink) {
  std::int32_t raise = 0;
  if ((mode & 0xFFFF) >= 8) {
    auto measured = registry.measure_text(slot, font, units, false);
    if (!measured) return platform::forward_error(measured);
    auto height = truncated_width(slot, measured->height);
    if (!height) return platform::forward_error(height);
    raise = *height;
  }
  std::int32_t shift = 0;
  if (mode_has(mode, 2)) {
    auto measured = registry.measure_text(slot, font, display, false);
    if (!measured) return platform::forward_error(measured);
    auto width = truncated_width(slot, measured->width);
    if (!width) return platform::forward_error(width);
    // Truncation comes before halving: a width of 25.9 becomes 25 and then 12.
    shift = mode_has(mode, 4) ? *width / 2 : *width;
  }
  // Every prefix measured once, in one pass, rather than again at every backslash.
  auto prefixes = registry.measure_text_prefixes(font, display);
  if (!prefixes) return platform::forward_error(prefixes);
  // seen counts the non-backslash units passed, so display[seen - 1] is the character the current
  // backslash covers.
  std::size_t seen = 0;
  std::size_t backslashes = 0;
  for (const char16_t unit : units) {
    if (unit != kBackslash) {
      ++seen;
      continue;
    }
    ++backslashes;
    if (seen == 0) continue;
    // True while anything, even another backslash, follows this one. In "A\B" the test is 1 < 3 -
    // 1, true; in "AB\" it is 2 < 3 - 1, false, and seen then equals the whole display length.
    const bool continued = seen < units.size() - backslashes;
    TextSize prefix;
    if (continued && seen <= prefixes->size()) {
      prefix = (*prefixes)[seen - 1];
      if (!std::isfinite(prefix.width)) {
        return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "nonfinite_text_measurement"}});
      }
    } else {
      auto measured = registry.measure_text(slot, font, display.substr(0, seen), continued);
      if (!measured) return platform::forward_error(measured);
      prefix = *measured;
    }
    // The bar reaches back from the end of the prefix by the width of its last character. With
    // anchor.x 1000, no shift, a prefix of 30 and a last width of 12, it runs from 1030 to 1018.
    auto last = registry.measure_text(slot, font, display.substr(seen - 1, 1), continued);
    if (!last) return platform::forward_error(last);
    auto p = truncated_width(slot, prefix.width);
    if (!p) return platform::forward_error(p);
    auto c = truncated_width(slot, last->width);
    if (!c) return platform::forward_error(c);
    const std::int32_t end_x = wrapping_add_i32(wrapping_sub_i32(anchor.x, shift), *p);
    const std::int32_t y = wrapping_add_i32(anchor.y, raise);
    auto drawn = emit_power_segment(slot, view.frame, text.color, {end_x, y}, {wrapping_sub_i32(end_x, *c), y}, 100000, sink);
    if (!drawn) return drawn;
  }
  return {};
}

}  // namespace

SourceRenderResult<void> emit_power_text(Slot slot, const SourceView& view, const PowerText& text, NativeIntPoint anchor,
                                         std::uint32_t mode, FontIdentityId font, FontRegistry& registry,
                                         PaintSink& sink) {
  std::u16string units = core::utf8_to_utf16(text.text);
  if (units.empty()) return {};
  std::u16string display;
  if (!platform::try_reserve(display, units.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const char16_t unit : units) {
    if (unit != kBackslash) display.push_back(unit);
  }
  if (display.empty()) return {};
  if (display.size() != units.size()) {
    // units is rewritten with a backslash after every display character, so "\AB" becomes "A\B\"
    // and gives two bars. Backslashes elsewhere in the text are replaced by this pattern too.
    if (units.front() == kBackslash && text.whole_overline) {
      const std::uint64_t j = display.size();
      if (j > kMaxOverlinedUnits) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"utf16_unit_limit"}});
      // The cost of 2 * j is put to the sink before units is refilled; the cap above keeps the
      // product far from overflow.
      if (auto fits = sink.check_cost(PaintCost{0, 0, 2 * j, 0}); !fits) return fits;
      units.clear();
      for (const char16_t unit : display) {
        units.push_back(unit);
        units.push_back(kBackslash);
      }
    }
    auto bars = draw_power_overbars(slot, view, text, units, display, anchor, mode, font, registry, sink);
    if (!bars) return bars;
  }
  // Checked on display because dropping a backslash can join two surrogate halves that it
  // separated in the text.
  if (!valid_utf16(display)) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"power display UTF16 differs"}});
  }
  auto measured = registry.measure_text(slot, font, display, false);
  if (!measured) return platform::forward_error(measured);
  const double width = measured->width;
  // For a width of 30, mode 2 shifts by 30, mode 6 by 15, and mode 4 alone by 0.
  const double shift = mode_has(mode, 2) ? (mode_has(mode, 4) ? width / 2 : width) : 0;
  const double raise = (mode & 0xFFFF) >= 8 ? static_cast<double>(measured->height) : 0;
  auto frame = registry.font_frame(font, slot, 0);
  if (!frame) return platform::forward_error(frame);
  // Must come before source_links[slot] is read below.
  if (auto linked = check_source_link_slot(view, slot); !linked || slot >= view.source_links.size()) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"source link slot is outside the view"}});
  }
  const MilPoint at = view.frame.map_point_mil_unchecked(anchor.x - shift, anchor.y + raise);
  paint_ir::DrawText command;
  command.anchor_mil = {at.x, at.y};
  command.text = core::utf16_to_utf8(display);
  command.brush = solid_brush(native_color_to_rgba_hex(text.color));
  command.source = view.source_links[slot];
  return emit_text(slot, font, *frame, std::move(command), registry, sink);
}

SourceRenderResult<FontIdentityId> realize_power_font(Slot slot, std::int64_t font_id, FontRegistry& registry) {
  if (font_id == 0) return registry.realize_default_font(slot);
  return registry.realize_native_font(slot, font_id);
}

}  // namespace norvex::schematic
