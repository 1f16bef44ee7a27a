/*
 * Encodes an authored footprint as the bytes of its Data stream: the framed name, then one record
 * per primitive in list order. The work takes two passes, one that sizes the primitives so the
 * output can be reserved, and one that appends the records. Pads, regions and component bodies are
 * encoded during sizing and their bytes kept, while the other kinds are written in the second
 * pass. The sizes given in the first pass therefore have to agree with what the writers produce.
 */
#include "pcb/pcblib/footprint_primitives.hpp"

#include <limits>
#include <variant>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/windows_1252.hpp"
#include "pcb/primitives/authored_storage.hpp"
#include "pcb/primitives/text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

// The 13 bytes every authored main block begins with.
void append_main_header(std::string& out, std::uint8_t legacy_byte) {
  out.push_back(static_cast<char>(legacy_byte));
  out.push_back(12);
  out.push_back(0);
  out.append(10, '\xFF');
}

// The length counts only what follows these five bytes, so a record takes length + 5 bytes in the
// output.
void append_record_start(std::string& out, std::uint8_t object_id, std::uint32_t length) {
  out.push_back(static_cast<char>(object_id));
  core::append_le<std::uint32_t>(out, length);
}

// The result carries a layer's two forms: the legacy byte that opens the main block and the v7
// identity near its end. Writers ask for it before producing output, so an unsupported layer
// yields an error and no partial record.
PcbResult<primitives::SourceFreeLayerStorage> layer_storage(const LayerReference& layer, PrimitiveKind kind) {
  return primitives::source_free_layer_storage(layer, kind);
}

void append_utf16_font_name(std::string& out) {
  for (char16_t unit : primitives::default_text_font_name()) core::append_le<std::uint16_t>(out, unit);
}

// The string's length is stored in one byte, so longer text is cut without an error: 300
// characters become 255 bytes. The size pass and the writer both call this and so agree on the
// length.
std::string text_string_bytes(const SourceFreeText& text) {
  std::string bytes = core::encode_windows_1252(text.text);
  if (bytes.size() > 255) bytes.resize(255);
  return bytes;
}

// The record size of every kind, for the size pass. Pads, Regions and ComponentBodies are
// written here already (their writers check them); the other kinds only have fixed sizes.
struct SizedPrimitive {
  std::uint64_t size = 0;
  // Set for kinds already encoded while sizing; when empty, the write pass has to produce the
  // record.
  std::optional<std::string> record;
};

PcbResult<SizedPrimitive> size_primitive(const SourceFreePrimitive& primitive) {
  const auto& model = primitive.model;
  PcbResult<std::string> record;
  if (const auto* pad = std::get_if<primitives::SourceFreePad>(&model)) {
    record = primitives::write_source_free_pad(*pad);
  } else if (const auto* region = std::get_if<primitives::SourceFreeRegion>(&model)) {
    record = primitives::write_source_free_region(*region);
  } else if (const auto* body = std::get_if<primitives::SourceFreeComponentBody>(&model)) {
    record = primitives::write_source_free_component_body(*body);
  } else if (const auto* text = std::get_if<SourceFreeText>(&model)) {
    // 262 is the 5-byte record start, the 252-byte block, a 4-byte string length and the count
    // byte. The text R? makes 264.
    return SizedPrimitive{262 + text_string_bytes(*text).size(), std::nullopt};
  } else if (std::holds_alternative<SourceFreeArc>(model)) {
    // This and the next two sizes are the 5-byte start plus the length its writer declares: 60 for
    // an arc, 49 for a track, 50 for a fill. Change them together.
    return SizedPrimitive{65, std::nullopt};
  } else if (std::holds_alternative<SourceFreeTrack>(model)) {
    return SizedPrimitive{54, std::nullopt};
  } else if (std::holds_alternative<SourceFreeFill>(model)) {
    return SizedPrimitive{55, std::nullopt};
  } else {
    return SizedPrimitive{5 + primitives::kAuthoredViaPayload, std::nullopt};
  }
  if (!record) return platform::forward_error(record);
  // Taken before the string is moved into the result.
  const std::uint64_t size = record->size();
  return SizedPrimitive{size, std::move(*record)};
}

