#pragma once

// An accepted SVG picture drawn into RGBA8 pixels: parsed by the SVG library with its default
// options and rendered with the vector library onto a transparent canvas of a size the caller
// chose. Only for text the caller has already checked and sanitized; nothing here looks at the
// content's safety.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "core/image/rgba8_image.hpp"

namespace norvex::core {

class ParsedSvg {
 public:
  // The parser's own text on failure, or the loader's when the SVG library cannot be loaded.
  static std::expected<ParsedSvg, std::string> parse(std::string_view svg);

  ParsedSvg(ParsedSvg&&) noexcept;
  ParsedSvg& operator=(ParsedSvg&&) noexcept;
  ~ParsedSvg();

  // The document size in user units: width and height when they are absolute lengths, else the
  // viewBox's; zero when it has neither.
  float width() const { return width_; }
  float height() const { return height_; }

  // Renders onto a transparent width x height canvas, x scaled by width / document width and y
  // by height / document height, and gives straight-alpha pixels. "SVG image pixmap allocation
  // failed" when the canvas cannot be had; the renderer's text otherwise.
  std::expected<Rgba8Image, std::string> render(std::uint32_t width, std::uint32_t height) const;

 private:
  struct Handle;
  explicit ParsedSvg(std::unique_ptr<Handle> handle, float width, float height);
  std::unique_ptr<Handle> handle_;
  float width_ = 0;
  float height_ = 0;
};

// Premultiplied 32-bit pixels of the vector library (native-endian A, R, G, B words) turned to
// straight R, G, B, A bytes in place: opaque pixels keep their colour, transparent ones become
// all zero, every other channel c becomes c / (alpha / 255) + 0.5, clamped and truncated.
void unpremultiply_argb32(std::string& pixels);

}  // namespace norvex::core
