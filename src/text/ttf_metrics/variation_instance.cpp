/*
 * Moves a face's metrics to the named variation instance that the requested family spells out.
 * select_variation_instance() opens the face, find_named_instance() reads the instance's axis
 * values from fvar, and apply_normalized_coordinates() sets them on the face and proves that the
 * parser reached the coordinates computed here. Each glyph is then measured from the parser's
 * outline and advance together with the gvar deltas. Results gather in local vectors and reach the
 * caller's metrics at the very end, so a refusal leaves those as they were.
 */
#include "text/ttf_metrics/variation_instance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/unicode_text.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/sfnt/big_endian_reader.hpp"
#include "text/ttf_metrics/glyph_extents.hpp"
#include "text/ttf_metrics/glyph_variations.hpp"

namespace norvex::text::ttf_metrics {

namespace {

FontMetricsError refused(std::string_view reason) { return FontMetricsError{FontMetricsError::Variation{reason}}; }

const VariationAxis* axis_of(const OpenedFace& face, std::uint32_t tag) {
  for (const VariationAxis& axis : face.axes()) {
    if (axis.tag == tag) return &axis;
  }
  return nullptr;
}

// The default counts as in range even where it lies outside the stored minimum and maximum.
// Infinities and NaN are refused.
bool in_range(const VariationAxis& axis, double value) {
  return std::isfinite(value) && value >= std::min(axis.min_value, axis.default_value) &&
         value <= std::max(axis.max_value, axis.default_value);
}

// Converts to 16.16, rounding halves away from zero: 1.5 gives 98304. The clamp comes before the
// cast because converting an out-of-range double to an integer is undefined; NaN would pass
// through it, so the value must be a number.
std::int32_t fixed_round(double value) {
  const double scaled = value * 65536.0;
  const double rounded = scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5);
  return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

// The F2Dot14 coordinates fvar and avar give for the selected values, one per axis.
std::vector<int> expected_coordinates(const OpenedFace& face, const SelectedCoordinates& coordinates) {
  const auto& axes = face.axes();
  std::vector<std::int32_t> normalized(axes.size(), 0);
  for (const auto& [tag, value] : coordinates) {
    const std::int32_t v0 = fixed_round(value);
    for (std::size_t k = 0; k < axes.size(); ++k) {
      if (axes[k].tag != tag) continue;
      const std::int32_t lo = axes[k].min_fixed;
      // std::clamp needs its lower bound not to exceed the upper, so a maximum stored below the
      // minimum is raised to it.
      const std::int32_t hi = std::max(axes[k].max_fixed, axes[k].min_fixed);
      const std::int32_t def = axes[k].default_fixed;
      const std::int32_t v = std::clamp(v0, lo, hi);
      std::int32_t n = 0;
      // Each division runs only when v differs from the default on that side, which keeps its
      // divisor above zero. On an axis 100/400/900 the value 650 gives 250/500, or 32768 in 16.16.
      if (v > def) n = fixed_divide(std::int64_t{v} - def, std::int64_t{hi} - def);
      if (v < def) n = -fixed_divide(std::int64_t{def} - v, std::int64_t{def} - lo);
      normalized[k] = std::clamp(n, -65536, 65536);
    }
  }
  if (const auto avar = face.table("avar"); avar && avar->size() >= 8) {
    normalized = map_through_avar(*avar, std::move(normalized));
  }
  std::vector<int> out;
  // Going from 16.16 to F2Dot14 drops two bits, and adding 2 first rounds to nearest: 32768
  // becomes 8192.
  for (std::int32_t n : normalized) out.push_back((n + 2) >> 2);
  return out;
}

std::optional<std::size_t> axis_index(const OpenedFace& face, std::uint32_t tag) {
  for (std::size_t k = 0; k < face.axes().size(); ++k) {
    if (face.axes()[k].tag == tag) return k;
  }
  return std::nullopt;
}

// The ink box of a glyph at the set coordinates: the box of every outline point, on and off
// the curve, as the glyph header stores it.
class BoxSink final : public OutlineSink {
 public:
  void move_to(float x, float y) override { add(x, y); }
  void line_to(float x, float y) override { add(x, y); }
  void quadratic_to(float cx, float cy, float x, float y) override {
    add(cx, cy);
    add(x, y);
  }
  void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
    add(c1x, c1y);
    add(c2x, c2y);
    add(x, y);
  }
  void close_path() override {}

