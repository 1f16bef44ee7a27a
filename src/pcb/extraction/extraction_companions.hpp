#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pcb/extraction/primitive_key.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/record_reader.hpp"

namespace norvex::pcb {
class PcbDocument;
struct SideSectionRecord;
}  // namespace norvex::pcb

namespace norvex::pcb::extraction {

// One record of a companion stream, borrowed from the board; a SharedUnion record carries the
// hidden primitive frames stored right after it.
struct CompanionRecord {
  FramedSubrecord record;
  std::vector<FramedSubrecord> hidden_frames;
};

// The board's records that belong to single primitives, grouped by the primitive they name;
// each list keeps stream order.
struct ExtractionCompanions {
  std::unordered_map<PrimitiveKey, std::vector<CompanionRecord>, PrimitiveKeyHash> shared_union;
  std::unordered_map<PrimitiveKey, std::vector<CompanionRecord>, PrimitiveKeyHash> custom_mask_shapes;
  std::unordered_map<PrimitiveKey, std::vector<const SideSectionRecord*>, PrimitiveKeyHash> extended_information;
  // Records a malformed companion stream held that could not be read: the readable prefix is
  // kept, and this count tells the caller that the board was not taken whole.
  std::uint64_t records_left_out = 0;
};

// Reads "SharedUnion/{Header,Data}", "CustomMaskShapes/{Header,Data}" and the extended
// primitive information section of a board.
PcbResult<ExtractionCompanions> read_extraction_companions(const PcbDocument& board);

// The u32 little-endian length and the payload; "source companion payload exceeds u32"
// (field "companion_length") when the length does not fit.
PcbResult<std::string> frame_companion_payload(std::string_view payload);

// The footprint form of a hidden partial Arc's angles: ("STARTANGLE", text) then
// ("ENDANGLE", text), each with the rotation taken off, negated and exchanged on request and
// reduced to [0, 360).
PcbResult<std::vector<std::pair<std::string, std::string>>> hidden_arc_angle_properties(std::string_view text,
                                                                                          double rotation, bool negate,
                                                                                          bool swap);

}  // namespace norvex::pcb::extraction
