/*
 * Works out how a pin's name and designator are coloured and offset, what the name reads, and how
 * two native colours mix. Custom settings come from the decoded placement blocks, but where a
 * block lacks a font or margin, the fields kept from a text record decide whether the gap is
 * acceptable or the pin is refused. One set of checks serves both texts, steered by a table of
 * keys for each. A text that is not shown is not checked, so its fields cannot cause a refusal.
 */
#include "schematic/painters/source_placed_context/pin_text_context.hpp"

#include "schematic/paint_sink/accounting/render_refusals.hpp"

#include <cmath>

#include "sch/pins/pin.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "platform/forward_error.hpp"
#include "core/checked_reserve.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;


// The keys of one pin text, in the order they are looked up.
struct PinTextKeys {
  // Names a field holding an integer of flags: bit 1 is tested for a custom margin and bit 0x10
  // for a custom font.
  std::string_view position;
  // The mere presence of one of these keys is refused, whatever its value.
  std::array<std::string_view, 4> unsupported;
  std::array<std::pair<std::string_view, std::string_view>, 4> aliases;  // alias, canonical
  std::string_view font;                                                  // canonical font key
  std::string_view margin;                                                // canonical margin key
  std::string_view margin_fraction;
};
constexpr PinTextKeys kNameKeys{
    "PinName_PositionConglomerate",
    {"NameFontMode", "NamePositionMode", "NameCustomRotationRelative", "NameCustomRotationAnchor"},
    {{{"NameCustomFontID", "Name_CustomFontID"},
      {"NameCustomColor", "Name_CustomColor"},
      {"NameCustomPositionMargin", "Name_CustomPosition_Margin"},
      {"NameCustomPositionMarginFrac", "Name_CustomPosition_Margin_Frac"}}},
    "Name_CustomFontID",
    "Name_CustomPosition_Margin",
    "Name_CustomPosition_Margin_Frac"};
constexpr PinTextKeys kDesignatorKeys{
    "PinDesignator_PositionConglomerate",
    {"DesignatorFontMode", "DesignatorPositionMode", "DesignatorCustomRotationRelative",
     "DesignatorCustomRotationAnchor"},
    {{{"DesignatorCustomFontID", "Designator_CustomFontID"},
      {"DesignatorCustomColor", "Designator_CustomColor"},
      {"DesignatorCustomPositionMargin", "Designator_CustomPosition_Margin"},
      {"DesignatorCustomPositionMarginFrac", "Designator_CustomPosition_Margin_Frac"}}},
    "Designator_CustomFontID",
    "Designator_CustomPosition_Margin",
    "Designator_CustomPosition_Margin_Frac"};

// A pin read from a text record keeps the fields it was written with.
bool has_authored_fields(const sch::Pin& pin) { return pin.from_record && !pin.from_binary_record; }
const sch::RawFields& fields_of(const sch::Pin& pin) { return pin.common.kept_fields; }

// Pins without authored text fields pass unexamined, because the key spellings matter only there.
SourceRenderResult<void> check_pin_text_aliases(Slot slot, const sch::Pin& pin, const PinTextKeys& keys) {
  if (!has_authored_fields(pin)) return {};
  const sch::RawFields& fields = fields_of(pin);
  for (const std::string_view key : keys.unsupported) {
    if (fields.get(key)) return std::unexpected(appearance_refusal(slot, "unqualified_native_ascii_pin_text_alias"));
  }
  for (const auto& [alias, canonical] : keys.aliases) {
    // An alias is refused only when it stands alone; with the canonical key beside it, the pin
    // passes.
    if (fields.get(alias) && !fields.get(canonical)) {
      return std::unexpected(appearance_refusal(slot, "unqualified_native_ascii_pin_text_alias"));
    }
  }
  return {};
}

