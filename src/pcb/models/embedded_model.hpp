#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/record_reader.hpp"

namespace norvex::pcb::models {

// The 3D models a footprint library embeds: one metadata record per model in
// "Library/Models/Data" (framed like a MODEL record) and the model's compressed data in
// "Library/Models/{ordinal}".

struct LibraryModelEntry {
  FramedSubrecord metadata;
  std::uint64_t ordinal = 0;
  std::optional<std::string_view> payload_stream;
};

// A model as a body places it: the upper-cased ID and the bits of the four placement values
// (finite, negative zero made positive).
struct ModelPlacementKey {
  std::string id;
  std::uint64_t rotx = 0;
  std::uint64_t roty = 0;
  std::uint64_t rotz = 0;
  std::uint64_t dz = 0;
  auto operator<=>(const ModelPlacementKey&) const = default;
};

struct LibraryModels {
  std::vector<LibraryModelEntry> entries;
  std::string_view data;
  std::optional<std::string_view> header;
  // The first record of a key wins; records without a payload stream enter neither map.
  std::map<ModelPlacementKey, std::size_t> placement_index;
  std::map<std::string, std::size_t, std::less<>> id_index;
};

PcbResult<LibraryModels> read_library_models(const OleInventory& inventory);

// ROTX, ROTY, ROTZ and DZ of a metadata record, when present and numbers.
std::optional<double> metadata_rotx(const LibraryModelEntry& entry);
std::optional<double> metadata_roty(const LibraryModelEntry& entry);
std::optional<double> metadata_rotz(const LibraryModelEntry& entry);
std::optional<double> metadata_dz(const LibraryModelEntry& entry);

// The model a ComponentBody's property text refers to: by its MODELID and placement, else by
// its MODELID alone.
const LibraryModelEntry* find_body_model(const LibraryModels& models, std::string_view body_properties);

// A model to be embedded into a library.
struct EmbeddedModel {
  std::string id;  // a UUID in any of its text forms
  std::string name;
  std::string compressed_payload;
  std::optional<std::string> model_source;
  double rotx = 0;
  double roty = 0;
  double rotz = 0;
  std::int32_t checksum = 0;
  std::int32_t dz = 0;
};

// Checks the model; the result is its ID in the canonical form "{0A1B2C3D-...}".
PcbResult<std::string> validate_embedded_model(const EmbeddedModel& model);
// The metadata text (no length, no NUL) in Windows-1252.
std::string format_embedded_model_properties(const EmbeddedModel& model, std::string_view canonical_id);
// Appends the model's framed metadata record; nothing is appended when a check fails.
PcbStatus write_embedded_model_record(const EmbeddedModel& model, std::string& buffer);

PcbError embedded_model_authoring_error(std::string_view message);
// "combined model Z offset exceeds signed native storage" in the given context.
PcbError model_z_offset_error(PcbErrorContext context);

}  // namespace norvex::pcb::models
