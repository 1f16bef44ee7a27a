#include "core/inflate.hpp"

#include <zlib.h>

#include <algorithm>

#include "core/bytes.hpp"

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

// The check value of the trailer, as zlib computes it.
std::uint32_t adler32_of(std::string_view bytes) {
  uLong value = ::adler32(0L, Z_NULL, 0);
  // zlib counts input in 32 bits; longer input is fed in slices.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t slice = std::min<std::size_t>(bytes.size() - at, UINT32_MAX);
    value = ::adler32(value, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(slice));
    at += slice;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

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

  InflateStream inflater;
  if (int rc = inflateInit2(&inflater.stream, -15); rc != Z_OK) return invalid(zError(rc));
  inflater.open = true;
  const std::string_view body = data.substr(2);
  std::size_t fed = 0;
  std::size_t produced = 0;
  std::string result;
  // Inflated straight into the result, which grows in steps of at most one pass and never
  // beyond one byte past the limit (that byte tells that the limit was passed).
  auto grow = [&]() {
    const std::uint64_t wanted =
        std::max<std::uint64_t>(result.size() * 2, std::min<std::uint64_t>(body.size() * 4 + 64, kInflatePassBytes));
    const std::uint64_t step = std::min<std::uint64_t>(wanted, result.size() + kInflatePassBytes);
    const std::uint64_t cap = max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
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
      if (result.size() > max_bytes) break;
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
      return invalid(inflater.stream.msg != nullptr ? inflater.stream.msg : zError(rc));
    }
    if (rc == Z_STREAM_END) {
      ended = true;
      break;
    }
    if (made == 0 && inflater.stream.avail_in == in_before) break;
  }
  if (produced > max_bytes) return std::unexpected(InflateFailure{InflateFailure::Kind::TooLarge, {}, produced});
  result.resize(produced);
  if (!ended) return cut_short(std::move(result));

  const std::size_t trailer = 2 + (fed - inflater.stream.avail_in);
  const auto stored_check = data.size() >= trailer + 4 ? std::optional(load_be<std::uint32_t>(data.data() + trailer))
                                                        : std::nullopt;
  if (!stored_check) return cut_short(std::move(result));
  if (*stored_check != adler32_of(result)) return invalid("incorrect data check");
  return result;
}

}  // namespace norvex::core
