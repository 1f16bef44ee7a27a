/*
 * Turns embedded picture payloads and raw RGBA pixels into PNG resources, counted against one
 * page's limits on number, encoded bytes and decoded bytes. A payload is split, its source bytes
 * are picked and hashed, and that hash is looked up first on the page and then in the run's shared
 * cache. What is still unknown is decoded, reduced if it must be, named by its pixels and encoded.
 * Everything then goes through store, which merges equal pixels and alone adds to the page's
 * totals, so the room left has to be read before each decode.
 */
#include "schematic/source/source_image/image_resources.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base64.hpp"
#include "core/bytes.hpp"
#include "core/image/checked_rgba8.hpp"
#include "core/image/encoded_raster.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/raster_decoder.hpp"
#include "core/image/rgba8_reduction.hpp"
#include "core/image/rgba8_pixel_digest.hpp"
#include "core/image/svg_rasterizer.hpp"
#include "core/sha256.hpp"
#include "sch/sch_error.hpp"
#include "sch/storage/image_payload.hpp"
#include "schematic/source/source_image/svg_resource_check.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"
#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

// Also compared with the text of the core length check's error, so the two wordings must stay
// equal for a limit to be told from a bad size.
constexpr std::string_view kBudgetExceeded = "Paint IR image resource budget exceeded";
constexpr std::string_view kCountExceeded = "Paint IR image resource count exceeded";
// The shrinking loop recognises an encoding that came out too large by this reason, so the failure
// that reports it must use this constant.
constexpr std::string_view kEncodedExceeded = "image exceeds remaining Paint IR encoded resource budget";

// The byte-length check with its two failures sorted into their kinds.
ImageResult<std::uint64_t> checked_length(std::uint32_t width, std::uint32_t height) {
  auto length = core::checked_rgba8_byte_len(width, height);
  if (length) return *length;
  if (length.error() == kBudgetExceeded) return std::unexpected(ImageFailure::limit(kBudgetExceeded));
  return std::unexpected(ImageFailure::invalid_source(std::move(length.error())));
}

// A probe's answer, an unreadable picture being an answer too.
std::optional<core::RasterSize> probe(std::string_view bytes) {
  // The reason is dropped, which lets the sizes of two pictures be compared directly, unreadable
  // ones included.
  auto size = core::probe_raster_size(bytes);
  if (!size) return std::nullopt;
  return *size;
}

// Turns an SVG side into a pixel count of at least 1: 12.7 gives 12, 0.4 gives 1, and infinity
// gives 4294967295. The clamp comes before the cast, because converting a floating value out of
// the integer's range is undefined.
std::uint32_t saturating_pixels(float side) {
  if (!(side > 0)) return 1;  // not a number and negatives become 0, then at least 1
  const double whole = std::floor(static_cast<double>(side));
  const double clamped = whole > 4294967295.0 ? 4294967295.0 : whole;
  const auto value = static_cast<std::uint32_t>(clamped);
  return value < 1 ? 1 : value;
}

// A picture decoded for a resource, with the size of its source: the pixels' own size unless
// the picture was reduced to fit the page.
struct DecodedPicture {
  core::Rgba8Image image;
  // The SVG's own size or the size in the raster's header. A difference from the image's size is
  // how the caller learns of a reduction.
  core::RasterSize source;
};

// The size a picture over the page's decoded budget is reduced to: the largest of its shape that
// the page has room for, none when not even one pixel fits.
std::optional<core::RasterSize> reduced_size(std::uint64_t width, std::uint64_t height,
                                             std::uint64_t remaining_decoded) {
  return core::fit_rgba8_size(width, height, std::min(kImageDecodedByteLimit, remaining_decoded));
}

