/*
 * Checks the strokes, brushes and extension maps of drawing commands and charges what they use to
 * the document's budget. validate_paint and validate_filled_paint pick the stroke or brush check
 * and put "/paint" before the path of its error. Stroke widths are recomputed in float arithmetic
 * and must match the stated ones exactly, so the order and precision of those operations are part
 * of the rule. Pattern brushes look up their images in a PaintResourceIndex built beforehand.
 * Strokes and brushes both finish with their extensions, which share one entry count across the
 * document.
 */
#include "schematic/document/paint_validation/styles/style_validation.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::paint_validation {

namespace {

using namespace paint_ir;

// Half the smallest positive float, 2^-149. Under round-to-nearest, a positive double at or below
// this value becomes zero when converted to float.
constexpr double kTwoPowMinus150 = 7.006492321624085e-46;

std::unexpected<PaintValidationError> style_failure(std::string_view path, std::string_view reason) {
  return invariant(std::string(path), reason, PaintValidationClass::Geometry);
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }

// The result with "/paint" in front of its path.
template <class T>
PaintValidationResult<T> under_paint(PaintValidationResult<T> result) {
  // "/stroke/color" becomes "/paint/stroke/color"; a limit failure, whose path is empty, becomes
  // "/paint".
  if (!result) result.error().path.insert(0, "/paint");
  return result;
}

// check_point_mil reports class Geometry, so the class is changed to Point here; a degenerate axis
// keeps Geometry.
PaintValidationResult<> check_points(const LinearGradientBrush& b) {
  auto start = check_point_mil(b.start_mil, "/brush/start_mil");
  if (!start) {
    start.error().error_class = PaintValidationClass::Point;
    return platform::forward_error(start);
  }
  auto end = check_point_mil(b.end_mil, "/brush/end_mil");
  if (!end) {
    end.error().error_class = PaintValidationClass::Point;
    return platform::forward_error(end);
  }
  // Exact comparison: end points that differ by the smallest amount still count as an axis.
  if (start->x == end->x && start->y == end->y) return style_failure("/brush", "gradient axis is degenerate");
  return {};
}

}  // namespace

// The entries must stay sorted by id, since find does a binary search. Where two resources share
// an id, find returns whichever was sorted first, which need not be the first in the document.
PaintResourceIndex::PaintResourceIndex(const std::vector<PaintResource>& resources) {
  core::reserve_bounded(entries_, resources.size());
  for (const PaintResource& r : resources) entries_.push_back(Entry{r.id, r.width_px, r.height_px});
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

const PaintResourceIndex::Entry* PaintResourceIndex::find(std::string_view id) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry& e, std::string_view key) { return e.id < key; });
  // lower_bound gives the first entry not less than the id, which may be a different one, hence
  // the equality test. The pointer refers into entries_ and lives no longer than the index.
  return at != entries_.end() && at->id == id ? &*at : nullptr;
}

// Accepts "#" and eight digits of 0-9 or a-f; "#FF0000ff" fails because of its capitals. Unlike
// the other style failures, this one carries kCodeValidation and class Color.
PaintValidationResult<> check_rgba_color(std::string_view text, std::string_view path) {
  bool valid = text.size() == 9 && text[0] == '#';
  for (std::size_t i = 1; valid && i < text.size(); ++i) {
    valid = is_digit(text[i]) || (text[i] >= 'a' && text[i] <= 'f');
  }
  if (valid) return {};
  return std::unexpected(PaintValidationError{std::nullopt, std::string(path), kCodeValidation,
                                              "invalid lowercase RGBA color", PaintValidationClass::Color});
}

PaintValidationResult<> check_opacity(double value, std::string_view path) {
  if (std::isfinite(value) && value >= 0 && value <= 1) return {};
  return style_failure(path, "opacity is outside [0,1]");
}

