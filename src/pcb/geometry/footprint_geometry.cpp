/*
 * Moves board primitives into a footprint's own coordinates and serializes the results. Points go
 * through footprint_point in doubles; i32 points are then truncated with a range check that can
 * fail, while binary64 vertices stay doubles and report no error. The list writers append to the
 * caller's buffer, so the vertex views passed in must not point into that buffer, which may
 * reallocate. No state is kept between calls.
 */
#include "pcb/geometry/footprint_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "pcb/records/property_text.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb {

namespace {

constexpr std::size_t kContourHeader = 18;

PcbError contour_error(std::uint8_t record_type, std::string_view message) {
  PcbErrorContext context;
  context.operation = "extract footprint contour";
  context.record_type = record_type;
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

}  // namespace

std::pair<double, double> footprint_point(const FootprintPlacement& placement, double x, double y) {
  // The subtraction is done in doubles because the difference of two i32 values can need 33 bits.
  const double dx = x - static_cast<double>(placement.origin_x);
  const double dy = y - static_cast<double>(placement.origin_y);
  // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270, while 450 becomes
  // 90. Equivalent quarter turns therefore all meet the exact comparisons below.
  double turn = std::fmod(placement.rotation, 360.0);
  if (turn < 0) turn += 360.0;
  double fx = 0;
  double fy = 0;
  if (turn == 0) {
    fx = dx, fy = dy;
  } else if (turn == 90) {
    fx = dy, fy = -dx;
  } else if (turn == 180) {
    fx = -dx, fy = -dy;
  } else if (turn == 270) {
    fx = -dy, fy = dx;
  } else {
    // An infinite or NaN rotation lands here too, since NaN equals none of the quarter turns. It
    // gives NaN coordinates, which truncate_footprint_coordinate refuses.
    const double a = turn * 0.017453292519943295;
    const double c = std::cos(a);
    const double s = std::sin(a);
    fx = dx * c + dy * s;
    fy = dy * c - dx * s;
  }
  // The mirror comes after the turn. footprint_angle keeps the same order, so points and arc
  // angles stay consistent.
  if (placement.mirrored) fy = -fy;
  return {fx, fy};
}

PcbResult<std::int32_t> truncate_footprint_coordinate(double value, std::string_view field,
                                                      std::optional<std::uint8_t> object_id) {
  const double truncated = std::trunc(value);
  const bool finite = std::isfinite(value);
  // The limits apply to the truncated value, so 2147483647.9 still fits and 2147483648.0 does not.
  // NaN passes both comparisons, hence the separate finite test. The check must come before the
  // cast below, which is undefined for a double outside the i32 range.
  if (!finite || truncated < -2147483648.0 || truncated > 2147483647.0) {
    PcbErrorContext context;
    context.operation = "extract footprint geometry";
    context.field = std::string(field);
    if (object_id) context.record_type = *object_id;
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                          finite ? "footprint coordinate is outside the 32-bit range"
                                                 : "footprint coordinate cannot be converted to an integer"));
  }
  return static_cast<std::int32_t>(truncated);
}

PcbResult<std::pair<std::int32_t, std::int32_t>> to_footprint_coordinates(const FootprintPlacement& placement,
                                                                          std::int32_t x, std::int32_t y,
                                                                          std::optional<std::uint8_t> object_id) {
  const auto [fx, fy] = footprint_point(placement, x, y);
  auto ix = truncate_footprint_coordinate(fx, "x", object_id);
  if (!ix) return platform::forward_error(ix);
  auto iy = truncate_footprint_coordinate(fy, "y", object_id);
  if (!iy) return platform::forward_error(iy);
  return std::pair(*ix, *iy);
}

double footprint_angle(double angle, const FootprintPlacement& placement) {
  // Angle 30 under rotation 90 gives -60, which is returned as 300, or as 60 when mirrored.
  // Negating before subtracting the rotation would give a different angle.
  double d = angle - placement.rotation;
  if (placement.mirrored) d = -d;
  double r = std::fmod(d, 360.0);
  if (r < 0) r += 360.0;
  if (r == 0) r = 0.0;  // -0 becomes +0
  return r;
}

PcbResult<void> transform_extended_vertices(std::string& out, std::string_view vertices,
                                            const FootprintPlacement& placement, bool swap_angles,
                                            bool normalize_arc_flags, std::optional<std::uint8_t> object_id) {
  // Vertex layout: flag byte at 0, point at 1, arc center at 9, four bytes at 17 copied unchanged,
  // then binary64 angles at 21 and 29. Bytes after the last whole vertex are ignored.
  constexpr std::size_t kVertex = 37;
  const std::size_t count = vertices.size() / kVertex;
  platform::check_invariant(count >= 1, "extended outlines hold at least their closing vertex");
  const std::size_t start = out.size();
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(count - 1));
  // Moves the i32 pair at `offset` of the vertex that starts at `at`.
  auto move_pair = [&](std::size_t at, std::size_t offset) -> PcbResult<void> {
    // The address is worked out from the offset on each call because the append for a new vertex
    // can reallocate the buffer.
    char* p = out.data() + at + offset;
    auto moved = to_footprint_coordinates(placement, core::load_le<std::int32_t>(p),
                                          core::load_le<std::int32_t>(p + 4), object_id);
    if (!moved) return platform::forward_error(moved);
    core::store_le<std::int32_t>(p, moved->first);
    core::store_le<std::int32_t>(p + 4, moved->second);
    return {};
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = out.size();
    out.append(vertices.substr(kVertex * i, kVertex));
    // Any nonzero flag means an arc. This is read before the flag may be rewritten to 1.
    const bool arc = out[at] != 0;
    if (normalize_arc_flags) out[at] = arc ? 1 : 0;
    auto moved = move_pair(at, 1);
    // The center is moved only if the point succeeded, so the first error is the one reported.
    if (moved && arc) moved = move_pair(at, 9);
    if (!moved) {
      // Cuts off the count and the vertices already written as well as the current one, leaving
      // the caller's earlier bytes as they were.
      out.resize(start);
      return moved;
    }
    if (!arc) continue;
    char* v = out.data() + at;
    // Both angles are loaded before either is stored, since a swap would otherwise overwrite the
    // second one. Swapping follows the argument alone, not placement.mirrored.
    const double start_angle = footprint_angle(core::load_le<double>(v + 21), placement);
    const double end_angle = footprint_angle(core::load_le<double>(v + 29), placement);
    core::store_le<double>(v + 21, swap_angles ? end_angle : start_angle);
    core::store_le<double>(v + 29, swap_angles ? start_angle : end_angle);
  }
  return {};
}