// Checks the SVG, parses it, and draws it once at the size that fits, so no full-size pixels are
// made for a picture that is too large.
ImageResult<DecodedPicture> rasterize_svg(std::string_view bytes, std::uint64_t remaining_decoded) {
  if (auto accepted = check_svg_resource(bytes); !accepted) {
    return std::unexpected(ImageFailure::invalid_source(std::move(accepted.error())));
  }
  auto parsed = core::ParsedSvg::parse(bytes);
  if (!parsed) return std::unexpected(ImageFailure::backend("SVG image parse failed: " + parsed.error()));
  const std::uint32_t width = saturating_pixels(parsed->width());
  const std::uint32_t height = saturating_pixels(parsed->height());
  core::RasterSize size{width, height};
  // A failed length is not yet a refusal: a size past the general limit can still be drawn
  // smaller. Its error is returned only when no reduced size exists.
  auto length = checked_length(width, height);
  if (!length || *length > remaining_decoded) {
    // A vector picture is simply drawn at the smaller size.
    const auto reduced = reduced_size(width, height, remaining_decoded);
    if (!reduced) {
      if (!length) return platform::forward_error(length);
      return std::unexpected(ImageFailure::limit("SVG exceeds remaining Paint IR decoded resource budget"));
    }
    size = *reduced;
  }
  auto image = parsed->render(size.width, size.height);
  if (!image) {
    // This one message is passed on as it stands, while other render errors get a prefix.
    if (image.error() == "SVG image pixmap allocation failed") return std::unexpected(ImageFailure::backend(image.error()));
    return std::unexpected(ImageFailure::backend("SVG image render failed: " + image.error()));
  }
  // The size before reduction is returned as the source, even when fewer pixels were drawn.
  return DecodedPicture{std::move(*image), {width, height}};
}

// Reads format and size from the bytes before decoding, so the budget is decided without holding
// any pixels.
ImageResult<DecodedPicture> decode_raster(std::string_view bytes, std::uint64_t remaining_decoded) {
  if (auto format = core::detect_raster_format(bytes); !format) {
    return std::unexpected(ImageFailure::invalid_source("image format unavailable: " + format.error()));
  }
  auto size = core::probe_raster_size(bytes);
  if (!size) return std::unexpected(ImageFailure::invalid_source("image dimensions unavailable: " + size.error()));
  auto length = checked_length(size->width, size->height);
  // A picture that fits is decoded at its own size, and a failure here is final: no reduced decode
  // is tried after it.
  if (length && *length <= remaining_decoded) {
    auto image = core::decode_raster_rgba8(bytes, remaining_decoded);
    if (!image) return std::unexpected(ImageFailure::backend("image decode failed: " + image.error()));
    return DecodedPicture{std::move(*image), *size};
  }
  // Over the budget: reduced on its way in where it can be, else refused as at its own size.
  const ImageFailure refusal =
      length ? ImageFailure::limit("image exceeds remaining Paint IR decoded resource budget") : length.error();
  const auto reduced = reduced_size(size->width, size->height, remaining_decoded);
  // The refusal was settled from the full size, so whichever step of the reduction fails, the
  // caller hears that the picture was too large and not why reducing failed.
  if (!reduced || !core::reducible_source_size(size->width, size->height)) return std::unexpected(refusal);
  auto image = core::decode_raster_reduced(bytes, *reduced);
  if (!image) return std::unexpected(refusal);
  return DecodedPicture{std::move(*image), *size};
}

// The resource of pixels already named and encoded.
NormalizedImageResource encoded_resource(std::string id, const std::string& png, std::uint32_t width,
                                         std::uint32_t height, std::uint64_t decoded_bytes) {
  // The id names the pixels, while the digest and byte count describe the PNG file; the count is
  // taken before base64 makes the data longer.
  NormalizedImageResource resource;
  resource.id = std::move(id);
  resource.encoded_sha256 = core::sha256_hex(png);
  resource.encoded_bytes = png.size();
  resource.decoded_rgba_bytes = decoded_bytes;
  resource.data_base64 = core::encode_base64(png);
  resource.width_px = width;
  resource.height_px = height;
  return resource;
}

// A resource with the size of the picture it was made from.
struct MadeResource {
  NormalizedImageResource resource;
  // Kept beside the resource, because a reduced resource no longer tells how large the picture
  // was.
  core::RasterSize source;
};

// A raster picture the page has room for at its own size, decoded, named and encoded row by row
// so that it is never held whole, with the size its header states; none where that road gives no
// answer. The whole picture's road is then taken, which meets every refusal with its own words.

