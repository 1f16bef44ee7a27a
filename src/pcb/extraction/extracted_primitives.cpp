/*
 * Converts board primitives to the footprint's own coordinates, angles and layers. The functions
 * for Arc, Track, Fill, Text, Pad and Via edit the decoded primitive in place, first its geometry
 * and then its layer, and detach it from its owners as the last step; Via keeps its layers. Layer
 * choices for the others run through footprint_layer, which brings the header layer and the 32-bit
 * V7 identity into agreement, and a changed identity goes into an override field while the source
 * payload stays as read. Shape-based contours are instead written out as new record bytes.
 */
#include "pcb/extraction/extracted_primitives.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "core/bytes.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/fill.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/primitives/track.hpp"
#include "pcb/primitives/via.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

// The fixed layers of the special group with their V7 numbers.
constexpr std::array<std::pair<PcbLayerKind, std::uint16_t>, 11> kSpecialLayers{{
    {PcbLayerKind::TopOverlay, 0x06},
    {PcbLayerKind::BottomOverlay, 0x07},
    {PcbLayerKind::TopPaste, 0x08},
    {PcbLayerKind::BottomPaste, 0x09},
    {PcbLayerKind::TopSolder, 0x0A},
    {PcbLayerKind::BottomSolder, 0x0B},
    {PcbLayerKind::DrillGuide, 0x0C},
    {PcbLayerKind::Keepout, 0x0D},
    {PcbLayerKind::DrillDrawing, 0x0E},
    {PcbLayerKind::MultiLayer, 0x0F},
    {PcbLayerKind::Connect, 0x10},
}};

// Gives nothing when the payload ends before offset + 4, so a short record counts as having no
// stored value: offset 52 needs at least 56 bytes.
std::optional<std::uint32_t> stored_u32(std::string_view payload, std::size_t offset) {
  if (payload.size() < offset + 4) return std::nullopt;
  return core::load_le<std::uint32_t>(payload.data() + offset);
}

PcbError payload_lacks(PcbErrorContext context, std::string_view kind, std::string_view field) {
  context.field = std::string(field);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                        fmt::format("{} payload lacks complete {} storage", kind, field));
}

PcbResult<std::pair<std::int32_t, std::int32_t>> moved(const FootprintPlacement& placement, std::int32_t x,
                                                       std::int32_t y, PrimitiveKind kind) {
  return to_footprint_coordinates(placement, x, y, primitive_object_id(kind));
}

void clear_ownership(primitives::PrimitiveHeader& header) { header.detach(); }

// The layer steps shared by Arc, Track, Fill and Text: the footprint layer from the stored or
// overriding identity, the header layer set through the kind's setter, and a changed identity
// kept as the override when the main block has room for it.
template <class Primitive, class SetLayer, class RequireField>
PcbStatus move_layer(const FootprintPlacement& placement, Primitive& primitive, std::optional<std::uint32_t>& override,
                     std::size_t v7_offset, SetLayer set_layer, RequireField require_field) {
  // An override set earlier wins over the stored bytes. When neither exists, footprint_layer gets
  // has_identity = false and the 0 is only a filler.
  const std::optional<std::uint32_t> identity =
      override ? override : stored_u32(primitive.source.payload, v7_offset);
  const FootprintLayer result =
      footprint_layer(placement, primitive.header.layer, identity.has_value(), identity.value_or(0), false);
  if (auto set = set_layer(primitive, result.layer); !set) return set;
  // A primitive that had no identity is not given one here, even if footprint_layer derived one
  // from the layer. The room test matters when the identity came from an override, since one read
  // from the payload has already shown that the bytes exist.
  if (identity && result.has_identity && result.identity != *identity) {
    if (auto room = require_field(v7_offset + 4); !room) return room;
    override = result.identity;
  }
  // Reached only after the layer steps succeed, so a refused primitive keeps its ownership.
  clear_ownership(primitive.header);
  return {};
}

}  // namespace

