/*
 * Moves board geometry into footprint coordinates and rewrites contour records for use in a
 * library. footprint_point does the arithmetic in doubles. Integer coordinates go on through
 * truncate_footprint_coordinate, which refuses or limits what an i32 cannot hold, while contour
 * vertices stay doubles and skip that check. extract_footprint_contour takes the already converted
 * pieces and frames them as one record, checking every length before it writes.
 */
#include "pcb/extraction/footprint_geometry.hpp"

#include <cmath>
#include <limits>

#include "core/bytes.hpp"
#include "core/fallible_reserve.hpp"
#include "platform/invariant.hpp"

namespace norvex::pcb::extraction {

namespace {

// Covers the layer at byte 0, the net at bytes 3 and 4 and the component at bytes 7 and 8, which
// are the fields rewritten below.
constexpr std::size_t kContourHeader = 18;

PcbError contour_error(std::uint8_t record_type, std::string_view message) {
  PcbErrorContext context;
  context.operation = "extract footprint contour";
  context.record_type = record_type;
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

}  // namespace

// Undoes the placement in a fixed order: offset, turn, mirror. Mirroring before the turn would
// give another point: at 90 degrees the offset (0, 1000) becomes (1000, 0), but (-1000, 0) if y
// were negated first.
std::pair<double, double> footprint_point(const FootprintPlacement& placement, double x, double y) {
  const double dx = x - static_cast<double>(placement.origin_x);
  const double dy = y - static_cast<double>(placement.origin_y);
  // fmod keeps the sign of the rotation, so -90 needs the added 360 to become 270, and 450 becomes
  // 90. An infinite rotation gives NaN, matches no quarter turn and ends as NaN coordinates.
  double turn = std::fmod(placement.rotation, 360.0);
  if (turn < 0) turn += 360.0;
  double fx = 0;
  double fy = 0;
  // Quarter turns just swap and negate. The cosine of 90 degrees is not exactly zero in doubles,
  // and the truncation that follows could turn a tiny error into a whole unit.
  if (turn == 0) {
    fx = dx, fy = dy;
  } else if (turn == 90) {
    fx = dy, fy = -dx;
  } else if (turn == 180) {
    fx = -dx, fy = -dy;
  } else if (turn == 270) {
    fx = -dy, fy = dx;
  } else {
    const double a = turn * 0.017453292519943295;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Turns by the negative angle: (10000, 0) at 45 degrees gives about (7071.07, -7071.07).
    fx = dx * c + dy * s;
    fy = dy * c - dx * s;
  }
  if (placement.mirrored) fy = -fy;
  return {fx, fy};
}

PcbResult<std::int32_t> truncate_footprint_coordinate(double value, std::string_view field) {
  // Has to come before the range checks: NaN compares false with both limits and would reach the
  // cast, which is undefined for it.
  if (!std::isfinite(value)) {
    PcbErrorContext context;
    context.operation = "extract footprint geometry";
    context.field = std::string(field);
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                          "footprint coordinate cannot be converted to an integer"));
  }
  const double truncated = std::trunc(value);
  // Limits before casting, because converting a double outside the i32 range is undefined. Both
  // limits are exact as doubles.
  if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(truncated);
}

PcbResult<std::pair<std::int32_t, std::int32_t>> to_footprint_coordinates(const FootprintPlacement& placement,
                                                                          std::int32_t x, std::int32_t y) {
  // The integers are widened to doubles first, so the distance between the two ends of the i32
  // range, 4294967295, does not overflow.
  const auto [fx, fy] = footprint_point(placement, x, y);
  auto ix = truncate_footprint_coordinate(fx, "x");
  if (!ix) return std::unexpected(std::move(ix.error()));
  auto iy = truncate_footprint_coordinate(fy, "y");
  if (!iy) return std::unexpected(std::move(iy.error()));
  return std::pair(*ix, *iy);
}

void transform_binary64_vertices(std::string& out, std::string_view vertices, const FootprintPlacement& placement) {
  // Bytes after the last whole vertex are ignored: 18 bytes give one vertex.
  const std::size_t count = vertices.size() / 16;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const char* v = vertices.data() + 16 * i;
    const auto [fx, fy] = footprint_point(placement, core::load_le<double>(v), core::load_le<double>(v + 8));
    core::append_le<double>(out, fx);
    core::append_le<double>(out, fy);
  }
}

PcbResult<std::string> extract_footprint_contour(std::uint8_t record_type, std::string_view header,
                                                 const PcbLayer& footprint_layer, bool clear_net,
                                                 std::string_view properties, std::string_view tail1,
                                                 std::string_view tail2, std::string_view tail3) {
  // A shorter header is a mistake in the calling code, not bad input, so it does not come back as
  // an error result.
  platform::check_invariant(header.size() >= kContourHeader, "decoded contour records hold their 18 header bytes");
  const auto layer_byte = legacy_layer_byte(footprint_layer);
  if (!layer_byte) return std::unexpected(contour_error(record_type, "legacy primitive layer has no serialized byte"));
  constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
  if (properties.size() > kU32Max) {
    return std::unexpected(contour_error(record_type, "footprint properties exceed u32 framing"));
  }
  // The 18 header bytes plus the four bytes of the property length.
  std::uint64_t payload = 22;
  for (std::string_view piece : {properties, tail1, tail2, tail3}) {
    // Unsigned addition wraps on overflow, so a sum smaller than before reveals it.
    if (payload + piece.size() < payload) {
      return std::unexpected(contour_error(record_type, "footprint contour length overflows"));
    }
    payload += piece.size();
  }
  if (payload > kU32Max) return std::unexpected(contour_error(record_type, "footprint contour exceeds u32 framing"));
  std::string out;
  // The extra five are the type byte and the payload length, which the payload length itself does
  // not count.
  if (!core::try_reserve(out, static_cast<std::size_t>(payload) + 5)) {
    return std::unexpected(contour_error(record_type, "could not reserve footprint contour"));
  }
  out.push_back(static_cast<char>(record_type));
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(payload));
  const std::size_t header_at = out.size();
  out.append(header.substr(0, kContourHeader));
  out[header_at] = static_cast<char>(*layer_byte);
  if (clear_net) core::store_le<std::uint16_t>(out.data() + header_at + 3, 0xFFFF);
  // Done whether or not the net is cleared, since a library footprint has no owning component.
  core::store_le<std::uint16_t>(out.data() + header_at + 7, 0xFFFF);
  // Counts the property text alone. A NUL passed as tail1 follows the text but is not part of this
  // length.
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

}  // namespace norvex::pcb::extraction
