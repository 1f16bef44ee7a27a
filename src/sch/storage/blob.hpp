#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sch/storage/stream_errors.hpp"

namespace norvex::sch {

// Where a compressed blob came from, for the errors that name it.
struct BlobContext {
  std::optional<std::uint64_t> record_index;
  std::optional<std::uint64_t> byte_offset;  // carried for callers, not reported
  std::optional<std::string> stream;
  std::optional<std::string> field;
};

inline constexpr std::uint64_t kDecompressedBlobBytesCeiling = 268435456;
inline constexpr std::uint64_t kTotalDecompressedBlobBytesCeiling = 536870912;

// How much one read may inflate: a ceiling per blob and one for all blobs of the read.
// `total_used` is the running count of the read; every successful decompression adds to it.
struct BlobBudget {
  std::uint64_t blob_bytes = kDecompressedBlobBytesCeiling;
  std::uint64_t total_bytes = kTotalDecompressedBlobBytesCeiling;
  std::uint64_t total_used = 0;
};

// A zlib stream (header, deflate data at level 6, Adler-32 trailer).
SchResult<std::string> compress_blob(std::string_view bytes);

// Inflates a zlib stream. Data cut short inside the deflate stream gives the bytes decoded so
// far; so does a stream whose trailer is missing. Output beyond the budget fails with
// LimitExceeded.
SchResult<std::string> decompress_blob(std::string_view data, const BlobContext& context, BlobBudget& budget);
// The same under a fresh default budget.
SchResult<std::string> decompress_blob(std::string_view data, const BlobContext& context);

}  // namespace norvex::sch