std::optional<MadeResource> stream_raster(std::string_view bytes, std::uint64_t remaining_encoded,
                                             std::uint64_t remaining_decoded) {
  // Only a picture whose stated size is valid and within the budget takes this road; no reduction
  // is done on it.
  const auto size = core::probe_raster_size(bytes);
  if (!size) return std::nullopt;
  const auto length = checked_length(size->width, size->height);
  if (!length || *length > remaining_decoded) return std::nullopt;
  // Both budgets are passed in, so the row encoder is bound by the encoded room too. A PNG that
  // grows too large ends here without a result, and the whole-picture road can then shrink it.
  auto encoded = core::encode_raster_rows(bytes, remaining_decoded, remaining_encoded);
  if (!encoded) return std::nullopt;
  // Checked again with the size that was really encoded, as the first check knew only the
  // header's.
  const auto decoded = checked_length(encoded->width, encoded->height);
  if (!decoded || *decoded > remaining_decoded) return std::nullopt;
  return MadeResource{encoded_resource(std::move(encoded->id), encoded->png, encoded->width, encoded->height, *decoded),
                         *size};
}

}  // namespace

// Chooses between the JPEG in a payload and a BMP preview in front of it. The preview wins if its
// size in pixels equals the JPEG's; a payload of any other make gives the native image.
ImageResult<std::string_view> pick_preview_source(const sch::DecodedImagePayload& split) {
  const std::string_view whole = split.payload;
  const std::string_view native = split.image;
  const bool jpeg = split.image_format == sch::ImageFormat::Jpeg;
  const bool bmp = whole.size() >= 2 && whole[0] == 'B' && whole[1] == 'M';
  if (!jpeg || !bmp || native.size() >= whole.size()) return native;
  // The length field fills bytes 2 to 5, so six bytes are needed before it can be read.
  if (whole.size() < 6) return std::unexpected(ImageFailure::invalid_source("invalid image preview length"));
  // A BMP header stores its file length little-endian after the two letters: bytes 36 10 00 00 in
  // hex give 4150, and the preview is then the first 4150 bytes of the payload.
  const std::uint32_t size = core::load_le<std::uint32_t>(whole.data() + 2);
  if (whole.size() < size) return std::unexpected(ImageFailure::invalid_source("invalid image preview length"));
  const std::string_view preview = whole.substr(0, size);
  // Two unreadable pictures compare equal as well, and the preview is taken then.
  return probe(preview) == probe(native) ? preview : native;
}

SourceRenderError image_failure_error(ImageFailure failure) {
  switch (failure.kind) {
    case ImageFailureKind::Limit: return SourceRenderError{SourceRenderError::Limit{failure.limit_reason}};
    case ImageFailureKind::InvalidSource:
      return SourceRenderError{SourceRenderError::ResourceInvalidSource{std::move(failure.message)}};
    // Leaves the switch for the return below, which also gives the function a result on every
    // path.
    case ImageFailureKind::Backend: break;
  }
  return SourceRenderError{SourceRenderError::ResourceBackend{std::move(failure.message)}};
}

// Encodes the picture, halving its pixel bytes until the PNG fits. An image of 1000 by 800 has
// 3,200,000 bytes, so the second try is held to 1,600,000, the third to at most 800,000.
ImageResult<NormalizedImageResource> normalize_rgba8_image_within_budget(core::Rgba8Image image,
                                                                         std::uint64_t remaining_encoded,
                                                                         std::uint64_t remaining_decoded) {
  for (;;) {
    auto resource = normalize_rgba8_image(image.width, image.height, image.pixels, remaining_encoded, remaining_decoded);
    // Only an encoding that is too large is worth another try; other failures would not go away
    // with fewer pixels or are not about the encoded room.
    if (resource || resource.error().limit_reason != kEncodedExceeded) return resource;
    const std::uint64_t bytes = std::uint64_t{image.width} * image.height * 4;
    const auto smaller = core::fit_rgba8_size(image.width, image.height, bytes / 2);
    // Ends the loop once no smaller size exists: a single pixel has 4 bytes, and none fits in 2.
    // The last refusal is then the answer.
    if (!smaller || (smaller->width == image.width && smaller->height == image.height)) return resource;
    auto reduced = core::reduce_rgba8(image, *smaller);
    if (!reduced) return resource;
    image = std::move(*reduced);
  }
}

// Takes the totals as they would be with the new resource included, so a total exactly at its
// limit still passes.
std::expected<void, std::string_view> check_image_resource_totals(std::uint64_t count, std::uint64_t encoded_total,
                                                                  std::uint64_t decoded_total) {
  if (count <= kImageResourceCountLimit && encoded_total <= kImageEncodedByteLimit &&
      decoded_total <= kImageDecodedByteLimit) {
    return {};
  }
  return std::unexpected(kBudgetExceeded);
}