// The position key read as an integer with the given bit set.
bool position_bit_set(const sch::Pin& pin, const PinTextKeys& keys, std::int64_t bit) {
  const auto text = fields_of(pin).get(keys.position);
  if (!text) return false;
  const auto value = sch::parse_trimmed_i64(*text);
  // A missing or unparsable value counts as a clear bit. The value 17 has both 0x10 and 1 set,
  // while 16 has only 0x10.
  return value && (*value & bit) != 0;
}

// Matters only for font mode 1 with a missing or zero font id. That state is accepted when a text
// record leaves out the font key but sets bit 0x10; a font key that is present yet gives no usable
// id is refused.
SourceRenderResult<void> check_pin_custom_font(Slot slot, const sch::Pin& pin, const sch::PinTextPlacement& block,
                                               const PinTextKeys& keys) {
  if (block.font_mode != 1 || block.font_id.value_or(0) != 0) return {};
  if (!fields_of(pin).get(keys.font) && has_authored_fields(pin) && position_bit_set(pin, keys, 0x10)) return {};
  return std::unexpected(appearance_refusal(slot, "unqualified_native_authored_pin_custom_font_getter"));
}

// Gives no margin unless the position mode is 1. A block without its margin set is accepted only
// when a text record omits the margin key and sets bit 1; the margin is then the fraction field
// alone, or 0 if that is missing or unparsable.
SourceRenderResult<std::optional<PinMargin>> pin_custom_margin(Slot slot, const sch::Pin& pin,
                                                               const sch::PinTextPlacement& block,
                                                               const PinTextKeys& keys) {
  if (block.position_mode != 1) return std::optional<PinMargin>{};
  std::int32_t m = 0;
  if (block.margin_set) {
    const double r = std::round(block.margin_mils * 10000);
    // Converting a double outside the 32-bit range to an integer is undefined, so NaN, infinities
    // and large values must be refused before the cast. A margin of 12.5 mils passes as 125000.
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) {
      return std::unexpected(geometry_refusal("native custom pin margin differs"));
    }
    m = static_cast<std::int32_t>(r);
  } else {
    if (fields_of(pin).get(keys.margin) || !has_authored_fields(pin) || !position_bit_set(pin, keys, 1)) {
      return std::unexpected(appearance_refusal(slot, "unqualified_native_custom_pin_margin_getter"));
    }
    const auto fraction = fields_of(pin).get(keys.margin_fraction);
    m = fraction ? sch::parse_trimmed_i32(*fraction).value_or(0) : 0;
  }
  // Whole part times 100000 plus the fraction, with missing parts as 0: 3 and 50000 give 350000.
  // The arithmetic wraps instead of overflowing, so a whole part of 21475 already turns negative.
  const std::int32_t n = wrapping_add_i32(wrapping_mul_i32(block.vertical_margin.value_or(0), 100000),
                                          block.vertical_margin_frac.value_or(0));
  return std::optional<PinMargin>{PinMargin{m, n}};
}

// The block's own colour applies only in font mode 1; otherwise the caller's colour stands.
std::uint32_t custom_color(const sch::PinTextPlacement& block, std::uint32_t fallback) {
  return block.font_mode == 1 ? static_cast<std::uint32_t>(block.custom_color) : fallback;
}

}  // namespace

