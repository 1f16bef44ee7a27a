/*
 * Decodes Text records, finds the string each one shows, and writes edited Texts back over their
 * source bytes. decode_text_primitive fills the fixed fields and keeps views of the record, which
 * resolve_text_string and serialize_source_backed_text read later, so the frame's bytes must
 * outlive the TextPrimitive. Decoding leaves widestring_index and barcode_layer_v7 unset; a value
 * there is an override that wins over the stored bytes.
 */
#include "pcb/primitives/text.hpp"

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/utf16.hpp"
#include "core/windows_1252.hpp"
#include "pcb/primitives/frame_checks.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

namespace {

std::optional<std::string_view> second_subrecord(const PrimitiveFrame& frame, std::size_t main_length) {
  if (frame.subrecord_count < 2) return std::nullopt;
  const std::string_view record = frame.bytes;
  const std::size_t end = 5 + main_length;
  // main_length is already clamped to the record, so a main payload cut short puts end at the
  // record's end and gives nullopt here. A second subrecord that is present but empty gives an
  // empty view instead, and the serializer relies on that difference.
  if (end + 4 > record.size()) return std::nullopt;
  const std::size_t declared = core::load_le<std::uint32_t>(record.data() + end);
  const std::size_t left = record.size() - end - 4;
  return record.substr(end + 4, declared < left ? declared : left);
}

}  // namespace

PcbResult<TextPrimitive> decode_text_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                               std::uint64_t record_index) {
  static constexpr FrameCheckNames kNames{PrimitiveKind::Text, "physical primitive is not Text",
                                          "framed Text lost its required main subrecord", "text_main_payload", false};
  PcbErrorContext base = context;
  base.record_index = record_index;
  if (auto checked = check_primitive_frame(frame, base, kNames); !checked) {
    return platform::forward_error(checked);
  }
  TextPrimitive text;
  text.source = PrimitiveSource{frame.bytes, first_subrecord_payload(frame.bytes), 5, frame.offset};
  text.second_payload = second_subrecord(frame, text.source.payload.size());
  // 42 bytes reach just past the last field read below, the flag at 41; a shorter payload reads as
  // zeros there.
  const PaddedPayload<42> p(text.source.payload);
  text.header = decode_primitive_header(p.view());
  text.x = p.at<std::int32_t>(13);
  text.y = p.at<std::int32_t>(17);
  text.carried_i32_at_21 = p.at<std::int32_t>(21);
  text.carried_u16_at_25 = p.at<std::uint16_t>(25);
  text.rotation = p.at<double>(27);
  // Any nonzero byte becomes true, so the stored value cannot be rebuilt from the bool.
  text.flag_at_35 = p.at<std::uint8_t>(35) != 0;
  text.carried_i32_at_36 = p.at<std::int32_t>(36);
  text.flag_at_40 = p.at<std::uint8_t>(40) != 0;
  text.flag_at_41 = p.at<std::uint8_t>(41) != 0;
  return text;
}

PcbErrorContext text_serialize_context(const TextPrimitive& text) {
  return source_backed_context(PrimitiveKind::Text, text.source.byte_offset);
}

PcbStatus text_legacy_layer(TextPrimitive& text, PcbLayer layer) {
  return legacy_layer_byte_required(text.header, layer, text_serialize_context(text));
}

