/*
 * Draws SVG text into straight-alpha RGBA8 pixels through library functions looked up at run time
 * and held in one process-wide table. Parsing obtains that table, creates the document handle and
 * settles the document size, falling back on the viewBox when the lengths are not absolute.
 * Rendering lets the vector library draw straight into the result's own pixel string, scaled from
 * document units to the requested canvas, then converts the premultiplied words in place. The
 * table outlives the parsed pictures because they keep only a pointer to it.
 */
#include "core/image/svg_rasterizer.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <bit>
#include <cstring>

#include "platform/fallible_alloc.hpp"
#include "platform/shared_library.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {

namespace {

// The SVG and vector libraries, with the object and utility libraries below them, are opened on
// the first SVG picture to be drawn: only a few sheets hold one, and loading them with their
// dependencies at start-up cost every command more than the rest of its start. The functions
// keep the types of the headers compiled against.
struct SvgLibrary {
  decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
  decltype(&rsvg_handle_set_dpi) set_dpi = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size_in_pixels = nullptr;
  decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsic_dimensions = nullptr;
  decltype(&rsvg_handle_render_document) render_document = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&cairo_image_surface_create_for_data) image_surface_create_for_data = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
};

std::expected<SvgLibrary, std::string> load_svg_library() {
  auto svg = platform::SharedLibrary::open("librsvg-2.so.2");
  if (!svg) return platform::forward_error(svg);
  auto vector = platform::SharedLibrary::open("libcairo.so.2");
  if (!vector) return platform::forward_error(vector);
  auto objects = platform::SharedLibrary::open("libgobject-2.0.so.0");
  if (!objects) return platform::forward_error(objects);
  auto utility = platform::SharedLibrary::open("libglib-2.0.so.0");
  if (!utility) return platform::forward_error(utility);
  SvgLibrary f;
  std::string error;
  svg->bind("rsvg_handle_new_from_data", f.new_from_data, error);
  svg->bind("rsvg_handle_set_dpi", f.set_dpi, error);
  svg->bind("rsvg_handle_get_intrinsic_size_in_pixels", f.intrinsic_size_in_pixels, error);
  svg->bind("rsvg_handle_get_intrinsic_dimensions", f.intrinsic_dimensions, error);
  svg->bind("rsvg_handle_render_document", f.render_document, error);
  objects->bind("g_object_unref", f.object_unref, error);
  utility->bind("g_error_free", f.error_free, error);
  vector->bind("cairo_image_surface_create_for_data", f.image_surface_create_for_data, error);
  vector->bind("cairo_surface_status", f.surface_status, error);
  vector->bind("cairo_surface_flush", f.surface_flush, error);
  vector->bind("cairo_surface_destroy", f.surface_destroy, error);
  vector->bind("cairo_create", f.create, error);
  vector->bind("cairo_scale", f.scale, error);
  vector->bind("cairo_destroy", f.destroy, error);
  // One string collects the outcome of all the binds and is tested once here, so a partly filled
  // table is never handed out.
  if (!error.empty()) return std::unexpected(std::move(error));
  return f;
}

// Loaded once for the process; a library that cannot be loaded gives every SVG picture the same
// text.
const std::expected<SvgLibrary, std::string>& svg_library() {
  // The language runs this initialisation once even when several threads arrive together. The
  // stored table keeps its address, which lets a Handle point at it without owning it.
  static const std::expected<SvgLibrary, std::string> library = load_svg_library();
  return library;
}

}  // namespace

// Owns one reference to the document handle and gives it back through the same function table that
// created it. A non-null handle therefore needs a non-null library; parse() sets the library
// first.
struct ParsedSvg::Handle {
  const SvgLibrary* library = nullptr;
  RsvgHandle* handle = nullptr;
  ~Handle() {
    if (handle != nullptr) library->object_unref(handle);
  }
};

ParsedSvg::ParsedSvg(std::unique_ptr<Handle> handle, float width, float height)
    : handle_(std::move(handle)), width_(width), height_(height) {}
// Defaulted here and not in the class, because destroying or replacing the unique_ptr needs the
// complete Handle type.
ParsedSvg::ParsedSvg(ParsedSvg&&) noexcept = default;
ParsedSvg& ParsedSvg::operator=(ParsedSvg&&) noexcept = default;
ParsedSvg::~ParsedSvg() = default;

