/*
 * Works out which Regions draw the custom shape of each Pad. The board's Pads and Regions are
 * first collected in full, then both kinds of Region are indexed by layer for lookups under a
 * Pad's centre. Explicit links come next, from the custom-shape records and then from the Regions'
 * own PADINDEX, and a last pass fills in the remaining layers on the Pad's side. That order
 * matters: a later link replaces an earlier one on the same layer, and the last pass touches just
 * the Pads that already have a link.
 */
#include "pcb/extraction/pad_custom_shapes.hpp"

#include <algorithm>
#include <span>

#include "pcb/extraction/document_iterators.hpp"
#include "pcb/extraction/record_properties.hpp"
#include "pcb/extraction/region_index.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/streams/side_sections.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {


// Turns the kNoIndex marker into an empty optional, so that it cannot be taken for a real
// component index.
std::optional<std::uint16_t> owner_of(const primitives::PrimitiveHeader& header) {
  if (header.component_index == primitives::PrimitiveHeader::kNoIndex) return std::nullopt;
  return header.component_index;
}

// Drains a document iterator into a vector. The iterator yields nothing both at the end and on a
// failure, so the error it was given must be checked after the loop; on failure the items read so
// far are dropped.
template <class Item, class Iter, class Next>
PcbResult<std::vector<Item>> collect(const PcbDocument& board, Next next) {
  std::optional<PcbError> error;
  Iter iter(board, error);
  std::vector<Item> items;
  while (auto item = next(iter)) items.push_back(std::move(*item));
  if (error) return std::unexpected(std::move(*error));
  return items;
}

// Keeps at most one entry per layer, the last one stored winning in the place of the first.
void store_entry(std::vector<CustomShapeEntry>& entries, CustomShapeEntry entry) {
  auto same = std::ranges::find(entries, entry.layer, &CustomShapeEntry::layer);
  if (same != entries.end()) {
    *same = entry;
  } else {
    entries.push_back(entry);
  }
}

// The arrays are static, so the returned spans stay valid after the call. A Pad on another layer
// gets an empty span and therefore no completion.
std::span<const std::uint8_t> side_layers(const PcbLayer& layer) {
  static constexpr std::uint8_t kTopSide[] = {kLegacyTop, kLegacyTopPaste, kLegacyTopSolder};
  static constexpr std::uint8_t kBottomSide[] = {kLegacyBottom, kLegacyBottomPaste, kLegacyBottomSolder};
  static constexpr std::uint8_t kBothSides[] = {kLegacyTop,         kLegacyBottom,      kLegacyTopPaste,
                                                kLegacyBottomPaste, kLegacyTopSolder, kLegacyBottomSolder};
  switch (layer.kind) {
    case PcbLayerKind::Top:
      return kTopSide;
    case PcbLayerKind::Bottom:
      return kBottomSide;
    case PcbLayerKind::MultiLayer:
      return kBothSides;
    default:
      return {};
  }
}

}  // namespace

std::optional<std::uint64_t> region_pad_index(const primitives::RegionPrimitive& region) {
  std::optional<std::string_view> value;
  PropertyPairIter iter(region.properties.value_or(std::string_view{}), PropertyTrim::TrimKey);
  // The loop runs on after a match, which is what makes the last PADINDEX win.
  while (auto pair = next_property_pair(iter)) {
    if (pair->first == "PADINDEX") value = pair->second;
  }
  const auto number = value ? parse_primitive_index(*value) : std::nullopt;
  // Zero is refused before the subtraction because no 0-based index corresponds to it; a PADINDEX
  // of 3 gives 2.
  if (!number || *number == 0) return std::nullopt;
  return *number - 1;
}

bool is_custom_shape_layer(std::uint8_t legacy_layer) {
  // The four paste and solder numbers are consecutive, 35 to 38, so one range test covers them;
  // Top is 1 and Bottom is 32.
  return legacy_layer == kLegacyTop || legacy_layer == kLegacyBottom ||
         (legacy_layer >= kLegacyTopPaste && legacy_layer <= kLegacyBottomSolder);
}

std::optional<std::uint8_t> legacy_layer_number(const PcbLayer& layer) {
  const auto byte = legacy_layer_byte(layer);
  if (!byte || *byte == 0) return std::nullopt;
  return byte;
}

