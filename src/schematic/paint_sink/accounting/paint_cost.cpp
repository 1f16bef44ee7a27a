/*
 * Works out what a brush, stroke, font, source or whole draw command takes of four budgets, giving
 * either a PaintCost or a refusal. A style's cost is computed first and handed to a draw function,
 * which adds the command's own points, kind name, source and extensions; finished costs are then
 * summed by the two functions at the end. Unit counts within one command go through add_units and
 * stop at the document limit. The only state kept between calls is the last counted source,
 * remembered per thread.
 */
#include "schematic/paint_sink/accounting/paint_cost.hpp"

#include <vector>

#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"

namespace norvex::schematic {

namespace {

using namespace paint_ir;
using paint_validation::kExtensionEntryLimit;
using paint_validation::kUtf16UnitLimit;

std::unexpected<SourceRenderError> cost_limit(std::string_view name) {
  return std::unexpected(SourceRenderError{SourceRenderError::Limit{name}});
}

std::unexpected<SourceRenderError> no_wire_name() {
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"expected scalar enum wire name"}});
}

// Adds a wire name's units, refusing a value without a name. Every wire name is a word of the
// program's in ASCII: one unit a byte.
SourceRenderResult<std::uint64_t> add_name(std::uint64_t units, std::string_view wire_name) {
  // An empty name would add zero units and pass unnoticed, so it is refused before the sum.
  if (wire_name.empty()) return no_wire_name();
  return add_units(units, wire_name.size());
}

// Chains unit sums: each step takes the running sum and gives the next one.
template <class... Steps>
SourceRenderResult<std::uint64_t> sum_units(std::uint64_t start, Steps&&... steps) {
  // The fold below runs the steps left to right and skips the rest once one has failed, so the
  // first refusal is the one returned.
  SourceRenderResult<std::uint64_t> sum = start;
  ((sum = sum ? steps(*sum) : sum), ...);
  return sum;
}

// Each draw function ends here. The style's points, units and elements are carried over, while its
// command count is dropped, because the result stands for exactly one command. A two-point line
// with a 52-unit stroke, no source and no extensions costs 1 command, 2 points and 52 + 10 = 62
// units, the 10 being the length of draw_lines.
SourceRenderResult<PaintCost> command_cost(std::string_view kind, std::uint64_t own_points, const PaintCost& style,
                                           const SharedPaintSource& source,
                                           const PaintExtensions& extensions) {
  // Compares against the room left under the 64-bit maximum, because adding first would wrap to a
  // small number. The document's own point limit is not consulted here.
  if (style.geometry_points > UINT64_MAX - own_points) return cost_limit("geometry_point_limit");
  auto units = sum_units(
      measured_wire_name(kind).utf16_units, [&](std::uint64_t u) { return add_units(u, style.utf16_units); },
      [&](std::uint64_t u) -> SourceRenderResult<std::uint64_t> {
        auto s = source_cost(source);
        if (!s) return s;
        return add_units(u, *s);
      },
      [&](std::uint64_t u) -> SourceRenderResult<std::uint64_t> {
        auto e = extensions_cost(extensions);
        if (!e) return e;
        return add_units(u, *e);
      });
  if (!units) return platform::forward_error(units);
  return PaintCost{1, style.geometry_points + own_points, *units, style.style_elements};
}

// Fields are tested in the order commands, points, style elements, units, so when several overflow
// the earliest is reported. Only a wrap past 64 bits is refused: unlike add_units, this does not
// compare the unit total with the document limit.
SourceRenderResult<PaintCost> sum_costs(const PaintCost& a, const PaintCost& b, std::string_view command_limit) {
  if (a.commands > UINT64_MAX - b.commands) return cost_limit(command_limit);
  if (a.geometry_points > UINT64_MAX - b.geometry_points) return cost_limit("geometry_point_limit");
  if (a.style_elements > UINT64_MAX - b.style_elements) return cost_limit("style_element_limit");
  if (a.utf16_units > UINT64_MAX - b.utf16_units) return cost_limit("utf16_unit_limit");
  return PaintCost{a.commands + b.commands, a.geometry_points + b.geometry_points, a.utf16_units + b.utf16_units,
                   a.style_elements + b.style_elements};
}

}  // namespace

std::uint64_t utf16_len(std::string_view text) { return core::utf16_length(text); }

