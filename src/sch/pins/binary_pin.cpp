/*
 * Translates a pin between its packed binary payload and the typed Pin. Decoding walks the payload
 * front to back with a cursor, stops at the first field that is cut short or refused, and then
 * fills the pin, marking its values as present. Encoding appends the same fields in the same
 * order, so a change to the layout has to be made on both sides. The raw bytes of the six strings
 * travel with the pin as its binary origin, which lets unedited strings be written back byte for
 * byte.
 */
#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "core/windows_1252.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/pins/pin.hpp"
#include "sch/storage/stream_errors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

using core::utf16_length;
using core::utf16_to_utf8;
using core::utf8_to_utf16;
namespace {

// The position here is the slot number used for raw_strings, for the decoded texts and by
// pin_slot_text. Slots 1 to 5 are also in payload order, so reordering the array would change the
// format.
constexpr std::array<std::string_view, 6> kSlotKeys{"Description", "Name",       "Designator",
                                                    "SwapIdPin",   "SwapIDPart", "DefaultValue"};
// One less than the 255 bytes a length byte can express. The limit applies to newly encoded text
// only; a raw string of 255 bytes goes back at full length.
constexpr std::size_t kMaxPascalUnits = 254;

// Reads fields from the front of a binary pin payload, failing with the key of the field
// that runs past the end.
class PinCursor {
 public:
  // The cursor keeps a view, and take returns views into the same bytes, so the payload must
  // outlive both.
  explicit PinCursor(std::string_view payload) : payload_(payload) {}

  SchResult<std::string_view> take(std::size_t count, std::string_view key) {
    // Compares with the bytes left instead of adding to pos_, which could wrap. Since pos_ never
    // passes the end, the subtraction cannot wrap either. In a payload of 10 bytes at position 8,
    // a count of 4 fails and pos_ stays at 8.
    if (count > payload_.size() - pos_) {
      return std::unexpected(malformed_record_at("Pin", 0, pos_, fmt::format("truncated binary pin field {}", key)));
    }
    std::string_view out = payload_.substr(pos_, count);
    pos_ += count;
    return out;
  }
  template <core::LittleEndianValue T>
  SchResult<T> read(std::string_view key) {
    auto bytes = take(sizeof(T), key);
    if (!bytes) return platform::forward_error(bytes);
    return core::load_le<T>(bytes->data());
  }
  // Reads one length byte and then that many bytes; a length of 0 gives an empty string. The
  // undecoded bytes go into the caller's slot, and the decoded text is returned.
  SchResult<std::string> pascal_string(std::string_view key, std::array<std::string, 6>& raw, std::size_t slot) {
    auto length = read<std::uint8_t>(key);
    if (!length) return platform::forward_error(length);
    auto bytes = take(static_cast<std::size_t>(*length), key);
    if (!bytes) return platform::forward_error(bytes);
    raw[slot] = std::string(*bytes);
    return core::decode_windows_1252(*bytes);
  }

 private:
  std::string_view payload_;
  std::size_t pos_ = 0;
};

SchResult<void> push_pascal_string(std::string& out, std::string_view bytes, std::string_view key) {
  // The length has to fit the single byte pushed below; 256 would be written as 0 and shift every
  // field behind it.
  if (bytes.size() >= 256) {
    return std::unexpected(pin_value_error(key, "Pascal string must contain at most 255 bytes"));
  }
  out.push_back(static_cast<char>(bytes.size()));
  out += bytes;
  return {};
}

// The first 254 UTF-16 code units of a text in Windows-1252 with best-fit substitutes; a
// surrogate left alone by the cut becomes '?'.
std::string pascal_bytes(std::string_view text) {
  std::u16string units = utf8_to_utf16(text);
  if (units.size() > kMaxPascalUnits) units.resize(kMaxPascalUnits);
  return core::encode_windows_1252(utf16_to_utf8(units));
}

SchResult<void> write_pin_pascal_string(const Pin& pin, std::size_t slot, std::string& out) {
  const PinSlotText text = pin_slot_text(pin, slot);
  const OutOfLine<BinaryPinOrigin>& origin = pin.extras().binary_origin;
  // An unedited text of a binary pin is written from its stored bytes, so the result does not
  // depend on decoding and encoding being exact inverses. An edited text, or a pin without a
  // binary origin, is encoded afresh.
  if (origin && text.value == text.as_read) {
    return push_pascal_string(out, origin->raw_strings[slot], kSlotKeys[slot]);
  }
  return push_pascal_string(out, pascal_bytes(text.value), kSlotKeys[slot]);
}

SchResult<std::uint64_t> check_formal_type(std::uint64_t value) {
  if (value > 8) return std::unexpected(pin_value_error("FormalType", "logic state must be 0..=8"));
  return value;
}

}  // namespace