// Works in scaled units, mil times kStrokeScale, with dp32 as device pixels per scaled unit; dp32
// must not be zero. Width 3 at dp32 0.5, neither thickened nor antialiased and with no minimum, is
// 1.5 pixels, rounds to 2 and returns 2 / 0.5 = 4. Thickened, it is 0.5 * (3 + 4) = 3.5 pixels,
// rounds to 4 and returns 8. Thickened and antialiased, it returns 3 + 4 = 7 without rounding.
PaintValidationResult<float> realized_device_width(bool thickened, bool antialias, float width32, float dp32,
                                                   float minimum32) {
  const auto overflow = [] { return style_failure("/stroke", "stroke float32 overflow"); };
  // The minimum is given in device pixels; dividing by dp32 puts it in the same unit as the width.
  const float q = minimum32 / dp32;
  if (!std::isfinite(q)) return overflow();
  const float w = std::isnan(q) ? width32 : std::max(width32, q);
  float e = 0;
  if (thickened) {
    // Two device pixels, expressed in scaled units.
    const float t = 2.0F / dp32;
    if (!std::isfinite(t)) return overflow();
    if (antialias) {
      const float result = t + w;
      if (!std::isfinite(result)) return overflow();
      return result;
    }
    e = t;
  } else if (antialias) {
    return w;
  }
  // Sum and product are taken in double, so float rounding cannot push a value across a half
  // before nearbyint sees it. In the default rounding mode halves go to the even number: 2.5
  // pixels become 2.
  const double r = std::nearbyint(static_cast<double>(dp32) * (static_cast<double>(w) + static_cast<double>(e)));
  float r32 = static_cast<float>(r);
  if (!std::isfinite(r32)) return overflow();
  // r is a whole number here, so this catches a width that rounded to 0 pixels and makes it one
  // pixel: 0.4 becomes 0 and then 1.
  if (r <= kTwoPowMinus150) r32 = 1.0F;
  const float result = r32 / dp32;
  if (!std::isfinite(result)) return overflow();
  return result;
}

// The budget is charged after the stroke's own rules have passed, so a stroke rejected by them
// costs nothing.
PaintValidationResult<> validate_stroke(const Stroke& s, PaintValidationBudget& budget) {
  if (auto r = check_rgba_color(s.color, "/stroke/color"); !r) return r;
  const double tw = s.transformed_width_mil;
  const double rw = s.realized_width_mil;
  const double dp = s.device_pixels_per_mil;
  // The negated comparisons also reject NaN. An infinite width passes this line and is caught
  // below, by the float overflow test or by the comparison with the realized width.
  if (!(tw >= 0) || !(rw >= 0) || s.miter_limit != 1000) {
    return style_failure("/stroke", "invalid stroke widths or A0 miter limit");
  }
  if (!std::isfinite(dp) || !(dp > 0)) {
    return style_failure("/stroke/device_pixels_per_mil", "value must be finite and positive");
  }
  const float width32 = static_cast<float>(kStrokeScale * tw);
  if (std::isinf(width32)) return style_failure("/stroke/transformed_width_mil", "stroke float32 overflow");
  const float dp32 = static_cast<float>(dp / kStrokeScale);
  if (std::isinf(dp32)) return style_failure("/stroke/device_pixels_per_mil", "stroke float32 overflow");
  // The first test keeps dp32 above zero, as realized_device_width divides by it. The other two
  // require that converting to float and back gives the very same double: a width of 5 /
  // kStrokeScale becomes 5 and divides back to itself, while a value needing more than float
  // precision does not return.
  if (!(dp / kStrokeScale > kTwoPowMinus150) || static_cast<double>(width32) / kStrokeScale != tw ||
      static_cast<double>(dp32) * kStrokeScale != dp) {
    return style_failure("/stroke", "stroke values are not float32 projections");
  }
  // Without a stated minimum this stays 0, and the larger-of-two choice in realized_device_width
  // keeps the stroke's own width.
  float minimum32 = 0;
  if (s.minimum_device_width_px) {
    const double m = *s.minimum_device_width_px;
    constexpr std::string_view kPath = "/stroke/minimum_device_width_px";
    if (!std::isfinite(m) || !(m > 0)) return style_failure(kPath, "value must be finite and positive");
    minimum32 = static_cast<float>(m);
    if (std::isinf(minimum32)) return style_failure(kPath, "stroke float32 overflow");
    // 0.5 is exact in float and passes; 0.1 is not and fails.
    if (static_cast<double>(minimum32) != m) return style_failure(kPath, "minimum width is not float32-realized");
  }
  const auto realized = realized_device_width(s.thickened, s.antialias, width32, dp32, minimum32);
  if (!realized) return platform::forward_error(realized);
  const float realized32 = *realized;
  // There is no tolerance, so whoever writes the document must follow the same float steps as
  // realized_device_width.
  if (static_cast<double>(realized32) / kStrokeScale != rw) {
    return style_failure("/stroke/realized_width_mil", "inconsistent realized stroke width");
  }
  if (!s.antialias &&
      (s.dash_style == DashStyle::Dot || s.dash_style == DashStyle::DashDot || s.dash_style == DashStyle::DashDotDot)) {
    // The realized width in device pixels. A realized32 of 4 at dp32 0.25 gives 1, so the cap and
    // join rule applies; 8 gives 2 and any caps and join are accepted.
    const float d = realized32 * dp32;
    if (std::isinf(d)) return style_failure("/stroke", "stroke float32 overflow");
    if (d <= 1.0F && (s.line_join != LineJoin::Round || s.start_cap != LineCap::Square ||
                      s.end_cap != LineCap::Square || s.dash_cap != LineCap::Square)) {
      return style_failure("/stroke", "thin dotted cap/join override is not effective");
    }
  }
  const std::vector<double>& v = s.dash_values;
  // The four-iterator form of equal compares lengths too, so a list with missing or extra values
  // does not match.
  const auto named = [&](std::initializer_list<double> expected) {
    return std::equal(v.begin(), v.end(), expected.begin(), expected.end());
  };
  bool canonical = true;
  switch (s.dash_style) {
    case DashStyle::Solid: canonical = v.empty(); break;
    case DashStyle::Dash: canonical = named({2, 2}); break;
    case DashStyle::Dot: canonical = named({0, 2}); break;
    case DashStyle::DashDot: canonical = named({2, 2, 0, 2}); break;
    case DashStyle::DashDotDot: canonical = named({2, 2, 0, 2, 0, 2}); break;
    // Values are read in pairs, so the count must be even, and no pair may be zero in both places:
    // {0, 3} passes, {2, 0, 0, 0} fails on its second pair and {1, 2, 3} fails on its length.
    case DashStyle::Custom: {
      bool shape = !v.empty() && v.size() % 2 == 0;
      bool any_positive = false;
      for (std::size_t i = 0; shape && i < v.size(); ++i) {
        if (!(v[i] >= 0)) shape = false;
        if (v[i] > 0) any_positive = true;
        if (i % 2 == 1 && v[i - 1] == 0 && v[i] == 0) shape = false;
      }
      if (!shape || !any_positive) return style_failure("/stroke/dash_values", "custom dash has invalid shape or zero cycle");
      break;
    }
    // Reached by a value that matches none of the listed styles.
    default: canonical = false; break;
  }
  if (!canonical) return style_failure("/stroke/dash_values", "named dash array is not canonical");
  // One for the stroke and one for each dash value, so a DashDotDot stroke costs 7.
  if (auto r = budget.add_style_elements(1 + v.size()); !r) return r;
  if (auto r = validate_paint_extensions(s.extensions, "/stroke/extensions", budget); !r) {
    return platform::forward_error(r);
  }
  return {};
}

