/*
 * Builds a complete Pad record from a SourceFreePad, with no earlier record to copy from.
 * validate_source_free_pad is the gate: it checks the input, resolves the top, middle and bottom
 * sizes and returns them in a ValidatedPad. authored_pad_record_size validates and then adds up
 * the subrecord lengths; write_source_free_pad asks for that size first and fills the payloads
 * from the validated values. Sizing and writing share the same length helpers, so the two stay in
 * step. A payload's length decides which fields it can hold, so adding a field may call for a
 * longer form.
 */
#include "pcb/primitives/pad_authoring.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/bytes.hpp"
#include "pcb/primitives/authored_storage.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

namespace {

constexpr std::uint32_t kI32Max = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

std::unexpected<PcbError> pad_failure(std::string_view message) { return std::unexpected(pad_authoring_error(message)); }

// The hole tolerance rule: 2^31 - 1 reads back as "no tolerance", larger values do not fit.
PcbResult<std::int32_t> tolerance_value(std::uint32_t value, std::string_view which) {
  if (value < kI32Max) return static_cast<std::int32_t>(value);
  return pad_failure(fmt::format("source-free Pad {} hole tolerance {}", which,
                          value == kI32Max ? "collides with the unset sentinel" : "does not fit signed i32 storage"));
}

// Whether the record needs a by-layer payload, and which one.
std::size_t by_layer_length(const SourceFreePad& pad, bool rounded) {
  // The local stack is tested first, so a rounded Pad with a stack gets 596 bytes and no tail.
  // Without a stack, rounding needs 651, and a drill offset or non-circular hole needs 596. A
  // plain Pad gets 0, which still leaves an empty subrecord in the record.
  if (pad.local_stack) return kPadByLayerPayload;
  if (rounded) return kPadByLayerPayloadWithFlags;
  if (pad.drill_offset_x != 0 || pad.drill_offset_y != 0 || pad.drill_shape != kPadDrillCircular) {
    return kPadByLayerPayload;
  }
  return 0;
}

std::size_t main_payload_length(const SourceFreePad& pad) {
  // The longest need wins: tolerances sit at bytes 162 to 169 and use the 202-byte form, bytes 118
  // and 119 need 120, and the layer identity at 114 already needs 118.
  if (pad.drill_tolerance) return 202;
  if (pad.main_byte_118 || pad.main_byte_119) return 120;
  return kPadMainPayload;
}

// The (mode byte, value) a mask expansion is stored as.
std::pair<std::uint8_t, std::int32_t> stored_mask(const PadMaskExpansion& mask) {
  // Two input modes share stored byte 1: mode 1 with value 500 gives (1, 0) and drops the value,
  // while mode 2 gives (1, 500). Any mode outside 0 to 2 is stored as 2 with its value.
  switch (mask.mode) {
    case 0:
      return {0, 0};
    case 1:
      return {1, 0};
    case 2:
      return {1, mask.value};
    default:
      return {2, mask.value};
  }
}

}  // namespace

// Rounded and Circular both give 1 here. What tells them apart in the record is the 9 that
// write_source_free_pad puts in the by-layer shape bytes, so a rounded Pad must have a by-layer
// payload.
std::uint8_t pad_shape_stored_byte(PadShape shape) {
  switch (shape) {
    case PadShape::Circular:
      return 1;
    case PadShape::Shape1:
      return 2;
    case PadShape::Shape2:
      return 3;
    case PadShape::Rounded:
      return 1;
    case PadShape::Custom:
      return 10;
  }
  return 1;
}

PcbError pad_authoring_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free Pad";
  context.record_type = primitive_object_id(PrimitiveKind::Pad);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

// Without a layer name this checks the base size, where zero and Custom pass. With a name it
// checks a local-stack layer, which must be positive and not Custom. A circular shape needs equal
// sides in both cases: 60 by 60 passes and 60 by 50 fails.
PcbResult<PadLayerSize> check_pad_layer_size(PadLayerSize size, std::optional<std::string_view> layer_name) {
  if (layer_name && size.shape == PadShape::Custom) {
    return pad_failure("source-free local-stack Pad body does not support custom shape");
  }
  const std::string prefix = layer_name ? fmt::format("source-free Pad {} ", *layer_name) : "source-free Pad ";
  if (size.width < 0) return pad_failure(prefix + "width does not fit signed i32 storage");
  if (size.height < 0) return pad_failure(prefix + "height does not fit signed i32 storage");
  if (layer_name) {
    if (size.width == 0) return pad_failure(prefix + "width must be positive");
    if (size.height == 0) return pad_failure(prefix + "height must be positive");
  }
  if (size.shape == PadShape::Circular && size.width != size.height) {
    return pad_failure(layer_name
                    ? fmt::format("source-free circular Pad {} body requires equal width and height", *layer_name)
                    : std::string("source-free circular Pad requires equal width and height"));
  }
  return size;
}

