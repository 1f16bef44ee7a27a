#include "pcb/extraction/region_extraction.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pcb/extraction/component_ownership.hpp"
#include "pcb/extraction/custom_shape_mask.hpp"
#include "pcb/extraction/custom_shape_properties.hpp"
#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/extraction/extracted_primitives.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/pad_custom_shapes.hpp"
#include "pcb/extraction/region_index.hpp"
#include "pcb/extraction/region_records.hpp"
#include "pcb/extraction/source_index_map.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

constexpr std::uint16_t kNoComponent = 0xFFFF;

// One Region to be written, in writing order: which of the board's two Region lists holds it,
// its place there, the layer it takes in the footprint and, once rewritten as a Pad's custom
// shape, the property text that replaces its own.
struct RegionEntry {
  bool shape_based = false;
  std::size_t source_index = 0;
  std::uint64_t frame_index = 0;
  PcbLayer footprint_layer;
  std::optional<std::string> replacement;
};

// The place of a referenced frame in the board's decoded list of its kind. The list holds the
// section's frames of that kind in order, so the frame's position is its place unless the
// section mixes kinds; then its stream offset finds it.
template <class Item, class Offset>
PcbResult<std::size_t> decoded_position(const std::vector<Item>& items, const OwnedPrimitiveRef& ref,
                                        Offset offset_of) {
  if (ref.ordinal < items.size() && std::invoke(offset_of, items[ref.ordinal]) == ref.frame.offset) return ref.ordinal;
  const auto found = std::ranges::lower_bound(items, ref.frame.offset, {}, offset_of);
  if (found == items.end() || std::invoke(offset_of, *found) != ref.frame.offset) {
    return std::unexpected(
        footprint_extraction_error("source_index", "owned primitive is absent from the board's decoded primitives"));
  }
  return static_cast<std::size_t>(found - items.begin());
}

bool is_reference_to(const OwnedPrimitiveRef& ref, PrimitiveSection section, PrimitiveKind kind) {
  return ref.section == section && ref.frame.kind == kind;
}

// A Region that draws the custom shape of one of this component's Pads on a layer where that
// Pad has no shape is a stray copy and stays out of the footprint.
bool stray_custom_shape(const PadCustomShapes& shapes, const primitives::RegionPrimitive& region,
                        std::uint16_t component_index) {
  const auto pad = region_pad_index(region);
  if (!pad || *pad >= shapes.pads.size() || component_index == kNoComponent ||
      shapes.pads[*pad].header.component_index != component_index) {
    return false;
  }
  const auto own_layer = legacy_layer_number(region.header.layer);
  if (!own_layer) return false;
  bool any_shape_layer = false;
  for (const CustomShapeEntry& link : shapes.per_pad[*pad]) {
    if (!is_custom_shape_layer(link.layer)) continue;
    if (link.layer == *own_layer) return false;
    any_shape_layer = true;
  }
  return any_shape_layer;
}

// Puts an entry's outline, moved into footprint coordinates, into the index under its
// footprint layer. An entry on a layer without a legacy number is written but never found, as
// is one whose outline does not convert (its writing reports why).
void index_entry(RegionIndex& index, const PadCustomShapes& shapes, const RegionEntry& entry, std::size_t position,
                 const FootprintPlacement& placement) {
  const auto layer = legacy_layer_number(entry.footprint_layer);
  if (!layer) return;
  RegionIndex::Outline outline;
  outline.region_index = position;
  if (entry.shape_based) {
    auto points = shape_based_outline_points(shapes.shape_based_regions[entry.source_index], &placement);
    if (!points) return;
    outline.points = std::move(*points);
  } else {
    outline.points = region_outline_points(shapes.regions[entry.source_index], &placement);
  }
  index.insert(*layer, std::move(outline));
}

class RegionExtraction {
 public:
  RegionExtraction(const PadCustomShapes& shapes, const FootprintPlacement& placement, ExtractedFootprint& footprint)
      : shapes_(shapes), placement_(placement), footprint_(footprint) {}

