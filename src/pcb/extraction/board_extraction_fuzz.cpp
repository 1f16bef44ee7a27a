// Fuzz target: a board's streams cut from the input, then every board-wide step of footprint
// extraction run over it: the footprint catalog, component ownership, the Vias with their
// structures, the Pads' custom shapes, the companions, the corner values and the layer pairs;
// then every primitive owned by each group's representative is moved into footprint form and
// written back, and its Regions with its Pads' custom shapes are written into a footprint;
// finally the whole board is extracted into a library.
//
// Input: a run of chunks, each one byte choosing a stream path, a little-endian u16 length and
// that many bytes (cut at the end of the input).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "pcb/extraction/component_ownership.hpp"
#include "pcb/extraction/component_placement.hpp"
#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/extraction/extracted_primitives.hpp"
#include "pcb/extraction/extraction_companions.hpp"
#include "pcb/extraction/footprint_catalog.hpp"
#include "pcb/extraction/footprint_extraction.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/geometry/layer_flip_pairs.hpp"
#include "pcb/extraction/pad_corner_records.hpp"
#include "pcb/extraction/pad_custom_shapes.hpp"
#include "pcb/extraction/region_extraction.hpp"
#include "pcb/extraction/source_index_map.hpp"
#include "pcb/streams/fuzz_streams.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/fill.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/track.hpp"
#include "pcb/primitives/via.hpp"
#include "pcb/board/board_records.hpp"

namespace {

using namespace norvex::pcb;
using namespace norvex::pcb::extraction;

constexpr std::array<std::string_view, 16> kStreams = {
    "Tracks6", "Arcs6",    "Pads6",        "Vias6",           "Fills6",        "Regions6",
    "ShapeBasedRegions6", "Board6", "Components6", "CornerRadiusChamfer", "CustomShapes",
    "ExtendedPrimitiveInformation", "SharedUnion", "CustomMaskShapes", "ViaStructureManager", "ViaStructures"};

template <class Primitive, class Decode, class Extract, class Serialize>
void move_and_write(const PrimitiveFrame& frame, const FootprintPlacement& placement, Decode decode, Extract extract,
                    Serialize serialize) {
  auto primitive = decode(frame);
  if (!primitive) return;
  if (!extract(placement, *primitive)) return;
  (void)serialize(*primitive);
}

// Identities need no randomness here; a fixed source keeps runs repeatable.
bool fixed_random(std::span<std::uint8_t> out) {
  std::ranges::fill(out, std::uint8_t{0x5A});
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto inventory = norvex::pcb::fuzzing::inventory_from_chunks(input, kStreams);
  auto board = parse_pcbdoc(inventory);
  if (!board) return 0;

  const auto catalog = build_footprint_catalog(*board);
  const ComponentOwnership ownership = index_component_ownership(*board);
  (void)collect_board_vias(*board);
  const auto shapes = associate_pad_custom_shapes(*board);
  if (shapes) {
    const BoardPadCorners corners = read_pad_corner_values(*board, shapes->pads.size());
    for (std::size_t i = 0; i < corners.per_pad.size(); ++i) {
      const auto& entries = shapes->per_pad[i];
      for (std::size_t e = 1; e < entries.size(); ++e) {
        if (entries[e - 1].layer >= entries[e].layer) std::abort();  // sorted, one entry per layer
      }
      (void)encode_corner_record(static_cast<std::uint32_t>(i), corners.per_pad[i]);
    }
  }
  if (auto companions = read_extraction_companions(*board)) {
    for (const auto& [key, records] : companions->shared_union) {
      for (const CompanionRecord& record : records) {
        const std::string_view text = record.record.payload.substr(0, record.record.payload.find('\0'));
        (void)hidden_arc_angle_properties(text, 33.5, true, true);
      }
    }
  }
  const LayerFlipPairs pairs = read_layer_flip_pairs(*board);
  const PropertySection* components = board->property_section(PropertySectionKind::Components6);
  for (const FootprintGroup& group : catalog) {
    if (group.members.empty() || components == nullptr) std::abort();
    const std::uint64_t representative = group.members.front();
    if (representative >= components->records.size()) std::abort();
    const std::string_view text = components->records[representative].text;
    const auto origin = read_component_placement(text);
    if (!origin) continue;
    FootprintPlacement placement{origin->first, origin->second, rotation_property(text).value_or(0), true, &pairs};
    if (!std::isfinite(placement.rotation)) continue;
    if (representative >= ownership.per_component.size()) std::abort();
    for (const OwnedPrimitiveRef& ref : ownership.per_component[representative]) {
      switch (ref.frame.kind) {
        case PrimitiveKind::Arc:
          move_and_write<primitives::ArcPrimitive>(ref.frame, placement, primitives::decode_arc_primitive, extract_arc,
                                                   primitives::serialize_source_backed_arc);
          break;
        case PrimitiveKind::Track:
          move_and_write<primitives::TrackPrimitive>(ref.frame, placement, primitives::decode_track_primitive,
                                                     extract_track, primitives::serialize_source_backed_track);
          break;
        case PrimitiveKind::Fill:
          move_and_write<primitives::FillPrimitive>(ref.frame, placement, primitives::decode_fill_primitive,
                                                    extract_fill, primitives::serialize_source_backed_fill);
          break;
        case PrimitiveKind::Pad:
          move_and_write<primitives::PadPrimitive>(ref.frame, placement, primitives::decode_pad_for_extraction,
                                                   extract_pad, primitives::serialize_source_backed_pad);
          break;
        case PrimitiveKind::Via:
          move_and_write<primitives::ViaPrimitive>(ref.frame, placement, primitives::decode_via_for_extraction,
                                                   extract_via, primitives::serialize_source_backed_via);
          break;
        default:
          break;
      }
    }
    if (shapes) {
      auto footprint = new_extracted_footprint("F", "0mil", "", fixed_random);
      if (!footprint) std::abort();
      SourceIndexMap map;
      ExtendedInformationKeys targets;
      const auto status = extract_footprint_regions(*shapes, static_cast<std::uint16_t>(representative),
                                                    ownership.per_component[representative], placement, *footprint,
                                                    map, targets);
      if (status && targets.size() > footprint->extended_information.size()) std::abort();  // targets come with masks
    }
  }
  (void)build_extracted_pcblib(*board, std::nullopt);
  return 0;
}