// Returns the decoded bytes the page has left before this image, not the image's own length, ready
// to be passed on as the budget.
ImageResult<std::uint64_t> precheck_rgba8_image(std::uint64_t resource_count, std::uint64_t decoded_total,
                                                std::uint32_t width, std::uint32_t height) {
  // One resource is about to be added, so a count already at the limit is refused.
  if (resource_count >= kImageResourceCountLimit) return std::unexpected(ImageFailure::limit(kCountExceeded));
  // Must come before the subtraction below, which would wrap to a huge budget if the total were
  // past the limit.
  if (decoded_total > kImageDecodedByteLimit) {
    return std::unexpected(ImageFailure::backend("image decoded resource accounting differs"));
  }
  auto length = checked_length(width, height);
  if (!length) return platform::forward_error(length);
  const std::uint64_t remaining = kImageDecodedByteLimit - decoded_total;
  if (*length > remaining) {
    return std::unexpected(ImageFailure::limit("image exceeds remaining Paint IR decoded resource budget"));
  }
  return remaining;
}

ImageResult<NormalizedImageResource> normalize_rgba8_image(std::uint32_t width, std::uint32_t height,
                                                           std::string_view pixels, std::uint64_t remaining_encoded,
                                                           std::uint64_t remaining_decoded) {
  auto length = checked_length(width, height);
  if (!length) return platform::forward_error(length);
  // The digest and the encoder take the pixels to be exactly width times height times 4 bytes: 10
  // by 5 needs 200.
  if (pixels.size() != *length) return std::unexpected(ImageFailure::backend("decoded image RGBA length differs"));
  if (*length > remaining_decoded) {
    return std::unexpected(ImageFailure::limit("image exceeds remaining Paint IR decoded resource budget"));
  }
  // Taken from the size and pixels and not from the file, so the same picture from a BMP and from
  // a PNG gets one id and is stored once.
  std::string id = core::rgba8_pixel_digest(width, height, pixels);
  auto png = core::encode_png_rgba8(width, height, pixels, remaining_encoded);
  if (!png) {
    switch (png.error().kind) {
      case core::PngErrorKind::Budget:
        return std::unexpected(ImageFailure::limit(kEncodedExceeded));
      case core::PngErrorKind::Memory: return std::unexpected(ImageFailure::backend("image PNG output allocation failed"));
      default: return std::unexpected(ImageFailure::backend("image PNG encode failed: " + png.error().reason));
    }
  }
  return encoded_resource(std::move(id), *png, width, height, *length);
}

// Adds a resource, or finds the one with the same id. A resource already present costs no budget
// and passes even on a full page.
ImageResult<ImageResourceRef> ImageResourceRegistry::store(NormalizedImageResource resource) {
  auto found = resources_by_id_.find(resource.id);
  if (found == resources_by_id_.end()) {
    const std::uint64_t encoded = encoded_total_ + resource.encoded_bytes;
    const std::uint64_t decoded = decoded_total_ + resource.decoded_rgba_bytes;
    // The new sums are checked before they are written back, so a refused resource leaves the
    // registry unchanged.
    if (!check_image_resource_totals(resources_by_id_.size() + 1, encoded, decoded)) {
      return std::unexpected(ImageFailure::limit(kBudgetExceeded));
    }
    encoded_total_ = encoded;
    decoded_total_ = decoded;
    if (run_cache_ != nullptr) run_cache_->remember_encoding(resource.id, resource.encoded_sha256);
    // Copied first, because the resource that holds the id is moved in the same call.
    std::string id = resource.id;
    found = resources_by_id_.emplace(std::move(id), std::move(resource)).first;
  }
  // A resource of the same pixels from other bytes is kept as it was; the new one is dropped.
  const auto width = static_cast<std::uint32_t>(found->second.width_px);
  const auto height = static_cast<std::uint32_t>(found->second.height_px);
  // The source size is set equal to the resource's; a caller that reduced the picture must
  // overwrite it.
  return ImageResourceRef{found->first, width, height, width, height};
}

namespace {

// A payload split and its source bytes picked, not yet named.
ImageResult<EmbeddedImageSource> split_embedded_image(std::string_view payload) {
  auto split = sch::decode_embedded_image_payload(payload);
  if (!split) {
    return std::unexpected(ImageFailure::invalid_source("invalid embedded image payload: " + split.error().message()));
  }
  auto source = pick_preview_source(*split);
  if (!source) return platform::forward_error(source);
  return EmbeddedImageSource{*split, *source, {}};
}

}  // namespace