// Charges one style element before looking at the brush. A gradient adds two more and two geometry
// points; a pattern adds six geometry points and one pattern occurrence.
PaintValidationResult<> validate_brush(const Brush& brush, const PaintResourceIndex& resources,
                                       PaintValidationBudget& budget) {
  if (auto r = budget.add_style_elements(1); !r) return r;
  // Set in each branch below, so that one extension check at the end serves all brush kinds.
  const PaintExtensions* extensions = nullptr;
  if (const auto* solid = std::get_if<SolidBrush>(&brush)) {
    if (auto r = check_rgba_color(solid->color, "/brush/color"); !r) return r;
    extensions = &solid->extensions;
  } else if (const auto* held = std::get_if<paint_ir::RareBrush<LinearGradientBrush>>(&brush)) {
    const LinearGradientBrush* gradient = &**held;
    if (auto r = check_points(*gradient); !r) return r;
    if (auto r = check_rgba_color(gradient->start_color, "/brush/start_color"); !r) return r;
    if (auto r = check_rgba_color(gradient->end_color, "/brush/end_color"); !r) return r;
    if (auto r = budget.add_geometry_points(2); !r) return r;
    if (auto r = budget.add_style_elements(2); !r) return r;
    extensions = &gradient->extensions;
  } else {
    // Taken to be the one alternative left. If another were added to Brush without its own branch,
    // std::get would throw here.
    const PatternBrush& p = *std::get<paint_ir::RareBrush<PatternBrush>>(brush);
    const std::pair<const NumberList*, std::string_view> points[] = {
        {&p.export_from_mil, "/brush/export_from_mil"}, {&p.export_direction_mil, "/brush/export_direction_mil"},
        {&p.export_size_mil, "/brush/export_size_mil"}, {&p.source_from_mil, "/brush/source_from_mil"},
        {&p.source_to_mil, "/brush/source_to_mil"},     {&p.source_size_mil, "/brush/source_size_mil"}};
    for (const auto& [list, path] : points) {
      auto point = check_point_mil(*list, path);
      if (!point) {
        point.error().error_class = PaintValidationClass::Point;
        return platform::forward_error(point);
      }
    }
    // The two sizes must be positive; the other four points need only be finite and may hold zero
    // or negative values.
    for (const NumberList* size : {&p.export_size_mil, &p.source_size_mil}) {
      for (const double v : *size) {
        if (!std::isfinite(v) || !(v > 0)) return style_failure("/brush/size", "value must be finite and positive");
      }
    }
    // Both the exported and the source image must be in the index; the error does not tell which
    // was absent.
    if (resources.find(p.export_resource_id) == nullptr || resources.find(p.source_resource_id) == nullptr) {
      return invariant("/brush", "pattern resource does not resolve", PaintValidationClass::Resource);
    }
    if (auto r = check_opacity(p.opacity, "/brush/opacity"); !r) return r;
    if (auto r = budget.add_geometry_points(6); !r) return r;
    if (auto r = budget.add_pattern_occurrence(); !r) return r;
    extensions = &p.extensions;
  }
  if (auto r = validate_paint_extensions(*extensions, "/brush/extensions", budget); !r) {
    return platform::forward_error(r);
  }
  return {};
}

