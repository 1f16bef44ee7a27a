/*
 * Rejects a frame of the wrong kind or without its main subrecord, filling a copy of the caller's
 * context with the offset and the failing field, so that decoders can forward the error as it is.
 */
#include "pcb/primitives/frame_checks.hpp"

namespace norvex::pcb::primitives {

PcbStatus check_primitive_frame(const PrimitiveFrame& frame, const PcbErrorContext& base,
                                const FrameCheckNames& names) {
  if (frame.kind != names.kind) {
    PcbErrorContext context = base;
    // An empty frame has no id byte to read, so 0 is reported.
    const auto actual = frame.bytes.empty() ? 0u : static_cast<std::uint8_t>(frame.bytes[0]);
    context.record_type = names.wrong_kind_names_actual_id ? actual : primitive_object_id(names.kind);
    context.byte_offset = frame.offset;
    context.field = "record_type";
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), names.wrong_kind_message));
  }
  // Five bytes are the object id and the subrecord's four-byte length; an empty payload passes.
  if (frame.subrecord_count == 0 || frame.bytes.size() < 5) {
    PcbErrorContext context = base;
    context.record_type = primitive_object_id(names.kind);
    context.byte_offset = frame.offset;
    context.field = std::string(names.payload_field);
    return std::unexpected(make_pcb_error(PcbErrorKind::Invariant, std::move(context), names.missing_payload_message));
  }
  return {};
}

}  // namespace norvex::pcb::primitives
