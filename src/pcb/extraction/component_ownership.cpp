/*
 * Sorts the primitives of a board by the component their header names, and pairs the board's Vias
 * with their via structures. The two functions work independently: the first reads owners straight
 * from the frame bytes, the second decodes each Via and then applies the structure links. The
 * structure pointers lead into the board's own definitions, so the board has to outlive the
 * collected Vias.
 */
#include "pcb/extraction/component_ownership.hpp"

#include <unordered_map>

#include "core/bytes.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/streams/via_structure.hpp"
#include "pcb/records/record_reader.hpp"

namespace norvex::pcb::extraction {

namespace {

constexpr std::uint16_t kNoOwner = 0xFFFF;

// The owner of a frame: bytes 7 and 8 of its header subrecord (the fifth for a Pad, the first
// otherwise), missing bytes read as zero.
std::uint16_t frame_owner(const PrimitiveFrame& frame) {
  const std::size_t wanted = frame.kind == PrimitiveKind::Pad ? 4 : 0;
  // Skips the byte in front of the first subrecord. The test for an empty frame is needed because
  // substr(1) on an empty view throws.
  RecordReader reader(PcbErrorContext{}, frame.bytes.substr(frame.bytes.empty() ? 0 : 1));
  std::string_view header;
  // Subrecords are read in turn up to the wanted one. If one cannot be read, the header stays
  // empty and the owner becomes 0.
  for (std::size_t i = 0; i <= wanted && i < frame.subrecord_count; ++i) {
    auto subrecord = reader.read_subrecord();
    if (!subrecord) break;
    if (i == wanted) header = subrecord->payload;
  }
  char bytes[9] = {};
  header.substr(0, sizeof bytes).copy(bytes, sizeof bytes);
  return core::load_le<std::uint16_t>(bytes + 7);
}

}  // namespace

ComponentOwnership index_component_ownership(const PcbDocument& board) {
  ComponentOwnership ownership;
  const PropertySection* components = board.property_section(PropertySectionKind::Components6);
  ownership.per_component.resize(components == nullptr ? 0 : components->records.size());
  // Holds positions, not pointers, since missing_owners may reallocate as it grows.
  std::unordered_map<std::uint16_t, std::size_t> missing_slots;  // owner to its missing-owner entry
  for (std::size_t kind = 0; kind < kPrimitiveSectionCount; ++kind) {
    const auto section_kind = static_cast<PrimitiveSection>(kind);
    const CountedSection* section = board.primitive_section(section_kind);
    if (section == nullptr) continue;
    // Restarts in each section, so an ordinal identifies a primitive only together with its
    // section.
    std::uint64_t ordinal = 0;
    for (const PrimitiveFrame frame : section->frames) {
      OwnedPrimitiveRef ref{ordinal++, frame, section_kind, frame_owner(frame)};
      ++ownership.primitive_count;
      // Tested before the range check, which would otherwise file 0xFFFF as a missing owner.
      if (ref.owner == kNoOwner) {
        ownership.unowned.push_back(ref);
      } else if (ref.owner < ownership.per_component.size()) {
        ownership.per_component[ref.owner].push_back(ref);
      } else {
        // The size before the append is the slot a new owner will get: owners 3, 7, 3 use slots 0,
        // 1, 0.
        auto [slot, added] = missing_slots.try_emplace(ref.owner, ownership.missing_owners.size());
        if (added) ownership.missing_owners.emplace_back(ref.owner, std::vector<OwnedPrimitiveRef>{});
        ownership.missing_owners[slot->second].second.push_back(ref);
      }
    }
  }
  return ownership;
}

PcbResult<std::vector<BoardVia>> collect_board_vias(const PcbDocument& board) {
  std::vector<BoardVia> vias;
  std::optional<PcbError> error;
  DocumentViaIter iter(board, error);
  while (auto via = next_document_via(iter)) vias.push_back(BoardVia{std::move(*via), std::nullopt, nullptr});
  // The loop also ends when a Via fails to decode, so without this check a cut-off list would pass
  // as complete.
  if (error) return std::unexpected(std::move(*error));
  const auto* definitions = board.via_structure_definitions();
  const auto* links = board.via_structure_links();
  if (definitions == nullptr || links == nullptr) return vias;
  for (const ViaStructureLink& link : *links) {
    if (link.primitive_index < 0 || static_cast<std::uint64_t>(link.primitive_index) >= vias.size()) continue;
    if (link.structure_index < 0 || static_cast<std::uint64_t>(link.structure_index) >= definitions->size()) continue;
    BoardVia& via = vias[static_cast<std::size_t>(link.primitive_index)];
    via.structure_index = static_cast<std::uint64_t>(link.structure_index);
    via.structure = &(*definitions)[via.structure_index.value()];
  }
  return vias;
}

}  // namespace norvex::pcb::extraction
