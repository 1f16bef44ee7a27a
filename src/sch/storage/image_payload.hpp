#pragma once

// Image payloads of the Storage stream: format detection from signatures, the BMP header
// check, the split of a wrapped payload (a preview bitmap, an image class name and the
// native image) and the pixel size of image bytes. Every function here is pure.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sch/storage/stream_errors.hpp"

namespace norvex::sch {

enum class ImageFormat { Bmp, Png, Jpeg, Gif, Svg, WebP, Emf, Wmf };

std::string_view image_format_name(ImageFormat format);

struct BmpHeaderInfo {
  std::uint32_t bf_size = 0;
  std::uint32_t bf_off_bits = 0;
  std::uint32_t bi_size = 0;
  std::int32_t bi_width = 0;
  std::int32_t bi_height = 0;
  std::uint16_t bi_planes = 0;
  std::uint16_t bi_bit_count = 0;
  std::uint32_t bi_compression = 0;
  std::uint32_t bi_size_image = 0;
};

// Views into the payload it was decoded from; it must not outlive those bytes.
struct DecodedImagePayload {
  std::optional<std::string_view> leading_bitmap;
  std::optional<std::string_view> class_name;
  std::optional<std::string_view> native;
  std::string_view payload;
  std::string_view image;
  std::optional<ImageFormat> payload_format;
  std::optional<ImageFormat> image_format;
};

// What a symbol keeps of one Storage row's payload; built once and shared by every Image
// record that uses the row.
struct EmbeddedImage {
  std::optional<std::string> leading_bitmap;
  std::optional<std::string> class_name;
  std::optional<std::string> native;
  std::shared_ptr<const std::string> payload;
  std::optional<ImageFormat> payload_format;
  std::optional<ImageFormat> native_format;
};

// Decodes a row's payload for a symbol; a payload that does not decode is kept whole with
// no formats, because a library must open even when one of its images is damaged.
std::shared_ptr<const EmbeddedImage> make_embedded_image(std::shared_ptr<const std::string> payload);

std::optional<ImageFormat> detect_image_format(std::string_view bytes);

// The native format a known image class admits (Emf for the metafile class, which also
// admits Wmf); nullopt for an unknown class.
std::optional<ImageFormat> image_class_format(std::string_view class_name);

// nullopt when the bytes do not start with "BM"; an error when they do but the header is bad.
std::expected<std::optional<BmpHeaderInfo>, SchError> validate_embedded_bmp(std::string_view bytes);

std::expected<DecodedImagePayload, SchError> decode_embedded_image_payload(std::string_view payload);

// The pixel size (width, height) the image's own header announces; nullopt whenever the
// bytes give none. Never fails.
std::optional<std::pair<std::uint32_t, std::uint32_t>> sniff_image_format(std::string_view bytes);

}  // namespace norvex::sch
