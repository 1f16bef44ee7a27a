#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// Record framing of schematic streams: a 24-bit little-endian payload length, a mode byte
// (1 binary, anything else text) and the payload. A text payload ends in a NUL.

inline constexpr std::uint32_t kMaxRecordPayload = 0xFFFFFF;
// The first payload byte of an embedded file's frame.
inline constexpr std::uint8_t kEmbeddedFileMarker = 0xD0;

// The payload length of the frame at `pos` whose header word is `header`: its low 24 bits, or
// the whole word for an embedded file (mode byte 1, then the marker, a name of n bytes and a
// u32 size) whose size plus n + 6 has run into the mode byte.
std::uint64_t frame_payload_length(std::string_view stream, std::size_t pos, std::uint32_t header);
// The offset just after the first `count` complete frames; none when the stream ends first.
std::optional<std::size_t> offset_after_frames(std::string_view stream, std::uint64_t count);
// The number of records in the stream, from its headers alone (a frame cut short counts).
std::size_t count_frames(std::string_view stream);

// A frame that a reader holding a stream to its framing refuses.
struct FrameFault {
  std::uint64_t frame_index = 0;  // the frame's position in its stream, from 0
  std::size_t byte_offset = 0;    // where its length prefix starts
  std::string reason;
};
// The first frame of the stream that runs past the end of the stream, or whose text payload is
// not its fields closed by one NUL: a length prefix that is zero, too short or too long shows
// as one of these. None when every frame is whole.
std::optional<FrameFault> first_frame_fault(std::string_view stream);

struct BinaryRecord {
  std::string bytes;
  std::uint8_t mode = 1;
  // A binary record cut short by the end of its stream keeps its stored bytes (header included)
  // and its bytes as first read, so that it is written back as stored while unchanged.
  struct Truncated {
    std::shared_ptr<const std::string> stored;
    std::string bytes_as_read;
  };
  std::shared_ptr<const Truncated> truncated;
};

// One record of a stream: the fields of a text record (with the stored bytes for a record read
// whole from a stream) or the payload of a binary record.
using RawRecord = std::variant<RawFields, BinaryRecord>;

// Cuts a stream into its records; never fails. The stream is copied once and shared by its
// text records.
std::vector<RawRecord> parse_raw_record_stream(std::string_view stream);
// The same for a stream already held shared: its text records share it without a copy.
std::vector<RawRecord> parse_raw_record_stream(const std::shared_ptr<const std::string>& stream);
// A reference to whatever takes the records of a stream one at a time: two words, one indirect
// call per record, nothing allocated. The callable must outlive the reference.
class RecordVisitor {
 public:
  // Implicit, so that a lambda is passed where a visitor is taken.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, RecordVisitor> && std::is_invocable_v<F&, RawRecord &&>)
  RecordVisitor(F&& visit)
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(visit)))),
        call_([](void* object, RawRecord&& record) {
          (*static_cast<std::remove_reference_t<F>*>(object))(std::move(record));
        }) {}
  void operator()(RawRecord&& record) const { call_(object_, std::move(record)); }

 private:
  void* object_;
  void (*call_)(void*, RawRecord&&);
};

// Cuts a shared stream into the same records and hands each to `visit` in stream order, so that
// a caller keeping only what it makes of each record never holds all of them at once.
void visit_raw_record_stream(const std::shared_ptr<const std::string>& stream, RecordVisitor visit);
// The framed bytes of one record; an unchanged text record gives the very bytes it was read from.
SchResult<std::string> encode_raw_record(const RawRecord& record, std::size_t index);
SchResult<std::string> encode_raw_record_stream(const std::vector<RawRecord>& records);
// Appends the framed record to `out`.
SchResult<void> append_raw_record(std::string& out, const RawRecord& record, std::size_t index);
// The same for the fields of a text record.
SchResult<void> append_raw_record(std::string& out, const RawFields& fields, std::size_t index);
// The same for the fields once the field of `key` is removed and, when `value` is given,
// `key=value` is set at the end: written from the stored bytes around the removed field when
// the fields are still as read and each is written as its stored bytes, else from a changed copy.
SchResult<void> append_raw_record_with(std::string& out, const RawFields& fields, std::string_view key,
                                       std::optional<std::string_view> value, std::size_t index);

// RECORD as a number 0 to 255 (0 when absent or not a number).
SchResult<std::uint8_t> parse_record_number(std::optional<std::string_view> value, std::string_view stream,
                                            std::uint64_t record_index);
SchResult<void> check_header_value(const RawFields& fields, std::string_view expected, std::string_view document_kind);

}  // namespace norvex::sch
