#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "pcb/layers/layer_kind_mapping.hpp"
#include "pcb/models/embedded_model.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/library_writer.hpp"

namespace norvex::pcb::pcblib {

// Where a registered embedded model is placed, as a ComponentBody's reference must repeat it.
struct ModelPlacement {
  std::string name;
  std::string source;
  double rotx = 0;
  double roty = 0;
  double rotz = 0;
  std::uint32_t checksum = 0;
  std::int32_t dz = 0;
};

// The number of the first mechanical layer above 16 that an Arc, Fill or Track of the list is
// on, or nothing: tells whether a library needs mechanical layers beyond the first sixteen.
// Layers that are not mechanical layers 1 to 53 are passed over.
std::optional<std::uint8_t> first_high_mechanical_layer(std::span<const SourceFreePrimitive> primitives);

// Collects authored footprints with the library-wide settings that belong to them, and writes
// them as a whole library. A failing add leaves the builder as it was; build changes nothing.
class PcbLibBuilder {
 public:
  // Checks the name (valid, no reserved root entry, unique ignoring ASCII case) and records the
  // mechanical layers 17 to 53 that the footprint's Arcs, Fills and Tracks use.
  PcbResult<std::reference_wrapper<PcbLibBuilder>> add_footprint(SourceFreeFootprint footprint);
  PcbResult<std::string> build() const;

  std::vector<models::EmbeddedModel> embedded_models;
  std::vector<MechanicalLayerKindEntry> mechanical_layer_kinds;
  std::vector<MechanicalLayerEntry> mechanical_layer_settings;
  std::map<std::string, std::vector<ModelPlacement>> registered_model_placements;
  std::optional<std::uint8_t> route_tool_path_layer;

  const std::vector<SourceFreeFootprint>& footprints() const { return footprints_; }

 private:
  std::vector<SourceFreeFootprint> footprints_;
  std::set<std::string> footprint_name_keys_;
};

}  // namespace norvex::pcb::pcblib
