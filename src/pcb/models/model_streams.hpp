#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pcb/streams/ole_inventory.hpp"

namespace norvex::pcb {

// The 3D model streams of a board: "Models/Header" and "Models/Data", or the same pair under
// "ModelsNoEmbed", viewed in the inventory. A missing stream is absent; an empty one is present.
struct ModelStreamGroup {
  std::optional<std::string_view> header;
  std::optional<std::string_view> data;
  bool no_embed = false;
};

// Which Data stream holds the board's MODEL records.
enum class ModelDataChoice : std::uint8_t { ModelsData = 0, ModelsNoEmbedData = 1, NoModelData = 2 };

struct ModelStreams {
  ModelStreamGroup models{std::nullopt, std::nullopt, false};
  ModelStreamGroup models_no_embed{std::nullopt, std::nullopt, true};
  ModelDataChoice data_choice = ModelDataChoice::NoModelData;
};

ModelStreams find_model_streams(const OleInventory& inventory);

}  // namespace norvex::pcb