SourceRenderResult<std::uint64_t> add_units(std::uint64_t a, std::uint64_t b) {
  // The first test keeps the subtraction from wrapping below zero when b alone is over the limit.
  // A sum equal to the limit is still accepted.
  if (b > kUtf16UnitLimit || a > kUtf16UnitLimit - b) return cost_limit("utf16_unit_limit");
  return a + b;
}

// Only string values add units, at whatever depth they sit; keys, numbers, booleans and nulls add
// none, so an object holding "ab" under the key "m" costs 2. Object members at all levels share
// one entry budget with the top-level entries, whereas array elements are not counted as entries.
SourceRenderResult<std::uint64_t> extensions_cost(const PaintExtensions& extensions) {
  if (extensions.size() > kExtensionEntryLimit) return cost_limit("extension_entry_limit");
  std::uint64_t entries = extensions.size();
  std::uint64_t units = 0;
  // Depth first with an explicit stack; the top-level value is level 1.
  struct Item {
    // Points into the extensions being counted, so they must stay unchanged until the walk ends.
    const core::JsonValue* value;
    std::uint64_t level;
  };
  std::vector<Item> stack;
  for (const auto& entry : extensions) stack.push_back({&entry.second, 1});
  while (!stack.empty()) {
    // Taken by value, since the pushes below may move the stack's storage and would leave a
    // reference dangling.
    const Item item = stack.back();
    stack.pop_back();
    const core::JsonValue& v = *item.value;
    if (v.is_string()) {
      auto sum = add_units(units, utf16_len(v.as_string()));
      if (!sum) return sum;
      units = *sum;
    } else if (v.is_array() || v.is_object()) {
      // Only containers are tested for depth, so a string inside an array on the deepest allowed
      // level still counts. As the tests show, 64 nested arrays pass and a 65th is refused.
      if (item.level > paint_validation::kJsonNestingLimit) return cost_limit("json_depth_limit");
      if (v.is_object()) {
        entries += v.as_object().size();
        if (entries > kExtensionEntryLimit) return cost_limit("extension_entry_limit");
        for (const auto& member : v.as_object()) stack.push_back({&member.second, item.level + 1});
      } else {
        for (const core::JsonValue& element : v.as_array()) stack.push_back({&element, item.level + 1});
      }
    }
  }
  return units;
}

namespace {

// Carries one running sum through the key, the locator, the source's remaining fields and the
// extensions. The record kind counts twice, once in the locator and once for the source itself,
// even when both are the same.
SourceRenderResult<std::uint64_t> count_source_units(const PaintSource& s) {
  const auto text = [](const std::string& t) {
    // The returned step keeps a reference to the string, so it may only run while the source
    // lives; here it runs within the same call.
    return [&t](std::uint64_t u) { return add_units(u, utf16_len(t)); };
  };
  const auto optional_text = [](const std::optional<std::string>& t) {
    return [&t](std::uint64_t u) -> SourceRenderResult<std::uint64_t> { return t ? add_units(u, utf16_len(*t)) : u; };
  };
  // The locator's name is looked up by its variant index, so the name table must follow the order
  // of the locator's alternatives.
  auto units = sum_units(0, text(s.source_key),
                         [&](std::uint64_t u) { return add_name(u, kLocatorKindNames[s.locator.index()]); });
  if (!units) return units;
  units = std::visit(
      [&](const auto& l) -> SourceRenderResult<std::uint64_t> {
        using L = std::decay_t<decltype(l)>;
        const std::uint64_t u = *units;
        SourceRenderResult<std::uint64_t> r = u;
        if constexpr (std::is_same_v<L, PersistedUidLocator>) {
          r = sum_units(u, optional_text(l.owner_source_key), text(l.unique_id));
        } else if constexpr (std::is_same_v<L, SourceOrdinalLocator>) {
          r = sum_units(u, optional_text(l.owner_source_key));
        } else if constexpr (std::is_same_v<L, TemplateOrdinalLocator>) {
          r = sum_units(u, text(l.template_kind));
        } else if constexpr (std::is_same_v<L, SyntheticLocator>) {
          r = sum_units(u, text(l.name_space));
        } else if constexpr (std::is_same_v<L, PlacementLocator>) {
          r = sum_units(u, text(l.base_source_key), text(l.instance_id), optional_text(l.unique_id));
        } else {
          // A locator type not named above lands here and must have these two fields to compile.
          // One with further texts needs its own branch, else they go uncounted.
          r = sum_units(u, text(l.base_source_key), optional_text(l.unique_id));
        }
        if (!r) return r;
        return add_name(*r, record_kind_wire_name(l.record_kind));
      },
      s.locator);
  if (!units) return units;
  units = sum_units(
      *units, [&](std::uint64_t u) { return add_name(u, record_kind_wire_name(s.record_kind)); },
      optional_text(s.unique_id), [&](std::uint64_t u) { return add_name(u, group_role_wire_name(s.role)); });
  if (!units) return units;
  auto extensions = extensions_cost(s.extensions);
  if (!extensions) return extensions;
  return add_units(*units, *extensions);
}

}  // namespace