// Splits the identity into a group in the high 16 bits and a number in the low 16. Numbers outside
// a group's range and unknown groups give nothing, which callers take as "keep what you have".
std::optional<PcbLayer> layer_from_v7_id(std::uint32_t identity) {
  const auto group = static_cast<std::uint16_t>(identity >> 16);
  const auto number = static_cast<std::uint16_t>(identity & 0xFFFF);
  switch (group) {
    case kSignalGroup:
      if (number == 1) return PcbLayer::of(PcbLayerKind::Top);
      if (number == 0xFFFF) return PcbLayer::of(PcbLayerKind::Bottom);
      // Mid layers are numbered one lower than their identity, because 1 is Top: number 2 is Mid 1
      // and number 31 is Mid 30.
      if (number >= 2 && number <= 31) return PcbLayer::mid(static_cast<std::uint8_t>(number - 1));
      return std::nullopt;
    case kPlaneGroup:
      if (number >= 1 && number <= 16) return PcbLayer::internal_plane(static_cast<std::uint8_t>(number));
      return std::nullopt;
    case kMechanicalGroup:
      if (number >= 1 && number <= 16) return PcbLayer::mechanical(static_cast<std::uint8_t>(number));
      return std::nullopt;
    case kSpecialGroup:
      for (const auto& [kind, n] : kSpecialLayers) {
        if (n == number) return PcbLayer::of(kind);
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The inverse of layer_from_v7_id, with the same ranges, so an identity produced here decodes to
// the layer it came from. Mid 4 becomes number 5; Mid 31 would become 32, which does not decode,
// and is refused.
std::optional<std::uint32_t> v7_id_of_layer(const PcbLayer& layer) {
  switch (layer.kind) {
    case PcbLayerKind::Top:
      return v7_identity(kSignalGroup, 1);
    case PcbLayerKind::Bottom:
      return v7_identity(kSignalGroup, 0xFFFF);
    case PcbLayerKind::Mid:
      if (layer.value >= 1 && layer.value <= 30) return v7_identity(kSignalGroup, layer.value + 1);
      return std::nullopt;
    case PcbLayerKind::InternalPlane:
      if (layer.value >= 1 && layer.value <= 16) return v7_identity(kPlaneGroup, layer.value);
      return std::nullopt;
    case PcbLayerKind::Mechanical:
      if (layer.value >= 1 && layer.value <= 16) return v7_identity(kMechanicalGroup, layer.value);
      return std::nullopt;
    default:
      for (const auto& [kind, n] : kSpecialLayers) {
        if (kind == layer.kind) return v7_identity(kSpecialGroup, n);
      }
      return std::nullopt;
  }
}

// Exchanges only the four outer pairs and returns other layers, such as Mid or Mechanical,
// unchanged. Applying it twice gives the first layer back.
PcbLayer default_top_bottom_swap(const PcbLayer& layer) {
  constexpr std::pair<PcbLayerKind, PcbLayerKind> kSwaps[] = {
      {PcbLayerKind::Top, PcbLayerKind::Bottom},
      {PcbLayerKind::TopOverlay, PcbLayerKind::BottomOverlay},
      {PcbLayerKind::TopPaste, PcbLayerKind::BottomPaste},
      {PcbLayerKind::TopSolder, PcbLayerKind::BottomSolder},
  };
  for (const auto& [a, b] : kSwaps) {
    if (layer.kind == a) return PcbLayer::of(b);
    if (layer.kind == b) return PcbLayer::of(a);
  }
  return layer;
}

// Decides the layer and the identity together. Without mirroring neither is swapped, but a missing
// or zero identity is still filled in from the layer where the layer has one. The returned
// has_identity may therefore be true when the argument was false, and callers must decide whether
// to store such an identity.
FootprintLayer footprint_layer(const FootprintPlacement& placement, const PcbLayer& layer, bool has_identity,
                               std::uint32_t identity, bool swap_again) {
  PcbLayer moved_layer = layer;
  const LayerFlipPairs* pairs = placement.layer_pairs;
  if (placement.mirrored) {
    // The legacy and V7 tables are tested separately, so a placement with only one of them uses it
    // for that value and the default swap for the other.
    if (pairs != nullptr && !pairs->legacy.empty()) {
      moved_layer = mirror_layer_through_pairs(layer, true, pairs);
    } else {
      moved_layer = default_top_bottom_swap(layer);
    }
    // After a default swap this restores the layer: Top becomes Bottom and then Top. The result
    // shows only when no nonzero identity decodes, because a decoded identity replaces the layer
    // below.
    if (swap_again) moved_layer = default_top_bottom_swap(moved_layer);
    if (has_identity && identity != 0) {
      if (pairs != nullptr && !pairs->v7.empty()) {
        // With a V7 table, an identity it does not list stays unchanged; the default swap is not
        // tried as a second choice.
        if (const auto partner = pairs->v7.find(identity); partner != pairs->v7.end()) identity = partner->second;
      } else if (const auto decoded = layer_from_v7_id(identity)) {
        // Needs both directions to succeed; an identity that does not decode is kept as it was.
        if (const auto swapped = v7_id_of_layer(default_top_bottom_swap(*decoded))) identity = *swapped;
      }
    }
  }
  auto from_identity = [&](std::uint32_t id) {
    // The layer is read back from the identity so that the two agree, and moved_layer serves only
    // for identities that do not decode.
    return FootprintLayer{layer_from_v7_id(id).value_or(moved_layer), true, id};
  };
  if (has_identity && identity != 0) return from_identity(identity);
  const auto own = v7_id_of_layer(moved_layer);
  // Reached with a missing or zero identity. The layer's own identity is taken if it has one;
  // otherwise a zero that was present stays zero.
  if (own || has_identity) return from_identity(own.value_or(identity));
  return FootprintLayer{moved_layer, false, identity};
}

PcbStatus extract_arc(const FootprintPlacement& placement, primitives::ArcPrimitive& arc) {
  auto centre = moved(placement, arc.center_x, arc.center_y, PrimitiveKind::Arc);
  if (!centre) return platform::forward_error(centre);
  std::tie(arc.center_x, arc.center_y) = *centre;
  double start = footprint_angle(arc.start_angle, placement);
  double end = footprint_angle(arc.end_angle, placement);
  // A mirror reverses the direction of the sweep, so the ends trade places. If a mirror maps a to
  // 180 - a, an arc from 0 to 90 becomes 180 and 90, and only the swap gives 90 to 180 instead of
  // the remaining three quarters.
  if (placement.mirrored) std::swap(start, end);
  arc.start_angle = start;
  arc.end_angle = end;
  // The Arc's identity occupies payload bytes 52 to 55, so storing a changed one needs 56 bytes.
  return move_layer(placement, arc, arc.v7_layer_id, 52, primitives::arc_legacy_layer, [&](std::size_t needed) -> PcbStatus {
    if (arc.source.payload.size() >= needed) return {};
    return std::unexpected(payload_lacks(primitives::arc_serialize_context(arc), "Arc", "v7_layer_id"));
  });
}

PcbStatus extract_track(const FootprintPlacement& placement, primitives::TrackPrimitive& track) {
  auto start = moved(placement, track.start_x, track.start_y, PrimitiveKind::Track);
  if (!start) return platform::forward_error(start);
  // Both ends are converted before either is assigned, so a failure on the second does not leave a
  // half-moved track.
  auto end = moved(placement, track.end_x, track.end_y, PrimitiveKind::Track);
  if (!end) return platform::forward_error(end);
  std::tie(track.start_x, track.start_y) = *start;
  std::tie(track.end_x, track.end_y) = *end;
  return move_layer(placement, track, track.v7_layer_id, 41, primitives::track_legacy_layer,
                    [&](std::size_t needed) -> PcbStatus {
                      if (track.source.payload.size() >= needed) return {};
                      return std::unexpected(
                          payload_lacks(primitives::track_serialize_context(track), "Track", "v7_layer_id"));
                    });
}

PcbStatus extract_fill(const FootprintPlacement& placement, primitives::FillPrimitive& fill) {
  auto corner1 = moved(placement, fill.corner1_x, fill.corner1_y, PrimitiveKind::Fill);
  if (!corner1) return platform::forward_error(corner1);
  auto corner2 = moved(placement, fill.corner2_x, fill.corner2_y, PrimitiveKind::Fill);
  if (!corner2) return platform::forward_error(corner2);
  // The corners keep their roles and are not sorted again, so after a mirror corner1 may lie on
  // the other side of corner2.
  std::tie(fill.corner1_x, fill.corner1_y) = *corner1;
  std::tie(fill.corner2_x, fill.corner2_y) = *corner2;
  fill.rotation = footprint_angle(fill.rotation, placement);
  return move_layer(placement, fill, fill.v7_layer_id, 42, primitives::fill_legacy_layer,
                    [&](std::size_t needed) -> PcbStatus {
                      if (fill.source.payload.size() >= needed) return {};
                      return std::unexpected(payload_lacks(primitives::fill_serialize_context(fill), "Fill", "v7_layer_id"));
                    });
}

PcbStatus extract_text(const FootprintPlacement& placement, primitives::TextPrimitive& text) {
  auto position = moved(placement, text.x, text.y, PrimitiveKind::Text);
  if (!position) return platform::forward_error(position);
  std::tie(text.x, text.y) = *position;
  text.rotation = footprint_angle(text.rotation, placement);
  // Text keeps its identity in barcode_layer_v7, at byte 226, and uses the text reader's own
  // length check in place of payload_lacks.
  return move_layer(placement, text, text.barcode_layer_v7, 226, primitives::text_legacy_layer,
                    [&](std::size_t needed) {
                      return primitives::require_text_payload_field(text.source.payload.size(), text.source.byte_offset,
                                                                    needed, "barcode_layer_v7");
                    });
}

// Follows the same steps as move_layer but not through it: a Pad asks for the second swap, may
// gain an identity it did not have, and may have its payload lengthened to hold it.
PcbStatus extract_pad(const FootprintPlacement& placement, primitives::PadPrimitive& pad) {
  constexpr std::size_t kRotationAt = 52;
  constexpr std::size_t kV7At = 114;
  auto position = moved(placement, pad.x, pad.y, PrimitiveKind::Pad);
  if (!position) return platform::forward_error(position);
  std::tie(pad.x, pad.y) = *position;

  const std::string_view payload = pad.source.payload;
  double rotation = 0;
  // The override comes first, then the double in bytes 52 to 59, and a payload too short for it
  // counts as rotation 0.
  if (pad.rotation) {
    rotation = *pad.rotation;
  } else if (payload.size() >= kRotationAt + 8) {
    rotation = core::load_le<double>(payload.data() + kRotationAt);
  }
  const double turned = footprint_angle(rotation, placement);
  // Compares bits, so 0.0 and -0.0 count as different and a NaN with the same bits as equal. An
  // unchanged angle is not stored, so a short payload is refused only when the rotation really has
  // to be written.
  if (std::bit_cast<std::uint64_t>(turned) != std::bit_cast<std::uint64_t>(rotation)) {
    if (auto room = primitives::require_pad_payload_field(pad, kRotationAt + 8, "rotation"); !room) return room;
    pad.rotation = turned;
  }

  const std::optional<std::uint32_t> identity = pad.v7_layer_id ? pad.v7_layer_id : stored_u32(payload, kV7At);
  const FootprintLayer result =
      footprint_layer(placement, pad.header.layer, identity.has_value(), identity.value_or(0), true);
  if (auto set = primitives::pad_legacy_layer(pad, result.layer); !set) return set;
  // Also true when the Pad had no identity and one was derived from its layer, the case that
  // move_layer leaves alone.
  if (result.has_identity && (!identity || result.identity != *identity)) {
    // A 114-byte main block whose stored length says so is lengthened by the serializer.
    const bool growable = payload.size() == kV7At && pad.source.payload_offset >= 4 &&
                          core::load_le<std::uint32_t>(pad.source.record.data() + pad.source.payload_offset - 4) == kV7At;
    if (!growable) {
      // Other payloads must already hold 118 bytes, 114 plus the four of the identity.
      if (auto room = primitives::require_pad_payload_field(pad, kV7At + 4, "v7_layer_id"); !room) return room;
    }
    pad.v7_layer_id = result.identity;
  }
  clear_ownership(pad.header);
  return {};
}

// Only the position changes; the layers are left as they are, even in a mirrored placement.
PcbStatus extract_via(const FootprintPlacement& placement, primitives::ViaPrimitive& via) {
  auto position = moved(placement, via.x, via.y, PrimitiveKind::Via);
  if (!position) return platform::forward_error(position);
  std::tie(via.x, via.y) = *position;
  clear_ownership(via.header);
  return {};
}

PcbResult<ShapeBasedComponentBody> decode_shape_based_component_body(const PrimitiveFrame& frame,
                                                                     const PcbErrorContext& context,
                                                                     std::uint64_t frame_index) {
  ShapeBasedComponentBody body;
  body.frame_index = frame_index;
  // The decoder receives body.property_nul to fill. It stays with the body because
  // extract_shape_based_component_body hands it on when the record is written again.
  auto contour = primitives::decode_shape_based_contour(frame, context, frame_index,
                                                        primitives::ShapeBasedKind::ComponentBody, &body.property_nul);
  if (!contour) return platform::forward_error(contour);
  body.contour = std::move(*contour);
  return body;
}

PcbResult<std::string> extract_shape_based_contour(const primitives::ShapeBasedRegionPrimitive& contour,
                                                   primitives::ShapeBasedKind kind, std::uint64_t frame_index,
                                                   const FootprintPlacement& placement,
                                                   const PcbLayer& footprint_layer, std::string_view property_text,
                                                   std::string_view property_nul) {
  const bool body = kind == primitives::ShapeBasedKind::ComponentBody;
  const std::uint8_t object_id = primitive_object_id(body ? PrimitiveKind::ComponentBody : PrimitiveKind::Region);
  // Checked before any output is built: bytes after the contour are refused rather than dropped,
  // and the error names the frame and the kind.
  if (!contour.trailing.empty()) {
    PcbErrorContext context;
    context.operation = body ? "extract footprint ShapeBasedComponentBody" : "extract footprint ShapeBasedRegion";
    context.record_index = frame_index;
    context.record_type = object_id;
    context.field = "contour_trailing_bytes";
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                          "footprint extraction has no writer evidence for this trailing generation"));
  }
  std::string moved;
  // A body's arc flags are written as 0 or 1; a Region keeps the flag bytes it had.
  if (auto outline = transform_extended_vertices(moved, contour.extended_outline, placement, placement.mirrored, body,
                                                 object_id);
      !outline) {
    return platform::forward_error(outline);
  }
  transform_binary64_holes(moved, contour.hole_block, contour.hole_count, placement);
  return extract_footprint_contour(object_id, contour.payload, footprint_layer, false, property_text, property_nul,
                                   moved, "");
}

PcbResult<std::string> extract_shape_based_component_body(const ShapeBasedComponentBody& body,
                                                          const FootprintPlacement& placement,
                                                          const PcbLayer& footprint_layer,
                                                          std::string_view property_text) {
  // The layer comes from the caller; unlike the in-place functions, this path does not call
  // footprint_layer itself.
  return extract_shape_based_contour(body.contour, primitives::ShapeBasedKind::ComponentBody, body.frame_index,
                                     placement, footprint_layer, property_text, body.property_nul);
}

}  // namespace norvex::pcb::extraction
