/*
 * Works out the size, placement and border of embedded images, refusing what it can't reproduce
 * exactly. An SVG takes its pixel size from its viewBox, an EMF from the frame and device fields
 * of its header once the record chain has been walked. That size and the record's corners give a
 * placement frame in native coordinates, which the destination functions map to device space and
 * then back to mils. Failures come in two kinds: damaged data is an invalid resource or geometry,
 * and intact but unhandled data is an unsupported appearance tied to the slot.
 */
#include "schematic/source_image_native/native_image_geometry.hpp"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "sch/primitives/image_record.hpp"
#include "schematic/managed_matrix/managed_matrix.hpp"
#include "schematic/native_shape_frame/native_coordinates.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/source_image/svg_resource_check.hpp"
#include "schematic/source_image_native/emf_record_reader.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using Error = SourceRenderError;

std::unexpected<Error> geometry_refusal(std::uint64_t slot, std::string_view reason) {
  return std::unexpected(Error{Error::UnsupportedAppearance{slot, reason}});
}

constexpr std::string_view kOriginalSize = "unqualified_native_svg_original_size";

bool is_view_box_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ','; }

// One viewBox number: digits, signs and points only, read as a single-precision decimal.
std::optional<float> view_box_number(std::string_view item) {
  // The filter matters beyond digits: from_chars would otherwise accept "inf" and "nan". Exponents
  // are refused as well.
  for (const char c : item) {
    if ((c < '0' || c > '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  // from_chars accepts a leading minus but not a plus.
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value, std::chars_format::fixed);
  // Text left over after the number, as in "1.2.3", is refused. An empty item and a value out of
  // range for float fail through the error code.
  if (error != std::errc{} || end != item.data() + item.size()) return std::nullopt;
  return value;
}

// Four numbers separated by runs of white space or commas; anything else is none.
std::optional<std::array<float, 4>> view_box_numbers(std::string_view text) {
  std::array<float, 4> numbers{};
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_view_box_separator(text[at])) ++at;
    // Trailing separators end the scan without counting as a number. Since a run is one separator,
    // "0,,0 100 50" reads the same as "0 0 100 50".
    if (at == text.size()) break;
    std::size_t end = at;
    while (end < text.size() && !is_view_box_separator(text[end])) ++end;
    if (count == 4) return std::nullopt;
    const auto value = view_box_number(text.substr(at, end - at));
    if (!value) return std::nullopt;
    numbers[count++] = *value;
    at = end;
  }
  if (count != 4) return std::nullopt;
  return numbers;
}


// Filled by device_corners so that lo is not above hi on either axis.
struct DeviceCorners {
  float x_lo, y_lo, x_hi, y_hi;
};

SourceRenderResult<DeviceCorners> device_corners(std::uint64_t slot, const NativeShapeFrame& frame,
                                                 const PlacementFrame& p) {
  auto a = frame.map_point(slot, p.x0, p.y0);
  if (!a) return platform::forward_error(a);
  auto b = frame.map_point(slot, p.x1, p.y1);
  if (!b) return platform::forward_error(b);
  // The corners are sorted after the mapping, because the record may give them in any order and
  // the mapping may reverse an axis.
  return DeviceCorners{std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y)};
}

DestinationRect to_mil(const NativeShapeFrame& frame, const DeviceCorners& c) {
  const double u = frame.divisor;
  // The y axis flips, so the high device y gives the low mil y. With y_origin 1000, divisor 2 and
  // device y from 100 to 300, the result runs from 850 to 950.
  return DestinationRect{c.x_lo / u, frame.y_origin - c.y_hi / u, c.x_hi / u, frame.y_origin - c.y_lo / u};
}

}  // namespace

SourceRenderError image_payload_failure(std::string_view error) {
  return Error{Error::ResourceInvalidSource{"invalid embedded image payload: " + std::string(error)}};
}

