#pragma once

// Test helpers: primitive records built byte by byte, and their frames as the frame index
// cuts them from a stream.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/records/record_reader.hpp"

namespace norvex::pcb::testing {

// A zero-filled payload of a given size with values placed at offsets.
class Payload {
 public:
  explicit Payload(std::size_t size) : bytes_(size, '\0') {}
  template <core::LittleEndianValue T>
  Payload& put(std::size_t offset, T value) {
    core::store_le(bytes_.data() + offset, value);
    return *this;
  }
  Payload& fill(std::size_t offset, std::size_t count, char byte) {
    bytes_.replace(offset, count, count, byte);
    return *this;
  }
  const std::string& str() const { return bytes_; }
  operator std::string_view() const { return bytes_; }

 private:
  std::string bytes_;
};

inline std::string subrecord(std::string_view payload) {
  std::string out;
  core::append_le(out, static_cast<std::uint32_t>(payload.size()));
  out += payload;
  return out;
}

// A property record: u32 length (text and NUL), the text, a NUL.
inline std::string property_record(std::string_view text) {
  std::string out;
  core::append_le(out, static_cast<std::uint32_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
  return out;
}

inline std::string record(std::uint8_t object_id, std::initializer_list<std::string_view> payloads) {
  std::string out(1, static_cast<char>(object_id));
  for (std::string_view p : payloads) out += subrecord(p);
  return out;
}

// The frames of a stream, and the stream itself kept alive beside them.
struct FramedStream {
  std::unique_ptr<const std::string> data;  // on the heap, so the frames' views survive moves
  std::vector<PrimitiveFrame> frames;
  PcbErrorContext context;
};

inline FramedStream frame_stream(std::string data, std::string_view section = "Tracks6") {
  FramedStream out;
  out.data = std::make_unique<const std::string>(std::move(data));
  out.context =
      error_context_for_stream("parse PcbDoc counted primitive section", section, std::string(section) + "/Data");
  RecordReader reader(out.context, *out.data);
  auto index = index_primitive_frames(reader, out.context, std::nullopt);
  EXPECT_TRUE(index);
  if (index) out.frames.assign(index->begin(), index->end());
  return out;
}

}  // namespace norvex::pcb::testing
