/*
 * Builds small boards in memory from named streams and checks which of their models get indexed
 * and how they are found again. Model records are paired with payload streams by position, so each
 * case leaves out or damages a payload to see which entries remain. Lookups go first by identity
 * together with pose, then by identity alone. The last case checks the two-byte header test by
 * itself.
 */
#include "pcb/extraction/board_model_index.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;
using testing::framed;

// The s suffix keeps the NUL bytes; as a plain literal the string would end after its third byte.
const std::string kZlib = "\x78\x9c\x03\x00\x00\x00\x00\x01"s;  // an empty deflate stream

std::string model(std::string_view id, std::string_view extra = "") {
  return framed(fmt::format("ID={}|ROTX=90|ROTY=0|ROTZ=-0|DZ=2.4|CHECKSUM=77|NAME=n{}", id, extra) + '\0');
}

TEST(BoardModelIndex, EntriesAndLookups) {
  auto board = parse_pcbdoc(testing::inventory_of({
      {"Models/Data", model("{a}") + model("{b}") + model("{A}") + model("{c}")},
      {"Models/0", kZlib},
      {"Models/1", "not zlib"},  // left out by itself
      {"models/2", kZlib},      // found ignoring case
  }));
  ASSERT_TRUE(board);
  const BoardModelIndex index = index_board_models(*board);
  // The records pair with Models/0 to Models/3 in order, so {a} and {A} become entries, while the
  // payload of {b} is rejected and counted as left out.
  ASSERT_EQ(index.entries.size(), 2u);  // {c} has no payload stream
  EXPECT_EQ(index.models_left_out, 1u);
  EXPECT_EQ(index.entries[0].checksum, 77);
  EXPECT_EQ(index.entries[0].payload, kZlib);
  // Both {a} and {A} share the upper-cased identity; the first wins.
  const BoardModelEntry* posed = index.find("{A}", 90, 0, 0, 2);
  ASSERT_NE(posed, nullptr);
  EXPECT_EQ(posed, &index.entries[0]);
  EXPECT_EQ(index.find("{A}", 45, 0, 0, 0), &index.entries[0]);  // by identity alone
  // {B} has a record, but its payload was rejected, so there is no entry to fall back on.
  EXPECT_EQ(index.find("{B}", 90, 0, 0, 2), nullptr);
}

TEST(BoardModelIndex, WithoutModelDataOnlyEmbeddedAlternativesCount) {
  auto board = parse_pcbdoc(testing::inventory_of({
      {"ModelsNoEmbed/Data", model("{x}", "|EMBED=FALSE") + model("{y}", "|EMBED=TRUE")},
      {"Models/0", kZlib},
  }));
  ASSERT_TRUE(board);
  const BoardModelIndex index = index_board_models(*board);
  ASSERT_EQ(index.entries.size(), 1u);
  EXPECT_EQ(index.entries[0].record.id, "{y}");
}

TEST(BoardModelIndex, ZlibHeaders) {
  EXPECT_TRUE(is_zlib_stream("\x78\x9c"));
  EXPECT_TRUE(is_zlib_stream("\x78\x01"));
  EXPECT_FALSE(is_zlib_stream("\x78"));
  EXPECT_FALSE(is_zlib_stream("\x78\x9d"));  // check fails
  EXPECT_FALSE(is_zlib_stream("\x79\x9c"));
  // 0x78BB is 30907, or 31 times 997, so the header check passes and the dictionary bit 0x20 alone
  // causes the refusal.
  EXPECT_FALSE(is_zlib_stream("\x78\xbb"));  // preset dictionary
}

}  // namespace
}  // namespace norvex::pcb::extraction
