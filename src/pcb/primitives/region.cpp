/*
 * Reads Region records into views of their bytes and writes new Region records from a description.
 * Reading walks the payload front to back, each part starting where the previous one ended, and
 * may stop early when a Region without holes has no outline. Writing validates the description,
 * builds one of two property texts (ordinary or custom-Pad shape), computes the payload length,
 * and only then appends header, text and contour. The piecewise writers do not check counts or
 * layer themselves, so they rely on validation having run first.
 */
#include "pcb/primitives/region.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "pcb/primitives/authored_storage.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/primitives/binary64_contour.hpp"
#include "pcb/primitives/frame_checks.hpp"
#include "pcb/primitives/source_field.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

namespace {

// Fixed part of the payload: the thirteen common header bytes, one more byte, the u16 hole count
// at offset 14, and two closing bytes.
constexpr std::size_t kRegionHeader = 18;

// BoardCutout and Kind1 both give 1; the ISBOARDCUTOUT key in the property text is what tells them
// apart.
std::int32_t region_kind_value(const RegionKind& kind) {
  switch (kind.variant) {
    case RegionKind::Variant::Kind0:
      return 0;
    case RegionKind::Variant::Kind1:
      return 1;
    case RegionKind::Variant::Kind2:
      return 2;
    case RegionKind::Variant::BoardCutout:
      return 1;
    case RegionKind::Variant::Cavity:
      return 4;
    case RegionKind::Variant::Other:
      return kind.other;
  }
  // Reached only for a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new variant is not handled.
  return 0;
}

const char* bool_text(bool value) { return value ? "TRUE" : "FALSE"; }

// True when a field is set that the custom-Pad text has no room for, because that text ends in
// fixed values. An engaged subpolygon index counts even when it holds 0.
bool has_ordinary_scalar_state(const SourceFreeRegion& region) {
  return region.kind.variant != RegionKind::Variant::Kind0 || region.board_cutout || region.shape_based ||
         region.header_flag_bit1 || region.keepout_restrictions != 0 || region.union_index != 0 ||
         region.cavity_height != 0 || region.subpolygon_index || region.cavity_height_mils;
}

// General validation runs first, so a bad outline is reported before misplaced scalar state. The
// layer byte it yields is dropped here.
PcbStatus check_custom_pad_region(const SourceFreeRegion& region) {
  if (auto valid = validate_source_free_region(region); !valid) return platform::forward_error(valid);
  if (has_ordinary_scalar_state(region)) {
    return std::unexpected(region_authoring_error("custom-Pad shapes do not accept ordinary Region scalar state"));
  }
  return {};
}

// The contour bytes of an outline and its holes (counts included), or nothing on overflow.
std::optional<std::uint64_t> contour_bytes(const SourceFreeRegion& region) {
  // Starts with the outline's own 4-byte count. A triangle without holes gives 4 + 3 * 16 = 52,
  // and a triangular hole adds another 52.
  std::uint64_t total = 4;
  const auto add = [&](std::uint64_t n) {
    // Unsigned addition wraps, so a sum smaller than the old total means overflow.
    if (total + n < total) return false;
    total += n;
    return true;
  };
  // The count is stored as a u32. Testing the size first also keeps the multiplication by 16 from
  // wrapping.
  if (region.outline.size() > core::kU32Max || !add(16 * static_cast<std::uint64_t>(region.outline.size())))
    return std::nullopt;
  for (const auto& hole : region.holes) {
    if (hole.size() > core::kU32Max || !add(4) || !add(16 * static_cast<std::uint64_t>(hole.size()))) return std::nullopt;
  }
  return total;
}

}  // namespace