// The record of a kind that the size pass left to the write pass.
PcbResult<std::string> write_checked_later(const SourceFreePrimitive::Model& model) {
  // Must handle exactly the kinds for which size_primitive leaves the record empty.
  if (const auto* arc = std::get_if<SourceFreeArc>(&model)) return write_source_free_arc(*arc);
  if (const auto* track = std::get_if<SourceFreeTrack>(&model)) return write_source_free_track(*track);
  if (const auto* fill = std::get_if<SourceFreeFill>(&model)) return write_source_free_fill(*fill);
  if (const auto* text = std::get_if<SourceFreeText>(&model)) return write_source_free_text(*text);
  // std::get throws for any other kind. Pads, regions and bodies do not get here, because their
  // stored record is used instead.
  return primitives::write_source_free_via(std::get<primitives::SourceFreeVia>(model));
}

}  // namespace

PcbResult<std::string> write_source_free_arc(const SourceFreeArc& arc) {
  if (auto width = primitives::check_track_arc_width(arc.width); !width) return platform::forward_error(width);
  auto layer = layer_storage(arc.layer, PrimitiveKind::Arc);
  if (!layer) return platform::forward_error(layer);
  std::string out;
  // The 60 bytes are 13 of header, 12 for centre and radius, 16 for the angles, 4 for the width, 7
  // zeros and 8 for the layer identity and the closing zero word.
  append_record_start(out, 1, 60);
  append_main_header(out, layer->legacy_byte);
  core::append_le<std::int32_t>(out, arc.center_x);
  core::append_le<std::int32_t>(out, arc.center_y);
  core::append_le<std::int32_t>(out, arc.radius);
  core::append_le<double>(out, arc.start_angle);
  core::append_le<double>(out, arc.end_angle);
  core::append_le<std::uint32_t>(out, arc.width);
  out.append(2 + 4 + 1, '\0');
  core::append_le<std::uint32_t>(out, layer->v7_identity);
  core::append_le<std::uint32_t>(out, 0);
  return out;
}

PcbResult<std::string> write_source_free_track(const SourceFreeTrack& track) {
  if (auto width = primitives::check_track_arc_width(track.width); !width) return platform::forward_error(width);
  auto layer = layer_storage(track.layer, PrimitiveKind::Track);
  if (!layer) return platform::forward_error(layer);
  std::string out;
  // 13 of header, 16 of coordinates, 4 of width, 8 zeros and 8 at the end make 49.
  append_record_start(out, 4, 49);
  append_main_header(out, layer->legacy_byte);
  for (std::int32_t v : {track.start_x, track.start_y, track.end_x, track.end_y}) core::append_le<std::int32_t>(out, v);
  core::append_le<std::uint32_t>(out, track.width);
  out.append(2 + 4 + 2, '\0');
  core::append_le<std::uint32_t>(out, layer->v7_identity);
  core::append_le<std::uint32_t>(out, 0);
  return out;
}

PcbResult<std::string> write_source_free_fill(const SourceFreeFill& fill) {
  auto layer = layer_storage(fill.layer, PrimitiveKind::Fill);
  if (!layer) return platform::forward_error(layer);
  std::string out;
  // 13 of header, 16 of corners, 8 of rotation, 5 zeros and 8 at the end make 50.
  append_record_start(out, 6, 50);
  append_main_header(out, layer->legacy_byte);
  for (std::int32_t v : {fill.x1, fill.y1, fill.x2, fill.y2}) core::append_le<std::int32_t>(out, v);
  core::append_le<double>(out, fill.rotation);
  out.append(4 + 1, '\0');
  core::append_le<std::uint32_t>(out, layer->v7_identity);
  core::append_le<std::uint32_t>(out, 0);
  return out;
}

