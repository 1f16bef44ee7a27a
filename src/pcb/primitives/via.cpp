/*
 * Reads Via records, writes them back over their source, and builds new ones from a plain
 * description. The two decode entry points share one decoder and differ only in the error context
 * they pass. Write-back patches selected fields into the kept record, while authoring has no
 * source: it validates the description, derives the mask values and fills a zeroed record of fixed
 * length. Authoring failures share one context, and the first failed check ends the call before
 * any output is built.
 */
#include "pcb/primitives/via.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "core/bytes.hpp"
#include "pcb/primitives/frame_checks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

namespace {

// Stored in a tolerance field to mean that no tolerance is given, so a real tolerance may not take
// this value.
constexpr std::int32_t kUnsetTolerance = std::numeric_limits<std::int32_t>::max();

PcbResult<ViaPrimitive> decode_via(const PrimitiveFrame& frame, const PcbErrorContext& base) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::Via, "physical primitive is not a Via",
                                          "framed Via lost its required physical subrecord", "via_subrecord", false};
  if (auto checked = check_primitive_frame(frame, base, kNames); !checked) {
    return platform::forward_error(checked);
  }
  ViaPrimitive via;
  via.source = PrimitiveSource{frame.bytes, first_subrecord_payload(frame.bytes), 5, frame.offset};
  // The last field read is the end layer byte at 30, hence 31.
  const PaddedPayload<31> p(via.source.payload);
  via.header = decode_primitive_header(p.view());
  via.x = p.at<std::int32_t>(13);
  via.y = p.at<std::int32_t>(17);
  via.diameter = p.at<std::int32_t>(21);
  via.drill_size = p.at<std::int32_t>(25);
  via.start_layer = decode_legacy_layer(p.at<std::uint8_t>(29));
  via.end_layer = decode_legacy_layer(p.at<std::uint8_t>(30));
  return via;
}

// Accepts whatever layer has a legacy byte, with no check that it is a signal layer, so an
// endpoint decoded from a file can be written back even where check_via_layers would refuse it.
// The field offset and name serve only the error.
PcbResult<std::uint8_t> endpoint_byte(const ViaPrimitive& via, const PcbLayer& layer, std::size_t field_offset,
                                      std::string_view field) {
  if (auto byte = legacy_layer_byte(layer)) return *byte;
  return std::unexpected(
      make_pcb_error(PcbErrorKind::InvalidValue,
                     via_endpoint_error_context(via.source.payload_offset, via.source.byte_offset, field_offset, field),
                     fmt::format("legacy Via span endpoint {} has no serialized byte", pcb_layer_debug_text(layer))));
}

PcbError authoring_error(PcbErrorKind kind, std::string_view message) {
  return make_pcb_error(kind, via_authoring_context(), message);
}

// The two checks of a value stored as i32: what does not fit, and for tolerances the value
// that would read back as "no tolerance".
PcbResult<std::int32_t> checked_i32(std::uint32_t value, bool is_tolerance, std::string_view name) {
  // The comparison is made unsigned, before the cast, so large values cannot turn negative. The
  // highest value accepted is 2147483647 for a plain field and 2147483646 for a tolerance.
  if (value <= static_cast<std::uint32_t>(kUnsetTolerance) - (is_tolerance ? 1u : 0u)) {
    return static_cast<std::int32_t>(value);
  }
  if (!is_tolerance) {
    return std::unexpected(authoring_error(PcbErrorKind::InvalidValue,
                                           fmt::format("source-free Via {} does not fit signed i32 storage", name)));
  }
  // Only tolerances above 2147483646 get here: 2147483647 is the sentinel itself, and anything
  // larger does not fit.
  const char* why = value == static_cast<std::uint32_t>(kUnsetTolerance) ? "collides with the unset sentinel"
                                                                         : "does not fit signed i32 storage";
  return std::unexpected(
      authoring_error(PcbErrorKind::InvalidValue, fmt::format("source-free Via {} hole tolerance {}", name, why)));
}

}  // namespace

PcbResult<ViaPrimitive> decode_via_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                             std::uint64_t record_index) {
  PcbErrorContext base = context;
  // The index goes into a copy, so the caller's section context stays as it was for the next
  // frame.
  base.record_index = record_index;
  return decode_via(frame, base);
}

PcbResult<ViaPrimitive> decode_via_for_extraction(const PrimitiveFrame& frame) {
  return decode_via(frame, PcbErrorContext{});
}

PcbErrorContext via_serialize_context(const ViaPrimitive& via) {
  return source_backed_context(PrimitiveKind::Via, via.source.byte_offset);
}

PcbErrorContext via_endpoint_error_context(std::size_t payload_offset, std::uint64_t record_offset,
                                           std::size_t field_offset, std::string_view field) {
  PcbErrorContext context = source_backed_context(PrimitiveKind::Via, record_offset);
  // For a record at 100 with its payload at 5, the start layer at 29 is reported at byte 134.
  context.byte_offset = record_offset + payload_offset + field_offset;
  context.field = std::string(field);
  return context;
}

