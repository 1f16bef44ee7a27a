#include "sch/schdoc/shared_storage_rows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sch/schdoc/schdoc_images.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::sch::schdoc {
namespace {

std::string shared_test_storage(std::string_view picture) {
  auto bytes = encode_auxiliary_stream(
      "Icon storage", std::vector<AuxiliaryRow>{{"logo.png", std::string(picture), std::nullopt}});
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

// A sheet's Storage stream as a reader of its own holds it: its own copy of the bytes.
StreamMap shared_test_streams(const std::string& bytes) { return {{"Storage", std::make_shared<const std::string>(bytes)}}; }

struct SharedRead {
  SchResult<void> outcome;
  SchDocument document;
};

SharedRead read_shared(const std::string& bytes, SharedStorageRows* shared, std::uint64_t blob_bytes = 1 << 20) {
  SharedRead out;
  out.document.limits.decompressed_blob_bytes = blob_bytes;
  out.outcome = read_storage_stream(shared_test_streams(bytes), out.document, RowBodies::Inflated, shared);
  return out;
}

const std::string* first_row_bytes(const SharedRead& read) {
  return read.document.image_storage.empty() ? nullptr : read.document.image_storage.front().data.share().get();
}

// The second reader of the same bytes under the same limits is given the first one's rows, the
// very bytes it inflated; other bytes, other limits, or a share closed in between, never are,
// and each read comes out as it would alone.
TEST(SharedStorageRows, TheSecondReaderOfTheSameBytesTakesTheFirstOnesRows) {
  const std::string picture = std::string(3000, 'p') + "first picture";
  const std::string first = shared_test_storage(picture);
  const struct {
    const char* name;
    std::string second;
    std::uint64_t blob_bytes;
    bool close_between;
    bool shared;
  } cases[] = {
      {"the same bytes", first, 1 << 20, false, true},
      {"other bytes", shared_test_storage("other picture"), 1 << 20, false, false},
      {"a smaller blob limit", first, 100, false, false},
      {"a share closed between", first, 1 << 20, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedStorageRows shared;
    const SharedRead one = read_shared(first, &shared);
    ASSERT_TRUE(one.outcome.has_value());
    if (c.close_between) shared.close();
    const SharedRead two = read_shared(c.second, &shared, c.blob_bytes);
    const SharedRead alone = read_shared(c.second, nullptr, c.blob_bytes);
    ASSERT_EQ(two.outcome.has_value(), alone.outcome.has_value());
    if (!alone.outcome) {
      EXPECT_EQ(two.outcome.error().structured(), alone.outcome.error().structured());
      continue;
    }
    ASSERT_EQ(two.document.image_storage.size(), alone.document.image_storage.size());
    EXPECT_EQ(two.document.image_storage.front().data, alone.document.image_storage.front().data);
    EXPECT_EQ(two.document.image_storage.front().stored_bytes, alone.document.image_storage.front().stored_bytes);
    EXPECT_EQ(first_row_bytes(two) == first_row_bytes(one), c.shared);
  }
}

// Rows once taken by the second reader are let go: a third reader inflates its own.
TEST(SharedStorageRows, RowsTakenAreLetGo) {
  const std::string bytes = shared_test_storage("a picture");
  SharedStorageRows shared;
  const SharedRead one = read_shared(bytes, &shared);
  const SharedRead two = read_shared(bytes, &shared);
  const SharedRead three = read_shared(bytes, &shared);
  EXPECT_EQ(first_row_bytes(one), first_row_bytes(two));
  ASSERT_NE(first_row_bytes(three), nullptr);
  EXPECT_NE(first_row_bytes(three), first_row_bytes(one));
  EXPECT_EQ(*first_row_bytes(three), *first_row_bytes(one));
}

// Two readers at once: one inflates, the other waits for it and takes its rows.
TEST(SharedStorageRows, AReaderThatComesWhileTheOtherInflatesWaitsForIt) {
  const std::string bytes = shared_test_storage(std::string(200000, 'x') + "large picture");
  for (int round = 0; round < 20; ++round) {
    SharedStorageRows shared;
    SharedRead one, two;
    std::thread other([&] { one = read_shared(bytes, &shared); });
    two = read_shared(bytes, &shared);
    other.join();
    ASSERT_TRUE(one.outcome.has_value());
    ASSERT_TRUE(two.outcome.has_value());
    ASSERT_NE(first_row_bytes(one), nullptr);
    EXPECT_EQ(first_row_bytes(one), first_row_bytes(two)) << round;
  }
}

}  // namespace
}  // namespace norvex::sch::schdoc
