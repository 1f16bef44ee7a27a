#include "sch/pins/pin.hpp"

#include <array>
#include <bit>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "core/byte_words.hpp"
#include "core/checked_arithmetic.hpp"
#include "core/record_encoding.hpp"
#include "core/windows_1252.hpp"
#include "sch/kind_fields/counted_list.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/pins/pin_side_streams.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_identity.hpp"
#include "sch/fields/text_functions.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

constexpr std::string_view kFitByte = "value must fit an unsigned byte";

struct WidthCheck {
  PresetKey key;
  std::int64_t min;
  std::int64_t max;
  std::string_view reason;
};

// The widths every stored pin key must fit, checked in this order before anything is read.
constexpr WidthCheck kWidthChecks[] = {
    {PresetKey("OwnerIndex"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("Location.X_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("Location.Y_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("PinLength_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("PinPackageLength_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("Name_CustomPosition_Margin_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("Name_CustomPosition_VerticalMargin_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("Designator_CustomPosition_Margin_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("Designator_CustomPosition_VerticalMargin_Frac"), INT32_MIN, INT32_MAX, kPinFit32},
    {PresetKey("OwnerPartId"), -32768, 32767, kPinFit16},
    {PresetKey("PinLength"), -32768, 32767, kPinFit16},
    {PresetKey("Location.X"), -32768, 32767, kPinFit16},
    {PresetKey("Location.Y"), -32768, 32767, kPinFit16},
    {PresetKey("PinPackageLength"), -32768, 32767, kPinFit16},
    {PresetKey("Name_CustomPosition_Margin"), -32768, 32767, kPinFit16},
    {PresetKey("Name_CustomPosition_VerticalMargin"), -32768, 32767, kPinFit16},
    {PresetKey("Name_CustomFontID"), -32768, 32767, kPinFit16},
    {PresetKey("Designator_CustomPosition_Margin"), -32768, 32767, kPinFit16},
    {PresetKey("Designator_CustomPosition_VerticalMargin"), -32768, 32767, kPinFit16},
    {PresetKey("Designator_CustomFontID"), -32768, 32767, kPinFit16},
    {PresetKey("OwnerPartDisplayMode"), 0, 255, kFitByte},
    {PresetKey("FormalType"), 0, 255, kFitByte},
    {PresetKey("Electrical"), 0, 255, kFitByte},
    {PresetKey("PinConglomerate"), 0, 255, kFitByte},
    {PresetKey("SymBol_InnerEdge"), 0, 255, kFitByte},
    {PresetKey("SymBol_OuterEdge"), 0, 255, kFitByte},
    {PresetKey("SymBol_Inner"), 0, 255, kFitByte},
    {PresetKey("SymBol_Outer"), 0, 255, kFitByte},
    {PresetKey("SymBol_LineWidth"), 0, 255, kFitByte},
    {PresetKey("PinName_PositionConglomerate"), 0, 255, kFitByte},
    {PresetKey("PinDesignator_PositionConglomerate"), 0, 255, kFitByte},
    {PresetKey("Color"), 0, 4294967295LL, "value must fit an unsigned 32-bit field"},
    {PresetKey("Name_CustomColor"), 0, 2147483647, "custom color must be in 0..=2147483647"},
    {PresetKey("Designator_CustomColor"), 0, 2147483647, "custom color must be in 0..=2147483647"},
};

// The place of a key in the width checks; a key not in them does not compile.
consteval std::size_t width_check_at(std::string_view key) {
  std::size_t at = 0;
  while (kWidthChecks[at].key.key != key) ++at;
  return at;
}

bool floor_split(std::int64_t combined, SchCoord& out) {
  std::int64_t whole = combined / 100000;
  std::int64_t fraction = combined % 100000;
  if (fraction < 0) {
    fraction += 100000;
    whole -= 1;
  }
  out = {whole, fraction};
  return true;
}

// The stored bytes of the record as text: the ceiling on the number of items a counted list
// can really hold, so that a hostile count allocates no more than the record carries.
std::size_t record_text_bytes(const RawFields& fields) {
  std::size_t total = 0;
  for (const auto& [key, value] : fields.fields()) total += key.size() + value.size() + 2;
  return total;
}

bool pin_placement_is_default(const PinTextPlacement& p) {
  return !p.font_id && !p.vertical_margin && !p.vertical_margin_frac && !p.margin_set &&
         std::bit_cast<std::uint64_t>(p.margin_mils) == 0 && p.custom_color == 0 && p.font_mode == 0 &&
         p.position_mode == 0 && p.rotation_anchor == 0 && p.rotation == 0;
}
bool pin_float_is_default(const TrackedFloat& field) {
  // Compared bit for bit, so that a stored -0 keeps its sign.
  return std::bit_cast<std::uint64_t>(field.value) == 0 && std::bit_cast<std::uint64_t>(field.value_as_read) == 0 &&
         !field.present;
}
bool pin_list_is_default(const TrackedTextList& list) {
  return list.value.empty() && list.value_as_read.empty() && !list.present;
}

// The keys nearly every stored pin is made of. A pin of these keys alone (and empty placeholder
// fields) reads every other part as a pin without its key does, which is then known without
// looking for each of those keys: the fields are walked once and the values taken from the walk.
// A pin placed from a library also stores its formal type, propagation delay and part swap id,
// the last often beside its "%UTF8%" twin, and many an inner edge symbol; a pin placed off the
// grid stores the fractions of its place and length.
enum PlainPinKey : std::uint8_t {
  kPlainRecord,
  kPlainOwnerIndex,
  kPlainIndexInSheet,
  kPlainOwnerPartId,
  kPlainOwnerPartDisplayMode,
  kPlainUniqueId,
  kPlainLocationX,
  kPlainLocationY,
  kPlainPinLength,
  kPlainName,
  kPlainDesignator,
  kPlainDescription,
  kPlainElectrical,
  kPlainPinConglomerate,
  kPlainFormalType,
  kPlainPropagationDelay,
  kPlainSwapIdPart,
  kPlainSwapIdPartTwin,
  kPlainSymbolInnerEdge,
  kPlainLocationXFraction,
  kPlainLocationYFraction,
  kPlainPinLengthFraction,
  kPlainPinKeyCount,
  kNotPlain = kPlainPinKeyCount,
};
constexpr std::string_view kPlainPinKeys[] = {
    "RECORD",     "OwnerIndex", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode", "UniqueID",   "Location.X",
    "Location.Y", "PinLength",  "Name",         "Designator",  "Description",          "Electrical", "PinConglomerate",
    "FormalType", "PinPropagationDelay", "SwapIDPart", "%UTF8%SwapIDPart", "SymBol_InnerEdge", "Location.X_Frac",
    "Location.Y_Frac", "PinLength_Frac",
};
static_assert(std::size(kPlainPinKeys) == kPlainPinKeyCount);

constexpr PlainPinKey plain_key_of(std::string_view key) {
  for (std::size_t k = 0; k < kPlainPinKeyCount; ++k) {
    if (kPlainPinKeys[k] == key) return static_cast<PlainPinKey>(k);
  }
  return kNotPlain;
}

// The plain keys of each size, a bit per key, so that a stored key is compared only with those.
constexpr std::size_t kLongestPlainPinKey = 20;
constexpr auto kPlainPinKeysOfSize = [] {
  std::array<std::uint32_t, kLongestPlainPinKey + 1> sizes{};
  for (std::size_t k = 0; k < kPlainPinKeyCount; ++k) sizes[kPlainPinKeys[k].size()] |= std::uint32_t{1} << k;
  return sizes;
}();

// For each width check, the plain key it checks, or kNotPlain.
constexpr auto kWidthCheckPlainKeys = [] {
  std::array<PlainPinKey, std::size(kWidthChecks)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = plain_key_of(kWidthChecks[i].key.key);
  return keys;
}();

// The width checks of plain keys, in the order of the checks.
constexpr auto kPlainWidthChecks = [] {
  std::array<std::uint8_t, kPlainPinKeyCount> checks{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::size(kWidthChecks); ++i) {
    if (plain_key_of(kWidthChecks[i].key.key) != kNotPlain) checks[n++] = static_cast<std::uint8_t>(i);
  }
  return std::pair{checks, n};
}();

// The values of a plain pin's keys, by key.
struct PlainPinFields {
  std::array<std::optional<std::string_view>, kPlainPinKeyCount> values;
  std::optional<std::string_view> operator[](PlainPinKey key) const { return values[key]; }
};

// The plain key a stored key is, in any ASCII case as lookups find keys; kNotPlain for any other.
PlainPinKey plain_key_stored_as(std::string_view key) {
  if (key.size() > kLongestPlainPinKey) return kNotPlain;
  const std::uint32_t candidates = kPlainPinKeysOfSize[key.size()];
  // Keys are nearly always stored under the spelling they are looked up by.
  for (std::uint32_t left = candidates; left != 0; left &= left - 1) {
    const auto k = static_cast<PlainPinKey>(std::countr_zero(left));
    if (core::same_bytes(key.data(), kPlainPinKeys[k].data(), key.size())) return k;
  }
  for (std::uint32_t left = candidates; left != 0; left &= left - 1) {
    const auto k = static_cast<PlainPinKey>(std::countr_zero(left));
    if (same_canonical_key(key, kPlainPinKeys[k])) return k;
  }
  return kNotPlain;
}

// The values of the fields when every key is a plain pin key (at most once) or an empty
// placeholder's, which no reader of a pin looks for, and there are no more fields than plain keys.
std::optional<PlainPinFields> plain_pin_fields(const RawFields& fields) {
  // A pin of more fields than there are plain keys is left to the full reader without a look.
  if (fields.size() > kPlainPinKeyCount) return std::nullopt;
  PlainPinFields plain;
  for (const auto& [key, value] : fields.fields()) {
    const PlainPinKey k = plain_key_stored_as(key);
    if (k == kNotPlain) {
      if (value.empty() && core::is_placeholder_key(key)) continue;
      return std::nullopt;
    }
    if (plain.values[k]) return std::nullopt;
    plain.values[k] = value;
  }
  return plain;
}

// The width checks `order` names, in that order, each key's text given by `text_of(i)` for
// check i; the values are kept, so that the reads after them need not look them up again.
template <class TextOf>
SchResult<void> check_widths(std::span<const std::uint8_t> order, TextOf text_of,
                             std::array<TrackedInteger, std::size(kWidthChecks)>& checked) {
  for (const std::uint8_t i : order) {
    const WidthCheck& check = kWidthChecks[i];
    const std::optional<std::string_view> text = text_of(i);
    if (!text) continue;
    auto value = parse_integer_field(*text, check.key);
    if (!value) return platform::forward_error(value);
    if (*value < check.min || *value > check.max) return std::unexpected(pin_value_error(check.key, check.reason));
    checked[i] = tracked_integer(*value, true);
  }
  return {};
}

// Every width check, in order.
constexpr auto kAllWidthChecks = [] {
  std::array<std::uint8_t, std::size(kWidthChecks)> checks{};
  for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = static_cast<std::uint8_t>(i);
  return checks;
}();

constexpr PresetKey kSelectedFunctionsCountKey("PinSelectedFunctionsCount");
constexpr PresetKey kDefinedFunctionsCountKey("PinDefinedFunctionsCount");

// Whether every part but the propagation delay is as a pin without any of them has it.
bool extras_default_but_delay(const PinExtras& e) {
  for (const PinTextPlacement* p :
       {&e.name_placement, &e.name_placement_as_read, &e.designator_placement, &e.designator_placement_as_read}) {
    if (!pin_placement_is_default(*p)) return false;
  }
  for (const TrackedText* t :
       {&e.description, &e.swap_id_pin, &e.default_value, &e.swap_id_pair, &e.symbolic_name}) {
    if (!is_unset(*t)) return false;
  }
  for (const TrackedInteger* i : {&e.symbol_line_width, &e.symbol_inner, &e.symbol_outer, &e.symbol_inner_edge,
                                  &e.symbol_outer_edge, &e.color, &e.package_length}) {
    if (!is_unset(*i)) return false;
  }
  for (const TrackedBool* b : {&e.conglomerate_locked, &e.hide_name_as_function, &e.show_symbolic_name_as_function}) {
    if (!is_unset(*b)) return false;
  }
  return pin_list_is_default(e.selected_functions) && pin_list_is_default(e.defined_functions) && !e.binary_origin;
}

bool is_stored_zero_delay(const TrackedFloat& field) {
  return std::bit_cast<std::uint64_t>(field.value) == 0 && std::bit_cast<std::uint64_t>(field.value_as_read) == 0 &&
         field.present;
}

// The extras of every pin that differs from the defaults only by a propagation delay stored as zero.
const PinExtras& zero_delay_extras() {
  static const PinExtras extras = [] {
    PinExtras zero;
    zero.propagation_delay = TrackedFloat{0.0, 0.0, true};
    return zero;
  }();
  return extras;
}

}  // namespace

bool pin_extras_are_default(const PinExtras& e) {
  return pin_float_is_default(e.propagation_delay) && extras_default_but_delay(e);
}

const PinExtras& Pin::extras() const {
  if (!extras_ && extras_zero_delay) return zero_delay_extras();
  return extras_.value_or_default();
}

PinExtras& Pin::edit_extras() {
  if (!extras_ && extras_zero_delay) extras_ = OutOfLine<PinExtras>(zero_delay_extras());
  extras_zero_delay = false;
  return extras_.ensure();
}

void Pin::set_extras(PinExtras extras) {
  extras_zero_delay = is_stored_zero_delay(extras.propagation_delay) && extras_default_but_delay(extras);
  if (extras_zero_delay) {
    extras_.reset();
    return;
  }
  extras_.assign_unless(std::move(extras), pin_extras_are_default);
}

PinSlotText pin_slot_text(const Pin& pin, std::size_t slot) {
  const PinExtras& extras = pin.extras();
  const TrackedText* text = nullptr;
  switch (slot) {
    case 0: text = &extras.description; break;
    case 1: return {pin.name.value, pin.name.value_as_read()};
    case 2: return {pin.designator.value, pin.designator.value_as_read()};
    case 3: text = &extras.swap_id_pin; break;
    case 4: return {pin.swap_id_part.value, pin.swap_id_part.value_as_read};
    default: text = &extras.default_value; break;
  }
  return {text->value, text->value_as_read};
}

SchError pin_value_error(std::string_view key, std::string_view reason) {
  return invalid_value_error("parse-pin", key, reason);
}

SchResult<std::vector<std::string>> read_numbered_list(const RawFields& fields, std::string_view count_key,
                                                       std::string_view item_prefix) {
  const std::int64_t count = read_integer_or_zero(fields, count_key);
  if (count < INT32_MIN || count > INT32_MAX) return std::unexpected(pin_value_error(count_key, kPinFit32));
  if (count <= 0) return std::vector<std::string>{};
  // The list keeps its empty items, so its length is bounded by the limit of a function list
  // and by the record's size.
  const auto taken = static_cast<std::size_t>(
      std::min({count, kMaxPinFunctionCount, static_cast<std::int64_t>(record_text_bytes(fields))}));
  return read_numbered_items(item_prefix, 1, taken, field_lookup(fields));
}

namespace {

// The function list counted under `count_key`. Most pins store no count, and then no list.
SchResult<TrackedTextList> read_function_list(const RawFields& fields, const PresetKey& count_key,
                                              std::string_view item_prefix) {
  if (!fields.contains(count_key)) return TrackedTextList{};
  auto items = read_numbered_list(fields, count_key, item_prefix);
  if (!items) return platform::forward_error(items);
  return TrackedTextList{*items, std::move(*items), true};
}

}  // namespace

TrackedText new_pin_text_field(std::string text) { return TrackedText::from_text(std::move(text)); }

SchResult<Pin> parse_text_pin(RawFields input) {
  RawFields trimmed = trim_field_values(std::move(input));
  const std::optional<PlainPinFields> plain = plain_pin_fields(trimmed);
  std::array<TrackedInteger, std::size(kWidthChecks)> checked{};
  const auto widths =
      plain ? check_widths(std::span(kPlainWidthChecks.first.data(), kPlainWidthChecks.second),
                           [&](std::size_t i) { return (*plain)[kWidthCheckPlainKeys[i]]; }, checked)
            : check_widths(kAllWidthChecks, [&](std::size_t i) { return trimmed.get(kWidthChecks[i].key); }, checked);
  if (!widths) return platform::forward_error(widths);
  // A plain pin's texts have no twins, but for its part swap id.
  const auto plain_text = [&](const RawFields& from, PlainPinKey key) {
    return tracked_text_of(from, std::nullopt, (*plain)[key], "");
  };
  Pin pin;
  const TrackedInteger x = checked[width_check_at("Location.X")];
  const TrackedInteger x_fraction = checked[width_check_at("Location.X_Frac")];
  const TrackedInteger y = checked[width_check_at("Location.Y")];
  const TrackedInteger y_fraction = checked[width_check_at("Location.Y_Frac")];
  const SchPoint location{{x.value, x_fraction.value}, {y.value, y_fraction.value}};
  const bool location_present = x.present || y.present || x_fraction.present || y_fraction.present;
  const TrackedInteger package_whole = checked[width_check_at("PinPackageLength")];
  const TrackedInteger package_fraction = checked[width_check_at("PinPackageLength_Frac")];
  std::int64_t package = 0;
  if (core::mul_wraps(package_whole.value, std::int64_t{100000}, &package) ||
      core::add_wraps(package, package_fraction.value, &package)) {
    return std::unexpected(pin_value_error("PinPackageLength", "combined coordinate exceeds signed 64-bit range"));
  }
  double delay = 0.0;
  const auto delay_text = plain ? (*plain)[kPlainPropagationDelay] : trimmed.get("PinPropagationDelay");
  if (delay_text) delay = parse_decimal_text(*delay_text, true).value_or(0.0);

  PinTextPlacement name_placement;
  PinTextPlacement designator_placement;
  TrackedTextList selected;
  TrackedTextList defined;
  if (!plain) {
    auto name = read_pin_text_placement(trimmed, "Name");
    if (!name) return platform::forward_error(name);
    name_placement = *name;
    auto designator = read_pin_text_placement(trimmed, "Designator");
    if (!designator) return platform::forward_error(designator);
    designator_placement = *designator;
    auto selected_list = read_function_list(trimmed, kSelectedFunctionsCountKey, "PinSelectedFunction");
    if (!selected_list) return platform::forward_error(selected_list);
    selected = std::move(*selected_list);
    auto defined_list = read_function_list(trimmed, kDefinedFunctionsCountKey, "PinDefinedFunction");
    if (!defined_list) return platform::forward_error(defined_list);
    defined = std::move(*defined_list);
  }
  TrackedText unique_id = plain ? plain_text(trimmed, kPlainUniqueId) : read_text_field(trimmed, "UniqueID", "");

  // The fields move into the record; the rest is read from the record's own copy.
  // A plain pin's common keys are known from the walk; its other keys are absent.
  auto common = plain ? read_record_common(std::move(trimmed),
                                           {(*plain)[kPlainOwnerIndex], (*plain)[kPlainOwnerPartId],
                                            (*plain)[kPlainOwnerPartDisplayMode], std::nullopt, std::nullopt,
                                            (*plain)[kPlainIndexInSheet], (*plain)[kPlainUniqueId]},
                                           pin.common)
                      : read_record_common(std::move(trimmed), pin.common);
  if (!common) return platform::forward_error(common);
  const RawFields& fields = pin.common.kept_fields;
  if (unique_id.present) {
    pin.common.set_unique_id(unique_id.value);
  } else {
    pin.common.clear_unique_id();
  }
  pin.unique_id_as_read = std::move(unique_id.value);
  pin.unique_id_utf8_present = unique_id.utf8_present;
  pin.unique_id_plain_present = unique_id.plain_present;
  PinExtras extras;

  pin.location = TrackedPoint{location, location, location_present};
  const TrackedInteger length_whole = checked[width_check_at("PinLength")];
  const TrackedInteger length_fraction = checked[width_check_at("PinLength_Frac")];
  const SchCoord length{length_whole.value, length_fraction.value};
  pin.pin_length = TrackedCoord{length, length, length_whole.present || length_fraction.present};

  // The width check has kept a plain pin's conglomerate within a byte.
  auto conglomerate = plain ? SchResult<PinConglomerate>(
                                  pin_conglomerate_of(checked[width_check_at("PinConglomerate")].value))
                            : read_pin_conglomerate(fields);
  if (!conglomerate) return platform::forward_error(conglomerate);
  pin.orientation = conglomerate->orientation;
  pin.is_hidden = conglomerate->is_hidden;
  pin.show_name = conglomerate->show_name;
  pin.show_designator = conglomerate->show_designator;
  pin.is_not_accessible = conglomerate->is_not_accessible;
  pin.owner_index_for_save_additional_list = conglomerate->owner_index_for_save_additional_list;

  pin.designator = plain ? plain_text(fields, kPlainDesignator) : read_text_field(fields, "Designator", "");
  pin.name = plain ? plain_text(fields, kPlainName) : read_text_field(fields, "Name", "");
  extras.description = plain ? plain_text(fields, kPlainDescription) : read_text_field(fields, "Description", "");

  const TrackedInteger& electrical_read = checked[width_check_at("Electrical")];
  std::int64_t electrical = electrical_read.value;
  if (electrical > 7) electrical = 1;
  pin.electrical = tracked_narrow<std::uint8_t>(electrical, electrical_read.present);

  const TrackedInteger formal = checked[width_check_at("FormalType")];
  if (formal.value < 0 || formal.value > 8) {
    return std::unexpected(pin_value_error("FormalType", "logic state must be 0..=8"));
  }
  pin.formal_type = tracked_narrow<std::uint8_t>(formal.value, formal.present);

  const TrackedInteger color = checked[width_check_at("Color")];
  extras.color = tracked_integer(color.value, color.present);

  struct Symbol {
    std::size_t checked_at;
    TrackedInteger* target;
  };
  for (const Symbol& s : {Symbol{width_check_at("SymBol_Inner"), &extras.symbol_inner},
                          Symbol{width_check_at("SymBol_Outer"), &extras.symbol_outer},
                          Symbol{width_check_at("SymBol_InnerEdge"), &extras.symbol_inner_edge},
                          Symbol{width_check_at("SymBol_OuterEdge"), &extras.symbol_outer_edge}}) {
    const TrackedInteger symbol = checked[s.checked_at];
    if (symbol.value < 0 || symbol.value > 36) {
      return std::unexpected(invalid_geometry_value("Symbol", "IEEE symbol must be 0..=36"));
    }
    *s.target = tracked_integer(symbol.value, symbol.present);
  }
  const TrackedInteger line_width = checked[width_check_at("SymBol_LineWidth")];
  if (line_width.value > 3) return std::unexpected(pin_value_error("SymBol_LineWidth", "line width must be 0..=3"));
  extras.symbol_line_width = tracked_integer(line_width.value, line_width.present);

  pin.swap_id_part = plain ? tracked_text_of(fields, (*plain)[kPlainSwapIdPartTwin], (*plain)[kPlainSwapIdPart], "")
                           : read_text_field(fields, "SwapIDPart", "");
  if (!plain) {
    extras.swap_id_pin = read_raw_text_field(fields, "SwapIdPin");
    extras.default_value = read_text_field(fields, "DefaultValue", "");
    extras.swap_id_pair = read_raw_text_field(fields, "SwapIdPair");
  }

  extras.package_length = tracked_integer(package, package_whole.present || package_fraction.present);
  extras.propagation_delay = TrackedFloat{delay, delay, delay_text.has_value()};
  extras.selected_functions = std::move(selected);
  extras.defined_functions = std::move(defined);

  if (!plain) {
    const auto hide = fields.get("HidePinNameAsFunction");
    extras.hide_name_as_function = tracked_bool(parse_loose_flag(hide, false), hide.has_value());
    extras.symbolic_name = read_raw_text_field(fields, "PinSymbolicName");
    const auto show = fields.get("ShowPinSymbolicNameAsFunction");
    extras.show_symbolic_name_as_function = tracked_bool(parse_loose_flag(show, false), show.has_value());
  }

  extras.name_placement = extras.name_placement_as_read = name_placement;
  extras.designator_placement = extras.designator_placement_as_read = designator_placement;
  // Nearly every pin keeps its extras at their defaults, which a new pin holds already; a plain
  // pin's differ from them only by a description, a propagation delay and an inner edge symbol.
  const bool plain_extras = plain && (!is_unset(extras.description) || !pin_float_is_default(extras.propagation_delay) ||
                                      !is_unset(extras.symbol_inner_edge));
  if (plain ? plain_extras : !pin_extras_are_default(extras)) pin.set_extras(std::move(extras));
  pin.from_record = true;
  pin.from_binary_record = false;
  return pin;
}

SchPoint pin_connection_point(const Pin& pin) {
  // Exact integer arithmetic; wrapping is defined for values editors may push out of range.
  auto combine = [](const SchCoord& c) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(c.whole) * 100000ULL + static_cast<std::uint64_t>(c.fraction));
  };
  std::int64_t x = combine(pin.location.value.x);
  std::int64_t y = combine(pin.location.value.y);
  const std::int64_t length = combine(pin.pin_length.value);
  switch (pin.orientation.value & 3) {
    case 0: x += length; break;
    case 1: y += length; break;
    case 2: x -= length; break;
    default: y -= length; break;
  }
  SchPoint end;
  floor_split(x, end.x);
  floor_split(y, end.y);
  return end;
}

Pin new_authored_pin(std::uint64_t& state) {
  Pin pin;
  pin.common.owner_index = pin.common.owner_index_as_read = -1;
  pin.common.set_owner_part_id_both(-1);
  pin.common.set_owner_part_display_mode_both(0);
  pin.common.set_index_in_sheet_both(-2);
  pin.common.set_unique_id(next_unique_id(state));
  pin.name = new_pin_text_field("0");
  pin.designator = new_pin_text_field("0");
  pin.swap_id_part = new_pin_text_field("|&|");
  pin.electrical = tracked_narrow<std::uint8_t>(4);
  pin.formal_type = tracked_narrow<std::uint8_t>(1);
  pin.pin_length = TrackedCoord{SchCoord{30, 0}, SchCoord{30, 0}, false};
  pin.show_name = tracked_bool(true);
  pin.show_designator = tracked_bool(true);
  return pin;
}

}  // namespace norvex::sch
