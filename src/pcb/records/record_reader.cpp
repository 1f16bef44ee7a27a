/*
 * Moves a cursor over borrowed bytes and cuts length-prefixed subrecords out of them. Every read
 * goes through take_bytes, which checks the remaining count before it moves the position. The two
 * subrecord readers remember where the prefix began, advance past the payload and let framed build
 * the views from both positions.
 */
#include "pcb/records/record_reader.hpp"

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb {

// Comparing with the bytes left avoids adding n to the position, which could overflow for a huge
// n. A read of zero bytes succeeds even at the end.
PcbResult<std::string_view> RecordReader::take_bytes(std::size_t n, std::string_view field) {
  const std::size_t left = remaining();
  if (left < n) {
    return std::unexpected(make_pcb_error(PcbErrorKind::TruncatedRecord, error_context_at_field(context, position_, field),
                                          fmt::format("needed {} bytes, only {} remain", n, left)));
  }
  const std::size_t start = position_;
  position_ = start + n;
  return data_.substr(start, n);
}

PcbResult<std::uint32_t> RecordReader::take_u32(std::string_view field) {
  auto bytes = take_bytes(4, field);
  if (!bytes) return platform::forward_error(bytes);
  return core::load_le<std::uint32_t>(bytes->data());
}

// Callers must already have consumed the 4-byte prefix after start, since the payload is cut at
// byte 4 of the range.
PcbResult<FramedSubrecord> RecordReader::framed(std::size_t start) const {
  if (start > position_ || position_ > data_.size()) {
    return std::unexpected(make_pcb_error(PcbErrorKind::Invariant, default_error_context(),
                                          "verified subrecord offsets did not form a source byte range"));
  }
  FramedSubrecord out;
  out.bytes = data_.substr(start, position_ - start);
  out.payload = out.bytes.substr(4);
  out.offset = start;
  out.payload_offset = start + 4;
  return out;
}

PcbResult<FramedSubrecord> RecordReader::read_subrecord() {
  const std::size_t start = position_;
  auto length = take_u32("subrecord_length");
  if (!length) return platform::forward_error(length);
  const std::size_t left = remaining();
  // A length of 100 with 10 bytes left moves the position by 10, to the end of the data.
  position_ += *length < left ? static_cast<std::size_t>(*length) : left;
  return framed(start);
}

PcbResult<FramedSubrecord> RecordReader::read_checked_subrecord(std::string_view length_field,
                                                               std::string_view payload_field) {
  const std::size_t saved = position_;
  auto length = take_u32(length_field);
  if (!length) return platform::forward_error(length);
  if (remaining() < *length) {
    // Built before the position is restored, so the error points at the payload and not at the
    // prefix.
    auto error = make_pcb_error(PcbErrorKind::TruncatedRecord, error_context_at_field(context, position_, payload_field),
                                fmt::format("needed {} bytes, only {} remain", *length, remaining()));
    position_ = saved;
    return std::unexpected(std::move(error));
  }
  auto payload = take_bytes(*length, payload_field);
  if (!payload) {
    position_ = saved;
    return platform::forward_error(payload);
  }
  return framed(saved);
}

// An empty name is visible, and once the pairs run out each further call gives nothing again.
std::optional<std::pair<std::string, std::string>> next_visible_parameter_pair(VisibleParameterPairs& iter) {
  while (iter.next < iter.pairs.size()) {
    const auto& pair = iter.pairs[iter.next++];
    if (!pair.first.starts_with('_')) return pair;
  }
  return std::nullopt;
}

}  // namespace norvex::pcb
