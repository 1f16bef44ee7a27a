#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// One subrecord framed by a 4-byte little-endian length. Both spans borrow the reader's data.
struct FramedSubrecord {
  std::string_view bytes;    // the length prefix and the payload taken
  std::string_view payload;  // the payload taken
  std::uint64_t offset = 0;  // of the length prefix within the stream
  std::uint64_t payload_offset = 0;
};

// A cursor over one stream of a board or library file. It hands out views of the stream's
// bytes and turns every short read into a located TruncatedRecord error; a failed read leaves
// the position where it was, so a caller can stop at the start of the record that failed.
class RecordReader {
 public:
  RecordReader(PcbErrorContext context, std::string_view data) : context(std::move(context)), data_(data) {}

  // The next n bytes; `field` names what is read, for the error context only.
  PcbResult<std::string_view> take_bytes(std::size_t n, std::string_view field);
  // A little-endian u32 taken under a field name.
  PcbResult<std::uint32_t> take_u32(std::string_view field);
  // A subrecord whose length is clamped to the bytes that remain (the lenient framing).
  PcbResult<FramedSubrecord> read_subrecord();
  // A subrecord whose payload must be complete; on failure the reader stands before the
  // length prefix again.
  PcbResult<FramedSubrecord> read_checked_subrecord(std::string_view length_field, std::string_view payload_field);

  std::string_view data() const { return data_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return data_.size() - position_; }
  bool at_end() const { return position_ == data_.size(); }
  // Moves back to an earlier position (the start of a record that could not be read).
  void rewind_to(std::size_t position) { position_ = position < position_ ? position : position_; }

  // Describes the stream being read; callers set record_index and record_type while they read
  // so that every later error carries them.
  PcbErrorContext context;

 private:
  PcbResult<FramedSubrecord> framed(std::size_t start) const;

  std::string_view data_;
  std::size_t position_ = 0;
};

// One step over owned (name, value) pairs that skips every pair whose name begins with "_";
// the footprint-library writer frames what it yields as a footprint's Parameters record.
struct VisibleParameterPairs {
  std::span<const std::pair<std::string, std::string>> pairs;
  std::size_t next = 0;
};
std::optional<std::pair<std::string, std::string>> next_visible_parameter_pair(VisibleParameterPairs& iter);

}  // namespace norvex::pcb