// The order of the reads is the layout of the payload, since the cursor only moves forward. The
// pin is built after all reads have succeeded, so a failure never yields a partly filled one.
SchResult<Pin> decode_binary_pin(std::string_view payload) {
  PinCursor cursor(payload);
  auto record = cursor.read<std::uint8_t>("RECORD");
  if (!record) return platform::forward_error(record);
  if (*record != 2) return std::unexpected(pin_value_error("RECORD", "binary pin record type must be 2"));
  auto owner_index = cursor.read<std::int32_t>("OwnerIndex");
  if (!owner_index) return platform::forward_error(owner_index);
  auto owner_part_id = cursor.read<std::int16_t>("OwnerPartId");
  if (!owner_part_id) return platform::forward_error(owner_part_id);
  auto display_mode = cursor.read<std::uint8_t>("OwnerPartDisplayMode");
  if (!display_mode) return platform::forward_error(display_mode);
  std::array<std::uint64_t, 4> symbols{};
  constexpr std::string_view kSymbolKeys[] = {"SymBol_InnerEdge", "SymBol_OuterEdge", "SymBol_Inner", "SymBol_Outer"};
  for (std::size_t i = 0; i < 4; ++i) {
    auto value = cursor.read<std::uint8_t>(kSymbolKeys[i]);
    if (!value) return platform::forward_error(value);
    if (*value > 36) return std::unexpected(invalid_geometry_value("Symbol", "IEEE symbol must be 0..=36"));
    symbols[i] = *value;
  }
  BinaryPinOrigin origin;
  std::array<std::string, 6> texts;
  // The description stands alone ahead of the numeric fields; the other five strings follow the
  // color.
  auto description = cursor.pascal_string("Description", origin.raw_strings, 0);
  if (!description) return platform::forward_error(description);
  texts[0] = std::move(*description);
  auto formal = cursor.read<std::uint8_t>("FormalType");
  if (!formal) return platform::forward_error(formal);
  // A logic state above 8 refuses the whole pin, unlike an electrical type out of range, which is
  // replaced further down.
  if (auto checked = check_formal_type(*formal); !checked) return platform::forward_error(checked);
  auto electrical = cursor.read<std::uint8_t>("Electrical");
  if (!electrical) return platform::forward_error(electrical);
  auto conglomerate = cursor.read<std::uint8_t>("PinConglomerate");
  if (!conglomerate) return platform::forward_error(conglomerate);
  auto length = cursor.read<std::int16_t>("PinLength");
  if (!length) return platform::forward_error(length);
  auto x = cursor.read<std::int16_t>("Location.X");
  if (!x) return platform::forward_error(x);
  auto y = cursor.read<std::int16_t>("Location.Y");
  if (!y) return platform::forward_error(y);
  auto color = cursor.read<std::uint32_t>("Color");
  if (!color) return platform::forward_error(color);
  for (std::size_t slot = 1; slot < 6; ++slot) {
    auto text = cursor.pascal_string(kSlotKeys[slot], origin.raw_strings, slot);
    if (!text) return platform::forward_error(text);
    texts[slot] = std::move(*text);
  }

  // A record holding nothing but its type runs through the common parser, which gives the pin the
  // common part of a record with no other keys. The values from the payload are then laid over it.
  RawFields record_only = RawFields::from_pairs({{"RECORD", "2"}});
  auto common = parse_record_common(record_only);
  if (!common) return platform::forward_error(common);
  Pin pin;
  pin.common = std::move(*common);
  pin.common.owner_index = *owner_index;
  pin.common.set_owner_part_id(static_cast<std::int16_t>(*owner_part_id));
  pin.common.set_owner_part_display_mode(static_cast<std::uint8_t>(*display_mode));
  // Bit 5 is kept twice, here and in the pin's own flag below. The encoder reads the pin's own
  // flag, so changing just this one does not alter the written byte.
  pin.common.is_not_accessible = ((*conglomerate >> 5) & 1) != 0;
  pin.common.graphically_locked = false;
  pin.common.force_graphically_locked = true;

  // Bits 0 and 1 hold the orientation and the higher bits hold flags. A byte of 57 (binary
  // 00111001) gives orientation 1, not hidden, name and designator shown, not accessible, and bit
  // 7 clear.
  const std::uint64_t c = *conglomerate;
  pin.orientation = tracked_narrow<std::uint8_t>(static_cast<std::int64_t>(c & 3), true);
  pin.is_hidden = tracked_bool(((c >> 2) & 1) != 0, true);
  pin.show_name = tracked_bool(((c >> 3) & 1) != 0, true);
  pin.show_designator = tracked_bool(((c >> 4) & 1) != 0, true);
  pin.is_not_accessible = tracked_bool(((c >> 5) & 1) != 0, true);
  PinExtras extras;
  // Bit 6 of the payload is not consulted: the flag starts as false, and the encoder writes bit 6
  // from it.
  extras.conglomerate_locked = tracked_bool(false, true);
  pin.owner_index_for_save_additional_list = tracked_bool(((c >> 7) & 1) != 0, true);
  // Electrical types 0 to 7 are kept; a larger number such as 9 becomes 1 instead of failing the
  // pin.
  pin.electrical = tracked_narrow<std::uint8_t>(*electrical <= 7 ? *electrical : 1, true);
  pin.formal_type = tracked_narrow<std::uint8_t>(*formal, true);
  extras.symbol_inner_edge = tracked_integer(symbols[0], true);
  extras.symbol_outer_edge = tracked_integer(symbols[1], true);
  extras.symbol_inner = tracked_integer(symbols[2], true);
  extras.symbol_outer = tracked_integer(symbols[3], true);
  extras.color = tracked_integer(*color, true);
  // Name and designator are null here because the loop assigns them in branches of their own; only
  // the other four pointers are followed.
  TrackedText* extra_slots[6] = {&extras.description, nullptr, nullptr,
                                 &extras.swap_id_pin, &pin.swap_id_part, &extras.default_value};
  for (std::size_t slot = 0; slot < 6; ++slot) {
    TrackedText text = TrackedText::from_text_with_flags(std::move(texts[slot]), true, false, true);
    if (slot == 1) {
      pin.name = std::move(text);
    } else if (slot == 2) {
      pin.designator = std::move(text);
    } else {
      *extra_slots[slot] = std::move(text);
    }
  }
  // The payload holds whole units only, so the fraction is 0. The same coordinate is given twice,
  // as current value and as value as read, which makes the pin start out unedited.
  pin.pin_length = TrackedCoord{SchCoord{*length, 0}, SchCoord{*length, 0}, true};
  pin.location = TrackedPoint{SchPoint{{*x, 0}, {*y, 0}}, SchPoint{{*x, 0}, {*y, 0}}, true};
  extras.binary_origin = std::move(origin);
  // Has to come after the loop over the slots, because extra_slots points into the local extras
  // that is moved away here.
  pin.set_extras(std::move(extras));
  pin.from_record = true;
  pin.from_binary_record = true;
  return pin;
}