PcbLayer mirror_layer_through_pairs(PcbLayer layer, bool mirrored, const LayerFlipPairs* layer_pairs) {
  if (!mirrored || layer_pairs == nullptr || layer_pairs->legacy.empty()) return layer;
  // The pairs are looked up by legacy byte, so a layer that has none comes back unchanged, like
  // one without a partner.
  const auto byte = legacy_layer_byte(layer);
  if (!byte) return layer;
  const auto partner = layer_pairs->legacy.find(*byte);
  if (partner == layer_pairs->legacy.end()) return layer;
  return decode_legacy_layer(partner->second);
}

std::optional<std::string> upper_trimmed_text(std::optional<std::string_view> text) {
  // No text and blank text stay distinct: blank text gives an empty string.
  if (!text) return std::nullopt;
  return core::ascii_upper(trim_ascii_space(*text));
}

void transform_binary64_vertices(std::string& out, std::string_view vertices, const FootprintPlacement& placement) {
  // Rounding down drops a partial vertex at the end, so the written count matches the vertices
  // that follow it.
  const std::size_t count = vertices.size() / 16;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const char* v = vertices.data() + 16 * i;
    const auto [fx, fy] = footprint_point(placement, core::load_le<double>(v), core::load_le<double>(v + 8));
    core::append_le<double>(out, fx);
    core::append_le<double>(out, fy);
  }
}

void transform_binary64_holes(std::string& out, std::string_view hole_block, std::uint16_t hole_count,
                              const FootprintPlacement& placement) {
  // The decoder has checked every hole: a u32 count and that many whole vertices each.
  for (std::uint16_t i = 0; i < hole_count && hole_block.size() >= 4; ++i) {
    // The multiplication is done in size_t, so a large u32 count does not wrap in 32 bits, and the
    // result is capped at the bytes left. A count of 3 takes 48 bytes, and the next hole starts 52
    // bytes further on.
    const std::size_t bytes = std::min<std::size_t>(16 * std::size_t{core::load_le<std::uint32_t>(hole_block.data())},
                                                    hole_block.size() - 4);
    transform_binary64_vertices(out, hole_block.substr(4, bytes), placement);
    hole_block.remove_prefix(4 + bytes);
  }
}

PcbResult<std::string> extract_footprint_contour(std::uint8_t record_type, std::string_view header,
                                                 const PcbLayer& footprint_layer, bool clear_net,
                                                 std::string_view properties, std::string_view tail1,
                                                 std::string_view tail2, std::string_view tail3) {
  platform::check_invariant(header.size() >= kContourHeader, "decoded contour records hold their 18 header bytes");
  const auto layer_byte = legacy_layer_byte(footprint_layer);
  if (!layer_byte) return std::unexpected(contour_error(record_type, "legacy primitive layer has no serialized byte"));
  if (properties.size() > core::kU32Max) {
    return std::unexpected(contour_error(record_type, "footprint properties exceed u32 framing"));
  }
  // The 18 header bytes plus the u32 property length. The record's type byte and its own length
  // field are not part of the payload; they are the 5 added when reserving. With 3 property bytes
  // and 3 tail bytes the payload is 28 and the record 33 bytes.
  std::uint64_t payload = 22;
  for (std::string_view piece : {properties, tail1, tail2, tail3}) {
    // An unsigned sum that wraps comes out smaller than before, which is what this detects.
    if (payload + piece.size() < payload) {
      return std::unexpected(contour_error(record_type, "footprint contour length overflows"));
    }
    payload += piece.size();
  }
  if (payload > core::kU32Max) return std::unexpected(contour_error(record_type, "footprint contour exceeds u32 framing"));
  std::string out;
  if (!platform::try_reserve(out, static_cast<std::size_t>(payload) + 5)) {
    return std::unexpected(contour_error(record_type, "could not reserve footprint contour"));
  }
  out.push_back(static_cast<char>(record_type));
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(payload));
  // Offsets into the copied header are taken from here: layer byte at 0, net at 3, owning
  // component at 7. 0xFFFF stands for none in the last two.
  const std::size_t header_at = out.size();
  out.append(header.substr(0, kContourHeader));
  out[header_at] = static_cast<char>(*layer_byte);
  if (clear_net) core::store_le<std::uint16_t>(out.data() + header_at + 3, 0xFFFF);
  core::store_le<std::uint16_t>(out.data() + header_at + 7, 0xFFFF);
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(properties.size()));
  out.append(properties);
  out.append(tail1);
  out.append(tail2);
  out.append(tail3);
  return out;
}

PcbError footprint_extraction_error(std::string_view field, std::string_view message) {
  PcbErrorContext context;
  context.operation = "extract source footprint library";
  context.field = std::string(field);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

}  // namespace norvex::pcb
