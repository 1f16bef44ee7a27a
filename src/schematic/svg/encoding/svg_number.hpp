#pragma once

// The number texts of SVG output. `format_svg_number` is the compact text of coordinates,
// lengths, radii and matrix coefficients: whole values exact, noise within a thousandth of a
// half unit snapped away, at most four decimals, and the shortest round-trip text only far
// outside the drawing range. `shortest_number_text` is the shortest round-trip text in the
// layout of ECMAScript's Number-to-String, for opacities and the numbers of expanded strokes.
// Neither has a text for NaN or an infinity.

#include <cstdint>
#include <optional>
#include <string_view>

namespace norvex::schematic::svg {

// One number's text in a buffer of its own.
class SvgNumberText {
 public:
  static constexpr std::size_t kCapacity = 40;
  std::string_view view() const { return std::string_view(buffer_, size_); }
  static SvgNumberText of(std::string_view text);

 private:
  friend std::optional<SvgNumberText> format_svg_number(double x);
  char buffer_[kCapacity];
  std::uint8_t size_ = 0;
};

std::optional<SvgNumberText> format_svg_number(double x);
std::optional<SvgNumberText> shortest_number_text(double x);

}  // namespace norvex::schematic::svg
