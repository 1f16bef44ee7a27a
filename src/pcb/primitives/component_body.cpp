/*
 * Decodes ComponentBody records, moves their contours into footprint coordinates and writes new
 * records from a description. Reading goes through one shared decoder that checks the frame, the
 * head, the outline and the holes in payload order, each part starting where the last one ended.
 * Writing validates first, then builds the property text from the same pieces that gave its
 * length, so the length prefix and the bytes agree.
 */
#include "pcb/primitives/component_body.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/windows_1252.hpp"
#include "pcb/primitives/authored_storage.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/models/model_record.hpp"
#include "pcb/primitives/binary64_contour.hpp"
#include "pcb/primitives/frame_checks.hpp"
#include "pcb/records/framing_text.hpp"
#include "pcb/primitives/source_field.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

namespace {

PcbError outline_count_truncated(const PcbErrorContext& base, std::uint64_t offset) {
  return contour_truncated_error(base, offset, "component_body_outline_count",
                                 "ComponentBody outline-count prefix is truncated");
}

// Does the work for both decode functions, which differ only in the error context they pass as
// base. The first failing step returns its error, and no partly filled body gets out.
PcbResult<ComponentBodyPrimitive> decode_body(const PrimitiveFrame& frame, const PcbErrorContext& base) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::ComponentBody, "physical primitive is not ComponentBody",
                                          "framed ComponentBody lost its required main subrecord",
                                          "component_body_main_payload", false};
  if (auto checked = check_primitive_frame(frame, base, kNames); !checked) {
    return platform::forward_error(checked);
  }
  ComponentBodyPrimitive body;
  body.record = frame.bytes;
  body.payload = first_subrecord_payload(frame.bytes);
  body.byte_offset = frame.offset;
  const std::string_view payload = body.payload;
  // The payload starts after the kind byte and the u32 length; adding this turns payload offsets
  // into stream offsets.
  const std::uint64_t payload_at = frame.offset + 5;
  static constexpr ContourRecordNames kHead{"ComponentBody", "component_body",
                                            "PCB property-length prefix is truncated"};
  // With false, a payload that ends before the property length fails even without holes, which is
  // why the properties can be dereferenced below.
  auto head = read_contour_record_head(payload, frame.offset, base, kHead, false);
  if (!head) return platform::forward_error(head);
  body.header = decode_primitive_header(payload);
  body.hole_count = head->hole_count;
  body.properties = *head->properties;
  const std::size_t length = payload.size();
  // 18 header bytes and the 4-byte length come before the text: with 500 bytes of properties the
  // contour starts at 522.
  const std::size_t contour_at = 22 + body.properties.size();
  // Set when the property text lacks a closing zero byte and the next payload byte is zero. Text
  // that ends in its own zero does not set it, whatever follows.
  body.terminator_outside =
      (body.properties.empty() || body.properties.back() != '\0') && contour_at < length && payload[contour_at] == '\0';
  PropertyPairIter iter(body.properties, PropertyTrim::Raw);
  if (auto shape_based = find_property_bytes(iter, "ISSHAPEBASED");
      shape_based && parse_property_bool(*shape_based) == true) {
    // A shape-based body keeps everything after the properties as one span. Its outline, hole
    // block and trailing bytes are not filled, and its vertex counts are not checked here.
    body.contour_span = payload.substr(contour_at);
    return body;
  }
  const auto outline_count = core::read_le<std::uint32_t>(payload, contour_at);
  if (!outline_count) return std::unexpected(outline_count_truncated(base, payload_at + contour_at));
  auto outline = slice_contour_vertices(payload, contour_at + 4, *outline_count, payload_at,
                                        "component_body_outline_vertices", base);
  if (!outline) return platform::forward_error(outline);
  auto holes_end = walk_binary64_holes(payload, outline->end, body.hole_count, payload_at, "component_body_hole_count",
                                       "component_body_hole_vertices", base);
  if (!holes_end) return platform::forward_error(holes_end);
  body.outline = outline->vertices;
  // Holds the holes with their counts, while outline holds bare vertices without the count.
  body.hole_block = payload.substr(outline->end, *holes_end - outline->end);
  // Runs from the outline count to the last hole. What is left over goes to trailing and is not an
  // error here, unlike in extraction.
  body.contour_span = payload.substr(contour_at, *holes_end - contour_at);
  body.trailing = payload.substr(*holes_end);
  return body;
}

