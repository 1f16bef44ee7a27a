#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "pcb/models/model_record.hpp"

namespace norvex::pcb {
class PcbDocument;
}

namespace norvex::pcb::extraction {

// One embedded model of a board: its MODEL record, checksum and compressed payload.
struct BoardModelEntry {
  models::ModelRecord record;
  std::int32_t checksum = 0;
  std::string_view payload;
};

// A model as one kept footprint's body places it: the entry's name, identity and source with the
// body's rotations and Z offset, the entry's checksum and payload, and the body's upper-cased
// MODELID.
struct PlacedModel {
  models::ModelRecord record;
  std::int32_t checksum = 0;
  std::string_view payload;
  std::string body_id;

  bool same_as(const PlacedModel& other) const;
};

// The board's embedded models, found by their upper-cased identity alone or together with
// their pose (rotations and a whole Z offset, negative zeros taken as zero).
struct BoardModelIndex {
  using Pose = std::tuple<std::string, double, double, double, double>;
  std::vector<BoardModelEntry> entries;
  std::unordered_map<std::string, std::size_t> by_id;
  std::map<Pose, std::size_t> by_pose;
  // Models whose payload is not a zlib stream: left out one by one, and reported.
  std::uint64_t models_left_out = 0;
  // The distinct models the kept footprints' bodies place, in order of first appearance.
  std::vector<PlacedModel> placed;
  // Positions in `placed` by a hash of everything same_as compares, so adding stays constant
  // time however many models the footprints place.
  std::unordered_multimap<std::size_t, std::size_t> placed_by_hash;

  void add_placed(PlacedModel model);

  const BoardModelEntry* find(const std::string& upper_id, double rotx, double roty, double rotz, double dz) const;
};

// The models of the board's model data (all of them), or, without it, the embedded ones of its
// alternative model data, each paired with the board stream "Models/{n}".
BoardModelIndex index_board_models(const PcbDocument& board);

// A zlib stream header: deflate, no preset dictionary, a valid check.
bool is_zlib_stream(std::string_view payload);

}  // namespace norvex::pcb::extraction