  PcbStatus collect(std::uint16_t component_index, std::span<const OwnedPrimitiveRef> refs);
  PcbStatus add_custom_shapes(std::span<const OwnedPrimitiveRef> refs, ExtendedInformationKeys& generated_targets);
  PcbStatus write(SourceIndexMap& source_indices);

 private:
  void add_entry(RegionEntry entry);
  PcbStatus add_pad_shapes(const primitives::PadPrimitive& board_pad, std::span<const CustomShapeEntry> links,
                           std::uint64_t pad_number, ExtendedInformationKeys& generated_targets);

  const PadCustomShapes& shapes_;
  const FootprintPlacement& placement_;
  ExtractedFootprint& footprint_;
  std::vector<RegionEntry> entries_;
  RegionIndex index_;
};

void RegionExtraction::add_entry(RegionEntry entry) {
  entries_.push_back(std::move(entry));
  index_entry(index_, shapes_, entries_.back(), entries_.size() - 1, placement_);
}

PcbStatus RegionExtraction::collect(std::uint16_t component_index, std::span<const OwnedPrimitiveRef> refs) {
  for (const OwnedPrimitiveRef& ref : refs) {
    if (!is_reference_to(ref, PrimitiveSection::Regions6, PrimitiveKind::Region)) continue;
    auto at = decoded_position(shapes_.regions, ref, &primitives::RegionPrimitive::byte_offset);
    if (!at) return platform::forward_error(at);
    const primitives::RegionPrimitive& region = shapes_.regions[*at];
    if (stray_custom_shape(shapes_, region, component_index)) continue;
    const PcbLayer layer = mirror_layer_through_pairs(region.header.layer, placement_.mirrored, placement_.layer_pairs);
    add_entry({false, *at, ref.ordinal, layer, std::nullopt});
  }
  // A board keeps a component's Regions in two generations; the shape-based one is written only
  // when the component has no Region of the first.
  if (!entries_.empty()) return {};
  for (const OwnedPrimitiveRef& ref : refs) {
    if (!is_reference_to(ref, PrimitiveSection::ShapeBasedRegions6, PrimitiveKind::Region)) continue;
    auto at = decoded_position(shapes_.shape_based_regions, ref, &primitives::ShapeBasedRegionPrimitive::byte_offset);
    if (!at) return platform::forward_error(at);
    const PcbLayer layer = mirror_layer_through_pairs(shapes_.shape_based_regions[*at].header.layer,
                                                      placement_.mirrored, placement_.layer_pairs);
    add_entry({true, *at, ref.ordinal, layer, std::nullopt});
  }
  return {};
}

PcbStatus RegionExtraction::add_custom_shapes(std::span<const OwnedPrimitiveRef> refs,
                                              ExtendedInformationKeys& generated_targets) {
  if (footprint_.primitive_count > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(footprint_extraction_error("primitive_index", "output count exceeds u32"));
  }
  // The driver writes the component's Pads first and in this order, so a Pad's number among
  // them is its place in the footprint.
  std::uint64_t pad_number = 0;
  for (const OwnedPrimitiveRef& ref : refs) {
    if (!is_reference_to(ref, PrimitiveSection::Pads6, PrimitiveKind::Pad)) continue;
    ++pad_number;
    auto at = decoded_position(shapes_.pads, ref, [](const primitives::PadPrimitive& pad) {
      return pad.source.byte_offset;
    });
    if (!at) return platform::forward_error(at);
    if (auto added = add_pad_shapes(shapes_.pads[*at], shapes_.per_pad[*at], pad_number, generated_targets); !added) {
      return added;
    }
  }
  return {};
}

