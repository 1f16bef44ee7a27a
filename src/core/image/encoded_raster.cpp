#include "core/image/encoded_raster.hpp"

#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "core/image/bmp_decoder.hpp"
#include "core/image/raster_decoder.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {

std::expected<void, RasterTargetError> EncodedRasterTarget::begin(std::string_view format, std::uint32_t width,
                                                                  std::uint32_t height) {
  if (auto bytes = checked_target_bytes(format, width, height, max_decoded_bytes_); !bytes) {
    return platform::forward_error(bytes);
  }
  auto encoder = PngRowEncoder::start(width, height, max_file_bytes_);
  if (!encoder) {
    const auto kind = encoder.error().kind == PngErrorKind::Memory ? RasterTargetFailure::Memory : RasterTargetFailure::Budget;
    return std::unexpected(RasterTargetError{kind, std::move(encoder.error().reason)});
  }
  const std::size_t stride = std::size_t{width} * 4;
  if (!platform::try_allocating([&] {
        for (std::string& row : rows_) row.assign(stride, '\0');
      })) {
    return std::unexpected(
        RasterTargetError{RasterTargetFailure::Memory, fmt::format("{} pixel rows could not be allocated", format)});
  }
  width_ = width;
  height_ = height;
  encoder_.emplace(std::move(*encoder));
  digest_.emplace(width, height);
  return {};
}

void EncodedRasterTarget::fail(std::string reason) {
  if (!failure_) failure_ = std::move(reason);
}

void EncodedRasterTarget::hand_over(const unsigned char* row) {
  digest_->update(std::string_view(reinterpret_cast<const char*>(row), rows_[0].size()));
  if (auto added = encoder_->add_row(row); !added) fail(std::move(added.error().reason));
  ++next_;
}

namespace {
unsigned char* bytes_of(std::string& row) { return reinterpret_cast<unsigned char*>(row.data()); }
}  // namespace

unsigned char* EncodedRasterTarget::row(std::uint32_t y) {
  std::string& scratch = rows_[0];
  if (failure_) return reinterpret_cast<unsigned char*>(scratch.data());
  if (writing_ || y < next_ || y >= height_) {
    fail("picture rows came out of order");
    return reinterpret_cast<unsigned char*>(scratch.data());
  }
  // Rows passed over stay transparent.
  while (next_ < y && !failure_) {
    std::string& skipped = rows_[next_ % 2];
    std::memset(skipped.data(), 0, skipped.size());
    hand_over(bytes_of(skipped));
    above_with_decoder_ = false;
  }
  std::string& row = rows_[y % 2];
  if (cleared_) std::memset(row.data(), 0, row.size());
  writing_ = true;
  return reinterpret_cast<unsigned char*>(row.data());
}

void EncodedRasterTarget::row_done(std::uint32_t y) {
  if (failure_) return;
  if (!writing_ || y != next_) return fail("picture rows came out of order");
  writing_ = false;
  hand_over(bytes_of(rows_[y % 2]));
  above_with_decoder_ = false;
}

void EncodedRasterTarget::put_row(std::uint32_t y, const unsigned char* pixels, std::size_t length) {
  if (failure_ || writing_ || y != next_ || !encoder_ || length != rows_[0].size()) {
    return RasterTarget::put_row(y, pixels, length);
  }
  hand_over(pixels);
  above_with_decoder_ = true;
}

std::expected<EncodedRaster, std::string> EncodedRasterTarget::finish() && {
  if (!encoder_) return std::unexpected("picture never begun");
  if (writing_) fail("picture row left unfinished");
  // The decoder has returned: a row it held is gone, and the rows it left out cannot be encoded
  // below it.
  if (above_with_decoder_ && next_ < height_) fail("picture rows ended in the decoder's memory");
  while (next_ < height_ && !failure_) {
    std::string& left = rows_[next_ % 2];
    std::memset(left.data(), 0, left.size());
    hand_over(bytes_of(left));
    above_with_decoder_ = false;
  }
  if (failure_) return std::unexpected(std::move(*failure_));
  auto png = encoder_->finish();
  if (!png) return std::unexpected(std::move(png.error().reason));
  return EncodedRaster{width_, height_, digest_->finish(), std::move(*png)};
}

std::expected<EncodedRaster, std::string> encode_raster_rows(std::string_view bytes, std::uint64_t max_decoded_bytes,
                                                             std::uint64_t max_file_bytes) {
  auto format = detect_raster_format(bytes);
  if (!format) return platform::forward_error(format);
  // The PNG and JPEG decoders write every byte of every row; the others leave some alone.
  const bool cleared = *format == RasterFormat::Bmp || *format == RasterFormat::Gif;
  if (*format == RasterFormat::Bmp && !bmp_rows_top_first(bytes)) {
    return std::unexpected("BMP rows come bottom first");
  }
  EncodedRasterTarget target(max_decoded_bytes, max_file_bytes, cleared);
  if (auto decoded = decode_raster_into(bytes, target); !decoded) return platform::forward_error(decoded);
  return std::move(target).finish();
}

}  // namespace norvex::core
