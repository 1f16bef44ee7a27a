#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pcb/extraction/document_iterators.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"

namespace norvex::pcb {
class PcbDocument;
enum class PrimitiveSection : std::uint8_t;
struct ViaStructureDefinition;
}  // namespace norvex::pcb

namespace norvex::pcb::extraction {

// One primitive frame of the board with its position in its section and the component
// index its header names (0xFFFF: none).
struct OwnedPrimitiveRef {
  std::uint64_t ordinal = 0;
  PrimitiveFrame frame;
  PrimitiveSection section{};
  std::uint16_t owner = 0;
};

// Every primitive of the board sorted by owner: sections in their kind order, frames in
// section order.
struct ComponentOwnership {
  std::vector<std::vector<OwnedPrimitiveRef>> per_component;  // one list per component record
  std::vector<OwnedPrimitiveRef> unowned;
  std::vector<std::pair<std::uint16_t, std::vector<OwnedPrimitiveRef>>> missing_owners;
  std::uint64_t primitive_count = 0;
};

ComponentOwnership index_component_ownership(const PcbDocument& board);

// A Via of the board with the via structure assigned to it, when one is.
struct BoardVia {
  DocumentVia via;
  std::optional<std::uint64_t> structure_index;
  const ViaStructureDefinition* structure = nullptr;
};

// The board's Vias in order; the first Via that does not decode is the error.
PcbResult<std::vector<BoardVia>> collect_board_vias(const PcbDocument& board);

}  // namespace norvex::pcb::extraction