// The result holds views into the frame's bytes and copies nothing, so those bytes must outlive
// it. Errors carry the record index and the Region type through `base`.
PcbResult<RegionPrimitive> decode_region_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                                   std::uint64_t record_index) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::Region, "physical primitive is not Region",
                                          "framed Region lost its required main subrecord", "region_main_payload",
                                          false};
  PcbErrorContext base = context;
  base.record_index = record_index;
  base.record_type = primitive_object_id(PrimitiveKind::Region);
  if (auto checked = check_primitive_frame(frame, base, kNames); !checked) {
    return platform::forward_error(checked);
  }
  RegionPrimitive region;
  region.record = frame.bytes;
  region.payload = first_subrecord_payload(frame.bytes);
  region.byte_offset = frame.offset;
  const std::string_view payload = region.payload;
  // The payload follows the object id byte and the u32 length, five bytes in all. Error offsets
  // are counted from here so that they point into the stream.
  const std::uint64_t payload_at = frame.offset + 5;
  static constexpr ContourRecordNames kHead{"Region", "region", "Region property-length prefix is truncated"};
  // Must come before the header is decoded: it refuses payloads shorter than 18 bytes, and
  // decode_primitive_header needs its thirteen bytes guaranteed.
  auto head = read_contour_record_head(payload, frame.offset, base, kHead, true);
  if (!head) return platform::forward_error(head);
  region.header = decode_primitive_header(payload);
  region.hole_count = head->hole_count;
  // Without a property length the Region is just a header. Whatever is left is kept as trailing,
  // so a 20-byte payload leaves two bytes there.
  if (!head->properties) {
    region.trailing = payload.substr(kRegionHeader);
    return region;
  }
  region.properties = head->properties;
  const std::size_t property_length = head->properties->size();
  // 18 header bytes plus the 4-byte length come before the text, so the text "A=1" puts the
  // outline count at 25.
  const std::size_t outline_at = 22 + property_length;
  const auto outline_count = core::read_le<std::uint32_t>(payload, outline_at);
  if (!outline_count) {
    // Declared holes cannot exist without an outline before them, so a missing count is
    // truncation. With no holes, a remainder of fewer than four bytes is accepted as trailing and
    // the outline stays absent.
    if (region.hole_count != 0) {
      return std::unexpected(contour_truncated_error(base, payload_at + outline_at, "region_outline_count",
                                                     "Region outline-count prefix is truncated"));
    }
    region.trailing = payload.substr(outline_at);
    return region;
  }
  // A count of zero is valid and gives a present but empty outline, unlike the absent one above.
  auto outline =
      slice_contour_vertices(payload, outline_at + 4, *outline_count, payload_at, "region_outline_vertices", base);
  if (!outline) return platform::forward_error(outline);
  region.outline = outline->vertices;
  // Each hole has its own count and vertices, so the end is only known by walking them all;
  // trailing bytes begin there.
  auto holes_end = walk_binary64_holes(payload, outline->end, region.hole_count, payload_at, "region_hole_count",
                                       "region_hole_vertices", base);
  if (!holes_end) return platform::forward_error(holes_end);
  region.hole_block = payload.substr(outline->end, *holes_end - outline->end);
  region.trailing = payload.substr(*holes_end);
  return region;
}

// Gives authoring failures one shape: kind InvalidValue with a fixed operation and record type. No
// stream or offset is set, since no record exists yet.
PcbError region_authoring_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free Region";
  context.record_type = primitive_object_id(PrimitiveKind::Region);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

PcbError region_authoring_error_text(std::string message) { return region_authoring_error(message); }