  bool any = false;
  bool nonfinite = false;
  GlyphBox box;

 private:
  void add(float x, float y) {
    // Remembered in a flag because std::min and std::max can drop a NaN without trace.
    if (!std::isfinite(x) || !std::isfinite(y)) nonfinite = true;
    // The first point replaces the box, since its initial zeros would otherwise count as a point:
    // a glyph spanning 50 to 400 would get x_min 0.
    if (!any) {
      box = {x, y, x, y};
      any = true;
      return;
    }
    box.x_min = std::min(box.x_min, x);
    box.y_min = std::min(box.y_min, y);
    box.x_max = std::max(box.x_max, x);
    box.y_max = std::max(box.y_max, y);
  }
};

// The header box of the glyph's default glyf record, read through loca.
std::optional<std::int16_t> default_x_min(const GlyphTables& tables, std::uint32_t glyph) {
  const sfnt::BigEndianReader loca(tables.loca);
  std::uint64_t start = 0, end = 0;
  if (tables.index_to_loc_format != 0) {
    auto s = loca.u32(4 * std::uint64_t{glyph}, ""), e = loca.u32(4 * std::uint64_t{glyph} + 4, "");
    if (!s || !e) return std::nullopt;
    start = *s, end = *e;
  } else {
    // The short loca format stores half of each offset, hence the doubling. Glyph 3 has its start
    // at byte 6 and its end at byte 8.
    auto s = loca.u16(2 * std::uint64_t{glyph}, ""), e = loca.u16(2 * std::uint64_t{glyph} + 2, "");
    if (!s || !e) return std::nullopt;
    start = std::uint64_t{*s} * 2, end = std::uint64_t{*e} * 2;
  }
  // Equal offsets mean a glyph without a record. A record needs its 10 header bytes, of which xMin
  // takes bytes 2 and 3.
  if (start >= end || end > tables.glyf.size() || end - start < 10) return std::nullopt;
  return *sfnt::BigEndianReader(tables.glyf).i16(start + 2, "");
}

// Rounds halves upward, so 10.5 gives 11 and -10.5 gives -10. Values that are not finite or do not
// fit 16 signed bits give nothing.
std::optional<double> rounded_design_unit(double v) {
  const double r = std::floor(v + 0.5);
  if (!std::isfinite(r) || r > 32767 || r < -32768) return std::nullopt;
  return r;
}

bool is_whole(double v) { return std::floor(v) == v; }

}  // namespace

