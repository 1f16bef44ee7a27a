/*
 * Looks up both pairs of model streams in the inventory and chooses the Data stream to read, with
 * a non-empty ModelsNoEmbed one coming first.
 */
#include "pcb/models/model_streams.hpp"

namespace norvex::pcb {

ModelStreams find_model_streams(const OleInventory& inventory) {
  ModelStreams out;
  out.models.header = inventory.stream_bytes("Models/Header");
  out.models.data = inventory.stream_bytes("Models/Data");
  out.models_no_embed.header = inventory.stream_bytes("ModelsNoEmbed/Header");
  out.models_no_embed.data = inventory.stream_bytes("ModelsNoEmbed/Data");
  const auto& embedded = out.models.data;
  const auto& no_embed = out.models_no_embed.data;
  if (no_embed && !no_embed->empty()) {
    out.data_choice = ModelDataChoice::ModelsNoEmbedData;
  } else if (no_embed) {
    // An empty no-embed stream gives way only to a non-empty embedded one; if that is empty or
    // absent, the no-embed stream stays the choice.
    out.data_choice = embedded && !embedded->empty() ? ModelDataChoice::ModelsData : ModelDataChoice::ModelsNoEmbedData;
  } else {
    out.data_choice = embedded ? ModelDataChoice::ModelsData : ModelDataChoice::NoModelData;
  }
  return out;
}

}  // namespace norvex::pcb
