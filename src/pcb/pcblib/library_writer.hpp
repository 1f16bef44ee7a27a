#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pcb/layers/layer_kind_mapping.hpp"
#include "pcb/models/embedded_model.hpp"
#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/default_layer_table.hpp"

namespace norvex::pcb::pcblib {

// The storages and streams of a library being authored, in the order they are written.
struct PcbLibLayout {
  std::vector<std::string> storages;
  StreamTable streams;
};

// A mechanical layer named, enabled or disabled, or two layers paired.
struct MechanicalLayerSetting {
  std::uint8_t layer = 0;
  std::optional<std::string> name;
  bool enabled = true;
};
struct MechanicalLayerPair {
  std::uint32_t pair = 0;
  std::uint8_t first = 0;
  std::uint8_t second = 0;
};
using MechanicalLayerEntry = std::variant<MechanicalLayerSetting, MechanicalLayerPair>;

struct LibraryLevelInput {
  std::span<const SourceFreeFootprint> footprints;
  std::span<const models::EmbeddedModel> embedded_models;
  std::span<const MechanicalLayerKindEntry> mechanical_layer_kinds;
  std::optional<std::uint8_t> route_tool_path_layer;
  std::span<const MechanicalLayerEntry> mechanical_layer_settings;
  std::string_view layer_kind_mapping;
};

// FileHeader, FileVersionInfo and the Library storage with its catalog, side storages and the
// embedded model payloads.
PcbResult<PcbLibLayout> write_pcblib_storages(const LibraryLevelInput& input);

// The bytes of a library without footprints.
PcbResult<std::string> author_blank_pcblib();

// The rows MECHPAIR{p}L1 and MECHPAIR{p}L2 naming the two layers of pair p.
PcbStatus add_mechanical_pair(LayerTableRows& rows, std::uint32_t pair, std::uint8_t first, std::uint8_t second);
// Replaces the first row of the key, or inserts it after the last row of the anchor key.
PcbStatus set_or_insert_row_after(LayerTableRows& rows, std::string_view key, std::string_view value,
                                  std::string_view anchor);

// The FileHeader every authored library carries (53 bytes).
std::string library_file_header();

}  // namespace norvex::pcb::pcblib