ImageResult<EmbeddedImageSource> embedded_image_source(std::string_view payload) {
  auto named = split_embedded_image(payload);
  // The hash covers the picked source and not the payload, so payloads wrapped differently around
  // the same picture share one name.
  if (named) named->sha256 = core::sha256_hex(named->source);
  return named;
}

ImageResult<EmbeddedImageSource> embedded_image_source(const std::shared_ptr<const std::string>& payload,
                                                       ImageResourceCache* cache) {
  // A missing payload is handled as an empty one, so the splitter decides what that means.
  if (payload == nullptr) return embedded_image_source(std::string_view());
  if (cache == nullptr) return embedded_image_source(std::string_view(*payload));
  auto named = split_embedded_image(*payload);
  // The cache hashes the source once for each payload object, so later calls for the same row skip
  // the SHA-256.
  if (named) named->sha256 = cache->payload_source_digest(payload, named->source);
  return named;
}

ImageResult<ImageResourceRef> ImageResourceRegistry::decode_embedded_image(std::string_view payload) {
  return decode_named_image(embedded_image_source(payload));
}

ImageResult<ImageResourceRef> ImageResourceRegistry::decode_embedded_image(
    const std::shared_ptr<const std::string>& payload) {
  return decode_named_image(embedded_image_source(payload, run_cache_));
}

// The common path of both payload overloads. The lookups run from cheapest to dearest: this page's
// digests, the run's cache, the row-by-row encoder, then the full decode.
ImageResult<ImageResourceRef> ImageResourceRegistry::decode_named_image(ImageResult<EmbeddedImageSource> named) {
  if (!named) return platform::forward_error(named);
  const sch::DecodedImagePayload& split = named->split;
  const std::string_view source = named->source;
  // Only the digest is moved out; split and source go on referring to the rest of named.
  std::string key = std::move(named->sha256);
  // Comes before the limits, so a picture shown again works on a page that can take no more
  // resources.
  if (auto cached = digest_cache_.find(key); cached != digest_cache_.end()) return cached->second;
  if (resources_by_id_.size() >= kImageResourceCountLimit) return std::unexpected(ImageFailure::limit(kCountExceeded));
  if (source.size() > kImageEncodedByteLimit) {
    return std::unexpected(ImageFailure::limit("source image exceeds Paint IR encoded resource limit"));
  }
  // store refuses totals above the limits, so these differences cannot wrap.
  const std::uint64_t remaining_encoded = kImageEncodedByteLimit - encoded_total_;
  const std::uint64_t remaining_decoded = kImageDecodedByteLimit - decoded_total_;
  const bool vector_source = split.image_format == sch::ImageFormat::Svg;
  // No value means the cache could not answer and decoding goes on. A value ends the call, even
  // when it holds a failure.
  if (auto reused = reuse(source, vector_source, key, remaining_encoded, remaining_decoded)) {
    if (*reused) digest_cache_.emplace(std::move(key), **reused);
    return *reused;
  }
  std::optional<MadeResource> made;
  if (!vector_source) made = stream_raster(source, remaining_encoded, remaining_decoded);
  // Reached by every SVG and by rasters the row encoder gave no result for.
  if (!made) {
    auto picture = vector_source ? rasterize_svg(source, remaining_decoded) : decode_raster(source, remaining_decoded);
    if (!picture) return platform::forward_error(picture);
    auto resource = normalize_rgba8_image_within_budget(std::move(picture->image), remaining_encoded, remaining_decoded);
    if (!resource) return platform::forward_error(resource);
    made.emplace(MadeResource{std::move(*resource), picture->source});
  }
  // Copied now, since the size is still needed after the resource has been moved into the store.
  const core::RasterSize source_size = made->source;
  NormalizedImageResource& resource = made->resource;
  // A reduced picture's size depends on what this page had left, so other pages make their own.
  const bool reduced = resource.width_px != source_size.width || resource.height_px != source_size.height;
  // Done before store moves the resource away. The run keeps the picture even if this page then
  // has no room for it.
  if (run_cache_ != nullptr && !reduced) run_cache_->remember_source(key, resource, vector_source);
  auto stored = store(std::move(resource));
  if (!stored) return stored;
  // For a header of 4000 by 3000 reduced to 2000 by 1500, the reference carries both sizes.
  stored->source_width = source_size.width;
  stored->source_height = source_size.height;
  // Entered only now, with the source size set, so a repeat on this page gets the same complete
  // reference.
  digest_cache_.emplace(std::move(key), *stored);
  return *stored;
}

