/*
 * Decodes the six subrecords of a Pad record and writes an edited Pad back over the same bytes.
 * Both decode entry points go through decode_pad, which keeps the spans and offsets of the
 * subrecords in PadSource and reads geometry and layer flags from them.
 * serialize_source_backed_pad relies on those spans: it copies the old record into a new string,
 * makes room where the main or by-layer payload must change length, and only then writes the
 * fields at their offsets. Edited flags are found by comparing layer_flags with
 * source_layer_flags, so the latter must stay as decoded.
 */
#include "pcb/primitives/pad.hpp"

#include <fmt/format.h>

#include <limits>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/windows_1252.hpp"
#include "pcb/primitives/frame_checks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

namespace {

// Byte positions inside the by-layer payload: 32 one-byte shapes at 532, 32 radii at 564, 32 flags
// at 596 and the tail at 628, each block ending where the next starts.
constexpr std::size_t kByLayerFlagsAt = 596;
constexpr std::size_t kByLayerTailAt = 628;
constexpr std::size_t kByLayerAlternateShapeAt = 532;
constexpr std::size_t kByLayerCornerRadiusAt = 564;
constexpr std::size_t kInnerLayers = 29;

PcbError pad_error(PcbErrorKind kind, const PadPrimitive& pad, std::string_view message) {
  return make_pcb_error(kind, pad_serialize_context(pad), message);
}

PcbResult<PadPrimitive> decode_pad(const PrimitiveFrame& frame, const PcbErrorContext& base) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::Pad, "physical primitive is not a Pad", "", "", false};
  // Only the kind is checked here. The payload names are empty because a Pad with too few
  // subrecords is not refused; it decodes from what is present.
  if (frame.kind != PrimitiveKind::Pad) {
    if (auto checked = check_primitive_frame(frame, base, kNames); !checked) {
      return platform::forward_error(checked);
    }
  }
  const std::string_view record = frame.bytes;
  PadPrimitive pad;
  PadSource& source = pad.source;
  source.record = record;
  source.byte_offset = frame.offset;
  // Until the walk finds these subrecords, their offsets point at the record's end, where a
  // missing payload has no bytes.
  source.payload_offset = record.size();
  source.by_layer_offset = record.size();

  // Subrecords follow one another from byte 1, each length clamped to what remains.
  std::size_t pos = 1;
  for (std::size_t i = 0; i < 6; ++i) {
    // Four bytes must remain for the length prefix. The test on pos comes first so that the
    // subtraction cannot wrap.
    if (i >= frame.subrecord_count || pos > record.size() || record.size() - pos < 4) break;
    const std::size_t declared = core::load_le<std::uint32_t>(record.data() + pos);
    const std::size_t left = record.size() - pos - 4;
    // With an 11-byte record, pos 1 leaves 6 payload bytes, so a declared length of 10 is cut to
    // 6; pos then becomes 11 and the next pass stops.
    const std::string_view payload = record.substr(pos + 4, declared < left ? declared : left);
    if (i < 4) {
      source.leading_payloads[i] = payload;
    } else if (i == 4) {
      source.payload = payload;
      source.payload_offset = pos + 4;
    } else {
      source.by_layer_payload = payload;
      source.by_layer_offset = pos + 4;
      source.has_by_layer_subrecord = true;
    }
    pos += 4 + payload.size();
  }

  // A designator announced longer than its subrecord is cut at the subrecord's end, so that it
  // never takes bytes of the subrecords after it.
  if (const std::string_view first = source.leading_payloads[0]; !first.empty()) {
    // With a 4-byte subrecord whose first byte is 10, taken is 3 and designator_rest is empty;
    // with a first byte of 2, one byte is left over.
    const std::size_t announced = static_cast<std::uint8_t>(first[0]);
    const std::size_t taken = announced < first.size() - 1 ? announced : first.size() - 1;
    source.designator = first.substr(1, taken);
    source.designator_rest = first.substr(1 + taken);
  }

  const PaddedPayload<49> p(source.payload);
  pad.header = decode_primitive_header(p.view());
  pad.x = p.at<std::int32_t>(13);
  pad.y = p.at<std::int32_t>(17);
  pad.top_width = p.at<std::int32_t>(21);
  pad.top_height = p.at<std::int32_t>(25);
  pad.middle_width = p.at<std::int32_t>(29);
  pad.middle_height = p.at<std::int32_t>(33);
  pad.bottom_width = p.at<std::int32_t>(37);
  pad.bottom_height = p.at<std::int32_t>(41);
  pad.drill_size = p.at<std::int32_t>(45);
  pad.source_layer_flags = read_pad_layer_flags(source.by_layer_payload);
  // Both copies start equal, which is how the serializer recognises untouched flags and leaves the
  // by-layer bytes alone.
  pad.layer_flags = pad.source_layer_flags;
  return pad;
}

// Byte 50 holds the middle shape, and it is read only when bytes 49 to 51 are all present. A
// shorter payload or a stored 0 gives 1.
std::uint8_t inner_shape_from_main(std::string_view main) {
  if (main.size() <= 51) return 1;
  const auto stored = static_cast<std::uint8_t>(main[50]);
  return stored == 0 ? 1 : stored;
}

