/*
 * Converts the orientation and flags of a pin, and the placement of its name and designator texts,
 * between record fields and their values in memory. Both are stored as a packed integer, and both
 * may also be given by keys of their own, which are read after the packed value and win over it.
 * Writers therefore remove the keys of both forms before they set the packed one, or leave the
 * record alone when `preserve` is set and nothing changed. Placements have a separate range check,
 * because the writer does not validate what it stores.
 */
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/unicode_text.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/fields/field_key.hpp"
#include "sch/pins/pin.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

FieldKey key_of(std::string_view prefix, std::string_view text_name, std::string_view suffix) {
  return FieldKey{prefix, text_name, suffix};
}

// Converting a NaN or an out-of-range double to an integer is undefined, hence the tests before
// the cast. The upper constant rounds to 2^63 as a double, so `>=` catches the first value that no
// longer fits.
std::int64_t saturate_to_i64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// A unit is 1/10000 mil and a whole part is 10 mils: 123.4567 mils are 1234567 units, split into
// 12 and 34567. Division truncates toward zero, so both parts carry the sign of the margin:
// -150000 gives -1 and -50000.
MarginParts split_margin_units(std::int64_t units) {
  const std::int64_t whole = units / 100000;
  return {whole, units - whole * 100000};
}

}  // namespace

bool same_placement(const PinTextPlacement& a, const PinTextPlacement& b) {
  if (a.custom_color != b.custom_color || a.font_mode != b.font_mode ||
      a.position_mode != b.position_mode || a.rotation != b.rotation ||
      a.rotation_anchor != b.rotation_anchor || a.font_id != b.font_id ||
      a.vertical_margin != b.vertical_margin || a.vertical_margin_frac != b.vertical_margin_frac ||
      a.margin_set != b.margin_set) {
    return false;
  }
  // Both sides agree on `margin_set` here. Without a margin the number in `margin_mils` has no
  // meaning, and a difference in it is no change.
  return !a.margin_set || a.margin_mils == b.margin_mils;
}

MarginParts margin_parts(double margin_mils) {
  // Round to nearest, ties to even (the default rounding mode).
  return split_margin_units(saturate_to_i64(std::nearbyint(margin_mils * 10000.0)));
}

// Bits 0 and 1 hold the orientation and the higher bits one flag each. 58 is 32 + 16 + 8 + 2:
// orientation 2, name and designator shown, not accessible, and not hidden. Bit 6 is not part of
// the result; the writer takes it from the pin's extras.
PinConglomerate pin_conglomerate_of(std::int64_t c) {
  PinConglomerate out;
  out.orientation = tracked_narrow<std::uint8_t>(c & 3, false);
  const auto bit = [c](int at) { return tracked_bool(((c >> at) & 1) != 0, false); };
  out.is_hidden = bit(2);
  out.show_name = bit(3);
  out.show_designator = bit(4);
  out.is_not_accessible = bit(5);
  out.owner_index_for_save_additional_list = bit(7);
  return out;
}

SchResult<PinConglomerate> read_pin_conglomerate(const RawFields& fields) {
  std::int64_t c = 0;
  if (auto text = fields.get("PinConglomerate")) {
    // Text that is no number counts as 0, like a missing field, but a number outside 0 to 255 is
    // an error.
    c = parse_trimmed_i64(*text).value_or(0);
    if (!pin_value_fits(c, 0, 255)) return std::unexpected(pin_value_error("PinConglomerate", "value must fit an unsigned byte"));
  }
  PinConglomerate out = pin_conglomerate_of(c);
  if (const auto orientation_text = fields.get("Orientation")) {
    auto value = parse_integer_field(*orientation_text, "Orientation");
    if (!value) return platform::forward_error(value);
    // Keeps the low two bits instead of refusing other values: 5 becomes 1 and -1 becomes 3. This
    // differs from the text rotation below, which must be 0 to 3.
    out.orientation = tracked_narrow<std::uint8_t>(static_cast<std::int64_t>(static_cast<std::uint64_t>(*value) & 3), true);
  }
  // A flag stored under a key of its own overrides its bit.
  auto flag = [&](std::initializer_list<std::string_view> keys, int bit, TrackedBool& target) {
    // The first key present decides and later spellings are not looked at. The bit of the packed
    // value is passed along as the fallback for the flag parser.
    for (std::string_view key : keys) {
      if (const auto text = fields.get(key)) {
        target = tracked_bool(parse_loose_flag(text, ((c >> bit) & 1) != 0), true);
        return;
      }
    }
  };
  flag({"IsHidden"}, 2, out.is_hidden);
  flag({"ShowName"}, 3, out.show_name);
  flag({"ShowDesignator"}, 4, out.show_designator);
  flag({"IsNotAccessible", "IsNotAccesible"}, 5, out.is_not_accessible);
  flag({"OwnerIndexForSaveAdditionalList"}, 7, out.owner_index_for_save_additional_list);
  return out;
}

