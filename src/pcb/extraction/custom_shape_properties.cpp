/*
 * Rewrites a region's property text for use in a footprint. The text is split into an ordered list
 * of pairs, the outline may add its vertex keys, then the pad index, layer name and shape flag are
 * set and the list is joined again. Order matters to the output: a key that is already present
 * keeps its place and a new one goes to the end. A coordinate that cannot be converted abandons
 * the whole text.
 */
#include "pcb/extraction/custom_shape_properties.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/record_properties.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {
namespace {

// One flag byte, five int32 values (x, y, centre x, centre y, radius) and two doubles for the
// angles: 1 + 20 + 16 = 37.
constexpr std::size_t kVertex = 37;

// Inner layers do not count as copper here, only the two outer ones.
bool is_copper(const PcbLayer& layer) { return layer.kind == PcbLayerKind::Top || layer.kind == PcbLayerKind::Bottom; }

// Looks at the flag byte of each whole vertex; leftover bytes shorter than a vertex are ignored.
bool has_arc_vertex(std::string_view outline) {
  for (std::size_t at = 0; at + kVertex <= outline.size(); at += kVertex) {
    if (outline[at] != 0) return true;
  }
  return false;
}

// The vertices of the outline as shape keys; a closing vertex that repeats the first is left out.
PcbResult<void> set_shape_keys(PropertyPairs& list, std::string_view outline,
                               const FootprintPlacement& placement) {
  const std::size_t n = outline.size() / kVertex;
  std::size_t count = n;
  // The eight bytes after the flag hold x and y, so one u64 comparison covers both coordinates at
  // once. Requiring two vertices keeps a lone vertex from being matched with itself and dropped.
  if (n >= 2 && core::read_le<std::uint64_t>(outline, 1) == core::read_le<std::uint64_t>(outline, (n - 1) * kVertex + 1)) {
    count = n - 1;
  }
  set_record_property(list, "MAINCONTOURVERTEXCOUNT", fmt::format("{}", count));
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view v = outline.substr(k * kVertex, kVertex);
    const bool arc = v[0] != 0;
    auto point = to_footprint_coordinates(placement, core::load_le<std::int32_t>(v.data() + 1),
                                          core::load_le<std::int32_t>(v.data() + 5));
    if (!point) return platform::forward_error(point);
    // A straight vertex still gets every key, with zeros for centre, angles and radius; the stored
    // values of those fields are not consulted.
    std::string cx = format_coord_mil(0), cy = format_coord_mil(0), r = format_coord_mil(0);
    std::string sa = format_plain_decimal(0), ea = format_plain_decimal(0);
    if (arc) {
      auto centre = to_footprint_coordinates(placement, core::load_le<std::int32_t>(v.data() + 9),
                                             core::load_le<std::int32_t>(v.data() + 13));
      if (!centre) return platform::forward_error(centre);
      cx = format_coord_mil(centre->first);
      cy = format_coord_mil(centre->second);
      // The radius is a length, so unlike the centre it is not passed through the placement.
      r = format_coord_mil(core::load_le<std::int32_t>(v.data() + 17));
      double start = footprint_angle(core::load_le<double>(v.data() + 21), placement);
      double end = footprint_angle(core::load_le<double>(v.data() + 29), placement);
      // Mirroring reverses the sense of rotation, so the converted end angle becomes the start;
      // without the swap the arc would cover the complementary part of the circle.
      if (placement.mirrored) std::swap(start, end);
      sa = format_plain_decimal(start);
      ea = format_plain_decimal(end);
    }
    set_record_property(list, fmt::format("KIND{}", k), arc ? "1" : "0");
    set_record_property(list, fmt::format("VX{}", k), format_coord_mil(point->first));
    set_record_property(list, fmt::format("VY{}", k), format_coord_mil(point->second));
    set_record_property(list, fmt::format("CX{}", k), cx);
    set_record_property(list, fmt::format("CY{}", k), cy);
    set_record_property(list, fmt::format("SA{}", k), sa);
    set_record_property(list, fmt::format("EA{}", k), ea);
    set_record_property(list, fmt::format("R{}", k), r);
  }
  return {};
}

}  // namespace

PcbResult<std::string> custom_shape_region_properties(std::string_view properties, std::string_view own_properties,
                                                      std::optional<std::string_view> shape_outline,
                                                      const PcbLayer& footprint_layer, std::uint64_t pad_number,
                                                      const FootprintPlacement& placement) {
  PropertyPairs list = record_property_list(properties);
  // NULs are stripped from the values so that none ends up in the middle of the joined text; the
  // final one is decided separately below.
  for (auto& [key, value] : list) std::erase(value, '\0');
  const bool copper = is_copper(footprint_layer);
  const bool shape_keys = shape_outline && (copper || has_arc_vertex(*shape_outline));
  if (shape_keys) {
    if (auto set = set_shape_keys(list, *shape_outline, placement); !set) return platform::forward_error(set);
  }
  if (copper) {
    // On copper the index is replaced even when no outline was given.
    set_record_property(list, "PADINDEX", fmt::format("{}", pad_number));
  } else if (shape_keys) {
    std::erase_if(list, [](const auto& pair) { return pair.first == "PADINDEX"; });
  }
  // When the layer has no legacy name, a V7_LAYER pair already in the text stays as it was.
  if (auto name = legacy_layer_name(footprint_layer)) {
    set_record_property(list, "V7_LAYER", core::encode_windows_1252_lossy(*name));
  }
  set_record_property(list, "ISSHAPEBASED", "TRUE");
  std::string text;
  for (const auto& [key, value] : list) {
    if (!text.empty()) text.push_back('|');
    text += key;
    text.push_back('=');
    text += value;
  }
  // This looks at the stored text, not at the text being rewritten, whose NULs were removed from
  // the values above.
  if (!own_properties.empty() && own_properties.back() == '\0') text.push_back('\0');
  return text;
}

}  // namespace norvex::pcb::extraction