// The 596 leading bytes of a by-layer payload for a Pad whose record has none: the inner
// layers take the middle size and shape, and every layer the plain alternate shape.
void append_synthesized_by_layer(std::string& out, const PadPrimitive& pad) {
  const std::size_t start = out.size();
  out.append(kPadByLayerPayload, '\0');
  char* p = out.data() + start;
  const std::uint8_t inner_shape = inner_shape_from_main(pad.source.payload);
  for (std::size_t i = 0; i < kInnerLayers; ++i) {
    core::store_le<std::int32_t>(p + 4 * i, pad.middle_width);
    core::store_le<std::int32_t>(p + 116 + 4 * i, pad.middle_height);
    p[232 + i] = static_cast<char>(inner_shape);
  }
  for (std::size_t i = 0; i < kPadLayerFlagCount; ++i) p[kByLayerAlternateShapeAt + i] = 1;
}

void append_layer_flags(std::string& out, const PadLayerFlags& flags) {
  for (bool flag : flags) out.push_back(flag ? 1 : 0);
}

// The tail after the layer flags, built from the 596 leading bytes just written.
void append_by_layer_tail(std::string& out, std::size_t by_layer_start, const PadPrimitive& pad) {
  const std::string_view main = pad.source.payload;
  // The 23 bytes appended here turn 628 bytes of body and flags into 651. A rounded first layer (9
  // at byte 532) gives shape 9 and its own radius byte; otherwise the shape comes from main byte
  // 49, or is 1 when that payload is under 52 bytes, and the radius is 50.
  const bool rounded = static_cast<std::uint8_t>(out[by_layer_start + kByLayerAlternateShapeAt]) == 9;
  std::uint8_t shape = 1;
  if (rounded) {
    shape = 9;
  } else if (main.size() >= 52) {
    shape = static_cast<std::uint8_t>(main[49]);
  }
  const std::uint16_t corner =
      rounded ? static_cast<std::uint8_t>(out[by_layer_start + kByLayerCornerRadiusAt]) : std::uint16_t{50};
  core::append_le<std::uint32_t>(out, 1);
  core::append_le<std::uint32_t>(out, 15);
  core::append_le<std::uint16_t>(out, 4);
  core::append_le<std::uint16_t>(out, 384);
  out.push_back(static_cast<char>(shape));
  core::append_le<std::int32_t>(out, pad.top_width);
  core::append_le<std::int32_t>(out, pad.top_height);
  core::append_le<std::uint16_t>(out, corner);
}

}  // namespace

std::string PadPrimitive::designator() const { return core::decode_windows_1252(source.designator); }

PcbResult<PadPrimitive> decode_pad_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                             std::uint64_t record_index) {
  PcbErrorContext base = context;
  base.record_index = record_index;
  return decode_pad(frame, base);
}

PcbResult<PadPrimitive> decode_pad_for_extraction(const PrimitiveFrame& frame) {
  return decode_pad(frame, PcbErrorContext{});
}

PadLayerFlags read_pad_layer_flags(std::string_view by_layer_payload) {
  PadLayerFlags flags{};
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const std::size_t at = kByLayerFlagsAt + i;
    // Any non-zero byte counts as set, so an edit of one flag rewrites all 32 as plain 0 or 1.
    flags[i] = at < by_layer_payload.size() && by_layer_payload[at] != 0;
  }
  return flags;
}

PcbErrorContext pad_serialize_context(const PadPrimitive& pad) {
  return source_backed_context(PrimitiveKind::Pad, pad.source.byte_offset);
}

PcbStatus require_pad_payload_field(const PadPrimitive& pad, std::size_t required_length, std::string_view field) {
  if (pad.source.payload.size() >= required_length) return {};
  PcbErrorContext context = pad_serialize_context(pad);
  context.field = std::string(field);
  return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                        fmt::format("Pad payload lacks complete {} storage", field)));
}

// The layer is tested before the header is touched, so a refused layer leaves the Pad unchanged.
PcbStatus pad_legacy_layer(PadPrimitive& pad, PcbLayer layer) {
  if (!has_legacy_layer_byte(layer)) {
    PcbErrorContext context = pad_serialize_context(pad);
    context.field = "legacy_layer";
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), "legacy Pad layer has no serialized byte"));
  }
  pad.header.layer = layer;
  return {};
}