void write_pin_conglomerate(RawFields& out, const Pin& pin, bool preserve) {
  // Leaving early keeps the fields in `out` exactly as they are, including flags stored under
  // their own keys.
  if (preserve && !changed(pin.orientation) && !changed(pin.is_hidden) && !changed(pin.show_name) &&
      !changed(pin.show_designator) && !changed(pin.is_not_accessible) &&
      !changed(pin.owner_index_for_save_additional_list) && !pin.conglomerate_touched) {
    return;
  }
  // The separate keys have to go as well: a leftover "IsHidden" would override the bit written
  // below on the next read.
  for (std::string_view key : {"PinConglomerate", "Orientation", "IsHidden", "ShowName", "ShowDesignator",
                               "IsNotAccessible", "IsNotAccesible", "GraphicallyLocked",
                               "OwnerIndexForSaveAdditionalList"}) {
    out.remove(key);
  }
  // The sum acts as a bitwise or as long as the orientation is 0 to 3; a 4 would spill into the
  // hidden bit. Orientation 1 on a hidden pin with its name shown gives 1 + 4 + 8 = 13.
  const std::uint64_t c = pin.orientation.value + 4 * pin.is_hidden.value + 8 * pin.show_name.value +
                          16 * pin.show_designator.value + 32 * pin.is_not_accessible.value +
                          64 * pin.extras().conglomerate_locked.value +
                          128 * pin.owner_index_for_save_additional_list.value;
  if (c != 0) out.set("PinConglomerate", std::to_string(c));
}

// Keeps apart a missing field, which gives an empty optional, and a field that does not parse,
// which gives an error.
SchResult<std::optional<std::int64_t>> read_optional_integer(const RawFields& fields, const PresetKey& key) {
  auto text = fields.get(key);
  if (!text) return std::optional<std::int64_t>{};
  auto value = parse_integer_field(*text, key);
  if (!value) return platform::forward_error(value);
  return std::optional<std::int64_t>{*value};
}

SchResult<std::optional<std::int64_t>> read_optional_integer_either(const RawFields& fields, const PresetKey& key,
                                                                    const PresetKey& second_key) {
  // The presence of the first key settles the choice, so a malformed value there is an error and
  // does not fall back to the second key.
  if (fields.contains(key)) return read_optional_integer(fields, key);
  return read_optional_integer(fields, second_key);
}

// 0 is left out like a missing value, so a stored 0 comes back as an empty optional after a write
// and a read.
void set_optional_integer_field(RawFields& out, std::string_view key, std::optional<std::int64_t> value) {
  if (value && *value != 0) out.set(key, std::to_string(*value));
}