std::expected<ParsedSvg, std::string> ParsedSvg::parse(std::string_view svg) {
  const auto& library = svg_library();
  if (!library) return platform::forward_error(library);
  const SvgLibrary& f = *library;
  GError* error = nullptr;
  auto handle = std::make_unique<Handle>();
  handle->library = &f;
  handle->handle = f.new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle->handle == nullptr) {
    // The message is copied before the GError that owns it is freed.
    std::string text = error != nullptr && error->message != nullptr ? error->message : "SVG data unreadable";
    if (error != nullptr) f.error_free(error);
    return std::unexpected(std::move(text));
  }
  // Must come before the size is asked for, since physical units are converted with it: a width of
  // 2in gives 192 pixels.
  f.set_dpi(handle->handle, 96.0);
  double width = 0;
  double height = 0;
  // FALSE means the size cannot be had in pixels from the document alone, as with percentages. A
  // width and height of 100% with a viewBox of 0 0 40 20 then give 40 x 20.
  if (f.intrinsic_size_in_pixels(handle->handle, &width, &height) == FALSE) {
    gboolean has_width = FALSE;
    gboolean has_height = FALSE;
    gboolean has_view_box = FALSE;
    RsvgLength w{};
    RsvgLength h{};
    RsvgRectangle box{};
    f.intrinsic_dimensions(handle->handle, &has_width, &w, &has_height, &h, &has_view_box, &box);
    width = has_view_box ? box.width : 0;
    height = has_view_box ? box.height : 0;
  }
  return ParsedSvg(std::move(handle), static_cast<float>(width), static_cast<float>(height));
}

std::expected<Rgba8Image, std::string> ParsedSvg::render(std::uint32_t width, std::uint32_t height) const {
  // Widened before multiplying: 65536 x 65536 x 4 would wrap to zero in 32 bits.
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;
  Rgba8Image image{width, height, {}};
  if (width == 0 || height == 0 || !platform::try_reserve(image.pixels, bytes)) {
    return std::unexpected("SVG image pixmap allocation failed");
  }
  // Zero bytes are transparent black, the blank canvas the drawing is composed onto.
  image.pixels.assign(static_cast<std::size_t>(bytes), '\0');
  const SvgLibrary& f = *handle_->library;
  // The surface borrows the string's buffer, so the string must not be resized or moved until the
  // surface is destroyed.
  cairo_surface_t* surface = f.image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, static_cast<int>(width),
      static_cast<int>(height), static_cast<int>(width * 4));
  if (f.surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    f.surface_destroy(surface);
    return std::unexpected("SVG image pixmap allocation failed");
  }
  cairo_t* cr = f.create(surface);
  // A missing dimension counts as one unit, which keeps the divisions below defined.
  const double doc_width = width_ > 0 ? width_ : 1.0;
  const double doc_height = height_ > 0 ? height_ : 1.0;
  // The axes scale independently, so the aspect ratio may change: a 40 x 20 document on a 100 x
  // 100 canvas gets factors 2.5 and 5. The viewport stays in document units and, once scaled,
  // covers the whole canvas.
  f.scale(cr, width / doc_width, height / doc_height);
  const RsvgRectangle viewport{0, 0, doc_width, doc_height};
  GError* error = nullptr;
  const gboolean drawn = f.render_document(handle_->handle, cr, &viewport, &error);
  f.destroy(cr);
  // Flushing completes pending drawing before the pixels are read directly. The cleanup precedes
  // the result check, so a failed drawing releases the same objects.
  f.surface_flush(surface);
  f.surface_destroy(surface);
  if (drawn == FALSE) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "SVG rendering failed";
    if (error != nullptr) f.error_free(error);
    return std::unexpected(std::move(text));
  }
  unpremultiply_argb32(image.pixels);
  return image;
}

void unpremultiply_argb32(std::string& pixels) {
  // One to three bytes left over at the end stay untouched.
  for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
    std::uint32_t word = 0;
    // Loading a whole native word makes the shifts below independent of byte order, and the copy
    // allows the same four bytes to be overwritten.
    std::memcpy(&word, pixels.data() + i, 4);
    const auto a = static_cast<unsigned char>(word >> 24);
    unsigned char rgb[3] = {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                            static_cast<unsigned char>(word)};
    // Handled apart because dividing by a zero alpha has no meaning.
    if (a == 0) {
      rgb[0] = rgb[1] = rgb[2] = 0;
    } else if (a != 255) {
      const double scale = static_cast<double>(a) / 255.0;
      for (unsigned char& c : rgb) {
        // With alpha 128, a channel of 100 gives 199.7 and is stored as 199; a channel of 200,
        // above its alpha, gives about 398.9 and is clamped to 255.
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