// Internal units as mils with exactly four decimals: -5000 gives "-0.5000mil".
std::string four_decimal_mils(std::int64_t units) {
  // The sign is printed apart, since the whole part of -5000 / 10000 is 0 and would lose it. The
  // zero padding keeps small values right: 12 units give "0.0012mil".
  const std::uint64_t magnitude = units < 0 ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  return fmt::format("{}{}.{:04}mil", units < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
}

// The property text of an authored body, piece by piece in Windows-1252; its length and its
// bytes both come from these pieces.
std::vector<std::string> property_pieces(const SourceFreeComponentBody& body) {
  const auto& model = body.model;
  // An extruded body uses both heights twice: MINZ, where written, and MAXZ repeat the text of
  // STANDOFFHEIGHT and OVERALLHEIGHT.
  const std::string standoff = four_decimal_mils(body.standoff_height);
  const std::string overall = format_overall_height(body.overall_height);
  const std::vector<std::string> placement = format_body_model_placement(model);
  std::vector<std::string> pieces;
  // fixed carries the separators and any constant entries up to the next "=", so the order of
  // these calls is the order of the stored text.
  const auto add = [&](std::string_view fixed, std::string_view value) {
    pieces.push_back(core::encode_windows_1252(fixed));
    pieces.push_back(core::encode_windows_1252(value));
  };
  add("KIND=0|ISBOARDCUTOUT=FALSE|ISSHAPEBASED=FALSE|SUBPOLYINDEX=-1|UNIONINDEX=0|STANDOFFHEIGHT=", standoff);
  add("|OVERALLHEIGHT=", overall);
  add("|CAVITYHEIGHT=", four_decimal_mils(body.cavity_height));
  add("|BODYPROJECTION=", fmt::format("{}", body.projection.value));
  add("|BODYCOLOR3D=", fmt::format("{}", body.colour));
  add("|BODYOPACITY3D=", format_authoring_float(body.opacity));
  add("|IDENTIFIER=", body.identifier);
  add("|TEXTURE=|TEXTURECENTERX=0.0000mil|TEXTURECENTERY=0.0000mil|TEXTURESIZEX=0.0000mil|TEXTURESIZEY=0.0000mil"
      "|TEXTUREROTATION= 0.00000000000000E+0000|ARCRESOLUTION=0.5000mil|V7_LAYER=",
      layer_text_to_string(body.layer.name));
  // A missing name is written as one space; a name that is present but empty writes nothing after
  // the "=".
  add("|NAME=", body.name ? *body.name : std::string(" "));
  // Without a model these keys are still written, with empty texts, checksum 0, FALSE and type 0.
  add("|MODELID=", model ? model->id : std::string());
  add("|MODEL.CHECKSUM=", fmt::format("{}", model ? model->checksum : 0u));
  add("|MODEL.EMBED=", model ? "TRUE" : "FALSE");
  add("|MODEL.NAME=", model ? model->name : std::string());
  constexpr std::string_view kPlacementKeys[] = {
      "|MODEL.2D.X=",    "|MODEL.2D.Y=",    "|MODEL.2D.ROTATION=", "|MODEL.3D.ROTX=",
      "|MODEL.3D.ROTY=", "|MODEL.3D.ROTZ=", "|MODEL.3D.DZ="};
  // Pairs keys and values by position, so the key list and format_body_model_placement must keep
  // the same order and the same seven entries.
  for (std::size_t i = 0; i < std::size(kPlacementKeys); ++i) add(kPlacementKeys[i], placement[i]);
  add("|MODEL.MODELTYPE=", model ? "1" : "0");
  if (model && !model->model_source.empty()) add("|MODEL.MODELSOURCE=", model->model_source);
  // An extruded body with a zero standoff leaves out MINZ but still gets MAXZ.
  if (body.extruded && body.standoff_height != 0) add("|MODEL.EXTRUDED.MINZ=", standoff);
  if (body.extruded) add("|MODEL.EXTRUDED.MAXZ=", overall);
  // The closing zero is a piece too, so it counts in the stored property length.
  pieces.emplace_back(1, '\0');
  return pieces;
}

}  // namespace

