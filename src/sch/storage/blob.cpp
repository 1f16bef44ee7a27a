/*
 * Packs byte strings into zlib streams and inflates them again under a byte budget. The
 * two-argument decompress_blob makes a fresh budget and hands over to the three-argument one,
 * which derives a ceiling, inflates up to it and charges the result to the caller's budget. A
 * failure becomes either a stream error that names the blob or a limit error that names the
 * exhausted limit.
 */
#include "sch/storage/blob.hpp"

#include <zlib.h>

#include "core/inflate.hpp"

namespace norvex::sch {
namespace {

constexpr char kDecompressOperation[] = "decompress zlib blob";

SchError blob_decompression_error(const BlobContext& context, std::string message) {
  return zlib_stream_error(kDecompressOperation, context.stream, context.record_index, context.field,
                           platform::IoError::simple(platform::IoErrorKind::InvalidData, std::move(message)));
}

}  // namespace

SchResult<std::string> compress_blob(std::string_view bytes) {
  // compressBound gives the worst-case size. compress2 then overwrites bound with the real length,
  // which the resize below relies on.
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(bound, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &bound,
                     reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 6);
  if (rc != Z_OK) {
    return std::unexpected(zlib_stream_error(
        "compress zlib blob", std::nullopt, std::nullopt, std::nullopt,
        platform::IoError::simple(platform::IoErrorKind::Other, zError(rc))));
  }
  out.resize(bound);
  return out;
}

SchResult<std::string> decompress_blob(std::string_view data, const BlobContext& context) {
  BlobBudget budget;
  return decompress_blob(data, context, budget);
}

SchResult<std::string> decompress_blob(std::string_view data, const BlobContext& context, BlobBudget& budget) {
  // The ceiling of this blob is the smaller of the per-blob limit and what the read has left.
  const std::uint64_t total_left =
      budget.total_bytes > budget.total_used ? budget.total_bytes - budget.total_used : 0;
  // Decides which limit an overrun is reported against; on a tie it is the per-blob one.
  const bool total_binds = total_left < budget.blob_bytes;
  const std::uint64_t ceiling = total_binds ? total_left : budget.blob_bytes;

  // A blob cut short keeps the bytes decoded before the cut: row bodies are taken as they come.
  auto inflated = core::inflate_zlib(data, ceiling, core::TruncatedStream::KeepPrefix);
  if (!inflated) {
    const core::InflateFailure& failure = inflated.error();
    if (failure.kind != core::InflateFailure::Kind::TooLarge) {
      return std::unexpected(blob_decompression_error(context, failure.reason));
    }
    if (total_binds) {
      // The bytes already used are added so that the figure compares with total_bytes, not with
      // the remainder.
      return std::unexpected(limit_exceeded_at("total_decompressed_blob_bytes", budget.total_used + failure.produced,
                                               budget.total_bytes, context.stream, context.record_index,
                                               context.byte_offset));
    }
    return std::unexpected(limit_exceeded_at("decompressed_blob_bytes", failure.produced, budget.blob_bytes,
                                             context.stream, context.record_index, context.byte_offset));
  }
  // Charged only on success, so a failed blob leaves the budget unchanged.
  budget.total_used += inflated->size();
  return std::move(*inflated);
}

}  // namespace norvex::sch
