#pragma once

// The pictures of one page as drawing resources: lossless PNGs of straight-alpha RGBA8 pixels,
// each named by the digest of its pixels, so identical pixels become one resource whatever
// bytes they came from. Takes an embedded picture payload (BMP, PNG, JPEG, GIF or SVG) or
// pixels already rasterised; gives a reference to the resource under the page's fixed budgets:
// 1,024 resources, 33,554,432 encoded and 134,217,728 decoded bytes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/image/rgba8_image.hpp"
#include "sch/storage/image_payload.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

inline constexpr std::uint64_t kImageResourceCountLimit = 1024;
inline constexpr std::uint64_t kImageEncodedByteLimit = 33554432;
inline constexpr std::uint64_t kImageDecodedByteLimit = 134217728;
// The length of every pixel id: "sha256:" and 64 hexadecimal digits.
inline constexpr std::size_t kImageResourceIdLength = 71;

enum class ImageFailureKind : std::uint8_t { Limit, InvalidSource, Backend };

// Why a picture did not become a resource. A limit carries one of the fixed texts.
struct ImageFailure {
  ImageFailureKind kind = ImageFailureKind::Backend;
  std::string message;
  std::string_view limit_reason;  // the fixed text of a limit

  static ImageFailure limit(std::string_view reason) { return {ImageFailureKind::Limit, std::string(reason), reason}; }
  static ImageFailure invalid_source(std::string message) { return {ImageFailureKind::InvalidSource, std::move(message), {}}; }
  static ImageFailure backend(std::string message) { return {ImageFailureKind::Backend, std::move(message), {}}; }
  bool operator==(const ImageFailure&) const = default;
};

// Limit {reason}, ResourceInvalidSource {message} or ResourceBackend {message}.
SourceRenderError image_failure_error(ImageFailure failure);

template <class T>
using ImageResult = std::expected<T, ImageFailure>;

struct NormalizedImageResource {
  std::string id;
  std::string encoded_sha256;
  std::string data_base64;
  std::uint64_t width_px = 0;
  std::uint64_t height_px = 0;
  std::uint64_t encoded_bytes = 0;
  std::uint64_t decoded_rgba_bytes = 0;
};

// The resource a picture became: its id (held by the registry), its pixel size, and the size of
// the picture it was made from, which is the same unless the picture was reduced to fit the
// page's budgets.
struct ImageResourceRef {
  std::string_view id;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
};

class ImageResourceCache;
struct EmbeddedImageSource;

class ImageResourceRegistry {
 public:
  // The cache refers to the ids the resource map holds: a move keeps them, a copy would not.
  ImageResourceRegistry() = default;
  // With a run's cache: pictures earlier pages decoded are taken from it, and what this page
  // decodes and encodes is added to it. The cache outlives the registry.
  explicit ImageResourceRegistry(ImageResourceCache* run_cache) : run_cache_(run_cache) {}
  ImageResourceRegistry(const ImageResourceRegistry&) = delete;
  ImageResourceRegistry& operator=(const ImageResourceRegistry&) = delete;
  ImageResourceRegistry(ImageResourceRegistry&&) = default;
  ImageResourceRegistry& operator=(ImageResourceRegistry&&) = default;

  // An embedded picture payload: split, its source bytes chosen (a BMP preview ahead of a JPEG
  // of the same size wins), decoded or rasterised once per distinct source bytes, normalised
  // and stored once per distinct pixels. A picture over the page's budgets (too many pixels or
  // too many on a side for what the page has left, or a PNG larger than the encoded bytes left)
  // is reduced to the largest size of its shape that fits, without ever being held at its own
  // size; only where no size fits, or it cannot be reduced, is it refused as it would be at its
  // own size.
  ImageResult<ImageResourceRef> decode_embedded_image(std::string_view payload);
  // The same for a payload a sheet's row shares, whose source bytes are named once a run through
  // the run's cache (embedded_image_source).
  ImageResult<ImageResourceRef> decode_embedded_image(const std::shared_ptr<const std::string>& payload);
  // Pixels another stage rasterised (width x height x 4 bytes, rows top first).
  ImageResult<ImageResourceRef> register_rgba8_image(std::uint32_t width, std::uint32_t height, std::string pixels);