// Entries refer to Regions by their position in the returned vectors, so those vectors must not be
// reordered or filtered afterwards.
PcbResult<PadCustomShapes> associate_pad_custom_shapes(const PcbDocument& board) {
  PadCustomShapes shapes;
  auto pads = collect<primitives::PadPrimitive, DocumentPadIter>(board, next_document_pad);
  if (!pads) return platform::forward_error(pads);
  auto regions = collect<primitives::RegionPrimitive, DocumentRegionIter>(board, next_document_region);
  if (!regions) return platform::forward_error(regions);
  auto shape_based = collect<primitives::ShapeBasedRegionPrimitive, DocumentShapeBasedRegionIter>(
      board, next_document_shape_based_region);
  if (!shape_based) return platform::forward_error(shape_based);
  shapes.pads = std::move(*pads);
  shapes.regions = std::move(*regions);
  shapes.shape_based_regions = std::move(*shape_based);
  shapes.per_pad.resize(shapes.pads.size());

  // Regions without a legacy layer number are left out of the index, but the others keep their
  // position i in shapes.regions, which is what a lookup returns.
  RegionIndex region_index;
  for (std::size_t i = 0; i < shapes.regions.size(); ++i) {
    const auto& region = shapes.regions[i];
    const auto layer = legacy_layer_number(region.header.layer);
    if (!layer) continue;
    region_index.insert(*layer, {region_outline_points(region, nullptr), i, owner_of(region.header),
                                 region.header.net_index()});
  }
  RegionIndex shape_based_index;
  for (std::size_t i = 0; i < shapes.shape_based_regions.size(); ++i) {
    const auto& region = shapes.shape_based_regions[i];
    const auto layer = legacy_layer_number(region.header.layer);
    if (!layer) continue;
    auto points = shape_based_outline_points(region, nullptr);
    if (!points) continue;  // without a placement no point can fail to convert
    shape_based_index.insert(*layer, {std::move(*points), i, owner_of(region.header), region.header.net_index()});
  }

  // The entry of a Pad on a layer when a Region lies under its centre.
  auto entry_under = [&](const primitives::PadPrimitive& pad, std::uint8_t layer) -> std::optional<CustomShapeEntry> {
    // A Region is required, while the shape-based Region is optional: one lying there alone gives
    // no entry.
    const auto region = region_index.find_containing(pad, layer, false);
    if (!region) return std::nullopt;
    return CustomShapeEntry{*region, layer, shape_based_index.find_containing(pad, layer, false)};
  };

  if (const SideSectionRecords* records = board.custom_shapes()) {
    for (const SideSectionRecord& record : records->records) {
      PropertyPairIter iter(record.text, PropertyTrim::Raw);
      const auto value = find_property_bytes(iter, "PRIMITIVEINDEX");
      const auto index = value ? parse_primitive_index(*value) : std::nullopt;
      // PRIMITIVEINDEX counts from 0, unlike a Region's PADINDEX, so it is used without
      // subtracting. With four Pads, an index of 9 is ignored.
      if (!index || *index >= shapes.pads.size()) continue;
      const auto& pad = shapes.pads[*index];
      const auto layer = legacy_layer_number(pad.header.layer);
      // A Pad that itself lies on a paste or solder layer takes no shape from these records.
      if (!layer || (*layer >= kLegacyTopPaste && *layer <= kLegacyBottomSolder)) continue;
      if (auto entry = entry_under(pad, *layer)) store_entry(shapes.per_pad[*index], *entry);
    }
  }

  // A Region naming its Pad is taken at its word, with no test that it lies under the Pad's
  // centre. Running after the records, it replaces their entry on the same layer.
  for (std::size_t i = 0; i < shapes.regions.size(); ++i) {
    const auto& region = shapes.regions[i];
    const auto link = region_pad_index(region);
    if (!link || *link >= shapes.pads.size()) continue;
    const auto layer = legacy_layer_number(region.header.layer);
    if (!layer) continue;
    const auto& pad = shapes.pads[*link];
    store_entry(shapes.per_pad[*link], {i, *layer, shape_based_index.find_containing(pad, *layer, false)});
  }

  for (std::size_t p = 0; p < shapes.pads.size(); ++p) {
    auto& entries = shapes.per_pad[p];
    // A Region lying under a Pad does not make a custom shape by itself, so Pads without an
    // explicit link are passed over.
    if (entries.empty()) continue;
    for (std::uint8_t layer : side_layers(shapes.pads[p].header.layer)) {
      // Layers already linked are kept as they are. A multi-layer Pad linked on layer 1, with
      // Regions under it on 32 and 37, ends up with 1, 32 and 37.
      if (std::ranges::find(entries, layer, &CustomShapeEntry::layer) != entries.end()) continue;
      if (auto entry = entry_under(shapes.pads[p], layer)) entries.push_back(*entry);
    }
    // Entries arrive in link order and then in side_layers order; since no layer occurs twice, the
    // sort leaves one definite order.
    std::ranges::sort(entries, {}, &CustomShapeEntry::layer);
  }
  return shapes;
}

}  // namespace norvex::pcb::extraction
