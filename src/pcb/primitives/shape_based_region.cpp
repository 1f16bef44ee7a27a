/*
 * Decodes a shape-based outline record into string views over the frame's bytes, and holds the
 * error and append helpers for PrimitiveParameters data. Both kinds go through
 * decode_shape_based_contour, which walks the payload front to back: header, property text,
 * outline count, extended vertices, holes, then whatever trails. Each step starts where the
 * previous one ended and relies on its bounds check, so the order cannot change. Nothing is copied
 * out of the record, so a decoded region is valid only while the frame's bytes live.
 */
#include "pcb/primitives/shape_based_region.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/bytes.hpp"
#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "pcb/primitives/binary64_contour.hpp"
#include "pcb/primitives/frame_checks.hpp"
#include "pcb/primitives/source_field.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

namespace {

// Copies the caller's context and overrides just the index and object id, so operation, stream and
// section stay as the caller set them.
PcbErrorContext shape_based_context(ShapeBasedKind kind, const PcbErrorContext& context, std::uint64_t record_index) {
  PcbErrorContext base = context;
  base.record_index = record_index;
  base.record_type =
      primitive_object_id(kind == ShapeBasedKind::Region ? PrimitiveKind::Region : PrimitiveKind::ComponentBody);
  return base;
}

std::string_view shape_based_kind_name(ShapeBasedKind kind) {
  return kind == ShapeBasedKind::Region ? "ShapeBasedRegion" : "ShapeBasedComponentBody";
}

}  // namespace

// Fills in index and object id itself, so callers may pass the bare section context; one already
// adapted for the same record gives the same result.
PcbError shape_based_record_error(ShapeBasedKind kind, const PcbErrorContext& context, std::uint64_t record_index,
                                  std::uint64_t byte_offset, std::string_view field, std::string_view message) {
  return contour_truncated_error(shape_based_context(kind, context, record_index), byte_offset, field, message);
}

// Reported through the same builder as a short payload, so it too is a TruncatedRecord error; only
// the message tells the two apart.
PcbError closing_vertex_overflow_error(ShapeBasedKind kind, const PcbErrorContext& context, std::uint64_t record_index,
                                       std::uint64_t byte_offset, std::string_view field) {
  return shape_based_record_error(
      kind, context, record_index, byte_offset, field,
      fmt::format("{} outline count plus closing vertex overflows", shape_based_kind_name(kind)));
}

// Passes no place for a property NUL, so a NUL after the property text is read here as the first
// byte of the outline count.
PcbResult<ShapeBasedRegionPrimitive> decode_shape_based_region(const PrimitiveFrame& frame,
                                                               const PcbErrorContext& context,
                                                               std::uint64_t record_index) {
  return decode_shape_based_contour(frame, context, record_index, ShapeBasedKind::Region, nullptr);
}

