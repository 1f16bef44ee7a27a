/*
 * Exercises the reader on small hand-built buffers, looking at both the result and the position
 * after each success or failure. The lenient and the strict subrecord readers get the same
 * oversized length, 100 with 10 bytes behind it, to show how they differ. The last test covers the
 * iterator that skips hidden parameters.
 */
#include "pcb/records/record_reader.hpp"

#include <gtest/gtest.h>

#include "core/testing_frames.hpp"

namespace norvex::pcb {
namespace {

using norvex::testing::u32;

// The reader only borrows the data, so each test must keep the buffer alive while it reads.
RecordReader reader_over(std::string_view data) {
  return RecordReader(error_context_for_stream("read", "Pads6", "Pads6/Data"), data);
}

TEST(RecordReader, ShortTakeIsLocatedAndLeavesThePosition) {
  const std::string data = "abcdefg";
  RecordReader reader = reader_over(data);
  ASSERT_TRUE(reader.take_bytes(4, "head"));
  auto failed = reader.take_bytes(4, "subrecord_length");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "truncated record: needed 4 bytes, only 3 remain [stream=Pads6/Data, offset=4]");
  EXPECT_EQ(failed.error().context().field, "subrecord_length");
  EXPECT_EQ(reader.position(), 4u);
  // The three bytes that were too few for the failed read are still there to take, and an empty
  // read at the very end succeeds.
  auto rest = reader.take_bytes(3, "tail");
  ASSERT_TRUE(rest);
  EXPECT_EQ(*rest, "efg");
  auto empty = reader.take_bytes(0, "none");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(RecordReader, LenientSubrecordClampsItsLength) {
  struct Case {
    std::string data;
    std::size_t payload;
    std::size_t end;
  };
  // The rows cover a length beyond the data, an empty payload that leaves "tail" unread, and a
  // length that stops short of the end.
  for (const Case& c : std::initializer_list<Case>{
           {u32(100) + std::string(10, 'x'), 10, 14},
           {u32(0) + "tail", 0, 4},
           {u32(2) + "abcd", 2, 6},
       }) {
    RecordReader reader = reader_over(c.data);
    auto sub = reader.read_subrecord();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->payload.size(), c.payload);
    EXPECT_EQ(sub->bytes.size(), c.payload + 4);
    EXPECT_EQ(sub->payload_offset, 4u);
    EXPECT_EQ(reader.position(), c.end);
  }
  RecordReader short_reader = reader_over("abc");
  auto failed = short_reader.read_subrecord();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().detail().message, "needed 4 bytes, only 3 remain");
  EXPECT_EQ(failed.error().context().field, "subrecord_length");
  EXPECT_EQ(short_reader.position(), 0u);
}

TEST(RecordReader, StrictSubrecordRefusesAShortPayloadAndRewinds) {
  // The two leading bytes keep the offsets apart: the prefix starts at 2, where the reader must
  // return, and the payload at 6, which the error must name.
  const std::string data = "zz" + u32(100) + std::string(10, 'x');
  RecordReader reader = reader_over(data);
  ASSERT_TRUE(reader.take_bytes(2, "lead"));
  auto failed = reader.read_checked_subrecord("record_length", "record_payload");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), PcbErrorKind::TruncatedRecord);
  EXPECT_EQ(failed.error().detail().message, "needed 100 bytes, only 10 remain");
  EXPECT_EQ(failed.error().context().byte_offset, 6u);
  EXPECT_EQ(failed.error().context().field, "record_payload");
  EXPECT_EQ(reader.position(), 2u);

  const std::string whole = u32(3) + "abc" + "!";
  RecordReader ok_reader = reader_over(whole);
  auto sub = ok_reader.read_checked_subrecord("record_length", "record_payload");
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->payload, "abc");
  EXPECT_EQ(sub->offset, 0u);
  EXPECT_EQ(ok_reader.position(), 7u);
}

TEST(VisibleParameterPairs, SkipsUnderscoreNames) {
  // Only a leading underscore hides a pair, so the empty name and "B_" both come through in order.
  const std::vector<std::pair<std::string, std::string>> pairs = {{"_hidden", "1"}, {"A", "2"}, {"", "3"}, {"B_", "4"}};
  VisibleParameterPairs iter{pairs};
  std::vector<std::string> names;
  while (auto pair = next_visible_parameter_pair(iter)) names.push_back(pair->first);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "", "B_"}));
  EXPECT_FALSE(next_visible_parameter_pair(iter));
}

}  // namespace
}  // namespace norvex::pcb
