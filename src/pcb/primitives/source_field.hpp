#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/primitives/primitive_header.hpp"

namespace norvex::pcb::primitives {

// The record a source-backed primitive was decoded from: a view of the stored bytes, which the
// serializers copy and overwrite field by field so that every byte the model does not hold
// stays as it was read.
struct PrimitiveSource {
  std::string_view record;         // the whole framed record (object id, every subrecord)
  std::string_view payload;        // the main payload, clamped to the record
  std::size_t payload_offset = 0;  // of the main payload within the record (5, except for Pads)
  std::uint64_t byte_offset = 0;   // of the record within its stream
};

// The context of every failure of a source-backed serializer: "serialize source-backed Arc"
// (or Pad, Via, Track, Text, Fill), the record's offset and the kind's object id.
PcbErrorContext source_backed_context(PrimitiveKind kind, std::uint64_t byte_offset);

// The first step of the Arc, Via, Track, Fill and Text serializers: one buffer of exactly the
// record's length holding a copy of it. Failure: "could not reserve {} bytes for serialized Arc".
PcbResult<std::string> copy_source_record(const PrimitiveSource& source, PrimitiveKind kind);

// Writes one field of a main payload into a copied record under the short-record rule: the
// field's bytes inside the payload (as the record declares it, clamped to the buffer) are
// overwritten; its bytes past the end must be zero in the value, or the write fails with
// "edited primitive field lies past the end of its short source record". `record_start` is the
// record's start in `out`, `payload_offset` the main payload's offset within the record, `kind`
// and `byte_offset` name the record in the error.
PcbStatus write_source_field(std::string& out, std::size_t record_start, std::size_t payload_offset,
                             std::uint64_t field_offset, std::span<const unsigned char> value, PrimitiveKind kind,
                             std::uint64_t byte_offset);
// The same for a field given as the payload byte range [start, end), which must be as wide as
// the value ("primitive field width differs from its serialized representation").
PcbStatus write_source_field_range(std::string& out, std::size_t record_start, std::size_t payload_offset,
                                   std::uint64_t start, std::uint64_t end, std::span<const unsigned char> value,
                                   PrimitiveKind kind, std::uint64_t byte_offset);

// One field to be written into a copied record: its payload offset and its little-endian bytes.
struct SourceField {
  std::uint64_t offset = 0;
  std::uint8_t width = 0;
  unsigned char bytes[8] = {};
};

// The fields a serializer writes, in the order it writes them (the first failing write is the
// one reported). Fixed capacity: a serializer knows how many fields it has.
class SourceFieldList {
 public:
  template <core::LittleEndianValue T>
  void add(std::uint64_t offset, T value) {
    static_assert(sizeof(T) <= 8);
    SourceField& field = push();
    field.offset = offset;
    field.width = sizeof(T);
    core::store_le(field.bytes, value);
  }
  // The seven header fields at their offsets, with the layer as the given byte.
  void add_header(const PrimitiveHeader& header, std::uint8_t layer_byte);
  std::span<const SourceField> fields() const { return {items_, count_}; }

 private:
  SourceField& push();

  static constexpr std::size_t kCapacity = 24;
  SourceField items_[kCapacity];
  std::size_t count_ = 0;
};

// The byte of the layer a source-backed serializer writes; a layer without one (possible only
// when a caller bypassed the layer setters) is refused rather than written as another layer.
PcbResult<std::uint8_t> serialized_layer_byte(const PcbLayer& layer, PrimitiveKind kind, std::uint64_t byte_offset);

// Writes the fields, in order, into a record that starts at byte 0 of `out`; the first failing
// write is returned.
PcbStatus write_source_fields(std::string& out, std::size_t payload_offset, PrimitiveKind kind,
                              std::uint64_t byte_offset, std::span<const SourceField> fields);

// Copies the source record and writes the fields into the copy under the short-record rule.
// The result has the source record's length.
PcbResult<std::string> serialize_source_record(const PrimitiveSource& source, PrimitiveKind kind,
                                               std::span<const SourceField> fields);

// The payload of a record's first subrecord, clamped to the record: min(record length,
// declared length + 5) - 5 bytes from byte 5 (empty when the record has fewer than 5 bytes).
std::string_view first_subrecord_payload(std::string_view record);

// The first `N` bytes of a payload, zero-padded: short records read as if the missing bytes
// were zero.
template <std::size_t N>
struct PaddedPayload {
  explicit PaddedPayload(std::string_view payload) {
    if (!payload.empty()) std::memcpy(bytes, payload.data(), payload.size() < N ? payload.size() : N);
  }
  template <core::LittleEndianValue T>
  T at(std::size_t offset) const {
    static_assert(sizeof(T) <= N);
    return core::load_le<T>(bytes + offset);
  }
  std::string_view view() const { return std::string_view(bytes, N); }

  char bytes[N] = {};
};

}  // namespace norvex::pcb::primitives
