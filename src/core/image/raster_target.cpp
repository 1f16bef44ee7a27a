/*
 * Takes a decoder's rows into memory at the picture's full size. `begin` turns the size into a
 * byte count, refuses it when over the limit, and gets the buffer ready; `row` then hands out
 * places inside that buffer, so the decoder writes straight into the final picture. `begin` has to
 * succeed before a row is asked for, since `row` relies on the width and storage it sets.
 */
#include "core/image/raster_target.hpp"

#include <cstring>

#include <fmt/format.h>

#include "core/image/checked_rgba8.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::core {

std::expected<std::uint64_t, RasterTargetError> checked_target_bytes(std::string_view format, std::uint32_t width,
                                                                     std::uint32_t height,
                                                                     std::uint64_t max_decoded_bytes) {
  const auto bytes = checked_rgba8_byte_len(width, height);
  if (!bytes) return std::unexpected(RasterTargetError{RasterTargetFailure::Budget, bytes.error()});
  if (*bytes > max_decoded_bytes) {
    return std::unexpected(
        RasterTargetError{RasterTargetFailure::Budget, fmt::format("{} pixels exceed the decoded byte limit", format)});
  }
  return *bytes;
}

// Goes through the virtual `row` and `row_done`, so a target without its own version still takes
// whole rows. `length` must not exceed the row's width x 4 bytes, as it is copied unchecked.
void RasterTarget::put_row(std::uint32_t y, const unsigned char* pixels, std::size_t length) {
  std::memcpy(row(y), pixels, length);
  row_done(y);
}

std::expected<void, RasterTargetError> WholeRasterTarget::begin(std::string_view format, std::uint32_t width,
                                                                std::uint32_t height) {
  const auto bytes = checked_target_bytes(format, width, height, max_decoded_bytes_);
  if (!bytes) return platform::forward_error(bytes);
  image_.width = width;
  image_.height = height;
  // Reserving first turns a shortage of memory into a `Memory` failure; the sizing below then
  // stays within the capacity already held.
  if (!platform::try_reserve(image_.pixels, *bytes)) {
    return std::unexpected(
        RasterTargetError{RasterTargetFailure::Memory, fmt::format("{} pixel buffer could not be allocated", format)});
  }
  const auto size = static_cast<std::size_t>(*bytes);
  // A sheet's picture is often tens of MiB, each page of it first met by the decoder's rows.
  platform::prefer_huge_pages(image_.pixels.data(), size);
  if (cleared_) {
    image_.pixels.assign(size, '\0');
  } else {
    // The decoder writes every byte before any is read.
    image_.pixels.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
  }
  return {};
}

// For a width of 100, row 2 starts at byte 800. `y` must be below the height given to `begin`.
unsigned char* WholeRasterTarget::row(std::uint32_t y) {
  return reinterpret_cast<unsigned char*>(image_.pixels.data()) + static_cast<std::size_t>(y) * image_.width * 4;
}

}  // namespace norvex::core