PcbResult<PadCornerRadius> check_pad_corner_radius(const SourceFreePad& pad, PadShape top, PadShape middle,
                                                   PadShape bottom) {
  // With no rounded layer the percentages are not examined, so a leftover 150 does not fail the
  // Pad.
  if (top != PadShape::Rounded && middle != PadShape::Rounded && bottom != PadShape::Rounded) return PadCornerRadius{};
  if (pad.corner_radius_percent > 100) return pad_failure("source-free Pad corner radius percent must be between 0 and 100");
  if (pad.exact_corner_radius_percent) {
    const double exact = *pad.exact_corner_radius_percent;
    // NaN compares false with both bounds, so the range test alone would let it through.
    if (!std::isfinite(exact) || exact < 0 || exact > 100) {
      return pad_failure("source-free Pad exact corner radius percent must be finite and between 0 and 100");
    }
    if (pad.local_stack) return pad_failure("source-free Pad exact corner radius percent is not supported with a local stack");
    const bool top_or_bottom = pad.layer.legacy && (pad.layer.legacy->kind == PcbLayerKind::Top ||
                                                    pad.layer.legacy->kind == PcbLayerKind::Bottom);
    if (!top_or_bottom) return pad_failure("source-free Pad exact corner radius percent requires the Top or Bottom layer");
  }
  return PadCornerRadius{true, pad.corner_radius_percent};
}

PcbResult<ValidatedPad::Tolerance> check_pad_hole_tolerance(const SourceFreePad& pad) {
  if (!pad.drill_tolerance) return ValidatedPad::Tolerance{};
  auto positive = tolerance_value(pad.drill_tolerance->positive, "positive");
  if (!positive) return platform::forward_error(positive);
  auto negative = tolerance_value(pad.drill_tolerance->negative, "negative");
  if (!negative) return platform::forward_error(negative);
  return ValidatedPad::Tolerance{true, *positive, *negative};
}

PcbResult<ValidatedPad> validate_source_free_pad(const SourceFreePad& pad) {
  // Encoding is tried only for its outcome here; sizing and writing encode again and dereference
  // the result on the strength of this check.
  if (!encode_pascal_string(pad.designator)) return pad_failure("source-free Pad designator exceeds 255 PCB code-page bytes");
  auto storage = source_free_layer_storage(pad.layer, PrimitiveKind::Pad);
  if (!storage) return platform::forward_error(storage);
  auto top = check_pad_layer_size({pad.top_width, pad.top_height, pad.top_shape}, std::nullopt);
  if (!top) return platform::forward_error(top);
  if (!std::isfinite(pad.rotation)) return pad_failure("source-free Pad rotation must be finite");
  if (pad.slot_size > kI32Max) return pad_failure("source-free Pad slot size does not fit signed i32 storage");
  // The hole size is stored as i32 like the other sizes; a larger one would read back negative.
  if (pad.drill_size > kI32Max) return pad_failure("source-free Pad hole size does not fit signed i32 storage");
  // The bits are compared, so -0.0 counts as slot geometry and is refused for circular and square
  // holes.
  const bool slot_rotation_zero = std::bit_cast<std::uint64_t>(pad.slot_rotation) == 0;
  switch (pad.drill_shape) {
    case kPadDrillCircular:
      if (pad.slot_size != 0 || !slot_rotation_zero)
        return pad_failure("source-free Pad slot geometry requires Slot hole shape");
      break;
    case kPadDrillSquare:
      if (pad.slot_size != 0 || !slot_rotation_zero)
        return pad_failure("source-free square Pad drill cannot carry slot geometry");
      if (pad.drill_size == 0) return pad_failure("source-free square Pad drill requires a positive hole size");
      break;
    case kPadDrillSlot:
      if (pad.drill_size == 0) return pad_failure("source-free Pad slot requires a positive hole size");
      if (pad.slot_size == 0) return pad_failure("source-free Pad Slot hole shape requires a positive slot size");
      if (pad.slot_size < pad.drill_size)
        return pad_failure("source-free Pad slot size must be greater than or equal to hole size");
      if (!std::isfinite(pad.slot_rotation)) return pad_failure("source-free Pad slot rotation must be finite");
      break;
    default:
      return pad_failure(fmt::format("source-free Pad drill shape {} is unsupported", pad.drill_shape));
  }
  ValidatedPad out;
  out.top = *top;
  // Without a local stack the top size stands for all three layers, so the writer can read middle
  // and bottom without asking.
  out.middle = *top;
  out.bottom = *top;
  if (pad.local_stack) {
    if (pad.top_shape == PadShape::Custom)
      return pad_failure("source-free local-stack Pad does not support a custom base shape");
    // check_pad_layer_size let a zero base size through; with a stack the top must be positive
    // like the other two.
    if (pad.top_width == 0) return pad_failure("source-free Pad top width must be positive");
    if (pad.top_height == 0) return pad_failure("source-free Pad top height must be positive");
    auto middle = check_pad_layer_size(pad.local_stack->middle, "middle");
    if (!middle) return platform::forward_error(middle);
    auto bottom = check_pad_layer_size(pad.local_stack->bottom, "bottom");
    if (!bottom) return platform::forward_error(bottom);
    out.middle = *middle;
    out.bottom = *bottom;
    out.has_local_stack = true;
  }
  // This must follow the stack, since a rounded middle or bottom shape counts even when the top is
  // plain.
  auto corner = check_pad_corner_radius(pad, out.top.shape, out.middle.shape, out.bottom.shape);
  if (!corner) return platform::forward_error(corner);
  auto tolerance = check_pad_hole_tolerance(pad);
  if (!tolerance) return platform::forward_error(tolerance);
  out.drill_tolerance = *tolerance;
  out.v7_layer_id = storage->v7_identity;
  out.legacy_layer_byte = storage->legacy_byte;
  out.slot_size = static_cast<std::int32_t>(pad.slot_size);
  out.has_rounded_shape = corner->has_rounded_shape;
  out.corner_radius_percent = corner->corner_radius_percent;
  return out;
}