SourceRenderResult<PixelSize> native_svg_size(std::uint64_t slot, const sch::DecodedImagePayload& split) {
  const std::string_view svg = split.image;
  if (auto accepted = check_svg_resource(svg); !accepted) {
    return std::unexpected(Error{Error::ResourceInvalidSource{std::move(accepted.error())}});
  }
  if (split.payload_format != sch::ImageFormat::Bmp) return geometry_refusal(slot, "unqualified_native_nonbitmap_image");
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(svg.data(), svg.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    return std::unexpected(Error{Error::ResourceInvalidSource{std::string("SVG resource XML failed: ") + parsed.description()}});
  }
  const pugi::xml_node root = document.document_element();
  // The size has to come from the viewBox alone, so a root that states a width or height of its
  // own is refused.
  for (const pugi::xml_attribute attribute : root.attributes()) {
    const std::string_view local = xml_local_name(attribute.name());
    if (local == "width" || local == "height") return geometry_refusal(slot, kOriginalSize);
  }
  // Document order, without recursion.
  for (pugi::xml_node node = document; node;) {
    if (node.type() == pugi::node_element) {
      const std::string_view local = xml_local_name(node.name());
      // Text is refused wherever it stands in the tree, not only directly under the root.
      if (local == "text" || local == "textPath" || local == "tspan") {
        return geometry_refusal(slot, "unqualified_native_svg_text_context");
      }
    }
    // Go down to the first child if there is one, otherwise climb until a node has a next sibling.
    // Climbing above the document gives a null node, which ends the loop.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  const pugi::xml_attribute view_box = root.attribute("viewBox");
  if (!view_box) return geometry_refusal(slot, kOriginalSize);
  const auto numbers = view_box_numbers(view_box.value());
  if (!numbers) return geometry_refusal(slot, kOriginalSize);
  for (const float v : *numbers) {
    if (!std::isfinite(v)) return geometry_refusal(slot, kOriginalSize);
  }
  const float w = (*numbers)[2];
  const float h = (*numbers)[3];
  // The float constant rounds to 2147483648, which still fits the unsigned result. The first two
  // viewBox numbers only have to be finite.
  if (!(w >= 1.0F && w <= 2147483647.0F && h >= 1.0F && h <= 2147483647.0F)) return geometry_refusal(slot, kOriginalSize);
  // The cast cuts fractions: "0 0 100.7 50" becomes 100 by 50. The format sniffer must then report
  // the very same size, or the image is refused.
  const PixelSize size{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
  const auto probed = sch::sniff_image_format(svg);
  if (!probed || probed->first != size.width || probed->second != size.height) return geometry_refusal(slot, kOriginalSize);
  return size;
}

// Walks the records from the header to the end record. The smallest accepted shape is an 88-byte
// header and a 20-byte end record, declaring 108 bytes and 2 records. Bytes after the declared
// length are tolerated.
SourceRenderResult<void> check_emf_framing(std::string_view emf) {
  const auto bad = [] {
    return std::unexpected(Error{Error::ResourceInvalidSource{"invalid embedded EMF record framing"}});
  };
  const std::size_t len = emf.size();
  // 56 bytes cover the header reads up to the one at offset 52.
  if (len < 56 || emf_le32(emf, 40) != 0x464D4520) return bad();
  const std::uint32_t bytes = emf_le32(emf, 48);
  const std::uint32_t records = emf_le32(emf, 52);
  // Two records are the minimum because the first must be type 1 and the last type 14.
  if (bytes < 88 || bytes > len || records < 2) return bad();
  std::uint64_t offset = 0;
  std::uint32_t count = 0;
  std::uint32_t last_type = 0;
  while (offset < bytes) {
    if (offset + 8 > len) return bad();
    const std::uint32_t type = emf_le32(emf, static_cast<std::size_t>(offset));
    const std::uint32_t size = emf_le32(emf, static_cast<std::size_t>(offset) + 4);
    // The minimum of 8 also guarantees progress: a size of 0 would keep the loop at the same
    // offset. `offset` is 64 bits wide, so adding a 32-bit size can't wrap.
    if (offset + size > bytes || size < 8 || size % 4 != 0) return bad();
    if (offset == 0 && (type != 1 || size < 88)) return bad();
    if (offset != 0 && type == 1) return bad();
    // The end record may stand only where the declared length stops, so nothing can follow it
    // inside the file.
    if (offset != 0 && type == 14 && (size < 20 || offset + size != bytes)) return bad();
    if (count >= records) return bad();
    ++count;
    last_type = type;
    offset += size;
  }
  // A chain that stops early or lacks its end record gets through the loop and is caught here.
  if (count != records || last_type != 14) return bad();
  return {};
}

SourceRenderResult<std::uint32_t> read_emf_header_field(std::string_view emf, std::size_t offset) {
  // Written as a subtraction so that a huge offset can't wrap around and pass.
  if (offset > emf.size() || emf.size() - offset < 4) {
    return std::unexpected(Error{Error::ResourceInvalidSource{"invalid embedded EMF header field"}});
  }
  return emf_le32(emf, offset);
}

// Gives the EMF inside a BMP payload, but only when the BMP preview is a plain 24-bit,
// uncompressed, bottom-up image whose header fields agree with each other.
SourceRenderResult<std::string_view> admit_emf_with_preview(std::uint64_t slot, std::string_view payload) {
  auto split = sch::decode_embedded_image_payload(payload);
  if (!split) return std::unexpected(image_payload_failure(split.error().message()));
  if (split->payload_format != sch::ImageFormat::Bmp || split->image_format != sch::ImageFormat::Emf) {
    return geometry_refusal(slot, kEmfPlaybackReason);
  }
  if (auto framed = check_emf_framing(split->image); !framed) return platform::forward_error(framed);
  // The last header read is four bytes at offset 50, so 54 bytes are needed.
  if (payload.size() <= 53) {
    return std::unexpected(Error{Error::ResourceInvalidSource{"truncated BMP preview header"}});
  }
  const auto u32 = [&](std::size_t at) { return emf_le32(payload, at); };
  const auto u16 = [&](std::size_t at) { return u32(at) & 0xFFFF; };
  const auto width = static_cast<std::int32_t>(u32(18));
  const auto height = static_cast<std::int32_t>(u32(22));
  if (width <= 0 || width >= 89478486 || height <= 0) return geometry_refusal(slot, kEmfPlaybackReason);
  // Rows of three bytes a pixel are padded to a multiple of 4: a width of 5 gives 15 bytes, padded
  // to 16.
  const std::uint64_t row = (3 * static_cast<std::uint64_t>(width) + 3) / 4 * 4;
  const std::uint64_t image_bytes = row * static_cast<std::uint64_t>(height);
  // The row test must come first. Up to 39768215 the quotient is at least 54, so the unsigned
  // subtraction can't wrap.
  if (row > 39768215 || static_cast<std::uint64_t>(height) >= 2147483647 / row - 54 || image_bytes > 0xFFFFFFFFu) {
    return geometry_refusal(slot, kEmfPlaybackReason);
  }
  const bool pels = u32(38) >= 1 && u32(38) <= 1048576 && u32(42) >= 1 && u32(42) <= 1048576;
  // The stored sizes must match the computed ones. For 5 by 2 pixels the rows take 32 bytes, so
  // the file size must be 86 and the image size either 32 or 0.
  if (u32(2) != image_bytes + 54 || u16(6) != 0 || u16(8) != 0 || u32(10) != 54 || u32(14) != 40 || u16(26) != 1 ||
      u16(28) != 24 || u32(30) != 0 || (u32(34) != 0 && u32(34) != image_bytes) || !pels || u32(46) != 0 ||
      u32(50) != 0) {
    return geometry_refusal(slot, kEmfPlaybackReason);
  }
  return split->image;
}

SourceRenderResult<std::uint32_t> emf_frame_device_pixels(std::uint64_t slot, std::uint32_t low, std::uint32_t high,
                                                          std::uint32_t device_pixels, std::uint32_t device_mm) {
  constexpr std::uint32_t kLimit = 16777216;
  // If low is above high this wraps to a value far over kLimit, and the extent test below refuses
  // it. Integers up to kLimit, which is 2 to the 24th, convert to float exactly.
  const std::uint32_t extent = high - low;
  if (low > kLimit || high > kLimit || device_pixels < 1 || device_pixels > kLimit || device_mm < 1 ||
      device_mm > kLimit || extent < 1 || extent > kLimit) {
    return geometry_refusal(slot, kEmfPlaybackReason);
  }
  const auto positive_normal = [](float v) { return std::isnormal(v) && v > 0; };
  const auto ppm = div_down_positive(static_cast<float>(device_pixels), static_cast<float>(device_mm));
  if (!ppm) return geometry_refusal(slot, kEmfPlaybackReason);
  // The steps use the round-down helpers in a fixed order; regrouping them could move a result
  // across a whole pixel. Extent 1000 on a device of 1920 pixels and 480 mm gives 4 pixels per mm,
  // about 40 pixels, then about 41.5 after the two additions, and 41 after the floor.
  const float per_unit = mul_down(*ppm, 0.01F);
  const float px = mul_down(static_cast<float>(extent), per_unit);
  const float px1 = add_down(px, 1.0F);
  const float px2 = add_down(px1, 0.5F);
  if (!positive_normal(per_unit) || !positive_normal(px) || !positive_normal(px1) || !positive_normal(px2)) {
    return geometry_refusal(slot, kEmfPlaybackReason);
  }
  const double n = std::floor(static_cast<double>(px2));
  if (n < 1 || n > 2147483647.0) return geometry_refusal(slot, kEmfPlaybackReason);
  return static_cast<std::uint32_t>(n);
}

SourceRenderResult<std::uint32_t> emf_frame_extent_points(std::uint64_t slot, std::uint32_t low, std::uint32_t high,
                                                          std::uint32_t device_pixels, std::uint32_t device_mm) {
  auto n = emf_frame_device_pixels(slot, low, high, device_pixels, device_mm);
  if (!n) return n;
  // The device pixels checked above make this a positive normal quotient.
  const float ppm = *div_down_positive(static_cast<float>(device_pixels), static_cast<float>(device_mm));
  // Goes on from whole device pixels to points. With 41 pixels at 4 per mm, the resolution is
  // about 101.6 per inch, which makes about 29.06 points, cut to 29.
  const float dpi = mul_down(ppm, 25.4F);
  if (!(std::isnormal(dpi) && dpi > 0)) return geometry_refusal(slot, kEmfPlaybackReason);
  const float inches = static_cast<float>(*n) / dpi;
  const float points = 72.0F * inches;
  // A result under one point is refused, so the cast never gives a size of zero.
  if (!std::isfinite(points) || points < 1.0F || points > 2147483647.0F) {
    return geometry_refusal(slot, kEmfPlaybackReason);
  }
  return static_cast<std::uint32_t>(points);
}

SourceRenderResult<PixelSize> native_emf_size(std::uint64_t slot, std::string_view emf) {
  if (auto framed = check_emf_framing(emf); !framed) return platform::forward_error(framed);
  if (emf.size() <= 83) return std::unexpected(Error{Error::ResourceInvalidSource{"invalid embedded EMF header field"}});
  std::uint32_t fields[8] = {};
  // The first four offsets feed the width and the last four the height, both in the order low
  // edge, high edge, device pixels, device millimetres. The order must match the arguments of
  // emf_frame_extent_points.
  const std::size_t offsets[8] = {24, 32, 72, 80, 28, 36, 76, 84};
  for (std::size_t i = 0; i < 8; ++i) {
    auto field = read_emf_header_field(emf, offsets[i]);
    if (!field) return platform::forward_error(field);
    fields[i] = *field;
  }
  auto width = emf_frame_extent_points(slot, fields[0], fields[1], fields[2], fields[3]);
  if (!width) return platform::forward_error(width);
  auto height = emf_frame_extent_points(slot, fields[4], fields[5], fields[6], fields[7]);
  if (!height) return platform::forward_error(height);
  return PixelSize{*width, *height};
}

SourceRenderResult<PlacementFrame> image_placement_frame(std::uint64_t slot, const sch::ImageRecord& record,
                                                         PixelSize size) {
  const std::int32_t x0 = native_coordinate(record.graphical.location.x);
  const std::int32_t y0 = native_coordinate(record.graphical.location.y);
  const std::int32_t x1 = native_coordinate(record.corner.x, record.corner.x_frac);
  const std::int32_t y1 = native_coordinate(record.corner.y, record.corner.y_frac);
  // Without the aspect flag the corners go back as stored, unsorted; device_corners and the
  // border's axis step both cope with either order.
  if (!record.keep_aspect.value) return PlacementFrame{x0, y0, x1, y1};
  std::int32_t dx = wrapping_sub_i32(x1, x0);
  std::int32_t dy = wrapping_sub_i32(y1, y0);
  // The minimum value has no positive counterpart, so negating it below would overflow.
  if (dx == std::numeric_limits<std::int32_t>::min() || dy == std::numeric_limits<std::int32_t>::min()) {
    return std::unexpected(Error{Error::InvalidGeometry{"native image aspect extent overflow"}});
  }
  dx = dx < 0 ? -dx : dx;
  dy = dy < 0 ? -dy : dy;
  // A box with no width or no height has no ratio to work with and keeps its extents.
  if (dx != 0 && dy != 0) {
    const double sx = static_cast<double>(size.width) / dx;
    const double sy = static_cast<double>(size.height) / dy;
    // The smaller ratio gives the larger frame, so the image covers the box and may reach past it.
    // A 200 by 100 image in a 400 by 100 box has ratios 0.5 and 1, and the frame becomes 400 by
    // 200.
    const double s = std::isnan(sx) ? sy : std::min(sx, sy);
    const double w = size.width / s;
    const double h = size.height / s;
    // An image size of zero ends here too, since zero divided by a zero scale is not a number.
    if (!std::isfinite(w) || !std::isfinite(h) || std::trunc(w) > 2147483647.0 || std::trunc(h) > 2147483647.0) {
      return geometry_refusal(slot, "unqualified_native_image_aspect_cast");
    }
    dx = saturating_i32(std::trunc(w));
    dy = saturating_i32(std::trunc(h));
  }
  // The lower left corner of the box stays fixed, so any growth goes right and up.
  const std::int32_t left = std::min(x0, x1);
  const std::int32_t bottom = std::min(y0, y1);
  return PlacementFrame{left, bottom, wrapping_add_i32(left, dx), wrapping_add_i32(bottom, dy)};
}

SourceRenderResult<DestinationRect> native_bitmap_destination(std::uint64_t slot, const NativeShapeFrame& frame,
                                                              const PlacementFrame& placement) {
  auto corners = device_corners(slot, frame, placement);
  if (!corners) return platform::forward_error(corners);
  return to_mil(frame, *corners);
}

SourceRenderResult<DestinationRect> native_vector_destination(std::uint64_t slot, const NativeShapeFrame& frame,
                                                              const PlacementFrame& placement) {
  auto corners = device_corners(slot, frame, placement);
  if (!corners) return platform::forward_error(corners);
  DeviceCorners c = *corners;
  const float width = c.x_hi - c.x_lo;
  const float height = c.y_hi - c.y_lo;
  // Not a no-op: in float, lo + (hi - lo) can differ from hi in the last bits, and the vector path
  // keeps that rounding. The bitmap path uses the mapped corners directly.
  c.x_hi = c.x_lo + width;
  c.y_hi = c.y_lo + height;
  if (!std::isfinite(c.x_hi) || !std::isfinite(c.y_hi)) {
    return std::unexpected(Error{Error::InvalidGeometry{"native SVG FLOAT destination is nonfinite"}});
  }
  return to_mil(frame, c);
}

SourceRenderResult<ImageBorder> native_image_border(std::uint64_t slot, const NativeShapeFrame& frame,
                                                    const PlacementFrame& p, std::uint32_t border_color,
                                                    std::int64_t width_class) {
  // The class is an index into kWirePenWidths, so the range is tested before the lookup below.
  if (width_class < 0 || width_class >= static_cast<std::int64_t>(kWirePenWidths.size())) {
    return geometry_refusal(slot, "unqualified_native_image_border_width");
  }
  const auto axis = [](std::int32_t a, std::int32_t b) {
    const std::int64_t lo = std::min(a, b);
    // The difference of two 32-bit values can need 33 bits, hence the 64-bit arithmetic and the
    // clamp. Corners 10 and 30 give an extent of 20, a centre of 20 and a half width of 10.
    const std::int64_t extent = std::min<std::int64_t>(std::int64_t{a} > b ? std::int64_t{a} - b : std::int64_t{b} - a,
                                                       2147483647);
    const std::int64_t hi = lo + extent;
    return std::pair{(static_cast<double>(lo) + static_cast<double>(hi)) / 2, static_cast<double>(hi - lo) / 2};
  };
  const auto [cx, half_w] = axis(p.x0, p.x1);
  const auto [cy, half_h] = axis(p.y0, p.y1);
  auto rect = frame.map_rounded_rect(slot, cx, cy, half_w, half_h, 0, 0);
  if (!rect) return platform::forward_error(rect);
  auto stroke = native_pen_stroke(slot, frame, border_color, kWirePenWidths[static_cast<std::size_t>(width_class)]);
  if (!stroke) return platform::forward_error(stroke);
  return ImageBorder{*rect, std::move(*stroke)};
}

}  // namespace norvex::schematic
