#pragma once

// One face of a font file opened with the TrueType parser, at the variation coordinates last
// set. The parser's headers stay out of this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/ttf_metrics/table_directory.hpp"

namespace norvex::text::ttf_metrics {

struct VariationAxis {
  std::uint32_t tag = 0;
  double min_value = 0;
  double default_value = 0;
  double max_value = 0;
  std::int32_t min_fixed = 0;  // the stored 16.16 values
  std::int32_t default_fixed = 0;
  std::int32_t max_fixed = 0;
};

struct GlyphBox {
  float x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// Receives a glyph's outline in font units: move, line, quadratic and cubic segments and
// closes, each point as (x, y).
class OutlineSink {
 public:
  virtual ~OutlineSink() = default;
  virtual void move_to(float x, float y) = 0;
  virtual void line_to(float x, float y) = 0;
  virtual void quadratic_to(float cx, float cy, float x, float y) = 0;
  virtual void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
  virtual void close_path() = 0;
};

class OpenedFace {
 public:
  // The face at `index` of the file; the bytes must outlive the face. Nothing when the file has
  // no such face or its table directory cannot be read.
  static std::optional<OpenedFace> open(std::string_view file, std::uint32_t index);

  OpenedFace(OpenedFace&&) noexcept;
  OpenedFace& operator=(OpenedFace&&) noexcept;
  ~OpenedFace();

  std::string_view file() const { return file_; }
  std::uint32_t index() const { return index_; }
  const FontTableDirectory& directory() const { return directory_; }
  // The table's bytes, or nothing without it.
  std::optional<std::string_view> table(std::string_view tag) const;
  bool has_table(std::string_view tag) const;

  std::uint16_t units_per_em() const;
  std::uint32_t glyph_count() const;
  // A name record's text as the parser selects it: the first record with the ID on platform 0,
  // or platform 3 with encoding 0 or 1, decoded from UTF-16BE; the scan ends at a record of a
  // platform above 4 or with its string outside the storage.
  std::optional<std::string> name(std::uint16_t name_id) const;
  // The fvar axes, in stored order; empty without a usable fvar.
  const std::vector<VariationAxis>& axes() const { return axes_; }

  // Sets the user value of the first axis with the tag, keeping the others; false when no axis
  // has it.
  bool set_axis(std::uint32_t tag, float value);
  // The face's normalized coordinates (F2Dot14), one per axis at most 64.
  std::vector<int> normalized_coordinates() const;

  // The advance with HVAR deltas at the set coordinates.
  std::optional<std::int32_t> h_advance(std::uint32_t glyph) const;
  // The outline at the set coordinates through the sink; false when the glyph has none.
  bool draw_outline(std::uint32_t glyph, OutlineSink& sink) const;
  // The MVAR delta of a value tag at the set coordinates; nothing without MVAR.
  std::optional<float> mvar_delta(std::uint32_t tag) const;
  // Whether the glyph is drawn from an SVG document or an image instead of its outline.
  bool glyph_is_svg_or_image(std::uint32_t glyph) const;

  // For the text shaper: the parser's font object at the set coordinates.
  void* shaper_font() const;

 private:
  OpenedFace() = default;
  void apply_user_values();

  std::string_view file_;
  std::uint32_t index_ = 0;
  FontTableDirectory directory_;
  std::vector<VariationAxis> axes_;
  std::vector<float> user_values_;
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

// One record of a name table, its string still encoded.
struct NameRecord {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  std::uint16_t language = 0;
  std::uint16_t name_id = 0;
  std::string_view bytes;
};
// The records in stored order, up to the first of a platform above 4 or whose string lies
// outside the table; the views point into the table.
std::vector<NameRecord> name_records(std::string_view name_table);

// A four-letter tag as its 32-bit code, and back.
constexpr std::uint32_t tag_code(const char (&tag)[5]) {
  return (std::uint32_t(std::uint8_t(tag[0])) << 24) | (std::uint32_t(std::uint8_t(tag[1])) << 16) |
         (std::uint32_t(std::uint8_t(tag[2])) << 8) | std::uint32_t(std::uint8_t(tag[3]));
}

}  // namespace norvex::text::ttf_metrics