PcbResult<std::string> serialize_source_backed_pad(const PadPrimitive& pad) {
  const PadSource& source = pad.source;
  const std::string_view record = source.record;
  const std::size_t old_by_layer = source.by_layer_payload.size();
  const bool flags_changed = pad.layer_flags != pad.source_layer_flags;

  std::size_t new_by_layer = old_by_layer;
  if (flags_changed) {
    // A by-layer subrecord of length zero is accepted, since its prefix exists and can be
    // replaced; a record without the subrecord has no place for the new length.
    if (!source.has_by_layer_subrecord || source.by_layer_offset < 4) {
      return std::unexpected(pad_error(PcbErrorKind::Invariant, pad, "Pad by-layer payload has no length prefix"));
    }
    // Three forms grow to 651 bytes: no body at all, a body without flags (596), and a body with
    // flags but no tail (628). Longer payloads keep their length, since only their 32 flag bytes
    // are replaced.
    if (old_by_layer == 0 || old_by_layer == kPadByLayerPayload || old_by_layer == kByLayerTailAt) {
      new_by_layer = kPadByLayerPayloadWithFlags;
    } else if (old_by_layer < kByLayerTailAt) {
      // No rule says how a by-layer payload of another short length takes the flags; refusing
      // it keeps the record from being read past its end or overwritten.
      return std::unexpected(
          pad_error(PcbErrorKind::InvalidValue, pad,
                    fmt::format("Pad by-layer payload of {} bytes cannot hold edited layer flags", old_by_layer)));
    }
  }
  if (new_by_layer > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(
        pad_error(PcbErrorKind::InvalidValue, pad, "serialized Pad by-layer payload exceeds uint32"));
  }
  // v7_layer_id needs bytes 114 to 117, so a payload that stops exactly at 114 is grown; other
  // lengths are left as they are.
  const bool grow_main = pad.v7_layer_id && source.payload.size() == kPadMainPayloadWithoutLayerId;
  if (grow_main && source.payload_offset > record.size()) {
    return std::unexpected(pad_error(PcbErrorKind::Invariant, pad, "Pad main offset overflowed"));
  }
  // The by-layer payload is the record's last subrecord: the new length replaces its bytes.
  const std::size_t new_length = record.size() - old_by_layer + new_by_layer + (grow_main ? 4 : 0);
  if (new_length < record.size() - old_by_layer) {
    return std::unexpected(pad_error(PcbErrorKind::InvalidValue, pad, "serialized Pad length overflowed usize"));
  }
  std::string out;
  if (!platform::try_reserve(out, new_length)) {
    return std::unexpected(pad_error(PcbErrorKind::InvalidValue, pad,
                                     fmt::format("could not reserve {} bytes for serialized Pad", new_length)));
  }

  std::size_t copied = 0;
  if (grow_main) {
    // Four zero bytes for the saved layer identity, and a main length that counts them.
    const std::size_t main_end = source.payload_offset + kPadMainPayloadWithoutLayerId;
    out.append(record.substr(0, main_end));
    out.append(4, '\0');
    // payload_offset still holds in the output because everything before it is copied without a
    // change in length.
    core::store_le<std::uint32_t>(out.data() + source.payload_offset - 4, kPadMainPayload);
    copied = main_end;
  }
  if (flags_changed) {
    // by_layer_offset counts in the source record, not in out, which may already be 4 bytes
    // longer. copied is likewise a source position, so the main payload is not copied twice.
    const std::size_t prefix_at = source.by_layer_offset - 4;
    out.append(record.substr(copied, prefix_at - copied));
    core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(new_by_layer));
    const std::size_t by_layer_start = out.size();
    if (old_by_layer == 0) {
      append_synthesized_by_layer(out, pad);
    } else {
      out.append(source.by_layer_payload.substr(0, kPadByLayerPayload));
    }
    append_layer_flags(out, pad.layer_flags);
    if (old_by_layer > kByLayerTailAt) {
      out.append(source.by_layer_payload.substr(kByLayerTailAt));
    } else {
      append_by_layer_tail(out, by_layer_start, pad);
    }
  } else {
    out.append(record.substr(copied));
  }

  // Fields go in last, over the finished framing: writing the layer identity at 114 needs the four
  // bytes added above.
  auto layer_byte = serialized_layer_byte(pad.header.layer, PrimitiveKind::Pad, source.byte_offset);
  if (!layer_byte) return platform::forward_error(layer_byte);
  SourceFieldList fields;
  fields.add<std::uint8_t>(0, *layer_byte);
  fields.add<std::uint16_t>(3, pad.header.stored_net_index());
  fields.add<std::uint16_t>(7, pad.header.component_index);
  // Decoding sets neither optional, so without an edit the stored rotation and layer identity
  // bytes stay as copied.
  if (pad.rotation) fields.add<double>(52, *pad.rotation);
  if (pad.v7_layer_id) fields.add<std::uint32_t>(114, *pad.v7_layer_id);
  fields.add<std::int32_t>(13, pad.x);
  fields.add<std::int32_t>(17, pad.y);
  fields.add<std::int32_t>(21, pad.top_width);
  fields.add<std::int32_t>(25, pad.top_height);
  fields.add<std::int32_t>(29, pad.middle_width);
  fields.add<std::int32_t>(33, pad.middle_height);
  fields.add<std::int32_t>(37, pad.bottom_width);
  fields.add<std::int32_t>(41, pad.bottom_height);
  fields.add<std::int32_t>(45, pad.drill_size);
  if (auto written =
          write_source_fields(out, source.payload_offset, PrimitiveKind::Pad, source.byte_offset, fields.fields());
      !written) {
    return platform::forward_error(written);
  }
  return out;
}

}  // namespace norvex::pcb::primitives