namespace {

// The parts around a pin text's name ("Name" or "Designator") in the keys its placement is
// read from, in the order of PinPlacementKeys' numbers.
constexpr std::pair<std::string_view, std::string_view> kPinPlacementKeyParts[] = {
    {"Pin", "_PositionConglomerate"},
    {"", "FontMode"},
    {"", "PositionMode"},
    {"", "CustomRotationRelative"},
    {"", "CustomRotationAnchor"},
    {"", "_CustomPosition_Margin"},
    {"", "CustomPositionMargin"},
    {"", "_CustomPosition_Margin_Frac"},
    {"", "CustomPositionMarginFrac"},
    {"", "_CustomPosition_VerticalMargin"},
    {"", "_CustomPosition_VerticalMargin_Frac"},
    {"", "_CustomFontID"},
    {"", "CustomFontID"},
    {"", "_CustomColor"},
    {"", "CustomColor"},
};

// The keys a pin's name or designator placement is read from, each put together once.
struct PinPlacementKeys {
  explicit PinPlacementKeys(std::string_view t) {
    // Guards the length of the table only; its order has to be kept in step with the enum by hand.
    static_assert(std::size(kPinPlacementKeyParts) == kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
      const auto& [prefix, suffix] = kPinPlacementKeyParts[i];
      texts[i].append(prefix).append(t).append(suffix);
    }
    // The texts are all in place before any view of them is taken.
    for (std::size_t i = 0; i < kCount; ++i) keys.emplace_back(texts[i]);
  }
  // The keys of a copy would still view the texts of the object it was copied from.
  PinPlacementKeys(const PinPlacementKeys&) = delete;
  PinPlacementKeys& operator=(const PinPlacementKeys&) = delete;

  const PresetKey& operator[](std::size_t i) const { return keys[i]; }

  enum : std::size_t {
    kConglomerate,
    kFontMode,
    kPositionMode,
    kRotation,
    kAnchor,
    kMargin,
    kMarginOther,
    kMarginFrac,
    kMarginFracOther,
    kVerticalMargin,
    kVerticalMarginFrac,
    kFontId,
    kFontIdOther,
    kColor,
    kColorOther,
    kCount
  };
  std::string texts[kCount];
  // Views of `texts`, which never move.
  std::vector<PresetKey> keys;
};

}  // namespace

