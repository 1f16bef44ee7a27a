#include "core/inflate.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/adler32.hpp"
#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {
namespace {

constexpr std::size_t kInflatePassBytes = 131072;

struct InflateStream {
  z_stream stream{};
  bool open = false;
  ~InflateStream() {
    if (open) inflateEnd(&stream);
  }
};

std::unexpected<InflateFailure> invalid(std::string reason) {
  return std::unexpected(InflateFailure{InflateFailure::Kind::Invalid, std::move(reason), 0});
}

// What one run of the loop gave: the bytes, whether the stream's final block ended, and how
// much of the input it consumed.
struct LoopResult {
  std::string bytes;
  bool ended = false;
  std::size_t consumed = 0;
};

// Output decoded past the first step: each piece is as large as all the output before it, so a
// long stream is never copied while it is decoded, and only the bytes decoded are ever touched.
struct LaterPiece {
  std::unique_ptr<char[]> bytes;
  std::size_t filled = 0;
};

// Decodes raw deflate data. The first step has room for at most one pass and `first_reserve`
// bytes, so that a declared size never reserves memory the data does not fill; later output goes
// into pieces that double what came before, joined once the stream is done. With `cut_at_limit` the output stops
// at `max_bytes` (what lies beyond is never produced); otherwise it stops one byte past the
// limit, which tells the caller the limit was passed.
std::expected<LoopResult, InflateFailure> inflate_loop(std::string_view body, std::uint64_t max_bytes,
                                                       bool cut_at_limit, std::uint64_t first_reserve) {
  InflateStream inflater;
  if (int rc = inflateInit2(&inflater.stream, -15); rc != Z_OK) return invalid(zError(rc));
  inflater.open = true;
  std::size_t fed = 0;
  std::size_t produced = 0;
  LoopResult out;
  std::string& first = out.bytes;
  std::vector<LaterPiece> later;
  const std::uint64_t cap = cut_at_limit || max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
  char* next_out = nullptr;
  std::size_t room_left = 0;
  auto grow = [&]() {
    if (first.empty() && later.empty()) {
      const std::uint64_t step = std::min<std::uint64_t>(std::max<std::uint64_t>(first_reserve, 1), kInflatePassBytes);
      first.resize(static_cast<std::size_t>(std::min(step, cap)));
      next_out = first.data();
      room_left = first.size();
      return;
    }
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(produced, kInflatePassBytes), cap - produced));
    later.push_back(LaterPiece{std::make_unique_for_overwrite<char[]>(size), 0});
    next_out = later.back().bytes.get();
    room_left = size;
  };
  for (;;) {
    // Input beyond 4 GiB is fed in slices; zlib counts input in 32 bits.
    if (inflater.stream.avail_in == 0 && fed < body.size()) {
      const std::size_t slice = std::min<std::size_t>(body.size() - fed, UINT32_MAX);
      inflater.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + fed));
      inflater.stream.avail_in = static_cast<uInt>(slice);
      fed += slice;
    }
    if (room_left == 0) {
      if (produced >= cap) break;
      grow();
    }
    const uInt in_before = inflater.stream.avail_in;
    const std::size_t room = std::min<std::size_t>(room_left, UINT32_MAX);
    inflater.stream.next_out = reinterpret_cast<Bytef*>(next_out);
    inflater.stream.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&inflater.stream, Z_NO_FLUSH);
    const std::size_t made = room - inflater.stream.avail_out;
    produced += made;
    next_out += made;
    room_left -= made;
    if (!later.empty()) later.back().filled += made;
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      return invalid(inflater.stream.msg != nullptr ? inflater.stream.msg : zError(rc));
    }
    if (rc == Z_STREAM_END) {
      out.ended = true;
      break;
    }
    if (made == 0 && inflater.stream.avail_in == in_before) break;
  }
  if (later.empty()) {
    first.resize(produced);
  } else {
    std::string joined;
    joined.resize_and_overwrite(produced, [&](char* to, std::size_t) {
      std::memcpy(to, first.data(), first.size());
      std::size_t at = first.size();
      for (const LaterPiece& piece : later) {
        std::memcpy(to + at, piece.bytes.get(), piece.filled);
        at += piece.filled;
      }
      return produced;
    });
    out.bytes = std::move(joined);
  }
  out.consumed = fed - inflater.stream.avail_in;
  return out;
}

// The room a whole stream is first inflated into: this many times its deflate data, as the
// pictures and files a document stores come to, within the caller's limit and never past
// kWholeRoomLimit.
constexpr std::uint64_t kWholeRoomFactor = 32;
constexpr std::uint64_t kWholeRoomLeast = 65536;
constexpr std::uint64_t kWholeRoomLimit = std::uint64_t{64} << 20;