// Checks run in a fixed order (outline, extended outline, holes, cavity height, layer) and the
// first failure is returned. Callers depend on the limits here for their narrowing casts.
PcbResult<std::uint8_t> validate_source_free_region(const SourceFreeRegion& region) {
  const auto fail = [](std::string_view message) { return std::unexpected(region_authoring_error(message)); };
  if (region.outline.size() < 3) return fail("source-free Region outline needs at least three vertices");
  if (region.outline.size() > core::kU32Max) return fail("source-free Region outline count does not fit u32");
  if (region.extended_outline) {
    const auto& extended = *region.extended_outline;
    // Has to precede the loop, which indexes both vectors with the same `i`.
    if (extended.size() != region.outline.size()) {
      return fail("extended Region outline must match the logical outline vertex count");
    }
    for (std::size_t i = 0; i < extended.size(); ++i) {
      const ExtendedOutlineVertex& v = extended[i];
      if (v.position.x != region.outline[i].x || v.position.y != region.outline[i].y) {
        return std::unexpected(region_authoring_error_text(
            fmt::format("extended Region vertex {} position must match the logical outline", i)));
      }
      // The radius is unsigned here but is formatted as a signed 32-bit coordinate later, so
      // 2147483647 is the largest accepted. Straight vertices skip this check and the angle check.
      if (v.arc && (v.radius == 0 || v.radius > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))) {
        return std::unexpected(region_authoring_error_text(
            fmt::format("extended Region arc vertex {} radius must fit positive i32 storage", i)));
      }
      if (v.arc && (!std::isfinite(v.start_angle) || !std::isfinite(v.end_angle))) {
        return std::unexpected(
            region_authoring_error_text(fmt::format("extended Region arc vertex {} has a non-finite angle", i)));
      }
    }
  }
  if (region.holes.size() > 65535) return fail("source-free Region hole count does not fit u16");
  for (const auto& hole : region.holes) {
    if (hole.size() < 3) return fail("source-free Region holes need at least three vertices");
    if (hole.size() > core::kU32Max) return fail("source-free Region hole vertex count does not fit u32");
  }
  if (region.cavity_height_mils) {
    // One mil is 10000 internal units. 214748.3647 becomes 2147483647 and fits, while 214748.36475
    // rounds up to 2147483648 and is refused.
    const double units = *region.cavity_height_mils * 10000;
    const double rounded = std::nearbyint(units);
    // The finite tests are needed because every comparison with NaN is false, so NaN would
    // otherwise pass both range checks.
    if (!std::isfinite(*region.cavity_height_mils) || !std::isfinite(units) ||
        rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
      return fail("source-free Region cavity height must fit signed internal-unit storage");
    }
  }
  // A layer failure is forwarded with its own error kind instead of being turned into
  // InvalidValue.
  auto storage = source_free_layer_storage(region.layer, PrimitiveKind::Region);
  if (!storage) return platform::forward_error(storage);
  return storage->legacy_byte;
}

PcbResult<std::string> encode_region_properties(const SourceFreeRegion& region) {
  std::string text;
  if (!platform::try_reserve(text, 256))
    return std::unexpected(region_authoring_error("could not reserve Region properties"));
  // A Cavity writes this group even at height 0, and any other kind does so once its height is
  // non-zero. The group ends in "|" so that KIND can follow directly.
  if (region.cavity_height != 0 || region.kind.variant == RegionKind::Variant::Cavity) {
    text += fmt::format("V7_LAYER={}|NAME=|ARCRESOLUTION=0.5mil|CAVITYHEIGHT={}|",
                        layer_text_to_string(region.layer.name), format_coord_mil(region.cavity_height));
  }
  // The cutout key is TRUE for the BoardCutout variant or the separate flag, so Kind0 with the
  // flag gives KIND=0 and ISBOARDCUTOUT=TRUE. An absent subpolygon index is written as 0.
  text += fmt::format("KIND={}|ISBOARDCUTOUT={}|ISSHAPEBASED={}|KEEPOUTRESTRIC={}|SUBPOLYINDEX={}|UNIONINDEX={}",
                      region_kind_value(region.kind),
                      bool_text(region.kind.variant == RegionKind::Variant::BoardCutout || region.board_cutout),
                      bool_text(region.shape_based), region.keepout_restrictions, region.subpolygon_index.value_or(0),
                      region.union_index);
  return text;
}

