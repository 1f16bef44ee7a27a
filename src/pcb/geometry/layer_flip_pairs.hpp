#pragma once

#include <cstdint>
#include <map>

namespace norvex::pcb {

class PcbDocument;

// The partner of every layer on the other side of a board, in both directions: the fixed
// top/bottom pairs and the mechanical pairs the board declares. Keyed once by legacy layer
// byte and once by V7 layer identity.
struct LayerFlipPairs {
  std::map<std::uint8_t, std::uint8_t> legacy;
  std::map<std::uint32_t, std::uint32_t> v7;
};

// The pairs of a board: Top/Bottom, the overlays, pastes and solder masks, then every
// "MECHPAIR<n>L1"/"MECHPAIR<n>L2" pair of its board record naming two different mechanical
// layers (1 to 53; only 1 to 16 have legacy bytes). Values of any other form are passed over.
LayerFlipPairs read_layer_flip_pairs(const PcbDocument& board);

}  // namespace norvex::pcb