// A whole zlib stream inflated in one call of the whole-buffer inflater, which copies a stream's
// repeats many bytes at a time where the loop below copies them byte by byte. It vouches only for
// a stream that ends, its checksum right, within that room: bad data, a stream cut short, one
// whose output would pass the room or the limit, and one that names a preset dictionary give
// nothing, and the loop then decodes the stream and says what it is, as it always has.
std::optional<std::string> inflate_whole(std::string_view data, std::uint64_t max_bytes) {
  const std::uint64_t guess = std::max<std::uint64_t>(std::uint64_t{data.size()} * kWholeRoomFactor, kWholeRoomLeast);
  const auto room = static_cast<std::size_t>(std::min({guess, max_bytes, kWholeRoomLimit}));
  std::string out;
  bool whole = false;
  const bool had_room = platform::try_allocating([&] {
    out.resize_and_overwrite(room, [&](char* to, std::size_t size) {
      const auto inflated = inflate_zlib_whole(data, to, size);
      whole = inflated.has_value();
      return whole ? inflated->made : 0;
    });
  });
  if (!had_room || !whole) return std::nullopt;
  // Room the output left by more than an eighth of its size is given back.
  if (out.capacity() - out.size() > out.size() / 8 && !platform::try_allocating([&] { out.shrink_to_fit(); })) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<WholeInflated> inflate_zlib_whole(std::string_view data, void* out, std::size_t room) {
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (inflater == nullptr) return std::nullopt;
  WholeInflated inflated;
  const libdeflate_result result =
      libdeflate_zlib_decompress_ex(inflater, data.data(), data.size(), out, room, &inflated.taken, &inflated.made);
  libdeflate_free_decompressor(inflater);
  if (result != LIBDEFLATE_SUCCESS) return std::nullopt;
  return inflated;
}

std::expected<std::string, InflateFailure> inflate_zlib(std::string_view data, std::uint64_t max_bytes,
                                                        TruncatedStream truncated) {
  const auto cut_short = [&](std::string prefix) -> std::expected<std::string, InflateFailure> {
    if (truncated == TruncatedStream::KeepPrefix) return prefix;
    return std::unexpected(InflateFailure{InflateFailure::Kind::Truncated, {}, 0});
  };
  // The header is checked here rather than by zlib, so that a stream cut inside it counts as
  // cut short and not as invalid.
  if (data.empty()) return cut_short({});
  const auto cmf = static_cast<std::uint8_t>(data[0]);
  if ((cmf & 0x0F) != 8 || (cmf & 0x80) != 0) return invalid("invalid zlib method");
  if (data.size() == 1) return cut_short({});
  const auto flg = static_cast<std::uint8_t>(data[1]);
  if ((std::uint32_t{cmf} * 256 + flg) % 31 != 0) return invalid("incorrect header check");
  if ((flg & 0x20) != 0) {
    if (data.size() < 6) return cut_short({});
    return invalid("need dictionary");
  }

  if (auto whole = inflate_whole(data, max_bytes)) return std::move(*whole);
  const std::string_view body = data.substr(2);
  auto loop = inflate_loop(body, max_bytes, false,
                           std::min<std::uint64_t>(body.size() * 4 + 64, kInflatePassBytes));
  if (!loop) return platform::forward_error(loop);
  std::string& result = loop->bytes;
  if (result.size() > max_bytes) {
    return std::unexpected(InflateFailure{InflateFailure::Kind::TooLarge, {}, result.size()});
  }
  if (!loop->ended) return cut_short(std::move(result));

  const std::size_t trailer = 2 + loop->consumed;
  const auto stored_check = data.size() >= trailer + 4 ? std::optional(load_be<std::uint32_t>(data.data() + trailer))
                                                        : std::nullopt;
  if (!stored_check) return cut_short(std::move(result));
  if (*stored_check != adler32_update(kAdler32Start, result)) return invalid("incorrect data check");
  return result;
}

std::expected<std::string, InflateFailure> inflate_raw(std::string_view data, std::uint64_t declared_size,
                                                       std::uint64_t first_reserve) {
  if (declared_size == 0) return std::string();
  auto loop = inflate_loop(data, declared_size, true, std::min(declared_size, std::max<std::uint64_t>(first_reserve, 1)));
  if (!loop) return platform::forward_error(loop);
  return std::move(loop->bytes);
}

}  // namespace norvex::core