std::string format_scientific_property_float(double value) {
  // Negative zero compares equal to 0 and is replaced, which keeps a minus sign out of the text. A
  // single leading space from the formatter is removed below.
  std::string text = format_exponent_float(value == 0 ? 0.0 : value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

PcbResult<std::string> encode_custom_pad_region_properties(const SourceFreeRegion& region, std::uint32_t pad_index) {
  if (auto checked = check_custom_pad_region(region); !checked) return platform::forward_error(checked);
  const std::uint64_t points = region.outline.size();
  // Keeps 256 + 384 * points from wrapping. That sum is a size estimate for the reservation, 1408
  // bytes for a triangle; the string can still grow past it.
  if (points > (std::numeric_limits<std::uint64_t>::max() - 256) / 384) {
    return std::unexpected(region_authoring_error("custom-Pad properties length overflows"));
  }
  std::string text;
  if (!platform::try_reserve(text, static_cast<std::size_t>(256 + 384 * points))) {
    return std::unexpected(region_authoring_error("could not reserve custom-Pad Region properties"));
  }
  text += fmt::format("V7_LAYER={}|PADINDEX={}|MAINCONTOURVERTEXCOUNT={}", layer_text_to_string(region.layer.name),
                      pad_index, points);
  const std::string zero_angle = format_scientific_property_float(0);
  for (std::size_t i = 0; i < region.outline.size(); ++i) {
    // Stays null for a straight vertex. Indexing the extended outline is valid because the check
    // above required equal vertex counts.
    const ExtendedOutlineVertex* arc = nullptr;
    if (region.extended_outline && (*region.extended_outline)[i].arc) arc = &(*region.extended_outline)[i];
    const RegionPoint& at = region.outline[i];
    if (arc == nullptr) {
      text += fmt::format("|KIND{0}=0|VX{0}={1}|VY{0}={2}|CX{0}=0mil|CY{0}=0mil|SA{0}={3}|EA{0}={3}|R{0}=0mil", i,
                          format_coord_mil(at.x), format_coord_mil(at.y), zero_angle);
    } else {
      // The cast cannot change the value, since validation limits an arc's radius to the positive
      // i32 range. A radius of 50000 is written as 5mil.
      text += fmt::format(
          "|KIND{0}=1|VX{0}={1}|VY{0}={2}|CX{0}={3}|CY{0}={4}|SA{0}={5}|EA{0}={6}|R{0}={7}", i,
          format_coord_mil(arc->position.x), format_coord_mil(arc->position.y), format_coord_mil(arc->center.x),
          format_coord_mil(arc->center.y), format_scientific_property_float(arc->start_angle),
          format_scientific_property_float(arc->end_angle), format_coord_mil(static_cast<std::int32_t>(arc->radius)));
    }
  }
  // These closing values are fixed, which is why ordinary scalar state is refused beforehand
  // instead of being silently lost.
  text += "|KIND=0|ISBOARDCUTOUT=FALSE|ISSHAPEBASED=TRUE|KEEPOUTRESTRIC=0|SUBPOLYINDEX=0|UNIONINDEX=0";
  return text;
}

// Builds the whole property text just to measure it. It refuses an extended outline although the
// text encoder accepts one.
PcbResult<std::size_t> custom_pad_region_record_length(const SourceFreeRegion& region, std::uint32_t pad_index) {
  if (auto checked = check_custom_pad_region(region); !checked) return platform::forward_error(checked);
  if (region.extended_outline) {
    return std::unexpected(region_authoring_error("PcbLib custom-Pad authoring does not accept an extended outline"));
  }
  auto text = encode_custom_pad_region_properties(region, pad_index);
  if (!text) return platform::forward_error(text);
  const auto contour = contour_bytes(region);
  if (!contour) return std::unexpected(region_authoring_error("custom-Pad contour bytes overflow"));
  // The header, the property length and the text, then the contour with its counts.
  const std::uint64_t payload = 22 + text->size() + *contour;
  // A wrapped sum would be smaller than one of its terms.
  if (payload < *contour) return std::unexpected(region_authoring_error("custom-Pad Region length overflows"));
  if (payload > core::kU32Max)
    return std::unexpected(region_authoring_error("custom-Pad Region payload exceeds u32 framing"));
  return static_cast<std::size_t>(payload + 5);
}

// The length counts the payload only, not the five bytes of object id and length. What follows the
// length is the 18-byte Region header.
void write_region_header(std::string& out, std::uint32_t payload_length, std::uint8_t layer_byte, std::uint8_t byte1,
                         std::uint8_t byte2, std::uint16_t hole_count) {
  out.push_back(static_cast<char>(primitive_object_id(PrimitiveKind::Region)));
  core::append_le<std::uint32_t>(out, payload_length);
  out.push_back(static_cast<char>(layer_byte));
  out.push_back(static_cast<char>(byte1));
  out.push_back(static_cast<char>(byte2));
  // These six bytes read back as no net and no owning component; the five zero bytes after them
  // bring the hole count to offset 14 (3 + 6 + 5).
  out.append(6, '\xFF');
  out.append(5, '\0');
  core::append_le<std::uint16_t>(out, hole_count);
  out.append(2, '\0');
}

PcbStatus frame_region_properties(std::string& out, std::string_view properties) {
  if (properties.size() > core::kU32Max) {
    return std::unexpected(region_authoring_error("source-free Region properties do not fit u32 framing"));
  }
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(properties.size()));
  out.append(properties);
  return {};
}

// Counts are narrowed without a check, so the outline and holes must already be validated.
// Coordinates become doubles, which hold every i32 exactly.
void write_region_contour(std::string& out, const std::vector<RegionPoint>& outline,
                          const std::vector<std::vector<RegionPoint>>& holes) {
  const auto append_points = [&](const std::vector<RegionPoint>& points) {
    core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(points.size()));
    for (const RegionPoint& p : points) {
      core::append_le<double>(out, p.x);
      core::append_le<double>(out, p.y);
    }
  };
  append_points(outline);
  for (const auto& hole : holes) append_points(hole);
}