// Compares the family asked for with "family subfamily" for each fvar instance and returns the
// first match's value for each axis, in axis order. Nothing means no match or an fvar that cannot
// be used.
std::optional<SelectedCoordinates> find_named_instance(const OpenedFace& face, std::string_view family) {
  const auto fvar = face.table("fvar");
  if (!fvar || fvar->size() < 16) return std::nullopt;
  const sfnt::BigEndianReader r(*fvar);
  const std::uint16_t major = *r.u16(0, ""), minor = *r.u16(2, "");
  const std::uint16_t array_offset = *r.u16(4, ""), axis_count = *r.u16(8, ""), axis_size = *r.u16(10, "");
  const std::uint16_t instance_count = *r.u16(12, ""), instance_size = *r.u16(14, "");
  // An instance holds a name ID, flags and one 4-byte value per axis, so two axes need at least 12
  // bytes.
  if (major != 1 || minor != 0 || axis_count == 0 || axis_size < 20 ||
      instance_size < 4 * std::uint32_t{axis_count} + 4) {
    return std::nullopt;
  }
  // Name 16, the typographic family, is preferred because name 1 may already include part of the
  // style.
  std::optional<std::string> face_family = face.name(16);
  if (!face_family) face_family = face.name(1);
  if (!face_family) return std::nullopt;
  const std::uint64_t instances = array_offset + std::uint64_t{axis_count} * axis_size;
  for (std::uint32_t i = 0; i < instance_count; ++i) {
    // Instances follow the axis records: with the array at 16 and two axes of 20 bytes, the first
    // is at 56. The stored sizes serve as strides, so longer records are stepped over correctly.
    const std::uint64_t at = instances + std::uint64_t{i} * instance_size;
    const auto subfamily_id = r.u16(at, "");
    if (!subfamily_id) return std::nullopt;
    const std::optional<std::string> subfamily = face.name(*subfamily_id);
    if (!subfamily) continue;
    const std::string full = *face_family + " " + *subfamily;
    if (full.size() != family.size() || !core::ascii_equal_ignore_case(full, family)) continue;
    SelectedCoordinates coordinates;
    for (std::uint32_t k = 0; k < axis_count; ++k) {
      const auto value = r.i32(at + 4 + 4 * std::uint64_t{k}, "");
      const auto tag = r.u32(array_offset + std::uint64_t{k} * axis_size, "");
      if (!value || !tag) return std::nullopt;
      // The values are 16.16, so 0x02BC0000 gives 700.
      coordinates.emplace_back(*tag, static_cast<float>(*value / 65536.0));
    }
    return coordinates;
  }
  return std::nullopt;
}

// Sets the selected values one axis at a time and returns true only when the face's coordinates
// equal the expected ones on every axis. On false the face may keep some of the values already
// set.
bool apply_normalized_coordinates(OpenedFace& face, const SelectedCoordinates& coordinates) {
  if (face.axes().empty()) return false;
  const std::vector<int> expected = expected_coordinates(face, coordinates);
  for (const auto& [tag, value] : coordinates) {
    const std::optional<std::size_t> index = axis_index(face, tag);
    if (!index || !in_range(face.axes()[*index], value)) return false;
    if (!face.set_axis(tag, value)) return false;
    // The face reports at most 64 coordinates, so a later axis has none to compare.
    if (*index >= face.normalized_coordinates().size()) return false;
    if (face.normalized_coordinates()[*index] == expected[*index]) continue;
    // The parser rounds its own way: try the neighbouring values that normalize to the
    // expected coordinate.
    const VariationAxis& axis = face.axes()[*index];
    const double lo = std::min(axis.min_value, axis.default_value);
    const double hi = std::max(axis.max_value, axis.default_value);
    const double def = axis.default_value;
    const double n = value > def ? (value - def) / (hi - def) : value < def ? (value - def) / (def - lo) : 0.0;
    // The search starts from the plain linear position, without avar, in steps of 1/16384. For 650
    // on an axis 100/400/900 that is 8192, and steps 8190 to 8194 are tried.
    const auto t = static_cast<std::int64_t>(std::trunc(n * 16384));
    bool matched = false;
    for (int k = -2; k <= 2 && !matched; ++k) {
      const std::int64_t c = t + k;
      double n2 = 0;
      if (c != 0) {
        // Half a step away from zero puts the candidate in the middle of its step, clear of the
        // rounding edges: step 8190 gives about 649.95. Step 0 stands for the default itself.
        n2 = (static_cast<double>(std::clamp<std::int64_t>(c, -16384, 16384)) + 0.5 * (c > 0 ? 1 : -1)) / 16384;
        n2 = std::clamp(n2, -1.0, 1.0);
      }
      const auto candidate = static_cast<float>(def + n2 * (n2 >= 0 ? hi - def : def - lo));
      if (!std::isfinite(candidate) || candidate < lo || candidate > hi) continue;
      face.set_axis(tag, candidate);
      matched = face.normalized_coordinates()[*index] == expected[*index];
    }
    if (!matched) return false;
  }
  // Compared as a whole once more, which also covers the axes that were not selected.
  return face.normalized_coordinates().size() == face.axes().size() && face.normalized_coordinates() == expected;
}