PcbResult<std::size_t> authored_pad_record_size(const SourceFreePad& pad) {
  auto validated = validate_source_free_pad(pad);
  if (!validated) return platform::forward_error(validated);
  // Object id, designator subrecord (length, length byte), subrecords 2 to 4 (1, 5 and 1
  // bytes), the main payload and the by-layer subrecord, each subrecord with its length.
  const std::size_t designator = encode_pascal_string(pad.designator)->size();
  // For the designator A1 the encoded string is 3 bytes, and a plain Pad comes to 1 + 7 + 5 + 9 +
  // 5 + 122 + 4 = 153 bytes.
  return 1 + (4 + designator) + (4 + 1) + (4 + 5) + (4 + 1) + (4 + main_payload_length(pad)) +
         (4 + by_layer_length(pad, validated->has_rounded_shape));
}

// The prefix counts the bytes after it, not itself. The largest payload that write_source_free_pad
// passes is 651 bytes, far inside the 32-bit length.
void append_subrecord(std::string& record, std::string_view bytes) {
  core::append_le<std::uint32_t>(record, static_cast<std::uint32_t>(bytes.size()));
  record.append(bytes);
}

PcbResult<std::string> write_source_free_pad(const SourceFreePad& pad) {
  auto size = authored_pad_record_size(pad);
  if (!size) return platform::forward_error(size);
  // The dereference needs no check: authored_pad_record_size has just succeeded, and it validates
  // the same pad first.
  const ValidatedPad v = *validate_source_free_pad(pad);

  std::string main(main_payload_length(pad), '\0');
  char* m = main.data();
  m[0] = static_cast<char>(v.legacy_layer_byte);
  // Bits 2 and 3 are set in every authored Pad; flags1_bit7 turns 0x0C into 0x8C.
  m[1] = static_cast<char>(0x0C | (pad.flags1_bit7 ? 0x80 : 0));
  m[2] = static_cast<char>(pad.flags2);
  // These ten bytes cover the net index at 3 and the component index at 7, which both become
  // 0xFFFF.
  for (std::size_t i = 3; i < 13; ++i) m[i] = static_cast<char>(0xFF);
  core::store_le<std::int32_t>(m + 13, pad.x);
  core::store_le<std::int32_t>(m + 17, pad.y);
  core::store_le<std::int32_t>(m + 21, v.top.width);
  core::store_le<std::int32_t>(m + 25, v.top.height);
  core::store_le<std::int32_t>(m + 29, v.middle.width);
  core::store_le<std::int32_t>(m + 33, v.middle.height);
  core::store_le<std::int32_t>(m + 37, v.bottom.width);
  core::store_le<std::int32_t>(m + 41, v.bottom.height);
  // Validation capped drill_size at 2147483647, so decode_pad reads the same number back as
  // signed.
  core::store_le<std::uint32_t>(m + 45, pad.drill_size);
  m[49] = static_cast<char>(pad_shape_stored_byte(v.top.shape));
  m[50] = static_cast<char>(pad_shape_stored_byte(v.middle.shape));
  m[51] = static_cast<char>(pad_shape_stored_byte(v.bottom.shape));
  core::store_le<double>(m + 52, pad.rotation);
  m[60] = static_cast<char>(pad.main_byte_60);
  m[62] = v.has_local_stack ? 1 : 0;
  m[67] = 1;
  core::store_le<std::uint16_t>(m + 72, 4);
  const auto [paste_mode, paste_value] = stored_mask(pad.paste_mask);
  const auto [solder_mode, solder_value] = stored_mask(pad.solder_mask);
  core::store_le<std::int32_t>(m + 86, paste_value);
  core::store_le<std::int32_t>(m + 90, solder_value);
  m[101] = static_cast<char>(paste_mode);
  m[102] = static_cast<char>(solder_mode);
  core::store_le<std::uint32_t>(m + 114, v.v7_layer_id);
  if (main.size() > 118) {
    m[118] = pad.main_byte_118 ? 1 : 0;
    m[119] = pad.main_byte_119 ? 1 : 0;
  }
  // present is set only when drill_tolerance exists, which is also what picks the 202-byte
  // payload, so bytes 162 to 169 are there to write.
  if (v.drill_tolerance.present) {
    core::store_le<std::int32_t>(m + 162, v.drill_tolerance.positive);
    core::store_le<std::int32_t>(m + 166, v.drill_tolerance.negative);
  }

  std::string by_layer(by_layer_length(pad, v.has_rounded_shape), '\0');
  if (!by_layer.empty()) {
    char* b = by_layer.data();
    for (std::size_t i = 0; i < 29; ++i) {
      core::store_le<std::int32_t>(b + 4 * i, v.middle.width);
      core::store_le<std::int32_t>(b + 116 + 4 * i, v.middle.height);
      b[232 + i] = static_cast<char>(pad_shape_stored_byte(v.middle.shape));
    }
    b[262] = static_cast<char>(pad.drill_shape);
    core::store_le<std::int32_t>(b + 263, v.slot_size);
    core::store_le<double>(b + 267, pad.slot_rotation);
    // Entry 0 is the top layer, 1 to 30 the inner layers, 31 the bottom layer.
    for (std::size_t layer = 0; layer < 32; ++layer) {
      core::store_le<std::int32_t>(b + 275 + 4 * layer, pad.drill_offset_x);
      core::store_le<std::int32_t>(b + 403 + 4 * layer, pad.drill_offset_y);
      const PadLayerSize& size = layer == 0 ? v.top : layer == 31 ? v.bottom : v.middle;
      // A rounded layer at 25 percent stores 9 and 25; other shapes store their own byte and a
      // radius of 0.
      const bool rounded = size.shape == PadShape::Rounded;
      b[532 + layer] = static_cast<char>(rounded ? 9 : pad_shape_stored_byte(size.shape));
      b[564 + layer] = static_cast<char>(rounded ? v.corner_radius_percent : 0);
    }
    // The 23 tail bytes have the layout that append_by_layer_tail in pad.cpp writes.
    // by_layer_length picks this form only without a local stack, so one top size describes the
    // Pad.
    if (by_layer.size() == kPadByLayerPayloadWithFlags) {
      char* tail = b + 628;  // after 32 zero layer flags
      core::store_le<std::uint32_t>(tail, 1);
      core::store_le<std::uint32_t>(tail + 4, 15);
      core::store_le<std::uint16_t>(tail + 8, 4);
      core::store_le<std::uint16_t>(tail + 10, 384);
      tail[12] = 9;
      core::store_le<std::int32_t>(tail + 13, v.top.width);
      core::store_le<std::int32_t>(tail + 17, v.top.height);
      core::store_le<std::uint16_t>(tail + 21, v.corner_radius_percent);
    }
  }

  std::string record;
  if (!platform::try_reserve(record, *size)) return pad_failure("could not reserve Pad record");
  record.push_back(static_cast<char>(primitive_object_id(PrimitiveKind::Pad)));
  append_subrecord(record, *encode_pascal_string(pad.designator));
  // The explicit length keeps the zero byte; built from the bare literal, the view would be empty.
  append_subrecord(record, std::string_view("\0", 1));
  append_subrecord(record, "\x04|&|0");
  append_subrecord(record, std::string_view("\0", 1));
  append_subrecord(record, main);
  // An empty by_layer still writes its zero length prefix, giving the record the six subrecords
  // decode_pad walks and a prefix that later flag edits can replace.
  append_subrecord(record, by_layer);
  return record;
}

}  // namespace norvex::pcb::primitives