PcbResult<std::string> write_source_free_text(const SourceFreeText& text) {
  auto layer = layer_storage(text.layer, PrimitiveKind::Text);
  if (!layer) return platform::forward_error(layer);
  std::string block(252, '\0');
  // Writes as many bytes as the value's type has, which is why the constants below spell out their
  // integer types.
  const auto put = [&](std::size_t at, auto value) { core::overwrite_le(block, at, value); };
  block[0] = static_cast<char>(layer->legacy_byte);
  block[1] = 12;
  // Together with the next line this fills bytes 3 to 12 with 0xFF, giving the same 13 leading
  // bytes that append_main_header writes for the other kinds.
  for (std::size_t at : {3, 5, 7}) put(at, std::int16_t{-1});
  put(9, std::int32_t{-1});
  put(13, text.x);
  put(17, text.y);
  put(21, text.height);
  put(25, std::int16_t{1});
  put(27, text.rotation);
  block[35] = text.mirrored ? 1 : 0;
  put(36, text.stroke_width);
  block[40] = text.comment ? 1 : 0;
  block[41] = text.designator ? 1 : 0;
  std::string font;
  append_utf16_font_name(font);
  // The block keeps its 252 bytes, and the later offsets stay right, only if the encoded name is
  // exactly 64 bytes, or 32 UTF-16 units. The same holds for the second copy at 161, which ends
  // just before byte 225.
  block.replace(46, 64, font);
  put(115, text.wide_string_index);
  block[132] = 5;
  put(137, std::int32_t{10500000});
  put(141, std::int32_t{2100000});
  put(145, std::int32_t{200000});
  put(149, std::int32_t{200000});
  put(158, std::uint16_t{257});
  block.replace(161, 64, font);
  block[225] = 1;
  put(226, layer->v7_identity);
  // Negative zero has its sign bit set, so these four bytes differ from the zero fill; plain 0.0f
  // would change the output.
  put(232, -0.0f);
  put(236, -0.0f);
  // The position is stored a second time, and these two values end the block at byte 252.
  put(244, text.x);
  put(248, text.y);

  const std::string string = text_string_bytes(text);
  std::string out;
  append_record_start(out, 5, 252);
  out += block;
  // The string follows as a block of its own, outside the 252 declared above. R? gives a length of
  // 3, a count byte of 2 and the two characters.
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(string.size() + 1));
  out.push_back(static_cast<char>(string.size()));
  out += string;
  return out;
}

PcbResult<std::string> encode_footprint_primitives(const SourceFreeFootprint& footprint) {
  if (auto valid = validate_footprint_name(footprint.name); !valid) return platform::forward_error(valid);
  const auto fail = [&](std::string_view message) {
    return std::unexpected(pcblib_authoring_error(footprint.name, message));
  };
  std::string out;
  if (auto written = write_framed_pascal_string(out, core::encode_windows_1252(footprint.name), "footprint Data name");
      !written) {
    return fail(written.error().detail().message);
  }

  std::vector<SizedPrimitive> sized;
  // Reserving up front turns a failed allocation into an error result, and the push_back calls
  // below then need no further memory.
  if (!platform::try_reserve(sized, footprint.primitives.size())) return fail("could not reserve footprint primitive data");
  std::uint64_t total = 0;
  for (const SourceFreePrimitive& primitive : footprint.primitives) {
    auto size = size_primitive(primitive);
    if (!size) return platform::forward_error(size);
    // Compares against the room left before adding, since an unsigned sum would wrap around
    // unnoticed.
    if (total > std::numeric_limits<std::uint64_t>::max() - size->size) return fail("primitive data length overflowed");
    total += size->size;
    sized.push_back(std::move(*size));
  }
  // The name is already in out, so its size is added to the total. A wrong total would affect only
  // the reservation, not the bytes written.
  if (!platform::try_reserve(out, out.size() + total)) return fail("could not reserve footprint primitive data");

  for (std::size_t i = 0; i < footprint.primitives.size(); ++i) {
    if (sized[i].record) {
      out += *sized[i].record;
      continue;
    }
    // A bad width or layer on these kinds shows up only now. If a faulty track precedes a faulty
    // pad, the pad's error is the one returned.
    auto record = write_checked_later(footprint.primitives[i].model);
    if (!record) return platform::forward_error(record);
    out += *record;
  }
  return out;
}

}  // namespace norvex::pcb::pcblib