// Success with an empty optional means the metrics stay as passed in, either because no instance
// matches or because the instance is the default one. Otherwise the vector has one flag per glyph,
// true when rounding changed nothing horizontally. The metrics passed in must be those of the
// default instance, since the new bearings are computed from the old ones.
MetricsResult<std::optional<std::vector<bool>>> select_variation_instance(FaceMetrics& metrics, std::string_view file,
                                                                          std::string_view path,
                                                                          std::string_view family) {
  const std::uint64_t face_index = font_resolver::find_family_face(file, family);
  // Checked before the cast below, which would cut a larger index down to some other face's.
  if (face_index > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(refused("collection face index"));
  std::optional<OpenedFace> face = OpenedFace::open(file, static_cast<std::uint32_t>(face_index));
  if (!face) return std::unexpected(FontMetricsError{FontMetricsError::FaceUnavailable{std::string(path)}});
  const std::optional<SelectedCoordinates> selected = find_named_instance(*face, family);
  if (!selected) return std::optional<std::vector<bool>>();
  for (const auto& [tag, value] : *selected) {
    const VariationAxis* axis = axis_of(*face, tag);
    if (axis == nullptr) return std::unexpected(refused("undeclared selected axis"));
    if (!in_range(*axis, value)) return std::unexpected(refused("selected axis range"));
  }
  if (!apply_normalized_coordinates(*face, *selected)) {
    return std::unexpected(refused("selected final normalized-coordinate equivalence"));
  }
  const std::vector<int> coordinates = face->normalized_coordinates();
  if (std::all_of(coordinates.begin(), coordinates.end(), [](int c) { return c == 0; })) {
    return std::optional<std::vector<bool>>();
  }
  // These tests also guard the later steps: HVAR and gvar are dereferenced without a further
  // check.
  if (!face->has_table("glyf")) return std::unexpected(refused("selected non-glyf metrics"));
  if (!face->has_table("HVAR")) return std::unexpected(refused("selected advance provider"));
  if (!face->has_table("gvar") || (face->has_table("vhea") && face->has_table("vmtx"))) {
    return std::unexpected(refused("selected phantom or vertical provider"));
  }
  if (face->has_table("MVAR")) {
    for (std::uint32_t tag : {tag_code("hasc"), tag_code("hdsc"), tag_code("hlgp"), tag_code("hcla"),
                              tag_code("hcld"), tag_code("cpht")}) {
      const std::optional<float> delta = face->mvar_delta(tag);
      // The cell metrics are not recomputed here, so an instance that would change them is
      // refused. Writing the test as !(x == 0) refuses NaN too.
      if (delta && !(*delta == 0)) return std::unexpected(refused("selected original family cell metrics"));
    }
  }
  // The equal count is what allows left_side_bearings to be indexed by glyph below.
  const std::uint32_t glyphs = glyph_count(file, face->directory()).value_or(0);
  if (glyphs != metrics.left_side_bearings.size()) return std::unexpected(refused("selected complete hmtx bearings"));

  const auto head = face->table("head");
  GlyphTables tables;
  tables.loca = face->table("loca").value_or("");
  tables.glyf = face->table("glyf").value_or("");
  tables.index_to_loc_format = head && head->size() >= 52 ? *sfnt::BigEndianReader(*head).i16(50, "") : 0;
  tables.glyph_count = static_cast<std::uint16_t>(glyphs);
  const std::optional<HvarBearingMaps> maps = hvar_bearing_maps(*face->table("HVAR"));
  const std::string_view gvar = *face->table("gvar");

  std::vector<std::uint16_t> advances;
  std::vector<std::int16_t> bearings;
  std::vector<std::int32_t> widths, tops;
  std::vector<bool> exact;
  for (std::uint32_t g = 0; g < glyphs; ++g) {
    // Bearings are derived from the outline and gvar, so an HVAR with bearing maps of its own is
    // refused.
    if (!maps || maps->left || maps->right) return std::unexpected(refused("selected HVAR bearing-map provider"));
    const std::optional<std::int32_t> advance = face->h_advance(g);
    if (!advance) return std::unexpected(refused("selected horizontal advance"));
    const OutlineEmptiness emptiness = glyph_outline_is_empty(tables, g);
    if (emptiness == OutlineEmptiness::undetermined) return std::unexpected(refused("selected glyph record"));
    BoxSink sink;
    face->draw_outline(g, sink);
    if (sink.nonfinite) return std::unexpected(refused("nonfinite selected glyph bounds"));
    const bool empty = emptiness == OutlineEmptiness::empty;
    GlyphBox box;
    // The glyph record and the drawn outline must agree on whether there is anything to draw; a
    // disagreement is refused.
    if (sink.any && !empty) {
      box = sink.box;
    } else if (!sink.any && empty) {
      box = {};
    } else {
      return std::unexpected(refused("selected glyph bounds"));
    }
    std::optional<double> rounded[4];
    const double raw[4] = {box.x_min, box.y_min, box.x_max, box.y_max};
    for (int i = 0; i < 4; ++i) {
      rounded[i] = rounded_design_unit(raw[i]);
      if (!rounded[i]) return std::unexpected(refused("selected design-unit range"));
    }
    double origin = 0;
    if (const std::optional<std::int16_t> header_x_min = default_x_min(tables, g)) {
      origin = empty ? 0 : *header_x_min;
    } else if (!empty) {
      return std::unexpected(refused("default phantom origin"));
    }
    const std::optional<double> delta = phantom_origin_delta(gvar, tables.glyf, tables.loca, tables.index_to_loc_format,
                                                             g, coordinates);
    if (!delta) return std::unexpected(refused("selected phantom deltas"));
    if (!std::isfinite(*delta)) return std::unexpected(refused("nonfinite selected phantom origin"));
    exact.push_back(is_whole(raw[0]) && is_whole(raw[2]) && is_whole(*delta));
    // The default outline's origin lies at xMin minus its bearing, and delta moves it. With a
    // default xMin of 50, bearing 50, new xMin 42 and delta -3, the result is (42 - 50) + 50 + 3 =
    // 45.
    const double lsb = std::floor((*rounded[0] - origin) + metrics.left_side_bearings[g] - *delta + 0.5);
    if (!std::isfinite(lsb) || lsb > 32767 || lsb < -32768) return std::unexpected(refused("selected design-unit range"));
    // Taken between the rounded edges: 10.5 to 99.4 gives 99 - 11 = 88, although the unrounded
    // width of 88.9 is nearer to 89.
    const double width = *rounded[2] - *rounded[0];
    if (width < 0) return std::unexpected(refused("selected glyph width"));
    advances.push_back(static_cast<std::uint16_t>(*advance));
    bearings.push_back(static_cast<std::int16_t>(lsb));
    widths.push_back(static_cast<std::int32_t>(width));
    tops.push_back(static_cast<std::int32_t>(*rounded[3]));
  }
  // Reached only when every glyph has passed, so the four vectors change together.
  metrics.advance_widths = std::move(advances);
  metrics.left_side_bearings = std::move(bearings);
  metrics.glyph_widths = std::move(widths);
  metrics.glyph_y_max = std::move(tops);
  return std::optional<std::vector<bool>>(std::move(exact));
}

}  // namespace norvex::text::ttf_metrics