  std::uint64_t resource_count() const { return resources_by_id_.size(); }
  std::uint64_t encoded_total() const { return encoded_total_; }
  std::uint64_t decoded_total() const { return decoded_total_; }
  const std::map<std::string, NormalizedImageResource, std::less<>>& resources() const { return resources_by_id_; }

  // The document's resource list in ascending id order; the registry is left empty.
  std::vector<paint_ir::PaintResource> drain_resources();

 private:
  ImageResult<ImageResourceRef> store(NormalizedImageResource resource);
  ImageResult<ImageResourceRef> decode_named_image(ImageResult<EmbeddedImageSource> named);
  // The resource an earlier page made of the same source bytes, held to this page's budgets;
  // none when it must be decoded afresh.
  std::optional<ImageResult<ImageResourceRef>> reuse(std::string_view source, bool vector_source,
                                                     const std::string& source_sha256,
                                                     std::uint64_t remaining_encoded, std::uint64_t remaining_decoded);

  ImageResourceCache* run_cache_ = nullptr;
  std::unordered_map<std::string, ImageResourceRef> digest_cache_;
  std::map<std::string, NormalizedImageResource, std::less<>> resources_by_id_;
  std::uint64_t encoded_total_ = 0;
  std::uint64_t decoded_total_ = 0;
};

// The bytes a payload's picture is decoded from: its native bytes, unless a bitmap preview stands
// ahead of a JPEG and the two probe alike (the same size, or neither readable): then the
// preview. "invalid image preview length" when the preview's stated size passes the payload.
ImageResult<std::string_view> pick_preview_source(const sch::DecodedImagePayload& split);

// An embedded payload split, the bytes its picture is decoded from (pick_preview_source) and
// their SHA-256: the name a run's cache keeps the picture under.
struct EmbeddedImageSource {
  sch::DecodedImagePayload split;
  std::string_view source;
  std::string sha256;
};
ImageResult<EmbeddedImageSource> embedded_image_source(std::string_view payload);
// The same for a payload a sheet's row shares; with a run's cache, its digest is the one taken the
// first time the run named this payload, for as long as the payload lives.
ImageResult<EmbeddedImageSource> embedded_image_source(const std::shared_ptr<const std::string>& payload,
                                                       ImageResourceCache* cache);

// The remaining decoded budget for an image of that size on a page holding `resource_count`
// resources and `decoded_total` decoded bytes.
ImageResult<std::uint64_t> precheck_rgba8_image(std::uint64_t resource_count, std::uint64_t decoded_total,
                                                std::uint32_t width, std::uint32_t height);
// Pixel id, PNG encoding within the remaining encoded budget, encoded digest and Base64.
ImageResult<NormalizedImageResource> normalize_rgba8_image(std::uint32_t width, std::uint32_t height,
                                                           std::string_view pixels, std::uint64_t remaining_encoded,
                                                           std::uint64_t remaining_decoded);
// `normalize_rgba8_image`, where a PNG larger than the encoded bytes left is made again from the
// picture reduced to half its pixels, until it fits or no smaller size is left.
ImageResult<NormalizedImageResource> normalize_rgba8_image_within_budget(core::Rgba8Image image,
                                                                         std::uint64_t remaining_encoded,
                                                                         std::uint64_t remaining_decoded);
// Success when the count and both totals are within the page's limits, else the budget text.
std::expected<void, std::string_view> check_image_resource_totals(std::uint64_t count, std::uint64_t encoded_total,
                                                                  std::uint64_t decoded_total);

}  // namespace norvex::schematic