PcbResult<std::string> serialize_source_backed_via(const ViaPrimitive& via) {
  // Both endpoints are converted before any field is listed. If both lack a byte, the error names
  // start_layer.
  auto start = endpoint_byte(via, via.start_layer, 29, "start_layer");
  if (!start) return platform::forward_error(start);
  auto end = endpoint_byte(via, via.end_layer, 30, "end_layer");
  if (!end) return platform::forward_error(end);
  // The layer byte at 0 and header bytes 5, 6 and 9 to 12 keep their stored values.
  SourceFieldList fields;
  // The order of the list matters for short records, as it does for a Track: the first field that
  // does not fit is the one reported.
  fields.add<std::uint16_t>(3, via.header.stored_net_index());
  fields.add<std::uint16_t>(7, via.header.component_index);
  fields.add<std::int32_t>(13, via.x);
  fields.add<std::int32_t>(17, via.y);
  fields.add<std::int32_t>(21, via.diameter);
  fields.add<std::int32_t>(25, via.drill_size);
  fields.add<std::uint8_t>(1, via.header.flags1);
  fields.add<std::uint8_t>(2, via.header.flags2);
  fields.add<std::uint8_t>(29, *start);
  fields.add<std::uint8_t>(30, *end);
  return serialize_source_record(via.source, PrimitiveKind::Via, fields.fields());
}

PcbErrorContext via_authoring_context() {
  PcbErrorContext context;
  context.operation = "author source-free Via";
  context.record_type = primitive_object_id(PrimitiveKind::Via);
  return context;
}

PcbResult<std::uint8_t> check_via_layers(const LayerReference& endpoint, std::string_view name) {
  // The family is tested first so that a mechanical layer, for example, is reported as not being a
  // signal layer rather than as lacking a byte. A signal layer known only by a newer identity
  // passes here and fails the next check.
  if (endpoint.family != LayerFamily::Signal) {
    return std::unexpected(authoring_error(PcbErrorKind::InvalidLayer,
                                           fmt::format("source-free Via {} layer must be a signal layer", name)));
  }
  // Only the signal layers' bytes (Top 1, Mid n + 1, Bottom 32) name a span endpoint.
  if (endpoint.legacy) {
    if (auto byte = legacy_layer_byte(*endpoint.legacy); byte && *byte >= 1 && *byte <= 32) return *byte;
  }
  return std::unexpected(authoring_error(PcbErrorKind::InvalidLayer,
                                         fmt::format("source-free Via {} layer has no legacy storage byte", name)));
}

PcbResult<std::int32_t> check_via_i32_field(std::uint32_t value, std::string_view name) {
  return checked_i32(value, false, name);
}

PcbResult<std::int32_t> check_via_hole_tolerance(std::uint32_t tolerance, std::string_view name) {
  return checked_i32(tolerance, true, name);
}

// Fills in missing expansions and derives the two bytes stored with them. A set flag makes the
// fallback 40000 instead of 0, and a given value is kept in either case.
ViaMaskExpansion via_mask_expansion(std::optional<std::int32_t> a, std::optional<std::int32_t> b, bool mask_flag_top,
                                    bool mask_flag_bottom) {
  const bool flagged = mask_flag_top || mask_flag_bottom;
  const std::int32_t fallback = flagged ? 40000 : 0;
  ViaMaskExpansion out;
  out.a = a.value_or(fallback);
  out.b = b.value_or(fallback);
  out.mode = flagged || a || b ? 2 : 0;
  // Without a flag, equality counts only if both values were given. With a = 0 and no b, both
  // results are 0 yet equal stays 0, because b is just the fallback. With a flag, a = 40000 and no
  // b gives 1.
  out.equal = out.a == out.b && (flagged || (a && b)) ? 1 : 0;
  return out;
}

