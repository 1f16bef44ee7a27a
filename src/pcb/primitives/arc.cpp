/*
 * Reads an Arc's fields from fixed payload offsets and writes them back into the record they came
 * from. Decoding keeps the source record beside the fields; serializing gathers offsets and values
 * in a list and hands it over with that source. The offsets in both directions must agree, or an
 * unedited Arc would change on writing.
 */
#include "pcb/primitives/arc.hpp"

#include "pcb/primitives/frame_checks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

PcbResult<ArcPrimitive> decode_arc_primitive(const PrimitiveFrame& frame) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::Arc, "physical primitive is not an Arc",
                                          "framed Arc lost its required main subrecord", "arc_main_payload", true};
  if (auto checked = check_primitive_frame(frame, PcbErrorContext{}, kNames); !checked) {
    return platform::forward_error(checked);
  }
  // The optional stored fields stay empty here, even where the payload holds bytes for them.
  ArcPrimitive arc;
  arc.source = PrimitiveSource{frame.bytes, first_subrecord_payload(frame.bytes), 5, frame.offset};
  // 45 covers the last field read here, the i32 at 41 (41 + 4); reading further needs a larger
  // size.
  const PaddedPayload<45> p(arc.source.payload);
  arc.header = decode_primitive_header(p.view());
  arc.center_x = p.at<std::int32_t>(13);
  arc.center_y = p.at<std::int32_t>(17);
  arc.radius = p.at<std::int32_t>(21);
  arc.start_angle = p.at<double>(25);
  arc.end_angle = p.at<double>(33);
  arc.width = p.at<std::int32_t>(41);
  return arc;
}

PcbErrorContext arc_serialize_context(const ArcPrimitive& arc) {
  return source_backed_context(PrimitiveKind::Arc, arc.source.byte_offset);
}

PcbStatus arc_legacy_layer(ArcPrimitive& arc, PcbLayer layer) {
  return legacy_layer_byte_required(arc.header, layer, arc_serialize_context(arc));
}

PcbResult<std::string> serialize_source_backed_arc(const ArcPrimitive& arc) {
  // The layer is turned into its byte first, since this can fail and the header fields need the
  // result.
  auto layer_byte = serialized_layer_byte(arc.header.layer, PrimitiveKind::Arc, arc.source.byte_offset);
  if (!layer_byte) return platform::forward_error(layer_byte);
  SourceFieldList fields;
  fields.add_header(arc.header, *layer_byte);
  fields.add<std::int32_t>(13, arc.center_x);
  fields.add<std::int32_t>(17, arc.center_y);
  fields.add<std::int32_t>(21, arc.radius);
  fields.add<double>(25, arc.start_angle);
  fields.add<double>(33, arc.end_angle);
  fields.add<std::int32_t>(41, arc.width);
  // An empty optional adds no field, so an Arc saved without setting them lists nothing from 45
  // on. The fields adjoin: 45 + 2 = 47, 47 + 4 = 51, 51 + 1 = 52, 52 + 4 = 56.
  if (arc.stored_u16_at_45) fields.add<std::uint16_t>(45, *arc.stored_u16_at_45);
  if (arc.stored_u32_at_47) fields.add<std::uint32_t>(47, *arc.stored_u32_at_47);
  if (arc.stored_u8_at_51) fields.add<std::uint8_t>(51, *arc.stored_u8_at_51);
  if (arc.v7_layer_id) fields.add<std::uint32_t>(52, *arc.v7_layer_id);
  if (arc.stored_u8_at_56) fields.add<std::uint8_t>(56, *arc.stored_u8_at_56);
  return serialize_source_record(arc.source, PrimitiveKind::Arc, fields.fields());
}

}  // namespace norvex::pcb::primitives