// Answers from the run's cache only where a fresh decode under this page's budgets would give the
// same resource; otherwise it gives no value and the caller decodes.
std::optional<ImageResult<ImageResourceRef>> ImageResourceRegistry::reuse(std::string_view source, bool vector_source,
                                                                           const std::string& source_sha256,
                                                                           std::uint64_t remaining_encoded,
                                                                           std::uint64_t remaining_decoded) {
  if (run_cache_ == nullptr) return std::nullopt;
  const CachedImageResource* known = run_cache_->find_source(source_sha256);
  if (known == nullptr || known->vector_source != vector_source) return std::nullopt;
  // A raster decode is held to the size its header states; only where that is the size it
  // decoded to does the earlier outcome answer for this page's budget too.
  if (!vector_source) {
    // Reads the header only, so checking a remembered raster costs no decode.
    const auto stated = core::probe_raster_size(source);
    if (!stated) return std::nullopt;
    const auto length = core::checked_rgba8_byte_len(stated->width, stated->height);
    if (!length || *length != known->resource.decoded_rgba_bytes) return std::nullopt;
  }
  // Where this page has less room left than the earlier one had, a fresh decode reduces the
  // picture to what fits here.
  if (known->resource.decoded_rgba_bytes > remaining_decoded || known->resource.encoded_bytes > remaining_encoded) {
    return std::nullopt;
  }
  // Copied, because the cached resource is shared with other pages while store takes its own. The
  // source size that store fills in is right here, as reduced pictures are not put in the cache.
  NormalizedImageResource resource = known->resource;
  return store(std::move(resource));
}

// Takes pixels that are already decoded. Unlike an embedded picture, an image over either budget
// is refused and not reduced, and no source digest is recorded.
ImageResult<ImageResourceRef> ImageResourceRegistry::register_rgba8_image(std::uint32_t width, std::uint32_t height,
                                                                          std::string pixels) {
  auto remaining_decoded = precheck_rgba8_image(resources_by_id_.size(), decoded_total_, width, height);
  if (!remaining_decoded) return platform::forward_error(remaining_decoded);
  // Keeps the encoded room in the call below from wrapping, as the precheck does for the decoded
  // room.
  if (encoded_total_ > kImageEncodedByteLimit) {
    return std::unexpected(ImageFailure::backend("image encoded resource accounting differs"));
  }
  auto resource =
      normalize_rgba8_image(width, height, pixels, kImageEncodedByteLimit - encoded_total_, *remaining_decoded);
  if (!resource) return platform::forward_error(resource);
  return store(std::move(*resource));
}

// Hands the page's resources over and leaves the registry empty, with its full budgets back. The
// run's cache is not touched.
std::vector<paint_ir::PaintResource> ImageResourceRegistry::drain_resources() {
  std::vector<paint_ir::PaintResource> out;
  core::reserve_bounded(out, resources_by_id_.size());
  for (auto& [id, r] : resources_by_id_) {
    paint_ir::PaintResource resource;
    // The id is the map's key, which is const and can only be copied; the digest and the long
    // base64 text are moved.
    resource.id = id;
    resource.uses = {paint_ir::PaintResourceUse::Image};
    resource.width_px = static_cast<std::int64_t>(r.width_px);
    resource.height_px = static_cast<std::int64_t>(r.height_px);
    resource.encoded_sha256 = std::move(r.encoded_sha256);
    resource.encoded_bytes = static_cast<std::int64_t>(r.encoded_bytes);
    resource.decoded_rgba_bytes = static_cast<std::int64_t>(r.decoded_rgba_bytes);
    resource.data_base64 = std::move(r.data_base64);
    out.push_back(std::move(resource));
  }
  // References held here name resources that have just been given away, so they must go together
  // with them; otherwise a later hit would return an id the registry no longer has.
  digest_cache_.clear();
  resources_by_id_.clear();
  encoded_total_ = decoded_total_ = 0;
  return out;
}

}  // namespace norvex::schematic
