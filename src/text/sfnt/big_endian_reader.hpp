#pragma once

// The one reader of big-endian fields in font tables. Every field is checked to lie wholly
// inside its table before a byte of it is read; a field that does not fails with the label
// the caller gives it, so that a broken table names the field it broke at.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include "platform/forward_error.hpp"

namespace norvex::text::sfnt {

// The label of the first field that did not lie inside its table.
struct FieldOutOfRange {
  std::string_view label;
};

template <class T>
using FieldResult = std::expected<T, FieldOutOfRange>;

class BigEndianReader {
 public:
  BigEndianReader() = default;
  explicit BigEndianReader(std::string_view bytes) : bytes_(bytes) {}

  std::string_view bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  // Whether `length` bytes from `offset` lie inside, without overflow.
  bool holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  FieldResult<std::uint8_t> u8(std::uint64_t offset, std::string_view label) const {
    if (!holds(offset, 1)) return std::unexpected(FieldOutOfRange{label});
    return byte(offset);
  }
  FieldResult<std::uint16_t> u16(std::uint64_t offset, std::string_view label) const {
    if (!holds(offset, 2)) return std::unexpected(FieldOutOfRange{label});
    return static_cast<std::uint16_t>((byte(offset) << 8) | byte(offset + 1));
  }
  FieldResult<std::int16_t> i16(std::uint64_t offset, std::string_view label) const {
    auto v = u16(offset, label);
    if (!v) return platform::forward_error(v);
    return static_cast<std::int16_t>(*v);
  }
  FieldResult<std::uint32_t> u32(std::uint64_t offset, std::string_view label) const {
    if (!holds(offset, 4)) return std::unexpected(FieldOutOfRange{label});
    return (std::uint32_t{byte(offset)} << 24) | (std::uint32_t{byte(offset + 1)} << 16) |
           (std::uint32_t{byte(offset + 2)} << 8) | std::uint32_t{byte(offset + 3)};
  }
  FieldResult<std::int32_t> i32(std::uint64_t offset, std::string_view label) const {
    auto v = u32(offset, label);
    if (!v) return platform::forward_error(v);
    return static_cast<std::int32_t>(*v);
  }
  // `length` bytes from `offset`.
  FieldResult<std::string_view> span(std::uint64_t offset, std::uint64_t length, std::string_view label) const {
    if (!holds(offset, length)) return std::unexpected(FieldOutOfRange{label});
    return bytes_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }

 private:
  std::uint8_t byte(std::uint64_t offset) const { return static_cast<std::uint8_t>(bytes_[offset]); }

  std::string_view bytes_;
};

// Reads that remember the first field out of range: each read after it gives 0, and the
// caller tests `failure()` before it uses what it read. Loops bounded by a count read this way
// end at once after a failure, since the count reads as 0.
class CheckedReads {
 public:
  explicit CheckedReads(std::string_view bytes) : reader_(bytes) {}

  const BigEndianReader& reader() const { return reader_; }
  std::optional<FieldOutOfRange> failure() const {
    if (!failed_) return std::nullopt;
    return FieldOutOfRange{failed_label_};
  }
  bool ok() const { return !failed_; }

  std::uint16_t u16(std::uint64_t offset, std::string_view label) { return take(reader_.u16(offset, label)); }
  std::int16_t i16(std::uint64_t offset, std::string_view label) { return take(reader_.i16(offset, label)); }
  std::uint32_t u32(std::uint64_t offset, std::string_view label) { return take(reader_.u32(offset, label)); }
  std::int32_t i32(std::uint64_t offset, std::string_view label) { return take(reader_.i32(offset, label)); }

 private:
  template <class T>
  T take(FieldResult<T> read) {
    if (failed_) return T{};
    if (!read) {
      failed_ = true;
      failed_label_ = read.error().label;
      return T{};
    }
    return *read;
  }

  BigEndianReader reader_;
  bool failed_ = false;
  std::string_view failed_label_;
};

}  // namespace norvex::text::sfnt
