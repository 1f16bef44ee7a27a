/*
 * Decodes a framed Fill into corners and a rotation, and writes such a Fill back over the record
 * it came from. Decoding runs the shared frame check first, then reads fixed offsets of the main
 * payload. Serializing gathers the fields with their offsets and hands them to
 * serialize_source_record together with the kept source, so it needs the source that decoding
 * filled in.
 */
#include "pcb/primitives/fill.hpp"

#include "pcb/primitives/frame_checks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

PcbResult<FillPrimitive> decode_fill_primitive(const PrimitiveFrame& frame) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::Fill, "physical primitive is not a Fill",
                                          "framed Fill lost its required main subrecord", "fill_main_payload", true};
  // The check must pass before the payload is taken: it guarantees a subrecord and the five bytes
  // that come before the payload.
  if (auto checked = check_primitive_frame(frame, PcbErrorContext{}, kNames); !checked) {
    return platform::forward_error(checked);
  }
  FillPrimitive fill;
  fill.source = PrimitiveSource{frame.bytes, first_subrecord_payload(frame.bytes), 5, frame.offset};
  // The last field read is the double at 29, which ends at byte 37.
  const PaddedPayload<37> p(fill.source.payload);
  fill.header = decode_primitive_header(p.view());
  fill.corner1_x = p.at<std::int32_t>(13);
  fill.corner1_y = p.at<std::int32_t>(17);
  fill.corner2_x = p.at<std::int32_t>(21);
  fill.corner2_y = p.at<std::int32_t>(25);
  fill.rotation = p.at<double>(29);
  return fill;
}

PcbErrorContext fill_serialize_context(const FillPrimitive& fill) {
  return source_backed_context(PrimitiveKind::Fill, fill.source.byte_offset);
}

PcbStatus fill_legacy_layer(FillPrimitive& fill, PcbLayer layer) {
  return legacy_layer_byte_required(fill.header, layer, fill_serialize_context(fill));
}

PcbResult<std::string> serialize_source_backed_fill(const FillPrimitive& fill) {
  auto layer_byte = serialized_layer_byte(fill.header.layer, PrimitiveKind::Fill, fill.source.byte_offset);
  if (!layer_byte) return platform::forward_error(layer_byte);
  SourceFieldList fields;
  fields.add_header(fill.header, *layer_byte);
  fields.add<std::int32_t>(13, fill.corner1_x);
  fields.add<std::int32_t>(17, fill.corner1_y);
  fields.add<std::int32_t>(21, fill.corner2_x);
  fields.add<std::int32_t>(25, fill.corner2_y);
  // The rotation's bit pattern is written: +0.0 fits a record too short for it, -0.0 does not.
  fields.add<double>(29, fill.rotation);
  // decode_fill_primitive leaves these four optionals unset, so a Fill that nobody edits does not
  // add them.
  if (fill.stored_u32_at_37) fields.add<std::uint32_t>(37, *fill.stored_u32_at_37);
  if (fill.stored_u8_at_41) fields.add<std::uint8_t>(41, *fill.stored_u8_at_41);
  if (fill.v7_layer_id) fields.add<std::uint32_t>(42, *fill.v7_layer_id);
  if (fill.stored_u8_at_46) fields.add<std::uint8_t>(46, *fill.stored_u8_at_46);
  return serialize_source_record(fill.source, PrimitiveKind::Fill, fields.fields());
}

}  // namespace norvex::pcb::primitives