PcbStatus RegionExtraction::add_pad_shapes(const primitives::PadPrimitive& board_pad,
                                           std::span<const CustomShapeEntry> links, std::uint64_t pad_number,
                                           ExtendedInformationKeys& generated_targets) {
  primitives::PadPrimitive pad = board_pad;
  if (auto moved = extract_pad(placement_, pad); !moved) return moved;
  const bool paste = custom_shape_has_paste(links, board_pad.source.payload);
  for (const CustomShapeEntry& link : links) {
    if (!is_custom_shape_layer(link.layer)) continue;
    const PcbLayer layer =
        mirror_layer_through_pairs(decode_legacy_layer(link.layer), placement_.mirrored, placement_.layer_pairs);
    const auto legacy = legacy_layer_number(layer);
    std::optional<std::size_t> found = legacy ? index_.find_containing(pad, *legacy, true) : std::nullopt;
    if (!found) {
      // The component does not own the Region that draws this shape: it joins the footprint.
      platform::check_invariant(link.region_index < shapes_.regions.size(), "custom-shape links name board Regions");
      add_entry({false, link.region_index, link.region_index, layer, std::nullopt});
      found = entries_.size() - 1;
    }
    const std::size_t position = *found;
    if (entries_[position].shape_based) continue;
    const primitives::RegionPrimitive& region = shapes_.regions[entries_[position].source_index];
    const std::string_view own = region.properties.value_or(std::string_view{});
    std::optional<std::string_view> outline;
    if (link.shape_based_index) {
      platform::check_invariant(*link.shape_based_index < shapes_.shape_based_regions.size(),
                                "custom-shape links name board shape-based Regions");
      outline = shapes_.shape_based_regions[*link.shape_based_index].extended_outline;
    }
    const std::string_view current = entries_[position].replacement ? *entries_[position].replacement : own;
    auto rewritten = custom_shape_region_properties(current, own, outline, layer, pad_number, placement_);
    if (!rewritten) return platform::forward_error(rewritten);
    entries_[position].replacement = std::move(*rewritten);
    if (layer.kind != PcbLayerKind::Top && layer.kind != PcbLayerKind::Bottom) continue;
    const std::uint64_t written = footprint_.primitive_count;
    auto mask = custom_shape_mask_record(position, written, paste, board_pad.source.payload);
    if (!mask) return platform::forward_error(mask);
    footprint_.extended_information.push_back(std::move(*mask));
    generated_targets.emplace(static_cast<std::uint32_t>(position + written),
                              upper_trimmed_text(std::string_view("Mask")));
  }
  return {};
}

PcbStatus RegionExtraction::write(SourceIndexMap& source_indices) {
  for (const RegionEntry& entry : entries_) {
    PcbResult<std::string> record;
    if (entry.shape_based) {
      const primitives::ShapeBasedRegionPrimitive& region = shapes_.shape_based_regions[entry.source_index];
      record = extract_shape_based_contour(region, primitives::ShapeBasedKind::Region, entry.frame_index, placement_,
                                           entry.footprint_layer, region.properties, "");
    } else {
      std::optional<std::string_view> properties;
      if (entry.replacement) properties = *entry.replacement;
      record = extract_region_record(shapes_.regions[entry.source_index], entry.frame_index, entry.footprint_layer,
                                     properties, placement_);
    }
    if (!record) return platform::forward_error(record);
    auto output = add_extracted_primitive(footprint_, PrimitiveKind::Region, *record, std::nullopt);
    if (!output) return platform::forward_error(output);
    if (!entry.shape_based) source_indices.record(PrimitiveKind::Region, entry.source_index, *output);
  }
  return {};
}

}  // namespace

PcbStatus extract_footprint_regions(const PadCustomShapes& shapes, std::uint16_t component_index,
                                    std::span<const OwnedPrimitiveRef> references,
                                    const FootprintPlacement& placement, ExtractedFootprint& footprint,
                                    SourceIndexMap& source_indices, ExtendedInformationKeys& generated_targets) {
  RegionExtraction extraction(shapes, placement, footprint);
  if (auto collected = extraction.collect(component_index, references); !collected) return collected;
  if (auto shaped = extraction.add_custom_shapes(references, generated_targets); !shaped) return shaped;
  return extraction.write(source_indices);
}

}  // namespace norvex::pcb::extraction
