/*
 * Packs byte strings into zlib blobs and unpacks them under a size budget. Unpacking checks the
 * two-byte zlib header and the Adler-32 trailer here and gives zlib only the raw deflate body
 * between them, so a blob cut short still yields the bytes that could be decoded. The caller's
 * budget carries across calls: a successful unpacking adds its size to the running total, which
 * lowers the ceiling for later blobs. Failures come back as errors that carry the blob's context.
 */
#include "sch/pins/blob.hpp"

#include <zlib.h>

#include <algorithm>

namespace norvex::sch {
namespace {

constexpr std::size_t kInflatePassBytes = 131072;
constexpr char kDecompressOperation[] = "decompress zlib blob";

SchError blob_decompression_error(const BlobContext& context, std::string message) {
  return decompression_error(kDecompressOperation, context.stream, context.record_index,
                             context.field,
                             platform::IoError::simple(platform::IoErrorKind::InvalidData,
                                                       std::move(message)));
}

// Ties inflateEnd to scope, so every early return of the decoder releases zlib's state. The flag
// is raised only after initialization succeeds. The zeroed stream selects zlib's default
// allocators.
struct InflateStream {
  z_stream stream{};
  bool open = false;
  ~InflateStream() {
    if (open) inflateEnd(&stream);
  }
};

// The caller must guarantee four readable bytes. Each byte is widened before shifting, since a
// byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t read_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace

// Adler-32 as zlib defines it, with b in the high half. For "a", both sums are 98, giving
// 0x00620062.
std::uint32_t adler32(std::string_view bytes) {
  constexpr std::uint32_t kBase = 65521;
  // The longest run for which b cannot overflow 32 bits before the modulo is taken.
  constexpr std::size_t kBlock = 5552;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = std::min(bytes.size(), pos + kBlock);
    for (; pos < end; ++pos) {
      a += static_cast<std::uint8_t>(bytes[pos]);
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return (b << 16) | a;
}

SchResult<std::string> compress_blob(std::string_view bytes) {
  // The worst-case compressed size, so the output buffer cannot be too small. compress2 then
  // overwrites it with the real length, to which the string is cut.
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(bound, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &bound,
                     reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 6);
  if (rc != Z_OK) {
    return std::unexpected(decompression_error(
        "compress zlib blob", std::nullopt, std::nullopt, std::nullopt,
        platform::IoError::simple(platform::IoErrorKind::Other, zError(rc))));
  }
  out.resize(bound);
  return out;
}

SchResult<std::string> decompress_blob(std::string_view data,
                                                     const BlobContext& context) {
  BlobBudget budget;
  return decompress_blob(data, context, budget);
}

SchResult<std::string> decompress_blob(std::string_view data,
                                                     const BlobContext& context,
                                                     BlobBudget& budget) {
  std::string result;
  if (data.empty()) return result;
  const auto cmf = static_cast<std::uint8_t>(data[0]);
  // The low four bits must name deflate (8), and a set top bit would mean a window above 32 KiB.
  if ((cmf & 0x0F) != 8 || (cmf & 0x80) != 0) {
    return std::unexpected(blob_decompression_error(context, "invalid zlib method"));
  }
  if (data.size() == 1) return result;
  const auto flg = static_cast<std::uint8_t>(data[1]);
  // The two header bytes, read big-endian, must be a multiple of 31: 0x78 0x9C is 30876, or 31 *
  // 996.
  if ((std::uint32_t{cmf} * 256 + flg) % 31 != 0) {
    return std::unexpected(blob_decompression_error(context, "incorrect header check"));
  }
  if ((flg & 0x20) != 0) {
    // A preset dictionary's id takes four bytes after the header. A blob cut before its end counts
    // as truncated and gives an empty result, not an error.
    if (data.size() < 6) return result;
    return std::unexpected(blob_decompression_error(context, "need dictionary"));
  }

  // The ceiling of this blob is the smaller of the per-blob limit and what the read has left.
  const std::uint64_t total_left =
      budget.total_bytes > budget.total_used ? budget.total_bytes - budget.total_used : 0;
  // Remembers which limit to report. With 100 per blob and 50 left in total, the total binds; on a
  // tie the per-blob limit is named.
  const bool total_binds = total_left < budget.blob_bytes;
  const std::uint64_t ceiling = total_binds ? total_left : budget.blob_bytes;

  InflateStream inflater;
  // Negative window bits mean raw deflate, so zlib neither expects a header nor verifies the
  // trailer.
  if (int rc = inflateInit2(&inflater.stream, -15); rc != Z_OK) {
    return std::unexpected(blob_decompression_error(context, zError(rc)));
  }
  inflater.open = true;
  const std::string_view body = data.substr(2);
  std::size_t fed = 0;
  std::size_t produced = 0;
  // Inflated straight into the result, which grows in steps of at most one pass and never
  // beyond one byte past the ceiling (that byte tells that the ceiling was exceeded).
  auto grow = [&]() {
    // A 100-byte body starts with 464 bytes of room, then doubles to 928. The cap below avoids
    // wrapping to 0 when the ceiling is UINT64_MAX.
    const std::uint64_t wanted = std::max<std::uint64_t>(result.size() * 2, std::min<std::uint64_t>(body.size() * 4 + 64, kInflatePassBytes));
    const std::uint64_t step = std::min<std::uint64_t>(wanted, result.size() + kInflatePassBytes);
    const std::uint64_t cap = ceiling == UINT64_MAX ? ceiling : ceiling + 1;
    result.resize(static_cast<std::size_t>(std::min<std::uint64_t>(step, cap)));
  };
  bool ended = false;
  for (;;) {
    // Input beyond 4 GiB is fed in slices; zlib counts input in 32 bits.
    if (inflater.stream.avail_in == 0 && fed < body.size()) {
      const std::size_t slice = std::min<std::size_t>(body.size() - fed, UINT32_MAX);
      inflater.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + fed));
      inflater.stream.avail_in = static_cast<uInt>(slice);
      fed += slice;
    }
    if (produced == result.size()) {
      // A full buffer one byte past the ceiling proves the excess, so decoding stops here.
      if (result.size() > ceiling) break;
      grow();
    }
    const uInt in_before = inflater.stream.avail_in;
    const std::size_t room = std::min<std::size_t>(result.size() - produced, UINT32_MAX);
    inflater.stream.next_out = reinterpret_cast<Bytef*>(result.data() + produced);
    inflater.stream.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&inflater.stream, Z_NO_FLUSH);
    const std::size_t made = room - inflater.stream.avail_out;
    produced += made;
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      const char* why = inflater.stream.msg != nullptr ? inflater.stream.msg : zError(rc);
      return std::unexpected(blob_decompression_error(context, why));
    }
    if (rc == Z_STREAM_END) {
      ended = true;
      break;
    }
    // Neither input nor output moved, so the body is truncated; what was decoded so far is kept.
    if (made == 0 && inflater.stream.avail_in == in_before) break;
  }
  if (produced > ceiling) {
    if (total_binds) {
      return std::unexpected(limit_exceeded_at("total_decompressed_blob_bytes", budget.total_used + produced,
                                               budget.total_bytes, context.stream, context.record_index,
                                               context.byte_offset));
    }
    return std::unexpected(limit_exceeded_at("decompressed_blob_bytes", produced, budget.blob_bytes, context.stream,
                                             context.record_index, context.byte_offset));
  }
  result.resize(produced);

  if (ended) {
    // Input zlib left unread belongs to the trailer. For a 9-byte blob with 3 deflate bytes, 7 - 4
    // = 3 are consumed and the trailer starts at offset 5.
    const std::size_t consumed = fed - inflater.stream.avail_in;
    const std::size_t trailer = 2 + consumed;
    if (data.size() >= trailer + 4) {
      if (read_be32(reinterpret_cast<const std::uint8_t*>(data.data()) + trailer) != adler32(result)) {
        return std::unexpected(blob_decompression_error(context, "incorrect data check"));
      }
    }
    // A missing or cut trailer leaves nothing to check; every decoded byte is kept.
  }
  budget.total_used += result.size();
  return result;
}

}  // namespace norvex::sch
