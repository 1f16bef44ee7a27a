/*
 * Converts the text settings of a pin's name and designator to and from bytes. Each side is one
 * flags byte followed by only the fields its bits announce, so writer and reader must agree on
 * bits and field order. The name side is encoded before the designator side, and decoding an entry
 * means passing one cursor through both in that order.
 */
#include "sch/pins/pin_text_data.hpp"

#include <string>

#include "core/bytes.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

constexpr std::uint8_t kPositionBit = 0x01;
constexpr std::uint8_t kFontBit = 0x10;

// Reads a little-endian value at the cursor, the missing bytes as 0, and moves the cursor by
// the value's full width.
template <class T>
T take_le(std::string_view bytes, std::size_t& cursor) {
  const T value = core::read_le_zero_padded<T>(bytes, cursor);
  // Stops at SIZE_MAX, since a wrapped cursor would point back into the data.
  cursor = cursor > SIZE_MAX - sizeof(T) ? SIZE_MAX : cursor + sizeof(T);
  return value;
}

}  // namespace

SchError pin_text_data_error(std::string_view field, std::string_view reason) {
  return invalid_value_error("write PinTextData", field, reason);
}

SchResult<void> write_pin_text_side(std::string& out, const PinTextSide& side) {
  // Color is stored only inside the font block, so without a font id it would be silently lost.
  if (side.color && !side.font_id) {
    return std::unexpected(pin_text_data_error("color", "requires a custom font id"));
  }
  std::uint8_t flags = side.font_id ? kFontBit : 0;
  if (side.position) {
    // Rotation 3 with anchor 1 gives 0x01 | 0x02 | 0x0C = 0x0F, or 0x1F with a font id.
    flags |= kPositionBit | static_cast<std::uint8_t>((side.position->rotation_anchor & 1) << 1) |
             static_cast<std::uint8_t>((side.position->rotation & 3) << 2);
  }
  out.push_back(static_cast<char>(flags));
  if (side.position) core::append_le(out, static_cast<std::int32_t>(side.position->margin_units));
  if (side.font_id) {
    core::append_le(out, static_cast<std::uint16_t>(*side.font_id));
    core::append_le<std::uint32_t>(out, side.color.value_or(0));
  }
  return {};
}

SchResult<std::string> encode_pin_text_data(const PinTextDataEntry& entry) {
  std::string out;
  // Each side takes at most 1 + 4 + 2 + 4 = 11 bytes.
  if (auto room = reserve_items(out, 22, "encode_pin_text_data/out"); !room) return platform::forward_error(room);
  if (auto r = write_pin_text_side(out, entry.name); !r) return platform::forward_error(r);
  if (auto r = write_pin_text_side(out, entry.designator); !r) return platform::forward_error(r);
  return out;
}

PinTextSide read_pin_text_side(std::string_view bytes, std::size_t& cursor) {
  // 0xFF sets both tested bits, so a side past the end comes back with rotation 3, anchor 1 and
  // zero margin, font id and color, not empty.
  const std::uint8_t flags = cursor < bytes.size() ? static_cast<std::uint8_t>(bytes[cursor]) : 0xFF;
  cursor = cursor == SIZE_MAX ? cursor : cursor + 1;
  PinTextSide side;
  if (flags & kPositionBit) {
    PinTextPosition position;
    position.rotation = static_cast<std::uint8_t>((flags >> 2) & 3);
    position.rotation_anchor = static_cast<std::uint8_t>((flags >> 1) & 1);
    position.margin_units = take_le<std::int32_t>(bytes, cursor);
    side.position = position;
  }
  if (flags & kFontBit) {
    side.font_id = take_le<std::int16_t>(bytes, cursor);
    side.color = take_le<std::uint32_t>(bytes, cursor);
  }
  return side;
}

SchResult<AuxiliaryRow> next_pin_text_data_aux_row(const PinTextDataRow& row) {
  if (row.pin_index >= 0x80000000ULL) {
    return std::unexpected(
        pin_text_data_error("Name", "PinTextData pin index exceeds signed 32-bit width"));
  }
  auto data = encode_pin_text_data(row.entry);
  if (!data) return platform::forward_error(data);
  return AuxiliaryRow{std::to_string(row.pin_index), std::move(*data), row.stored_bytes};
}

}  // namespace norvex::sch