SourceRenderResult<std::uint64_t> source_cost(const SharedPaintSource& source) {
  if (!source) return 0;
  // A group's source is counted as the group opens and again for every command drawn in it,
  // each carrying the same held value; the value last counted on this thread is kept with its
  // count. It is held, so a source at its place is that value, which never changes.
  thread_local struct {
    SharedPaintSource source;
    std::uint64_t units = 0;
  } last;
  if (last.source && &*last.source == &*source) return last.units;
  auto units = count_source_units(*source);
  // A refused count is not kept: the same source is counted and refused again next time, and the
  // earlier entry stays valid.
  if (units) {
    last.source = source;
    last.units = *units;
  }
  return units;
}

// The cost has no commands, since a brush is only part of one. Units start from a fixed number for
// the kind of brush and the texts are added: a solid brush starts at 5, so a nine-character color
// gives 14.
SourceRenderResult<PaintCost> brush_cost(const Brush& brush) {
  return std::visit(
      [](const auto& form) -> SourceRenderResult<PaintCost> {
        const auto& b = brush_form(form);
        using B = std::decay_t<decltype(b)>;
        SourceRenderResult<std::uint64_t> units = 0;
        PaintCost cost;
        if constexpr (std::is_same_v<B, SolidBrush>) {
          units = sum_units(5, [&](std::uint64_t u) { return add_units(u, utf16_len(b.color)); });
          cost.style_elements = 1;
        } else if constexpr (std::is_same_v<B, LinearGradientBrush>) {
          units = sum_units(
              15, [&](std::uint64_t u) { return add_units(u, utf16_len(b.start_color)); },
              [&](std::uint64_t u) { return add_units(u, utf16_len(b.end_color)); });
          cost.geometry_points = 2;
          cost.style_elements = 3;
        } else {
          units = sum_units(
              7, [&](std::uint64_t u) { return add_units(u, utf16_len(b.export_resource_id)); },
              [&](std::uint64_t u) { return add_units(u, utf16_len(b.source_resource_id)); });
          cost.geometry_points = 6;
          cost.style_elements = 1;
        }
        if (!units) return platform::forward_error(units);
        auto extensions = extensions_cost(b.extensions);
        if (!extensions) return platform::forward_error(extensions);
        auto total = add_units(*units, *extensions);
        if (!total) return platform::forward_error(total);
        cost.utf16_units = *total;
        return cost;
      },
      brush);
}

SourceRenderResult<PaintCost> stroke_cost(const Stroke& s) {
  // One element is reserved for the stroke itself, hence the refusal at equality too: with a limit
  // of 100000, 99999 dashes give exactly 100000 elements and 100000 dashes are refused.
  if (s.dash_values.size() >= paint_validation::kStyleElementLimit) return cost_limit("style_element_limit");
  auto units = sum_units(
      0, [&](std::uint64_t u) { return add_units(u, utf16_len(s.color)); },
      [&](std::uint64_t u) { return add_name(u, line_join_wire_name(s.line_join)); },
      [&](std::uint64_t u) { return add_name(u, line_cap_wire_name(s.start_cap)); },
      [&](std::uint64_t u) { return add_name(u, line_cap_wire_name(s.end_cap)); },
      [&](std::uint64_t u) { return add_name(u, line_cap_wire_name(s.dash_cap)); },
      [&](std::uint64_t u) { return add_name(u, dash_style_wire_name(s.dash_style)); },
      [&](std::uint64_t u) { return add_name(u, kDashUnitsName); },
      [&](std::uint64_t u) -> SourceRenderResult<std::uint64_t> {
        auto e = extensions_cost(s.extensions);
        if (!e) return e;
        return add_units(u, *e);
      });
  if (!units) return platform::forward_error(units);
  return PaintCost{0, 0, *units, s.dash_values.size() + 1};
}