PcbResult<ComponentBodyPrimitive> decode_component_body(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                                        std::uint64_t record_index) {
  PcbErrorContext base = context;
  base.record_index = record_index;
  base.record_type = primitive_object_id(PrimitiveKind::ComponentBody);
  return decode_body(frame, base);
}

PcbResult<ComponentBodyPrimitive> decode_component_body_for_extraction(const PrimitiveFrame& frame) {
  PcbErrorContext base;
  base.record_type = primitive_object_id(PrimitiveKind::ComponentBody);
  return decode_body(frame, base);
}

std::optional<std::uint32_t> component_body_model_checksum(const ComponentBodyPrimitive& body) {
  PropertyPairIter iter(body.properties, PropertyTrim::Raw);
  const auto value = find_property_bytes(iter, "MODEL.CHECKSUM");
  // A missing checksum and an unreadable or out-of-range one give the same empty result.
  if (!value) return std::nullopt;
  const auto number = parse_property_integer(trim_property_value(*value));
  // Bodies carry the checksum written either way: unsigned by some writers, and signed (as the
  // model records hold it) by others, footprints extracted from a board among them. Both are the
  // same 32-bit pattern.
  constexpr std::int64_t kMinSigned = -(std::int64_t{1} << 31);
  if (!number || *number < kMinSigned || *number > static_cast<std::int64_t>(core::kU32Max)) return std::nullopt;
  // The cast wraps modulo 2^32: -1 becomes 4294967295, the same as the unsigned spelling.
  return static_cast<std::uint32_t>(*number);
}

PcbResult<std::string> extract_component_body_contour(const ComponentBodyPrimitive& body,
                                                      const FootprintPlacement& placement,
                                                      const PcbLayer& footprint_layer, std::string_view properties) {
  PcbErrorContext context;
  context.operation = "extract footprint ComponentBody";
  context.byte_offset = body.byte_offset;
  context.record_type = primitive_object_id(PrimitiveKind::ComponentBody);
  const std::string_view payload = body.payload;
  const std::uint64_t payload_at = body.byte_offset + 5;
  // The contour is cut from the payload again, using the body's properties and hole_count; changes
  // made to its outline or hole_block have no effect on the result.
  const std::size_t contour_at = 22 + body.properties.size();
  const auto outline_count = core::read_le<std::uint32_t>(payload, contour_at);
  if (!outline_count) return std::unexpected(outline_count_truncated(context, payload_at + contour_at));
  auto outline = slice_contour_vertices(payload, contour_at + 4, *outline_count, payload_at,
                                        "component_body_outline_vertices", context);
  if (!outline) return platform::forward_error(outline);
  auto holes_end = walk_binary64_holes(payload, outline->end, body.hole_count, payload_at, "component_body_hole_count",
                                       "component_body_hole_vertices", context);
  if (!holes_end) return platform::forward_error(holes_end);
  // The holes must end exactly at the payload's end; even one byte more is refused rather than
  // dropped.
  if (*holes_end != payload.size()) {
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                       "ComponentBody extraction has no writer evidence for this trailing generation"));
  }
  std::string contour;
  transform_binary64_vertices(contour, outline->vertices, placement);
  for (std::size_t at = outline->end; at < *holes_end;) {
    // Read without a check because the walk above has proved each count and its vertices to lie
    // inside the payload. A hole of 3 vertices advances at by 4 + 48 = 52.
    const std::size_t count = core::load_le<std::uint32_t>(payload.data() + at);
    transform_binary64_vertices(contour, payload.substr(at + 4, 16 * count), placement);
    at += 4 + 16 * count;
  }
  // The contour follows the property text directly: the outline count is read right after the
  // properties, so nothing may stand between them.
  return extract_footprint_contour(primitive_object_id(PrimitiveKind::ComponentBody), payload,
                                               footprint_layer, false, properties, contour, {}, {});
}