PaintValidationResult<> validate_paint(const Paint& paint, const PaintResourceIndex& resources,
                                       PaintValidationBudget& budget) {
  if (const auto* stroke = std::get_if<StrokePaint>(&paint)) return under_paint(validate_stroke(stroke->stroke, budget));
  return under_paint(validate_brush(std::get<FillPaint>(paint).brush, resources, budget));
}

// Same as validate_paint, for the variant whose fill alternative is PolygonFill.
PaintValidationResult<> validate_filled_paint(const FilledPaint& paint, const PaintResourceIndex& resources,
                                              PaintValidationBudget& budget) {
  if (const auto* stroke = std::get_if<StrokePaint>(&paint)) return under_paint(validate_stroke(stroke->stroke, budget));
  return under_paint(validate_brush(std::get<PolygonFill>(paint).brush, resources, budget));
}

// Wants at least two dot-separated labels, a colon and a name. "org.my-tool:part/1" passes;
// "tool:x" has one label, and "my-org.tool:x" has a hyphen in its first label. The split is at the
// first colon, and a second one fails because names do not admit it.
bool is_namespaced_extension_key(std::string_view key) {
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name_space = key.substr(0, colon);
  const std::string_view name = key.substr(colon + 1);
  std::size_t labels = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name_space.find('.', start);
    const std::string_view label = name_space.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || !is_lower(label[0])) return false;
    for (const char c : label.substr(1)) {
      // labels counts the labels already finished, so it is 0 during the first one, where a hyphen
      // is refused.
      if (!is_lower(c) && !is_digit(c) && !(labels > 0 && c == '-')) return false;
    }
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels < 2 || name.empty() || !(is_letter(name[0]) || is_digit(name[0]))) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) {
    return is_letter(c) || is_digit(c) || c == '-' || c == '.' || c == '/' || c == '_';
  });
}

// Returns the number of entries this call added to the budget. Keys are checked at the top level
// alone, before anything is charged; keys of nested objects are free. One extension holding {"x":
// 1, "y": [{"z": 2}]} counts 1 + 2 + 1 = 4.
PaintValidationResult<std::uint64_t> validate_paint_extensions(const PaintExtensions& extensions,
                                                               std::string_view path, PaintValidationBudget& budget) {
  for (const auto& entry : extensions) {
    if (!is_namespaced_extension_key(entry.first)) {
      return invariant(std::string(path), "extension key is not namespaced", PaintValidationClass::Document);
    }
  }
  const std::uint64_t before = budget.extension_entries;
  if (auto r = budget.add_extension_entries(extensions.size()); !r) return platform::forward_error(r);
  // Depth first with an explicit stack: a deeply nested value cannot exhaust the call stack.
  std::vector<const core::JsonValue*> stack;
  // The stack borrows pointers into the extensions, which must stay unchanged during the walk.
  for (const auto& entry : extensions) stack.push_back(&entry.second);
  while (!stack.empty()) {
    const core::JsonValue* value = stack.back();
    stack.pop_back();
    if (value->is_object()) {
      // Charged before the members are pushed, so an object that exceeds the limit ends the walk
      // without growing the stack.
      if (auto r = budget.add_extension_entries(value->as_object().size()); !r) return platform::forward_error(r);
      for (const auto& member : value->as_object()) stack.push_back(&member.second);
    } else if (value->is_array()) {
      for (const core::JsonValue& element : value->as_array()) {
        // Array elements add no entries themselves; scalars are left off the stack because they
        // hold nothing further to count.
        if (element.is_array() || element.is_object()) stack.push_back(&element);
      }
    }
  }
  // The budget counter runs across the whole document, so the difference is this call's share.
  return budget.extension_entries - before;
}

}  // namespace norvex::schematic::paint_validation