SourceRenderResult<PaintCost> paint_cost(const Paint& paint) {
  SourceRenderResult<PaintCost> inner = std::holds_alternative<StrokePaint>(paint)
                                            ? stroke_cost(std::get<StrokePaint>(paint).stroke)
                                            : brush_cost(std::get<FillPaint>(paint).brush);
  if (!inner) return inner;
  // The kind of paint adds its own units to the inner cost: a 52-unit stroke becomes 58, a 14-unit
  // solid brush becomes 18.
  auto units = add_units(inner->utf16_units, std::holds_alternative<StrokePaint>(paint) ? 6 : 4);
  if (!units) return platform::forward_error(units);
  inner->utf16_units = *units;
  return inner;
}

SourceRenderResult<PaintCost> filled_paint_cost(const FilledPaint& paint) {
  if (const auto* stroke = std::get_if<StrokePaint>(&paint)) return paint_cost(Paint{*stroke});
  const auto& fill = std::get<PolygonFill>(paint);
  auto inner = brush_cost(fill.brush);
  if (!inner) return inner;
  // The 4 matches what paint_cost adds for a fill, and the fill rule's name comes on top: a
  // 14-unit brush makes 25 with the seven-unit winding rule and 27 with alternate.
  auto units = sum_units(
      inner->utf16_units, [](std::uint64_t u) { return add_units(u, 4); },
      [&](std::uint64_t u) { return add_name(u, fill_rule_wire_name(fill.fill_rule)); });
  if (!units) return platform::forward_error(units);
  inner->utf16_units = *units;
  return inner;
}

// A font takes one style element and no points. The localized family, when present, counts in
// addition to the family and does not replace it.
SourceRenderResult<PaintCost> font_cost(const PaintFont& font) {
  auto units = sum_units(
      0,
      [&](std::uint64_t u) { return add_units(u, utf16_len(font.family)); },
      [&](std::uint64_t u) -> SourceRenderResult<std::uint64_t> {
        return font.localized_family ? add_units(u, utf16_len(*font.localized_family)) : u;
      },
      [&](std::uint64_t u) -> SourceRenderResult<std::uint64_t> {
        auto e = extensions_cost(font.extensions);
        if (!e) return e;
        return add_units(u, *e);
      });
  if (!units) return platform::forward_error(units);
  return PaintCost{0, 0, *units, 1};
}

// The caller counts the points here and for polygons, as their number varies; the other shapes
// pass a fixed number instead.
SourceRenderResult<PaintCost> draw_lines_cost(std::uint64_t points, const PaintCost& style,
                                              const SharedPaintSource& source,
                                              const PaintExtensions& extensions) {
  return command_cost("draw_lines", points, style, source, extensions);
}
SourceRenderResult<PaintCost> draw_polygons_cost(std::uint64_t points, const PaintCost& style,
                                                 const SharedPaintSource& source,
                                                 const PaintExtensions& extensions) {
  return command_cost("draw_polygons", points, style, source, extensions);
}
SourceRenderResult<PaintCost> draw_arc_cost(const PaintCost& style, const SharedPaintSource& source,
                                            const PaintExtensions& extensions) {
  return command_cost("draw_arc", 1, style, source, extensions);
}
SourceRenderResult<PaintCost> draw_rounded_rectangle_cost(const PaintCost& style,
                                                          const SharedPaintSource& source,
                                                          const PaintExtensions& extensions) {
  return command_cost("draw_rounded_rectangle", 4, style, source, extensions);
}
SourceRenderResult<PaintCost> draw_image_cost(const PaintCost& style, const SharedPaintSource& source,
                                              const PaintExtensions& extensions) {
  return command_cost("draw_image", 8, style, source, extensions);
}
SourceRenderResult<PaintCost> draw_text_cost(const PaintCost& style, const SharedPaintSource& source,
                                             const PaintExtensions& extensions) {
  return command_cost("draw_text", 1, style, source, extensions);
}

SourceRenderResult<PaintCost> add_paint_cost(const PaintCost& a, const PaintCost& b) {
  return sum_costs(a, b, "command_limit");
}
SourceRenderResult<PaintCost> add_geometry_cost(const PaintCost& a, const PaintCost& b) {
  return sum_costs(a, b, "geometry_command_limit");
}

}  // namespace norvex::schematic