// The checks run in stages, aliases for both texts, then fonts, then margins, and the first
// failure is returned. A designator alias is therefore reported ahead of a fault in the name's
// font, so reordering the stages changes which refusal a pin gets.
SourceRenderResult<PinTextContext> pin_text_context(Slot slot, const sch::Pin& pin, std::uint32_t color,
                                                    bool name_shown, bool designator_shown) {
  const sch::PinExtras& extras = pin.extras();
  if (name_shown) {
    if (auto ok = check_pin_text_aliases(slot, pin, kNameKeys); !ok) return platform::forward_error(ok);
  }
  if (designator_shown) {
    if (auto ok = check_pin_text_aliases(slot, pin, kDesignatorKeys); !ok) return platform::forward_error(ok);
  }
  if (name_shown) {
    if (auto ok = check_pin_custom_font(slot, pin, extras.name_placement, kNameKeys); !ok) {
      return platform::forward_error(ok);
    }
  }
  if (designator_shown) {
    if (auto ok = check_pin_custom_font(slot, pin, extras.designator_placement, kDesignatorKeys); !ok) {
      return platform::forward_error(ok);
    }
  }
  PinTextContext context;
  // Both colours are filled in even for a text that is not shown; the margins are set only for
  // shown ones.
  context.name_color = custom_color(extras.name_placement, color);
  context.designator_color = custom_color(extras.designator_placement, color);
  if (name_shown) {
    auto margin = pin_custom_margin(slot, pin, extras.name_placement, kNameKeys);
    if (!margin) return platform::forward_error(margin);
    context.name_margin = *margin;
  }
  if (designator_shown) {
    auto margin = pin_custom_margin(slot, pin, extras.designator_placement, kDesignatorKeys);
    if (!margin) return platform::forward_error(margin);
    context.designator_margin = *margin;
  }
  return context;
}

// Joins the name, the symbolic name and the selected functions with "/": PA0 with functions TX and
// RX reads PA0/TX/RX, or TX/RX when the name is hidden. An empty part still gets its separator.
SourceRenderResult<PinDisplayName> pin_display_name(const sch::Pin& pin) {
  const sch::PinExtras& extras = pin.extras();
  const std::string_view name = pin.name.value.view();
  const bool symbolic = extras.show_symbolic_name_as_function.value;
  const auto& functions = extras.selected_functions.value;
  constexpr std::uint64_t kMaxUnits = 4000000;
  // With nothing to join, the plain name is used and the hide flag is not consulted, so a pin
  // cannot lose its only text.
  if (!symbolic && functions.empty()) {
    // A lone name must stay below the limit, while a joined one may reach it exactly.
    if (utf16_len(name) >= kMaxUnits) return std::unexpected(limit_refusal("utf16_unit_limit"));
    return PinDisplayName{name};
  }
  std::vector<std::string_view> parts;
  if (!extras.hide_name_as_function.value) parts.push_back(name);
  if (symbolic) parts.push_back(extras.symbolic_name.value.view());
  for (const std::string& f : functions) parts.push_back(f);
  // Starts from the separators, one fewer than the parts; "/" is one UTF-16 unit and one byte, so
  // both totals begin alike. PA0/TX/RX counts 2 + 3 + 2 + 2 = 9. Both limits are checked before
  // the string is reserved.
  std::uint64_t units = parts.empty() ? 0 : parts.size() - 1;
  std::uint64_t bytes = units;
  for (const std::string_view part : parts) {
    units += utf16_len(part);
    bytes += part.size();
  }
  if (units > kMaxUnits) return std::unexpected(limit_refusal("utf16_unit_limit"));
  if (bytes > 134217728) return std::unexpected(limit_refusal("canonical_byte_limit"));
  std::string joined;
  core::reserve_bounded(joined, bytes);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined.push_back('/');
    joined.append(parts[i]);
  }
  return PinDisplayName{std::move(joined)};
}

// Moves each of the three low bytes 70 percent of the way from a to b; the top byte of the result
// is 0.
std::uint32_t blend_native_colors(std::uint32_t a, std::uint32_t b) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::int32_t ac = static_cast<std::int32_t>((a >> shift) & 0xFF);
    const std::int32_t bc = static_cast<std::int32_t>((b >> shift) & 0xFF);
    // The difference can be negative, so the channels are signed, and the division truncates
    // towards zero: 0 to 255 gives 178, and 255 to 0 gives 255 - 178 = 77.
    const std::int32_t c = ac + (bc - ac) * 70 / 100;
    out |= static_cast<std::uint32_t>(c & 0xFF) << shift;
  }
  return out;
}

}  // namespace norvex::schematic
