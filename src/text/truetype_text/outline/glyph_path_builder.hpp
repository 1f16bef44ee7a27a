#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "text/truetype_text/outline/outline_services.hpp"
#include "text/ttf_metrics/opened_face.hpp"

namespace norvex::text::truetype_text::outline {

// The outline callbacks: font units to drawing units, slanted, relative to the line.
// A point (a, b) in font units becomes (origin x + (a + slant b) scale, origin y - b scale),
// rounded to single precision; a point that is not finite clears the ok flag and nothing more is
// written.
class GlyphPathBuilder final : public ttf_metrics::OutlineSink {
 public:
  GlyphPathBuilder(GlyphPathWriter& writer, double scale, double slant) : writer_(writer), scale_(scale), slant_(slant) {}

  void set_origin(double x, double y) {
    origin_x_ = x;
    origin_y_ = y;
  }
  bool ok() const { return ok_; }
  std::uint64_t commands() const { return commands_; }

  void move_to(float x, float y) override { emit('M', {{x, y}}); }
  void line_to(float x, float y) override { emit('L', {{x, y}}); }
  void quadratic_to(float cx, float cy, float x, float y) override { emit('Q', {{cx, cy}, {x, y}}); }
  void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
    emit('C', {{c1x, c1y}, {c2x, c2y}, {x, y}});
  }
  void close_path() override {
    ++commands_;
    if (ok_) writer_.write('Z', {});
  }

 private:
  void emit(char letter, std::initializer_list<std::pair<float, float>> font_points) {
    ++commands_;
    OutlinePoint points[3];
    std::size_t n = 0;
    for (const auto& [a, b] : font_points) {
      const double x = origin_x_ + (slant_ == 0 ? a * scale_ : (a + slant_ * b) * scale_);
      const double y = origin_y_ - b * scale_;
      const auto fx = static_cast<float>(x);
      const auto fy = static_cast<float>(y);
      if (!std::isfinite(fx) || !std::isfinite(fy)) {
        ok_ = false;
        return;
      }
      points[n++] = {fx, fy};
    }
    if (ok_) writer_.write(letter, std::span<const OutlinePoint>(points, n));
  }

  GlyphPathWriter& writer_;
  double scale_;
  double slant_;
  double origin_x_ = 0;
  double origin_y_ = 0;
  std::uint64_t commands_ = 0;
  bool ok_ = true;
};

}  // namespace norvex::text::truetype_text::outline
