/*
 * Turns a framed Track record into an editable TrackPrimitive and writes such a Track back.
 * Decoding checks the frame first, then reads fixed payload offsets and keeps the source record
 * beside the values. Serializing lists the current values as field writes over that source, so
 * bytes that no field covers come from the original record.
 */
#include "pcb/primitives/track.hpp"

#include "pcb/primitives/frame_checks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

PcbResult<TrackPrimitive> decode_track_primitive(const PrimitiveFrame& frame) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::Track, "physical primitive is not a Track",
                                          "framed Track lost its required main subrecord", "track_main_payload", true};
  if (auto checked = check_primitive_frame(frame, PcbErrorContext{}, kNames); !checked) {
    return platform::forward_error(checked);
  }
  TrackPrimitive track;
  track.source = PrimitiveSource{frame.bytes, first_subrecord_payload(frame.bytes), 5, frame.offset};
  // 35 is the end of the last field read here, the two bytes at 33.
  const PaddedPayload<35> p(track.source.payload);
  track.header = decode_primitive_header(p.view());
  track.start_x = p.at<std::int32_t>(13);
  track.start_y = p.at<std::int32_t>(17);
  track.end_x = p.at<std::int32_t>(21);
  track.end_y = p.at<std::int32_t>(25);
  track.width = p.at<std::int32_t>(29);
  track.tail_aux = p.at<std::uint16_t>(33);
  return track;
}

PcbErrorContext track_serialize_context(const TrackPrimitive& track) {
  return source_backed_context(PrimitiveKind::Track, track.source.byte_offset);
}

PcbStatus track_legacy_layer(TrackPrimitive& track, PcbLayer layer) {
  return legacy_layer_byte_required(track.header, layer, track_serialize_context(track));
}

PcbResult<std::string> serialize_source_backed_track(const TrackPrimitive& track) {
  // The layer is turned into its byte before any field is listed, so a layer without one fails
  // here and yields no partial record.
  auto layer_byte = serialized_layer_byte(track.header.layer, PrimitiveKind::Track, track.source.byte_offset);
  if (!layer_byte) return platform::forward_error(layer_byte);
  SourceFieldList fields;
  fields.add_header(track.header, *layer_byte);
  // tail_aux goes before the points: a short record that cannot take it reports that first.
  fields.add<std::uint16_t>(33, track.tail_aux);
  fields.add<std::int32_t>(13, track.start_x);
  fields.add<std::int32_t>(17, track.start_y);
  fields.add<std::int32_t>(21, track.end_x);
  fields.add<std::int32_t>(25, track.end_y);
  fields.add<std::int32_t>(29, track.width);
  // Decoding leaves these four empty, so an unedited Track neither rewrites these bytes nor needs
  // a payload long enough for them. The fields adjoin: 35 + 4 = 39, 39 + 2 = 41, 41 + 4 = 45.
  if (track.stored_u32_at_35) fields.add<std::uint32_t>(35, *track.stored_u32_at_35);
  if (track.stored_u16_at_39) fields.add<std::uint16_t>(39, *track.stored_u16_at_39);
  if (track.v7_layer_id) fields.add<std::uint32_t>(41, *track.v7_layer_id);
  if (track.stored_u8_at_45) fields.add<std::uint8_t>(45, *track.stored_u8_at_45);
  return serialize_source_record(track.source, PrimitiveKind::Track, fields.fields());
}

}  // namespace norvex::pcb::primitives