SchResult<std::string> encode_binary_pin(const Pin& pin) {
  std::string out;
  if (auto room = reserve_items(out, 64, "encode_binary_pin/out"); !room) return platform::forward_error(room);
  out.push_back(2);
  const RecordCommon& common = pin.common;
  if (common.owner_index < INT32_MIN || common.owner_index > INT32_MAX) {
    return std::unexpected(pin_value_error("OwnerIndex", "value must fit a signed 32-bit field"));
  }
  core::append_le(out, static_cast<std::int32_t>(common.owner_index));
  // A pin without a part id is written as -1, and one without a display mode as 0, because the
  // layout has no way to leave a field out.
  const std::int64_t part = common.owner_part_id().value_or(-1);
  if (part < -32768 || part > 32767) {
    return std::unexpected(pin_value_error("OwnerPartId", "value must fit a signed 16-bit field"));
  }
  core::append_le(out, static_cast<std::int16_t>(part));
  const std::uint64_t mode = common.owner_part_display_mode().value_or(0);
  if (mode > 255) return std::unexpected(pin_value_error("OwnerPartDisplayMode", "value must fit an unsigned byte"));
  out.push_back(static_cast<char>(mode));
  const PinExtras& extras = pin.extras();
  // Same order as kSymbolKeys in the decoder: both edges first, then inner and outer.
  for (const TrackedInteger* symbol :
       {&extras.symbol_inner_edge, &extras.symbol_outer_edge, &extras.symbol_inner, &extras.symbol_outer}) {
    out.push_back(static_cast<char>(symbol->value & 0xFF));
  }
  if (auto r = write_pin_pascal_string(pin, 0, out); !r) return platform::forward_error(r);
  out.push_back(static_cast<char>(pin.formal_type.value & 0xFF));
  out.push_back(static_cast<char>(pin.electrical.value & 0xFF));
  // Puts the byte together as the decoder takes it apart: orientation 1 with name, designator and
  // not accessible set gives 1 + 8 + 16 + 32 = 57. Orientation is not masked, so it must be 0 to
  // 3; a 4 would land on the hidden bit.
  const std::uint64_t conglomerate = pin.orientation.value | (std::uint64_t{pin.is_hidden.value} << 2) |
                                     (std::uint64_t{pin.show_name.value} << 3) |
                                     (std::uint64_t{pin.show_designator.value} << 4) |
                                     (std::uint64_t{pin.is_not_accessible.value} << 5) |
                                     (std::uint64_t{extras.conglomerate_locked.value} << 6) |
                                     (std::uint64_t{pin.owner_index_for_save_additional_list.value} << 7);
  out.push_back(static_cast<char>(conglomerate & 0xFF));
  struct Coordinate {
    std::string_view key;
    const SchCoord* coord;
  };
  for (const Coordinate& c : {Coordinate{"PinLength", &pin.pin_length.value}, Coordinate{"Location.X", &pin.location.value.x},
                              Coordinate{"Location.Y", &pin.location.value.y}}) {
    // A fraction counts 100000 to the unit and may exceed one unit, so it is folded in before the
    // range check. Whole 10 with fraction 250000 gives 1250000 and is written as 12; the remainder
    // is dropped, toward zero for negative values too. The 128-bit type keeps the product from
    // overflowing.
    const __int128 combined = static_cast<__int128>(c.coord->whole) * 100000 + c.coord->fraction;
    const __int128 whole = combined / 100000;
    if (whole < -32768 || whole > 32767) {
      return std::unexpected(pin_value_error(c.key, "combined coordinate must fit a signed 16-bit field"));
    }
    core::append_le(out, static_cast<std::int16_t>(whole));
  }
  // The tracked color is signed and wider than the field, so both ends are checked before the
  // cast, which would otherwise wrap -1 to 4294967295.
  if (extras.color.value < 0 || extras.color.value > 4294967295LL) {
    return std::unexpected(pin_value_error("Color", "value must fit an unsigned 32-bit field"));
  }
  core::append_le(out, static_cast<std::uint32_t>(extras.color.value));
  for (std::size_t slot = 1; slot < 6; ++slot) {
    if (auto r = write_pin_pascal_string(pin, slot, out); !r) return platform::forward_error(r);
  }
  return out;
}

}  // namespace norvex::sch
