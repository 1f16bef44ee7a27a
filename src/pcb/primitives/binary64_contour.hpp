#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/pcb_error.hpp"

namespace norvex::pcb::primitives {

// The stored outlines of Regions, component bodies and shape-based regions. A binary64 vertex
// is two little-endian doubles (x, y) in internal units; an extended vertex is 37 bytes: an arc
// flag, x and y as i32, then the arc's center, radius and angles.
inline constexpr std::size_t kBinary64VertexSize = 16;
inline constexpr std::size_t kExtendedVertexSize = 37;

struct ContourSlice {
  std::string_view vertices;  // 16 bytes per vertex
  std::size_t end = 0;        // payload offset after the last vertex
};

// The `declared` vertices starting at payload offset `start`. Fewer complete vertices fail
// with TruncatedRecord "PCB contour declares {} vertices, only {} complete vertices remain",
// located at the payload's stream offset + start in a copy of `context` naming `field`.
PcbResult<ContourSlice> slice_contour_vertices(std::string_view payload, std::size_t start, std::uint32_t declared,
                                               std::uint64_t payload_stream_offset, std::string_view field,
                                               const PcbErrorContext& context);

// TruncatedRecord "binary64 contour metadata is truncated" for a hole-count prefix missing at
// `stream_offset`.
PcbError contour_metadata_truncated(const PcbErrorContext& context, std::uint64_t stream_offset,
                                    std::string_view field);

// Walks `hole_count` binary64 holes (u32 count and vertices each) from payload offset `start`;
// returns the offset after the last one.
PcbResult<std::size_t> walk_binary64_holes(std::string_view payload, std::size_t start, std::uint16_t hole_count,
                                           std::uint64_t payload_stream_offset, std::string_view count_field,
                                           std::string_view vertices_field, const PcbErrorContext& context);

double read_f64_le(std::string_view bytes);

struct ContourPoint {
  double x = 0;  // mils
  double y = 0;
  bool operator==(const ContourPoint&) const = default;
};

// Steps over the 16-byte vertices of a span (a partial vertex at the end is ignored), each as
// a point in mils, moved into footprint coordinates when a placement is given.
struct FootprintContourPoints {
  std::string_view vertices;
  std::optional<FootprintPlacement> placement;
  std::size_t next = 0;
};
std::optional<ContourPoint> next_footprint_contour_point(FootprintContourPoints& iter);

// Steps over 37-byte extended vertices the same way, their i32 positions converted through
// the integer footprint transform. A placement whose transform gives no integer point (a
// rotation that is not a number) ends the walk with that error instead of stopping the program.
struct ExtendedVertexPoints {
  std::string_view vertices;
  std::optional<FootprintPlacement> placement;
  std::size_t next = 0;
};
PcbResult<std::optional<ContourPoint>> next_extended_vertex_point(ExtendedVertexPoints& iter);

// The head shared by Region, ComponentBody and shape-based records: the 18-byte header (its
// hole count at 14), a u32 property length at 18 and the property text from 22.
struct ContourRecordNames {
  std::string_view kind;                     // "Region": "Region header needs 18 bytes, only 5 remain"
  std::string_view field_prefix;             // "region": fields "region_header", "region_properties" ...
  std::string_view property_length_message;  // when the payload ends inside the length prefix
};
struct ContourRecordHead {
  std::uint16_t hole_count = 0;
  std::optional<std::string_view> properties;  // absent when a Region without holes ends early
};
// `payload` is the record's main payload, `record_offset` the record's stream offset. With
// `short_without_holes`, a payload that ends before the property length is a record without
// properties when it has no holes.
PcbResult<ContourRecordHead> read_contour_record_head(std::string_view payload, std::uint64_t record_offset,
                                                      const PcbErrorContext& context, const ContourRecordNames& names,
                                                      bool short_without_holes);

// TruncatedRecord with `message`, at `stream_offset` of a copy of `context` naming `field`.
PcbError contour_truncated_error(const PcbErrorContext& context, std::uint64_t stream_offset, std::string_view field,
                                 std::string_view message);

}  // namespace norvex::pcb::primitives