PcbError component_body_authoring_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free ComponentBody";
  context.record_type = primitive_object_id(PrimitiveKind::ComponentBody);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

PcbError component_body_copy_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "copy ordinary PcbLib ComponentBody into source-free PcbDoc";
  context.record_type = primitive_object_id(PrimitiveKind::ComponentBody);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

// The value widens to a signed 64-bit one, so heights from 2^31 up stay positive: 2147483648 gives
// "214748.3648mil".
std::string format_overall_height(std::uint32_t units) { return four_decimal_mils(units); }

std::vector<std::string> format_body_model_placement(const std::optional<SourceFreeBodyModel>& model) {
  // A missing model yields zeros for the same seven places, so the property text can index the
  // list either way.
  if (!model) return {"0.0000mil", "0.0000mil", "0.000", "0.000", "0.000", "0.000", "0.0000mil"};
  return {four_decimal_mils(model->x),
          four_decimal_mils(model->y),
          models::format_model_rotation(model->rotation),
          models::format_model_rotation(model->rotx),
          models::format_model_rotation(model->roty),
          models::format_model_rotation(model->rotz),
          four_decimal_mils(model->dz)};
}

void push_code_page_text(std::string& out, std::string_view text) { out += core::encode_windows_1252(text); }

// Checks the description and measures its property text; both writers run it before they reserve
// or write anything. The first broken rule decides the message.
PcbResult<ValidatedComponentBody> validate_source_free_component_body(const SourceFreeComponentBody& body) {
  const auto fail = [](std::string_view message) { return std::unexpected(component_body_authoring_error(message)); };
  if (body.outline.size() < 3) return fail("source-free ComponentBody outline needs at least three vertices");
  if (body.outline.size() > core::kU32Max) return fail("source-free ComponentBody outline count does not fit u32");
  if (body.overall_height == 0) return fail("source-free ComponentBody overall height must be positive");
  if (body.identifier.empty() || !framing_safe_text(body.identifier) || !fits_code_page(body.identifier)) {
    return fail("source-free ComponentBody identifier must be nonempty framing-safe text in the PCB code page");
  }
  if (body.name && (!framing_safe_text(*body.name) || !fits_code_page(*body.name))) {
    return fail("source-free ComponentBody name must be framing-safe text in the PCB code page");
  }
  // The model's texts go into the same property text: a "|" or a line break in them would add
  // or cut properties.
  if (body.model && (!framing_safe_text(body.model->id) || !framing_safe_text(body.model->name) ||
                     !framing_safe_text(body.model->model_source))) {
    return fail("source-free ComponentBody model text must be framing-safe");
  }
  if (body.projection.other) return fail("source-free ComponentBody projection must be Top, Bottom, Both, or None");
  // NaN compares false with both bounds, so only the finite test refuses it; 0 and 1 themselves
  // pass.
  if (!std::isfinite(body.opacity) || body.opacity < 0 || body.opacity > 1) {
    return fail("source-free ComponentBody opacity must be finite and between 0 and 1");
  }
  // The shared byte for high mechanical layers does not apply to this kind, so the layer needs a
  // legacy byte of its own.
  auto storage = source_free_layer_storage(body.layer, PrimitiveKind::ComponentBody);
  if (!storage) return platform::forward_error(storage);
  std::size_t length = 0;
  // Summed after encoding, so the length counts Windows-1252 bytes; a sum that wraps comes out
  // smaller than before and fails.
  for (const std::string& piece : property_pieces(body)) {
    if (length + piece.size() < length) return fail("source-free ComponentBody properties overflow usize");
    length += piece.size();
  }
  return ValidatedComponentBody{storage->legacy_byte, length};
}

