#pragma once

#include <cstdint>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"

namespace norvex::pcb::primitives {

// The two checks every decoder makes before it reads a frame: the frame is of the expected
// kind, and it still has its main subrecord. The contexts are built from `base` (a caller's
// section context, or an empty one) with the frame's offset and the field that failed.
struct FrameCheckNames {
  PrimitiveKind kind;
  std::string_view wrong_kind_message;       // "physical primitive is not an Arc"
  std::string_view missing_payload_message;  // "framed Arc lost its required main subrecord"
  std::string_view payload_field;            // "arc_main_payload"
  // Whether a wrong-kind error names the frame's actual object id (Arc, Track, Fill) rather
  // than the expected one (the decoders that take a caller's context).
  bool wrong_kind_names_actual_id;
};

PcbStatus check_primitive_frame(const PrimitiveFrame& frame, const PcbErrorContext& base, const FrameCheckNames& names);

}  // namespace norvex::pcb::primitives
