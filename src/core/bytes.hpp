#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace norvex::core {

// The largest value of a u32 field, as a 64-bit number to compare sizes and counts against.
inline constexpr std::uint64_t kU32Max = 0xFFFFFFFF;

// Fixed-width little-endian integers and IEEE doubles in byte strings. Every binary format the
// program reads stores its numbers this way; this is the one place that knows the byte order.
//
// Three forms:
// - `load_le<T>(p)` / `store_le(p, v)`: raw pointers, for callers that have checked the length.
// - `read_le<T>(bytes, at)`: bounds-checked, std::nullopt when the value does not fit in `bytes`.
// - `append_le(out, v)`: grows a byte string.
// `ByteReader` walks a byte string front to back with the same checks.

template <class T>
concept LittleEndianValue = (std::is_integral_v<T> || std::is_same_v<T, double> || std::is_same_v<T, float>) &&
                            !std::is_same_v<T, bool>;

template <LittleEndianValue T>
inline T load_le(const void* p) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 8, std::int64_t, std::int32_t>, T>>;
  const auto* b = static_cast<const unsigned char*>(p);
  U value = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
  if constexpr (std::is_floating_point_v<T>) {
    return std::bit_cast<T>(value);
  } else {
    return static_cast<T>(value);
  }
}

template <LittleEndianValue T>
inline void store_le(void* p, T v) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 8, std::int64_t, std::int32_t>, T>>;
  U value;
  if constexpr (std::is_floating_point_v<T>) {
    value = std::bit_cast<U>(v);
  } else {
    value = static_cast<U>(v);
  }
  auto* b = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Big-endian integers, read and written, for the embedded formats (images) that store their numbers the other
// way round; raw pointers, for callers that have checked the length.
template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
inline T load_be(const void* p) {
  using U = std::make_unsigned_t<T>;
  const auto* b = static_cast<const unsigned char*>(p);
  U value = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i) value = static_cast<U>((value << 8) | b[i]);
  return static_cast<T>(value);
}

template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
inline void store_be(void* p, T v) {
  using U = std::make_unsigned_t<T>;
  const auto value = static_cast<U>(v);
  auto* b = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<unsigned char>(value >> (8 * (sizeof(U) - 1 - i)));
}

// The value at byte offset `at`, or nothing when fewer than sizeof(T) bytes remain there.
template <LittleEndianValue T>
inline std::optional<T> read_le(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return std::nullopt;
  return load_le<T>(bytes.data() + at);
}

// The value at `at` where bytes past the end read as zero (formats whose short records are
// padded with zeros on read).
template <LittleEndianValue T>
inline T read_le_zero_padded(std::string_view bytes, std::size_t at) {
  unsigned char buffer[sizeof(T)] = {};
  if (at < bytes.size()) {
    const std::size_t n = bytes.size() - at < sizeof(T) ? bytes.size() - at : sizeof(T);
    std::memcpy(buffer, bytes.data() + at, n);
  }
  return load_le<T>(buffer);
}

template <LittleEndianValue T>
inline void append_le(std::string& out, T v) {
  char buffer[sizeof(T)];
  store_le(buffer, v);
  out.append(buffer, sizeof(T));
}

// Overwrites sizeof(T) bytes at `at`; false (and nothing written) when they do not fit.
template <LittleEndianValue T>
inline bool overwrite_le(std::string& bytes, std::size_t at, T v) {
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
  store_le(bytes.data() + at, v);
  return true;
}

// A cursor over a byte string. Each read either takes the whole value and advances, or takes
// nothing and leaves the position where it was.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {}

  template <LittleEndianValue T>
  std::optional<T> read() {
    auto value = read_le<T>(bytes_, pos_);
    if (value) pos_ += sizeof(T);
    return value;
  }
  std::optional<std::uint8_t> u8() { return read<std::uint8_t>(); }
  std::optional<std::uint16_t> u16() { return read<std::uint16_t>(); }
  std::optional<std::uint32_t> u32() { return read<std::uint32_t>(); }
  std::optional<std::uint64_t> u64() { return read<std::uint64_t>(); }
  std::optional<std::int16_t> i16() { return read<std::int16_t>(); }
  std::optional<std::int32_t> i32() { return read<std::int32_t>(); }
  std::optional<std::int64_t> i64() { return read<std::int64_t>(); }
  std::optional<double> f64() { return read<double>(); }

  // The next `n` bytes as a view into the same buffer.
  std::optional<std::string_view> take(std::size_t n) {
    if (remaining() < n) return std::nullopt;
    std::string_view out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  bool skip(std::size_t n) {
    if (remaining() < n) return false;
    pos_ += n;
    return true;
  }

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }
  bool at_end() const { return remaining() == 0; }
  std::string_view rest() const { return pos_ <= bytes_.size() ? bytes_.substr(pos_) : std::string_view{}; }
  std::string_view bytes() const { return bytes_; }

 private:
  std::string_view bytes_;
  std::size_t pos_;
};

}  // namespace norvex::core
