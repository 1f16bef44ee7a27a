// Fuzz target: any bytes read as a font file (the collection header, each face's table
// directory and names, the metrics our own table readers take from it, and the face as the
// outline parser opens it) give a face, fewer names or an error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/font_resolver/face_names.hpp"
#include "text/ttf_metrics/face_metrics.hpp"
#include "text/ttf_metrics/opened_face.hpp"

namespace {

using namespace norvex::text;

// Counts what it is given, so that every segment of an outline is walked.
class CountingSink final : public ttf_metrics::OutlineSink {
 public:
  void move_to(float, float) override { ++segments; }
  void line_to(float, float) override { ++segments; }
  void quadratic_to(float, float, float, float) override { ++segments; }
  void cubic_to(float, float, float, float, float, float) override { ++segments; }
  void close_path() override { ++segments; }
  std::uint64_t segments = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::vector<std::uint32_t> offsets = font_resolver::collection_face_offsets(file);
  for (std::size_t face = 0; face < offsets.size() && face < 4; ++face) {
    (void)font_resolver::read_face_names(file, offsets[face]);
  }
  if (auto metrics = ttf_metrics::parse_face_metrics(file, "fuzz.ttf", "Fuzz"); !metrics) (void)metrics.error();
  auto opened = ttf_metrics::OpenedFace::open(file, 0);
  if (!opened) return 0;
  (void)opened->units_per_em();
  (void)opened->name(1);
  for (const ttf_metrics::VariationAxis& axis : std::vector(opened->axes())) {
    (void)opened->set_axis(axis.tag, static_cast<float>(axis.max_value));
  }
  (void)opened->normalized_coordinates();
  const std::uint32_t glyphs = opened->glyph_count();
  CountingSink sink;
  for (std::uint32_t glyph = 0; glyph < glyphs && glyph < 16; ++glyph) {
    (void)opened->h_advance(glyph);
    (void)opened->draw_outline(glyph, sink);
    (void)opened->glyph_is_svg_or_image(glyph);
  }
  (void)opened->mvar_delta(ttf_metrics::tag_code("hasc"));
  return 0;
}