SchResult<PinTextPlacement> read_pin_text_placement(const RawFields& fields, std::string_view t) {
  // Pins read the keys of their name and designator; those are put together once.
  static const PinPlacementKeys name_keys("Name");
  static const PinPlacementKeys designator_keys("Designator");
  // Declared outside the choice below so that keys built for another text name live as long as the
  // reference to them.
  std::optional<PinPlacementKeys> other_keys;
  const PinPlacementKeys& keys = t == "Name" ? name_keys : t == "Designator" ? designator_keys : other_keys.emplace(t);
  using K = PinPlacementKeys;

  PinTextPlacement p;
  // Most pins store none of these keys and place their texts as a pin without them does. Each of
  // them is the text's name, or "Pin" and the name, followed by more, which one pass over the
  // record's keys rules out for nearly every pin; lookups of the keys one by one would each risk
  // a search.
  const auto begins_with_name = [&](std::string_view key, std::size_t at) {
    // The key must be longer than the name, so a plain "Name" field does not count as placement.
    // The same size test keeps `substr` within the key when `at` is 3.
    return key.size() > at + t.size() && core::ascii_equal_ignore_case(key.substr(at, t.size()), t);
  };
  bool any_stored = false;
  for (const auto& [key, value] : fields.fields()) {
    if (begins_with_name(key, 0) ||
        (begins_with_name(key, 3) && core::ascii_equal_ignore_case(key.substr(0, 3), "Pin"))) {
      any_stored = true;
      break;
    }
  }
  if (!any_stored) return p;
  if (auto text = fields.get(keys[K::kConglomerate])) {
    auto v = parse_integer_field(*text, keys[K::kConglomerate]);
    if (!v) return platform::forward_error(v);
    // Bit 0 is the position mode, bit 1 the anchor, bits 2 and 3 the rotation and bit 4 the font
    // mode. 23 sets both modes, anchor 1 and rotation 1; with 22, bit 0 is clear, so anchor and
    // rotation keep their defaults and just the font mode is taken.
    if (*v & 1) {
      p.position_mode = 1;
      p.rotation_anchor = static_cast<std::uint8_t>((*v >> 1) & 1);
      p.rotation = static_cast<std::uint8_t>((*v >> 2) & 3);
    }
    p.font_mode = static_cast<std::uint8_t>((*v >> 4) & 1);
  }
  // From here on the separate keys are read, after the packed value, so that a stored one replaces
  // what the bits gave and a missing one leaves it.
  auto mode = [&](std::size_t key, std::uint8_t& target) -> SchResult<void> {
    auto v = read_optional_integer(fields, keys[key]);
    if (!v) return platform::forward_error(v);
    if (*v) {
      if (**v != 0 && **v != 1) return std::unexpected(pin_value_error("PinItemMode", "pin item mode must be 0..=1"));
      target = static_cast<std::uint8_t>(**v);
    }
    return {};
  };
  if (auto r = mode(K::kFontMode, p.font_mode); !r) return platform::forward_error(r);
  if (auto r = mode(K::kPositionMode, p.position_mode); !r) return platform::forward_error(r);
  auto rotation = read_optional_integer(fields, keys[K::kRotation]);
  if (!rotation) return platform::forward_error(rotation);
  if (*rotation) {
    if (!pin_value_fits(**rotation, 0, 3)) {
      return std::unexpected(invalid_geometry_value("Orientation", "expected an orientation from 0 through 3"));
    }
    p.rotation = static_cast<std::uint8_t>(**rotation);
  }
  auto anchor = read_optional_integer(fields, keys[K::kAnchor]);
  if (!anchor) return platform::forward_error(anchor);
  if (*anchor) {
    if (!pin_value_fits(**anchor, 0, 1)) return std::unexpected(pin_value_error("PinTextAnchor", "pin text anchor must be 0..=1"));
    p.rotation_anchor = static_cast<std::uint8_t>(**anchor);
  }
  auto whole = read_optional_integer_either(fields, keys[K::kMargin], keys[K::kMarginOther]);
  if (!whole) return platform::forward_error(whole);
  auto fraction = read_optional_integer_either(fields, keys[K::kMarginFrac], keys[K::kMarginFracOther]);
  if (!fraction) return platform::forward_error(fraction);
  // The whole part decides whether there is a margin. A fraction without it is ignored, though it
  // must still parse; 12 with 34567 gives 120 + 3.4567 = 123.4567 mils.
  if (*whole) {
    p.margin_set = true;
    p.margin_mils = static_cast<double>(**whole) * 10.0 + static_cast<double>(fraction->value_or(0)) / 10000.0;
  }
  auto vertical = read_optional_integer(fields, keys[K::kVerticalMargin]);
  if (!vertical) return platform::forward_error(vertical);
  p.vertical_margin = *vertical;
  auto vertical_frac = read_optional_integer(fields, keys[K::kVerticalMarginFrac]);
  if (!vertical_frac) return platform::forward_error(vertical_frac);
  p.vertical_margin_frac = *vertical_frac;
  auto font = read_optional_integer_either(fields, keys[K::kFontId], keys[K::kFontIdOther]);
  if (!font) return platform::forward_error(font);
  p.font_id = *font;
  auto color = read_optional_integer_either(fields, keys[K::kColor], keys[K::kColorOther]);
  if (!color) return platform::forward_error(color);
  p.custom_color = color->value_or(0);
  return p;
}

// Has to pass before write_pin_text_placement, which stores values without checking them. The
// modes are not consulted, so a font id out of range fails even when the font mode is 0 and the id
// would not be written.
SchResult<void> check_pin_text_placement(std::string_view t, const PinTextPlacement& p) {
  // Every pin written passes here; the keys are put together only for a value that does not fit.
  const auto margin_key = [t] { return key_of("", t, "_CustomPosition_Margin"); };
  if (p.margin_set) {
    if (!std::isfinite(p.margin_mils)) {
      return std::unexpected(pin_value_error(margin_key(), "pin text margin must be finite"));
    }
    const double scaled = p.margin_mils * 10000.0;
    // Rules out margins far beyond 64 bits before they are split. A value of exactly 2^63 gets
    // through, is saturated by margin_parts and then fails the 16-bit test.
    if (std::fabs(scaled) > 9223372036854775808.0) {
      return std::unexpected(pin_value_error(margin_key(), "pin text margin exceeds signed 64-bit range"));
    }
    const MarginParts parts = margin_parts(p.margin_mils);
    // The whole part counts steps of 10 mils, so 16 bits reach to just under 327680 mils.
    if (!pin_value_fits(parts.whole, -32768, 32767)) return std::unexpected(pin_value_error(margin_key(), kPinFit16));
    if (!pin_value_fits(parts.fraction, INT32_MIN, INT32_MAX)) {
      return std::unexpected(pin_value_error(key_of("", t, "_CustomPosition_Margin_Frac"), kPinFit32));
    }
  }
  if (p.vertical_margin && !pin_value_fits(*p.vertical_margin, -32768, 32767)) {
    return std::unexpected(pin_value_error(key_of("", t, "_CustomPosition_VerticalMargin"), kPinFit16));
  }
  if (p.vertical_margin_frac && !pin_value_fits(*p.vertical_margin_frac, INT32_MIN, INT32_MAX)) {
    return std::unexpected(pin_value_error(key_of("", t, "_CustomPosition_VerticalMargin_Frac"), kPinFit32));
  }
  if (p.font_id && !pin_value_fits(*p.font_id, -32768, 32767)) {
    return std::unexpected(pin_value_error(key_of("", t, "_CustomFontID"), kPinFit16));
  }
  if (p.custom_color < 0 || p.custom_color > 2147483647) {
    return std::unexpected(pin_value_error(key_of("", t, "_CustomColor"), "custom color must be in 0..=2147483647"));
  }
  return {};
}