ResolvedText resolve_text_string(const WideStringsTable* wide_strings, const TextPrimitive& text) {
  ResolvedText out;
  out.primitive = text;
  std::optional<std::uint32_t> index = text.widestring_index;
  // The stored index fills payload bytes 115 to 118, hence the 119-byte minimum. It is read from
  // the payload itself because the padded copy made while decoding ends at 42.
  if (!index && text.source.payload.size() >= kTextWideStringIndexEnd) {
    index = core::load_le<std::uint32_t>(text.source.payload.data() + 115);
  }
  if (index && wide_strings != nullptr) {
    if (const WideStringEntry* entry = find_wide_string(*wide_strings, static_cast<std::int32_t>(*index))) {
      std::string_view bytes = entry->string;
      // The stored string ends with one zero code unit.
      bytes = bytes.size() >= 2 ? bytes.substr(0, bytes.size() - 2) : std::string_view{};
      out.text = decode_utf16le_lossy(bytes);
      out.source = TextSource::WideString;
      return out;
    }
  }
  if (text.second_payload) {
    std::string_view bytes = *text.second_payload;
    // The first byte is dropped only if it equals the count of bytes after it: 05 followed by
    // "Arial" has size 6, and 5 == 6 - 1. The cast matters where char is signed, since lengths
    // above 127 would otherwise compare as negative.
    if (!bytes.empty() && static_cast<std::uint8_t>(bytes[0]) == bytes.size() - 1) bytes.remove_prefix(1);
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    out.text = core::decode_windows_1252(bytes);
    out.source = TextSource::CodePage;
  }
  return out;
}

PcbStatus require_text_payload_field(std::size_t payload_length, std::uint64_t record_offset, std::size_t needed,
                                     std::string_view field) {
  if (payload_length >= needed) return {};
  PcbErrorContext context = source_backed_context(PrimitiveKind::Text, record_offset);
  context.field = std::string(field);
  return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                        fmt::format("Text payload lacks complete {} storage", field)));
}

PcbResult<std::string> serialize_source_backed_text(const TextPrimitive& text) {
  auto layer_byte = serialized_layer_byte(text.header.layer, PrimitiveKind::Text, text.source.byte_offset);
  if (!layer_byte) return platform::forward_error(layer_byte);
  // A record without a second subrecord gains an empty one, so the output is sized for it.
  constexpr std::string_view kEmptySecondSubrecord("\x01\x00\x00\x00\x00", 5);
  // The appended five bytes are a length of 1 and one zero byte, which resolve_text_string reads
  // as an empty string. The explicit 5 above is needed because a view built from the bare literal
  // would stop at its first zero.
  const std::size_t extra = text.second_payload ? 0 : kEmptySecondSubrecord.size();
  std::string out;
  if (!platform::try_reserve(out, text.source.record.size() + extra)) {
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidValue, text_serialize_context(text),
                       fmt::format("could not reserve {} bytes for serialized Text", text.source.record.size())));
  }
  out.assign(text.source.record);
  // Only these fields are written: flags, aux values, the u16 at 25 and the flag bytes keep
  // their stored bytes whatever the model holds.
  SourceFieldList fields;
  fields.add<std::uint8_t>(0, *layer_byte);
  fields.add<std::uint16_t>(3, text.header.stored_net_index());
  fields.add<std::uint16_t>(7, text.header.component_index);
  // Unset overrides add no field, so the stored bytes survive. A nonzero override fails if its
  // nonzero bytes lie past a short payload's end.
  if (text.barcode_layer_v7) fields.add<std::uint32_t>(226, *text.barcode_layer_v7);
  if (text.widestring_index) fields.add<std::uint32_t>(115, *text.widestring_index);
  fields.add<std::int32_t>(13, text.x);
  fields.add<std::int32_t>(17, text.y);
  fields.add<std::int32_t>(21, text.carried_i32_at_21);
  fields.add<double>(27, text.rotation);
  fields.add<std::int32_t>(36, text.carried_i32_at_36);
  if (auto written = write_source_fields(out, text.source.payload_offset, PrimitiveKind::Text, text.source.byte_offset,
                                         fields.fields());
      !written) {
    return platform::forward_error(written);
  }
  // This must follow the field writes: write_source_field clamps to the buffer's size, so with
  // these bytes already in place a truncated main payload would seem to extend into them.
  if (!text.second_payload) out.append(kEmptySecondSubrecord);
  return out;
}

std::array<char16_t, 32> default_text_font_name() {
  std::array<char16_t, 32> name{};
  const std::u16string units = core::utf8_to_utf16("Arial");
  // Stopping at 31 units keeps the last one zero, so the name is terminated whatever its length.
  for (std::size_t i = 0; i < units.size() && i < name.size() - 1; ++i) name[i] = units[i];
  return name;
}

}  // namespace norvex::pcb::primitives