PcbResult<std::string> write_source_free_region(const SourceFreeRegion& region) {
  auto layer_byte = validate_source_free_region(region);
  if (!layer_byte) return platform::forward_error(layer_byte);
  PcbResult<std::string> text;
  if (region.custom_pad_index) {
    // Called for its checks; the length itself is not used, because the payload size is worked out
    // again below for both kinds of Region.
    if (auto length = custom_pad_region_record_length(region, *region.custom_pad_index); !length) {
      return platform::forward_error(length);
    }
    text = encode_custom_pad_region_properties(region, *region.custom_pad_index);
  } else {
    if (region.extended_outline) {
      return std::unexpected(region_authoring_error("PcbLib Region authoring does not accept an extended outline"));
    }
    text = encode_region_properties(region);
  }
  if (!text) return platform::forward_error(text);
  // Property texts are ASCII, so their code-page bytes are the text itself.
  const auto contour = contour_bytes(region);
  if (!contour || text->size() > core::kU32Max || 22 + text->size() + *contour > core::kU32Max) {
    return std::unexpected(region_authoring_error("source-free Region payload exceeds u32 framing"));
  }
  // An ordinary triangle with default fields has 90 bytes of text, so the payload is 22 + 90 + 52
  // = 164 bytes and the record 169.
  const std::uint64_t payload = 22 + text->size() + *contour;
  std::string out;
  if (!platform::try_reserve(out, static_cast<std::size_t>(payload + 5))) {
    return std::unexpected(region_authoring_error("could not reserve Region record"));
  }
  const std::uint8_t byte2 = !region.custom_pad_index && region.header_flag_bit1 ? 2 : 0;
  // The header comes first and states the final length, so text and contour must be settled by
  // now. The hole count fits u16 because validation stops at 65535.
  write_region_header(out, static_cast<std::uint32_t>(payload), *layer_byte, 0x04, byte2,
                      static_cast<std::uint16_t>(region.holes.size()));
  if (auto framed = frame_region_properties(out, *text); !framed) return platform::forward_error(framed);
  write_region_contour(out, region.outline, region.holes);
  return out;
}

}  // namespace norvex::pcb::primitives