SchResult<void> write_pin_text_placement(RawFields& out, std::string_view t, const PinTextPlacement& p,
                                         const PinTextPlacement& as_read, bool preserve) {
  if (preserve && same_placement(p, as_read)) return {};
  const FieldKey conglomerate_key = key_of("Pin", t, "_PositionConglomerate");
  const FieldKey margin = key_of("", t, "_CustomPosition_Margin");
  const FieldKey margin_frac = key_of("", t, "_CustomPosition_Margin_Frac");
  const FieldKey vertical = key_of("", t, "_CustomPosition_VerticalMargin");
  const FieldKey vertical_frac = key_of("", t, "_CustomPosition_VerticalMargin_Frac");
  const FieldKey font = key_of("", t, "_CustomFontID");
  const FieldKey color = key_of("", t, "_CustomColor");
  // Both spellings and the separate mode keys are removed. Otherwise an old "NameCustomColor"
  // would be read again once "Name_CustomColor" is left out, and an old "NameFontMode" would
  // override the packed bit.
  for (const FieldKey& key :
       {conglomerate_key, margin, margin_frac, vertical, vertical_frac, font, color, key_of("", t, "FontMode"),
        key_of("", t, "PositionMode"), key_of("", t, "CustomRotationRelative"), key_of("", t, "CustomRotationAnchor"),
        key_of("", t, "CustomPositionMargin"), key_of("", t, "CustomPositionMarginFrac"), key_of("", t, "CustomFontID"),
        key_of("", t, "CustomColor")}) {
    out.remove(key);
  }
  std::uint64_t bits = 0;
  // Margins, anchor and rotation are stored in the custom position mode only; with mode 0 they are
  // dropped from the record.
  if (p.position_mode != 0) {
    if (p.margin_set) {
      const MarginParts parts = margin_parts(p.margin_mils);
      // Written even when it is 0, since the reader takes this key as the sign that a margin is
      // set: 5 mils are stored as whole 0 and fraction 50000.
      out.set(margin, std::to_string(parts.whole));
      if (parts.fraction != 0) out.set(margin_frac, std::to_string(parts.fraction));
    }
    set_optional_integer_field(out, vertical, p.vertical_margin);
    set_optional_integer_field(out, vertical_frac, p.vertical_margin_frac);
    // The layout read_pin_text_placement unpacks: anchor 1 and rotation 3 give 1 + 2 + 12 = 15,
    // and a custom font makes it 31.
    bits = 1 + 2 * std::uint64_t{p.rotation_anchor} + 4 * std::uint64_t{p.rotation};
  }
  if (p.font_mode != 0) {
    set_optional_integer_field(out, font, p.font_id);
    if (p.custom_color != 0) out.set(color, std::to_string(p.custom_color));
    bits += 16;
  }
  // With both modes 0 no key is left, which reads back as the default placement.
  if (bits != 0) out.set(conglomerate_key, std::to_string(bits));
  return {};
}

}  // namespace norvex::sch
