#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "core/indexed_iterator.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/record_reader.hpp"

namespace norvex::pcb {

// The kinds of primitive record; the tag order is the one the document iterators select by.
enum class PrimitiveKind : std::uint8_t { Arc, Pad, Via, Track, Text, Fill, Region, ComponentBody };

// The kind a record's object id selects; ids 0, 7 to 10 and 13 and above have none.
std::optional<PrimitiveKind> primitive_kind_for_object_id(std::uint8_t object_id);
std::uint8_t primitive_object_id(PrimitiveKind kind);
// How many subrecords a record of the kind takes at most (Pad 6, Text 2, every other kind 1).
std::uint8_t primitive_subrecord_limit(PrimitiveKind kind);

// One primitive record: the object id and its subrecords, viewed in the Data stream.
struct PrimitiveFrame {
  std::string_view bytes;
  std::uint64_t offset = 0;  // of the object id within the stream
  std::uint8_t subrecord_count = 0;
  PrimitiveKind kind = PrimitiveKind::Arc;
};

// The frames of one primitive Data stream. Frames lie back to back, so the index keeps only
// where each one ends; a frame is a view rebuilt on access. It views the stream's bytes and
// lives no longer than the buffer that holds them.
class PrimitiveFrameIndex {
 public:
  using value_type = PrimitiveFrame;
  using const_iterator = core::IndexedIterator<PrimitiveFrameIndex>;

  PrimitiveFrameIndex() = default;
  PrimitiveFrameIndex(PcbErrorContext context, std::string_view data, std::size_t start)
      : context(std::move(context)), data_(data), start_(start) {}

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  PrimitiveFrame operator[](std::size_t i) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, slots_.size()}; }
  std::string_view data() const { return data_; }

  // Appends the frame [end of the previous frame, end); false when memory runs out.
  bool append(std::size_t end, PrimitiveKind kind, std::uint8_t subrecord_count);

  // The Data stream's context; the primitive decoders build their error contexts from it.
  PcbErrorContext context;

 private:
  struct Slot {
    std::uint64_t end = 0;
    PrimitiveKind kind = PrimitiveKind::Arc;
    std::uint8_t subrecord_count = 0;
  };
  std::string_view data_;
  std::size_t start_ = 0;
  std::vector<Slot> slots_;
};

// Cuts the stream from the reader's position into frames, stopping quietly at the first
// record it cannot frame (an unknown object id, a stream that ends inside a length) with the
// reader at that record's first byte, or after `limit` frames. Fails only when memory for
// the index runs out.
PcbResult<PrimitiveFrameIndex> index_primitive_frames(RecordReader& reader, PcbErrorContext context,
                                                      std::optional<std::uint64_t> limit);

}  // namespace norvex::pcb