// Returns the text with its closing zero byte, the same bytes that the record writer puts after
// the length prefix.
PcbResult<std::string> component_body_properties(const SourceFreeComponentBody& body) {
  auto valid = validate_source_free_component_body(body);
  if (!valid) return platform::forward_error(valid);
  std::string text;
  if (!platform::try_reserve(text, valid->properties_length)) {
    return std::unexpected(component_body_authoring_error("could not reserve ComponentBody properties"));
  }
  for (const std::string& piece : property_pieces(body)) text += piece;
  return text;
}

PcbResult<std::string> write_source_free_component_body(const SourceFreeComponentBody& body) {
  auto valid = validate_source_free_component_body(body);
  if (!valid) return platform::forward_error(valid);
  const std::uint64_t points = body.outline.size();
  // points fits in 32 bits after validation, so this product fits in 64.
  const std::uint64_t contour = 16 * points;
  if (valid->properties_length + contour < contour) {
    return std::unexpected(component_body_authoring_error("source-free ComponentBody payload overflows"));
  }
  // 26 is the 18-byte header plus 4 bytes each for the property length and the outline count.
  // Three points and 500 property bytes give 500 + 48 + 26 = 574.
  const std::uint64_t payload = valid->properties_length + contour + 26;
  if (payload > core::kU32Max) {
    return std::unexpected(
        component_body_authoring_error("source-free ComponentBody payload does not fit u32 framing"));
  }
  std::string out;
  if (!platform::try_reserve(out, static_cast<std::size_t>(payload + 5))) {
    return std::unexpected(component_body_authoring_error("could not reserve ComponentBody record"));
  }
  out.push_back(static_cast<char>(primitive_object_id(PrimitiveKind::ComponentBody)));
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(payload));
  // The payload starts here. This and the next four appends make 1 + 1 + 1 + 6 + 9 = 18 bytes, the
  // header size that read_contour_record_head expects before the property length.
  out.push_back(static_cast<char>(valid->legacy_layer_byte));
  out.push_back('\x04');
  out.push_back('\0');
  out.append(6, '\xFF');
  out.append(9, '\0');  // five zero bytes, no holes, two zero bytes
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(valid->properties_length));
  for (const std::string& piece : property_pieces(body)) out += piece;
  // The header declares no holes, so the outline is the last thing in the payload.
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(points));
  for (const RegionPoint& p : body.outline) {
    core::append_le<double>(out, p.x);
    core::append_le<double>(out, p.y);
  }
  return out;
}

PcbResult<std::string> encode_component_body_properties(
    const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  std::size_t total = 0;
  for (const auto& [key, value] : pairs) {
    // 2 stands for "=" and "|"; the last pair has no "|", but the closing zero takes its place.
    // "A=1|B=2" and the zero make 8 bytes, as (1 + 1 + 2) * 2 does.
    const std::size_t piece = key.size() + value.size() + 2;
    if (piece < key.size() || total + piece < total) {
      return std::unexpected(component_body_copy_error("component-body property length overflows usize"));
    }
    total += piece;
  }
  std::string out;
  // An empty list still writes the closing zero, which takes one byte.
  if (!platform::try_reserve(out, total == 0 ? 1 : total)) {
    return std::unexpected(component_body_copy_error("could not reserve component-body properties"));
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i != 0) out.push_back('|');
    // Key and value are copied byte for byte with no encoding step, so callers pass them in their
    // stored form.
    out += pairs[i].first;
    out.push_back('=');
    out += pairs[i].second;
  }
  out.push_back('\0');
  return out;
}

}  // namespace norvex::pcb::primitives
