/*
 * Cuts stored outlines, holes and record heads out of a payload and steps through vertices as
 * points in mils. The slicing functions check each declared count against the bytes present before
 * using it, and report a shortfall at its stream offset. Each slice gives the offset where it
 * ends, from which the next hole is read. The point iterators work on a span of vertices and keep
 * their own position in it.
 */
#include "pcb/primitives/binary64_contour.hpp"

#include <fmt/format.h>

#include <tuple>

#include "core/bytes.hpp"
#include "core/checked_arithmetic.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

PcbError contour_truncated_error(const PcbErrorContext& context, std::uint64_t stream_offset, std::string_view field,
                                 std::string_view message) {
  return make_pcb_error(PcbErrorKind::TruncatedRecord, error_context_at_field(context, stream_offset, field), message);
}

PcbResult<ContourSlice> slice_contour_vertices(std::string_view payload, std::size_t start, std::uint32_t declared,
                                               std::uint64_t payload_stream_offset, std::string_view field,
                                               const PcbErrorContext& context) {
  // A start past the end counts as no vertices, because the subtraction would wrap. With 40 bytes
  // left, 40 / 16 gives 2 complete vertices and 8 bytes over.
  const std::size_t complete = payload.size() >= start ? (payload.size() - start) / kBinary64VertexSize : 0;
  if (complete < declared) {
    return std::unexpected(contour_truncated_error(
        context, core::saturating_add(payload_stream_offset, start), field,
        fmt::format("PCB contour declares {} vertices, only {} complete vertices remain", declared, complete)));
  }
  // No vertices is valid even with start past the end, where substr would throw.
  if (declared == 0) return ContourSlice{{}, start};
  // Bounded by the payload size through the check above, so the product cannot overflow.
  const std::size_t length = static_cast<std::size_t>(declared) * kBinary64VertexSize;
  return ContourSlice{payload.substr(start, length), start + length};
}

PcbError contour_metadata_truncated(const PcbErrorContext& context, std::uint64_t stream_offset,
                                    std::string_view field) {
  return contour_truncated_error(context, stream_offset, field, "binary64 contour metadata is truncated");
}

PcbResult<std::size_t> walk_binary64_holes(std::string_view payload, std::size_t start, std::uint16_t hole_count,
                                           std::uint64_t payload_stream_offset, std::string_view count_field,
                                           std::string_view vertices_field, const PcbErrorContext& context) {
  std::size_t position = start;
  for (std::uint16_t hole = 0; hole < hole_count; ++hole) {
    const auto count = core::read_le<std::uint32_t>(payload, position);
    if (!count) {
      return std::unexpected(
          contour_metadata_truncated(context, core::saturating_add(payload_stream_offset, position), count_field));
    }
    // The vertices begin after the 4-byte count; a hole of 2 vertices at 100 ends at 100 + 4 + 32
    // = 136.
    auto slice = slice_contour_vertices(payload, position + 4, *count, payload_stream_offset, vertices_field, context);
    if (!slice) return platform::forward_error(slice);
    position = slice->end;
  }
  return position;
}

PcbResult<ContourRecordHead> read_contour_record_head(std::string_view payload, std::uint64_t record_offset,
                                                      const PcbErrorContext& context, const ContourRecordNames& names,
                                                      bool short_without_holes) {
  constexpr std::size_t kHeader = 18;
  const std::size_t length = payload.size();
  if (length < kHeader) {
    // The 5 covers the record's kind byte and u32 length, so the offset points just past the last
    // payload byte.
    return std::unexpected(
        contour_truncated_error(context, record_offset + 5 + length, fmt::format("{}_header", names.field_prefix),
                                fmt::format("{} header needs {} bytes, only {} remain", names.kind, kHeader, length)));
  }
  ContourRecordHead head;
  head.hole_count = core::load_le<std::uint16_t>(payload.data() + 14);
  if (length < 22) {
    // With 18 to 21 bytes, only a record without holes may leave out the properties, and only when
    // the caller allows it; the optional then stays empty.
    if (short_without_holes && head.hole_count == 0) return head;
    return std::unexpected(contour_truncated_error(context, record_offset + 23,
                                                   fmt::format("{}_properties_length", names.field_prefix),
                                                   names.property_length_message));
  }
  const std::uint32_t property_length = core::load_le<std::uint32_t>(payload.data() + 18);
  // length is at least 22 here, so the subtraction cannot wrap. The error offset 27 is 5 + 22,
  // where the text begins.
  if (length - 22 < property_length) {
    return std::unexpected(contour_truncated_error(
        context, record_offset + 27, fmt::format("{}_properties", names.field_prefix),
        fmt::format("PCB properties declare {} bytes, only {} remain", property_length, length - 22)));
  }
  head.properties = payload.substr(22, property_length);
  return head;
}

double read_f64_le(std::string_view bytes) {
  platform::check_invariant(bytes.size() >= 8, "binary64 values are read from whole 8-byte halves of a vertex");
  return core::load_le<double>(bytes.data());
}

std::optional<ContourPoint> next_footprint_contour_point(FootprintContourPoints& iter) {
  // The first test keeps the subtraction from wrapping when next is past the end.
  if (iter.next > iter.vertices.size() || iter.vertices.size() - iter.next < kBinary64VertexSize) return std::nullopt;
  const std::string_view vertex = iter.vertices.substr(iter.next, kBinary64VertexSize);
  iter.next += kBinary64VertexSize;
  double x = read_f64_le(vertex);
  double y = read_f64_le(vertex.substr(8));
  // The placement is applied in internal units, before the division to mils.
  if (iter.placement) std::tie(x, y) = footprint_point(*iter.placement, x, y);
  return ContourPoint{x / 10000, y / 10000};
}

PcbResult<std::optional<ContourPoint>> next_extended_vertex_point(ExtendedVertexPoints& iter) {
  if (iter.next > iter.vertices.size() || iter.vertices.size() - iter.next < kExtendedVertexSize) {
    return std::optional<ContourPoint>();
  }
  const char* vertex = iter.vertices.data() + iter.next;
  iter.next += kExtendedVertexSize;
  // The byte at 0 is the arc flag. Only the position is read, so the arc data has no effect on the
  // point.
  std::int32_t x = core::load_le<std::int32_t>(vertex + 1);
  std::int32_t y = core::load_le<std::int32_t>(vertex + 5);
  if (iter.placement) {
    auto moved = to_footprint_coordinates(*iter.placement, x, y);
    // next has already moved on, so a call after this error takes the following vertex.
    if (!moved) return platform::forward_error(moved);
    std::tie(x, y) = *moved;
  }
  return std::optional<ContourPoint>(ContourPoint{static_cast<double>(x) / 10000, static_cast<double>(y) / 10000});
}

}  // namespace norvex::pcb::primitives
