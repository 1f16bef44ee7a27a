/*
 * Builds small streams by hand, frames them and checks both the frames and the position at which
 * the reader stopped. The position matters as much as the frames, because it shows that an
 * unframable record was left unread. Frames are views, so each test keeps its stream in a named
 * string while it looks at their bytes.
 */
#include "pcb/records/primitive_frames.hpp"

#include <gtest/gtest.h>

#include "core/testing_frames.hpp"

namespace norvex::pcb {
namespace {

using norvex::testing::framed;

// Subrecord i holds i + 2 bytes, so the lengths differ and a wrong boundary shows up. With a
// four-byte length prefix, one subrecord makes a record of 1 + 4 + 2 = 7 bytes.
std::string primitive(std::uint8_t id, int subrecords) {
  std::string out(1, static_cast<char>(id));
  for (int i = 0; i < subrecords; ++i) out += framed(std::string(static_cast<std::size_t>(i + 2), 'p'));
  return out;
}

// The frames point into the data passed to index(), which must outlive them.
struct Framed {
  std::vector<PrimitiveFrame> frames;
  std::size_t reader_at;
};

Framed index(std::string_view data, std::optional<std::uint64_t> limit = std::nullopt) {
  RecordReader reader(error_context_for_stream("index", "Arcs6", "Arcs6/Data"), data);
  auto result = index_primitive_frames(reader, reader.context, limit);
  EXPECT_TRUE(result);
  return {std::vector<PrimitiveFrame>(result->begin(), result->end()), reader.position()};
}

TEST(PrimitiveFrames, CutsRecordsByKindAndStopsAtTheFirstUnframable) {
  const std::string arc = std::string(1, '\x01') + framed("abcd");
  {
    // Id 7 has no kind, so framing stops after the Arc, at 1 + 4 + 4 = 9.
    const std::string data = arc + "\x07";
    const Framed f = index(data);
    ASSERT_EQ(f.frames.size(), 1u);
    EXPECT_EQ(f.frames[0].kind, PrimitiveKind::Arc);
    EXPECT_EQ(f.frames[0].bytes.size(), 9u);
    EXPECT_EQ(f.frames[0].subrecord_count, 1);
    EXPECT_EQ(f.reader_at, 9u);
  }
  {
    const std::string pad = primitive(2, 6);
    // The Pad reaches its limit of six, so the byte after it is read as the next record's id and
    // not as part of a seventh length.
    const std::string data = pad + primitive(4, 1);
    const Framed f = index(data);
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.frames[0].kind, PrimitiveKind::Pad);
    EXPECT_EQ(f.frames[0].subrecord_count, 6);
    EXPECT_EQ(f.frames[1].kind, PrimitiveKind::Track);
    EXPECT_EQ(f.frames[1].offset, pad.size());
    EXPECT_EQ(f.frames[1].bytes, primitive(4, 1));
  }
  {
    // Two bytes after the second subrecord: too few for a third length, so the Pad ends.
    const std::string data = primitive(2, 2) + "xy";
    const Framed f = index(data);
    ASSERT_EQ(f.frames.size(), 1u);
    EXPECT_EQ(f.frames[0].subrecord_count, 2);
    EXPECT_EQ(f.reader_at, primitive(2, 2).size());
  }
  {
    // A clamped length ends the last frame at the end of the stream.
    const std::string data = arc + "\x0b\xff\xff\xff\xff" + "rest";
    const Framed f = index(data);
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.frames[1].kind, PrimitiveKind::Region);
    EXPECT_EQ(f.frames[1].offset + f.frames[1].bytes.size(), data.size());
  }
  {
    // A record that ends inside its length prefix is not framed; the reader stays at its id.
    const std::string data = arc + std::string("\x01\x02\x00", 3);
    const Framed f = index(data);
    ASSERT_EQ(f.frames.size(), 1u);
    EXPECT_EQ(f.reader_at, arc.size());
  }
  EXPECT_TRUE(index("").frames.empty());
}

TEST(PrimitiveFrames, LimitBoundsTheFramesRead) {
  std::string data;
  for (int i = 0; i < 5; ++i) data += primitive(3, 1);
  const Framed three = index(data, 3);
  EXPECT_EQ(three.frames.size(), 3u);
  EXPECT_EQ(three.reader_at, 3 * primitive(3, 1).size());
  const Framed none = index(data, 0);
  EXPECT_TRUE(none.frames.empty());
  EXPECT_EQ(none.reader_at, 0u);
}

TEST(PrimitiveFrames, EveryObjectIdMapsToItsKindOrNone) {
  int framed = 0;
  // The counter is an int because an 8-bit one would wrap and never reach 256.
  for (int id = 0; id < 256; ++id) {
    const auto kind = primitive_kind_for_object_id(static_cast<std::uint8_t>(id));
    if (!kind) continue;
    ++framed;
    EXPECT_EQ(primitive_object_id(*kind), id);
  }
  // The round trip alone would not notice an id that had lost its kind; the count does.
  EXPECT_EQ(framed, 8);
}

}  // namespace
}  // namespace norvex::pcb