PcbResult<std::string> write_source_free_via(const SourceFreeVia& via) {
  auto start = check_via_layers(via.start_layer, "start");
  if (!start) return platform::forward_error(start);
  auto end = check_via_layers(via.end_layer, "end");
  if (!end) return platform::forward_error(end);
  auto diameter = check_via_i32_field(via.diameter, "diameter");
  if (!diameter) return platform::forward_error(diameter);
  auto hole = check_via_i32_field(via.hole_size, "hole size");
  if (!hole) return platform::forward_error(hole);
  // Both start as unset and are replaced together, after each has passed its check.
  std::int32_t positive = kUnsetTolerance;
  std::int32_t negative = kUnsetTolerance;
  if (via.hole_tolerance) {
    auto p = check_via_hole_tolerance(via.hole_tolerance->positive, "positive");
    if (!p) return platform::forward_error(p);
    auto n = check_via_hole_tolerance(via.hole_tolerance->negative, "negative");
    if (!n) return platform::forward_error(n);
    positive = *p;
    negative = *n;
  }
  // A via without a delay stores 0, the same bytes as a given delay of zero.
  float delay_seconds = 0;
  if (via.propagation_delay_ps) {
    // This must come before the range test below: comparisons with NaN are false, so NaN would
    // pass that test.
    if (!std::isfinite(*via.propagation_delay_ps)) {
      return std::unexpected(
          authoring_error(PcbErrorKind::InvalidValue, "source-free Via propagation delay must be finite"));
    }
    // The delay passes through single precision in picoseconds before it is scaled, so both
    // the picoseconds and the seconds must stay below the float overflow (doubles from half an
    // ulp above the largest float on round to infinity).
    constexpr double kFloatOverflow = 0x1.ffffffp127;
    const double seconds = *via.propagation_delay_ps * 1e-12;
    // 1e40 ps is only 1e28 s, which a float could hold, but it is refused because the picoseconds
    // exceed the float range.
    if (std::fabs(*via.propagation_delay_ps) >= kFloatOverflow || std::fabs(seconds) >= kFloatOverflow) {
      return std::unexpected(authoring_error(PcbErrorKind::InvalidValue,
                                             "source-free Via propagation delay does not fit f32 seconds storage"));
    }
    delay_seconds = static_cast<float>(seconds);
  }
  if (via.ipc4761_type < 0 || via.ipc4761_type > 12) {
    return std::unexpected(authoring_error(
        PcbErrorKind::InvalidValue, "source-free Via IPC-4761 type must be one of the known values 0 through 12"));
  }
  const ViaMaskExpansion mask =
      via_mask_expansion(via.mask_expansion_a, via.mask_expansion_b, via.mask_flag_top, via.mask_flag_bottom);

  // The record is zero-filled, so payload bytes not set below are written as 0. The 5 covers the
  // object id and the length, which counts the payload alone: 321 of 326 bytes.
  std::string out(5 + kAuthoredViaPayload, '\0');
  out[0] = static_cast<char>(primitive_object_id(PrimitiveKind::Via));
  core::store_le<std::uint32_t>(out.data() + 1, kAuthoredViaPayload);
  char* p = out.data() + 5;
  p[0] = 74;  // MultiLayer
  // Bit 2 is set in each authored via, so the top mask flag alone gives 0x24.
  p[1] = static_cast<char>(0x04 | (via.mask_flag_top ? 0x20 : 0) | (via.mask_flag_bottom ? 0x40 : 0) |
                           (via.flag_bit7 ? 0x80 : 0));
  p[2] = static_cast<char>(via.flags2);
  // This covers the net index at 3 and the component index at 7, which both become 0xFFFF: a new
  // via belongs to no net or component.
  for (std::size_t i = 3; i < 13; ++i) p[i] = static_cast<char>(0xFF);
  core::store_le<std::int32_t>(p + 13, via.x);
  core::store_le<std::int32_t>(p + 17, via.y);
  core::store_le<std::int32_t>(p + 21, *diameter);
  core::store_le<std::int32_t>(p + 25, *hole);
  // The endpoints are stored in the order given, even when start lies below end. Only the loop
  // over the span sorts them.
  p[29] = static_cast<char>(*start);
  p[30] = static_cast<char>(*end);
  core::store_le<std::int32_t>(p + 54, mask.a);
  p[66] = static_cast<char>(mask.mode);
  // One diameter per signal layer of the span: entry k stands for legacy byte k + 1.
  const std::uint8_t low = *start < *end ? *start : *end;
  const std::uint8_t high = *start < *end ? *end : *start;
  // Top to Mid 2 is bytes 1 to 3, which fill the entries at 75, 79 and 83. check_via_layers limits
  // the bytes to 1 through 32, so the last entry starts at 199 and ends at 203, where the next
  // field begins.
  for (std::uint8_t byte = low; byte <= high; ++byte) core::store_le<std::int32_t>(p + 75 + 4 * (byte - 1), *diameter);
  core::store_le<std::uint32_t>(p + 203, 0x0103000F);  // the saved identity of MultiLayer
  p[207] = static_cast<char>(via.flag_byte_207);
  p[208] = static_cast<char>(via.flag_byte_208);
  p[241] = static_cast<char>(mask.equal);
  core::store_le<std::int32_t>(p + 242, mask.b);
  core::store_le<std::uint32_t>(p + 254, 42);
  core::store_le<std::int32_t>(p + 291, positive);
  core::store_le<std::int32_t>(p + 295, negative);
  p[304] = 30;
  p[308] = 9;
  core::store_le<float>(p + 316, delay_seconds);
  // This is the last payload byte, so kAuthoredViaPayload has to grow before a field can be added
  // after it.
  p[320] = 1;
  return out;
}

}  // namespace norvex::pcb::primitives
