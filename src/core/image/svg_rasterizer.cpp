#include "core/image/svg_rasterizer.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <bit>
#include <cstring>

#include "platform/fallible_alloc.hpp"

namespace norvex::core {

struct ParsedSvg::Handle {
  RsvgHandle* handle = nullptr;
  ~Handle() {
    if (handle != nullptr) g_object_unref(handle);
  }
};

ParsedSvg::ParsedSvg(std::unique_ptr<Handle> handle, float width, float height)
    : handle_(std::move(handle)), width_(width), height_(height) {}
ParsedSvg::ParsedSvg(ParsedSvg&&) noexcept = default;
ParsedSvg& ParsedSvg::operator=(ParsedSvg&&) noexcept = default;
ParsedSvg::~ParsedSvg() = default;

std::expected<ParsedSvg, std::string> ParsedSvg::parse(std::string_view svg) {
  GError* error = nullptr;
  auto handle = std::make_unique<Handle>();
  handle->handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle->handle == nullptr) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "SVG data unreadable";
    if (error != nullptr) g_error_free(error);
    return std::unexpected(std::move(text));
  }
  rsvg_handle_set_dpi(handle->handle, 96.0);
  double width = 0;
  double height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle->handle, &width, &height) == FALSE) {
    gboolean has_width = FALSE;
    gboolean has_height = FALSE;
    gboolean has_view_box = FALSE;
    RsvgLength w{};
    RsvgLength h{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(handle->handle, &has_width, &w, &has_height, &h, &has_view_box, &box);
    width = has_view_box ? box.width : 0;
    height = has_view_box ? box.height : 0;
  }
  return ParsedSvg(std::move(handle), static_cast<float>(width), static_cast<float>(height));
}

std::expected<Rgba8Image, std::string> ParsedSvg::render(std::uint32_t width, std::uint32_t height) const {
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;
  Rgba8Image image{width, height, {}};
  if (width == 0 || height == 0 || !platform::try_reserve(image.pixels, bytes)) {
    return std::unexpected("SVG image pixmap allocation failed");
  }
  image.pixels.assign(static_cast<std::size_t>(bytes), '\0');
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, static_cast<int>(width),
      static_cast<int>(height), static_cast<int>(width * 4));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::unexpected("SVG image pixmap allocation failed");
  }
  cairo_t* cr = cairo_create(surface);
  const double doc_width = width_ > 0 ? width_ : 1.0;
  const double doc_height = height_ > 0 ? height_ : 1.0;
  cairo_scale(cr, width / doc_width, height / doc_height);
  const RsvgRectangle viewport{0, 0, doc_width, doc_height};
  GError* error = nullptr;
  const gboolean drawn = rsvg_handle_render_document(handle_->handle, cr, &viewport, &error);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (drawn == FALSE) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "SVG rendering failed";
    if (error != nullptr) g_error_free(error);
    return std::unexpected(std::move(text));
  }
  unpremultiply_argb32(image.pixels);
  return image;
}

void unpremultiply_argb32(std::string& pixels) {
  for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, pixels.data() + i, 4);
    const auto a = static_cast<unsigned char>(word >> 24);
    unsigned char rgb[3] = {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                            static_cast<unsigned char>(word)};
    if (a == 0) {
      rgb[0] = rgb[1] = rgb[2] = 0;
    } else if (a != 255) {
      const double scale = static_cast<double>(a) / 255.0;
      for (unsigned char& c : rgb) {
        const double v = static_cast<double>(c) / scale + 0.5;
        c = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
    pixels[i] = static_cast<char>(rgb[0]);
    pixels[i + 1] = static_cast<char>(rgb[1]);
    pixels[i + 2] = static_cast<char>(rgb[2]);
    pixels[i + 3] = static_cast<char>(a);
  }
}

}  // namespace norvex::core