PcbResult<ShapeBasedRegionPrimitive> decode_shape_based_contour(const PrimitiveFrame& frame,
                                                                const PcbErrorContext& context,
                                                                std::uint64_t record_index, ShapeBasedKind kind,
                                                                std::string_view* property_nul) {
  const bool is_region = kind == ShapeBasedKind::Region;
  static constexpr FrameCheckNames kRegionNames{PrimitiveKind::Region, "physical primitive is not Region",
                                                "framed ShapeBasedRegion lost its required main subrecord",
                                                "shape_based_region_main_payload", false};
  static constexpr FrameCheckNames kBodyNames{PrimitiveKind::ComponentBody, "physical primitive is not ComponentBody",
                                              "framed ShapeBasedComponentBody lost its required main subrecord",
                                              "shape_based_component_body_main_payload", false};
  // Built before the first check so that the frame, head, outline and hole failures below all
  // start from this record's index and object id.
  const PcbErrorContext base = shape_based_context(kind, context, record_index);
  // Must pass before the payload is taken: a frame of another kind, or one without its main
  // subrecord, is turned away here.
  if (auto checked = check_primitive_frame(frame, base, is_region ? kRegionNames : kBodyNames); !checked) {
    return platform::forward_error(checked);
  }
  const std::string_view name = shape_based_kind_name(kind);
  const std::string prefix = is_region ? "shape_based_region" : "shape_based_component_body";
  // Joins the kind's prefix to a suffix, so "outline_count" becomes
  // "shape_based_region_outline_count" for a Region.
  auto field = [&](std::string_view suffix) { return fmt::format("{}_{}", prefix, suffix); };
  ShapeBasedRegionPrimitive region;
  region.record = frame.bytes;
  region.payload = first_subrecord_payload(frame.bytes);
  region.byte_offset = frame.offset;
  const std::string_view payload = region.payload;
  // The payload starts after one object id byte and four length bytes; adding payload_at turns a
  // payload index into a stream offset for errors.
  const std::uint64_t payload_at = frame.offset + 5;
  const ContourRecordNames head_names{name, prefix, "PCB property-length prefix is truncated"};
  // Takes the frame's own offset, whereas the hole walk below takes payload_at. A 20-byte payload
  // in a frame at 0 is reported at 23, which is 5 + 18, where the property length starts.
  auto head = read_contour_record_head(payload, frame.offset, base, head_names, false);
  if (!head) return platform::forward_error(head);
  region.header = decode_primitive_header(payload);
  region.hole_count = head->hole_count;
  region.properties = *head->properties;
  // 18 header bytes and the 4-byte property length precede the text, so with "P=1" the outline
  // count is at 25.
  std::size_t count_at = 22 + region.properties.size();
  // A NUL after a property text that does not end in one belongs to the record.
  if (property_nul != nullptr) {
    *property_nul = {};
    if (payload.size() > count_at && payload[count_at] == '\0' &&
        (region.properties.empty() || region.properties.back() != '\0')) {
      *property_nul = payload.substr(count_at, 1);
      // Moves the count and all that follows one byte on: after "P=1" and a NUL the count is read
      // at 26, not 25. The NUL then lies in neither properties nor contour_span, so a caller that
      // rebuilds the record from its parts needs property_nul.
      ++count_at;
    }
  }
  // Once the payload is known to reach outline_at, the count can be loaded and the subtraction for
  // whole_vertices cannot wrap.
  const std::size_t outline_at = count_at + 4;
  if (payload.size() < outline_at) {
    return std::unexpected(contour_truncated_error(base, core::saturating_add(payload_at, count_at),
                                                   field("outline_count"),
                                                   fmt::format("{} outline-count prefix is truncated", name)));
  }
  region.outline_count = core::load_le<std::uint32_t>(payload.data() + count_at);
  const std::uint64_t outline_offset = core::saturating_add(payload_at, outline_at);
  // N + 1 would not fit in 32 bits. Tested before the size check, which would otherwise refuse the
  // same count with the less exact message.
  if (region.outline_count == std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(closing_vertex_overflow_error(kind, context, record_index, outline_offset,
                                                         field(is_region ? "outline_vertices" : "outline_count")));
  }
  // N + 1 vertices of 37 bytes, the last one closing the outline.
  const std::size_t whole_vertices = (payload.size() - outline_at) / kExtendedVertexSize;
  // Equality fails too, because the closing vertex needs a place: a count of 2 with 74 bytes left
  // has 2 whole vertices but needs 3. Dividing the bytes left, rather than multiplying the count,
  // keeps an unchecked count out of the arithmetic.
  if (region.outline_count >= whole_vertices) {
    return std::unexpected(contour_truncated_error(base, outline_offset, field("outline_vertices"),
                                                   fmt::format("{} extended outline exceeds the physical payload", name)));
  }
  // Cannot pass the payload's end, since count + 1 is at most whole_vertices here.
  const std::size_t outline_end =
      outline_at + kExtendedVertexSize * (static_cast<std::size_t>(region.outline_count) + 1);
  region.extended_outline = payload.substr(outline_at, outline_end - outline_at);
  auto holes_end = walk_binary64_holes(payload, outline_end, region.hole_count, payload_at, field("hole_count"),
                                       field("hole_vertices"), base);
  if (!holes_end) return platform::forward_error(holes_end);
  region.hole_block = payload.substr(outline_end, *holes_end - outline_end);
  // Starts at the outline count, not at the first vertex, and runs through the last hole, so it
  // holds the outline and holes with their own count prefixes.
  region.contour_span = payload.substr(count_at, *holes_end - count_at);
  region.trailing = payload.substr(*holes_end);
  return region;
}

PcbError primitive_parameter_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free PCB parameter";
  context.stream = "PrimitiveParameters/Data";
  context.section = "PrimitiveParameters";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

PcbStatus append_primitive_parameter_bytes(std::string& buffer, std::string_view bytes) {
  // Size never exceeds capacity, so this subtraction cannot wrap. Empty input always fits and
  // reserves nothing.
  if (buffer.capacity() - buffer.size() < bytes.size()) {
    const std::size_t needed = buffer.size() + bytes.size();
    // An unsigned sum smaller than one of its terms has wrapped; the buffer is still untouched at
    // this point.
    if (needed < buffer.size()) {
      return std::unexpected(primitive_parameter_error("could not reserve source-free PrimitiveParameters bytes"));
    }
    // Doubling is skipped where it would wrap. A full buffer with capacity 40 that takes 2 more
    // bytes asks for max(80, 42, 8) = 80, so a run of small appends seldom reallocates.
    const std::size_t doubled =
        buffer.capacity() > std::numeric_limits<std::size_t>::max() / 2 ? needed : 2 * buffer.capacity();
    if (!platform::try_reserve(buffer, std::max({doubled, needed, std::size_t{8}}))) {
      return std::unexpected(primitive_parameter_error("could not reserve source-free PrimitiveParameters bytes"));
    }
  }
  buffer.append(bytes);
  return {};
}

}  // namespace norvex::pcb::primitives
