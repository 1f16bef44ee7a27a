/*
 * Turns a decoded primitive back into bytes by overwriting chosen fields in a copy of its source
 * record. A serializer gathers offsets and values in a SourceFieldList; serialize_source_record
 * copies the record and write_source_fields passes each field to write_source_field, which decides
 * whether it may be stored. Offsets count from the main payload, whose declared length sits in the
 * four bytes before it. Writing fields never changes the buffer's length.
 */
#include "pcb/primitives/source_field.hpp"

#include <fmt/format.h>

#include "platform/fallible_alloc.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {

PcbErrorContext source_backed_context(PrimitiveKind kind, std::uint64_t byte_offset) {
  PcbErrorContext context;
  context.operation = fmt::format("serialize source-backed {}", primitive_kind_name(kind));
  context.byte_offset = byte_offset;
  context.record_type = primitive_object_id(kind);
  return context;
}

PcbResult<std::string> copy_source_record(const PrimitiveSource& source, PrimitiveKind kind) {
  std::string out;
  // Reserving first lets a failed allocation come back as an error value; the assign below then
  // fits the capacity already held.
  if (!platform::try_reserve(out, source.record.size())) {
    return std::unexpected(make_pcb_error(
        PcbErrorKind::InvalidValue, source_backed_context(kind, source.byte_offset),
        fmt::format("could not reserve {} bytes for serialized {}", source.record.size(), primitive_kind_name(kind))));
  }
  out.assign(source.record);
  return out;
}

PcbStatus write_source_field(std::string& out, std::size_t record_start, std::size_t payload_offset,
                             std::uint64_t field_offset, std::span<const unsigned char> value, PrimitiveKind kind,
                             std::uint64_t byte_offset) {
  const std::uint64_t width = value.size();
  const std::uint64_t start = record_start;
  const std::uint64_t pos = start + payload_offset;
  if (pos < start || pos + field_offset < pos) {
    return std::unexpected(make_pcb_error(PcbErrorKind::Invariant, source_backed_context(kind, byte_offset),
                                          "primitive field offset overflowed"));
  }
  // The bytes of the field that lie inside the payload as the record declares it.
  std::uint64_t present = 0;
  const std::uint64_t length = out.size();
  // The length prefix is read only when its four bytes lie inside both the buffer and this record.
  // Otherwise present stays 0 and only an all-zero value is accepted.
  if (pos >= 4 && pos < length && pos - 4 >= start) {
    const std::uint64_t declared = core::load_le<std::uint32_t>(out.data() + (pos - 4));
    // With 10 bytes declared but 8 left in the buffer, usable is 8; a 4-byte field at offset 6
    // then gets present = 2, so two bytes are stored and the other two must be zero.
    const std::uint64_t usable = declared < length - pos ? declared : length - pos;
    present = usable > field_offset ? usable - field_offset : 0;
    if (present > width) present = width;
  }
  // A decoder reading through PaddedPayload sees missing bytes as zero, so its unedited values
  // pass here. Testing before the memcpy means a refused field leaves the buffer untouched.
  for (std::uint64_t i = present; i < width; ++i) {
    if (value[i] != 0) {
      return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, source_backed_context(kind, byte_offset),
                                            "edited primitive field lies past the end of its short source record"));
    }
  }
  if (present != 0) std::memcpy(out.data() + (pos + field_offset), value.data(), present);
  return {};
}

PcbStatus write_source_field_range(std::string& out, std::size_t record_start, std::size_t payload_offset,
                                   std::uint64_t start, std::uint64_t end, std::span<const unsigned char> value,
                                   PrimitiveKind kind, std::uint64_t byte_offset) {
  // Testing the order first keeps end - start from wrapping; an empty range is refused even for an
  // empty value.
  if (end <= start || end - start != value.size()) {
    return std::unexpected(make_pcb_error(PcbErrorKind::Invariant, source_backed_context(kind, byte_offset),
                                          "primitive field width differs from its serialized representation"));
  }
  return write_source_field(out, record_start, payload_offset, start, value, kind, byte_offset);
}

SourceField& SourceFieldList::push() {
  platform::check_invariant(count_ < kCapacity, "a serializer writes no more fields than its list holds");
  return items_[count_++];
}

void SourceFieldList::add_header(const PrimitiveHeader& header, std::uint8_t layer_byte) {
  // Offsets and widths cover payload bytes 0 to 12 without a gap, so changing a type here would
  // overlap or miss a neighbour.
  add<std::uint8_t>(0, layer_byte);
  add<std::uint8_t>(1, header.flags1);
  add<std::uint8_t>(2, header.flags2);
  add<std::uint16_t>(3, header.stored_net_index());
  add<std::uint16_t>(5, header.aux_index);
  add<std::uint16_t>(7, header.component_index);
  add<std::uint32_t>(9, header.aux_word);
}

PcbResult<std::uint8_t> serialized_layer_byte(const PcbLayer& layer, PrimitiveKind kind, std::uint64_t byte_offset) {
  if (auto byte = legacy_layer_byte(layer)) return *byte;
  PcbErrorContext context = source_backed_context(kind, byte_offset);
  context.field = "legacy_layer";
  return std::unexpected(
      make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), "legacy primitive layer has no serialized byte"));
}

PcbStatus write_source_fields(std::string& out, std::size_t payload_offset, PrimitiveKind kind,
                              std::uint64_t byte_offset, std::span<const SourceField> fields) {
  for (const SourceField& field : fields) {
    // Fields written before a refused one stay in out, so the caller must drop the buffer on
    // failure, as serialize_source_record does.
    if (auto written = write_source_field(out, 0, payload_offset, field.offset, std::span(field.bytes, field.width),
                                          kind, byte_offset);
        !written) {
      return written;
    }
  }
  return {};
}

PcbResult<std::string> serialize_source_record(const PrimitiveSource& source, PrimitiveKind kind,
                                               std::span<const SourceField> fields) {
  auto out = copy_source_record(source, kind);
  if (!out) return out;
  if (auto written = write_source_fields(*out, source.payload_offset, kind, source.byte_offset, fields); !written) {
    return platform::forward_error(written);
  }
  return out;
}

std::string_view first_subrecord_payload(std::string_view record) {
  if (record.size() < 5) return {};
  // The length follows the one-byte object id. A 12-byte record declaring 20 yields the 7 bytes
  // that exist.
  const std::uint64_t declared = core::load_le<std::uint32_t>(record.data() + 1);
  const std::uint64_t available = record.size() - 5;
  return record.substr(5, declared < available ? declared : available);
}

}  // namespace norvex::pcb::primitives
