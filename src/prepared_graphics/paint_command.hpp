#pragma once

// The JSON object of one drawing command of the drawing-command document: "kind" first, then
// the kind's members as paint_members.hpp lists them, "extensions" last. Nothing is left out: an absent
// optional value is null, an empty map an empty object; a number that is not finite is null.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "design/json_documents.hpp"
#include "prepared_graphics/paint_members.hpp"

namespace norvex::prepared_graphics::paint_rows {

constexpr auto describe(RowOf<PaintCommand>) {
  return row_fields("PaintCommand", inlined(&PaintCommand::kind), field("extensions", &PaintCommand::extensions));
}

// The whole document: the header members, the commands, the resources and the extensions.
constexpr auto describe(RowOf<PaintIrDocument>) {
  using R = PaintIrDocument;
  return row_fields("PaintIrDocument", constant("schema", schematic::paint_ir::kPaintIrSchema),
                    field("source_kind", &R::source_kind), field("profile", &R::profile),
                    constant("realization", schematic::paint_ir::kPaintIrRealization),
                    derived<R>("coordinate_space", [](const R&) { return PaintCoordinateSpace{}; }),
                    nullable("viewport_mil", &R::viewport_mil),
                    nullable("geometry_bounds_mil", &R::geometry_bounds_mil), field("commands", &R::commands),
                    field("resources", &R::resources), field("extensions", &R::extensions));
}

}  // namespace norvex::prepared_graphics::paint_rows

namespace norvex::prepared_graphics::paint_rows {

// A command's source, which the commands of its group share: written as the source it holds, or
// null. Into a document's buffer, the text of the held source written last on this thread is
// kept with it and written again whole for the next command of the group: a held source at its
// place is that value, which never changes.
template <class Sink>
bool write_json(Sink& sink, const schematic::paint_ir::SharedPaintSource& source) {
  if (!source) return core::json_rows::write_null(sink);
  if constexpr (std::is_same_v<Sink, design::LimitedJsonBuffer>) {
    thread_local struct {
      schematic::paint_ir::SharedPaintSource source;
      std::string text;
    } last;
    if (last.source && &*last.source == &*source) return sink.write(last.text);
    const std::size_t start = sink.bytes().size();
    if (!design::write_json(sink, *source)) return false;
    last.text.assign(sink.bytes().substr(start));
    last.source = source;
    return true;
  } else {
    return design::write_json(sink, *source);
  }
}

// Whether two strokes have one compact text: equal members, each number of the same bits (the
// text of -0 keeps its sign), and no extensions. Every member is taken apart, so that a member
// added to the stroke cannot be missed here.
inline bool same_stroke_text(const schematic::paint_ir::Stroke& a, const schematic::paint_ir::Stroke& b) {
  const auto& [color, transformed, realized, pixels, minimum, thickened, antialias, join, miter, start_cap, end_cap,
               dash_cap, dash_style, dash_values, dash_offset, extensions] = a;
  const auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
  return extensions.empty() && b.extensions.empty() && color == b.color && same(transformed, b.transformed_width_mil) &&
         same(realized, b.realized_width_mil) && same(pixels, b.device_pixels_per_mil) &&
         minimum.has_value() == b.minimum_device_width_px.has_value() &&
         (!minimum || same(*minimum, *b.minimum_device_width_px)) && thickened == b.thickened &&
         antialias == b.antialias && join == b.line_join && same(miter, b.miter_limit) && start_cap == b.start_cap &&
         end_cap == b.end_cap && dash_cap == b.dash_cap && dash_style == b.dash_style &&
         std::ranges::equal(dash_values, b.dash_values, same) && same(dash_offset, b.dash_offset);
}

// A stroke, written as its row. Into a document's buffer, the text of the stroke written last on
// this thread is kept with it and written again whole for the next stroke of the same text: a
// page draws nearly every command with one of a few strokes.
template <class Sink>
bool write_json(Sink& sink, const schematic::paint_ir::Stroke& stroke) {
  if constexpr (std::is_same_v<Sink, design::LimitedJsonBuffer>) {
    thread_local struct {
      bool held = false;
      schematic::paint_ir::Stroke stroke;
      std::string text;
    } last;
    if (last.held && same_stroke_text(last.stroke, stroke)) return sink.write(last.text);
    const std::size_t start = sink.bytes().size();
    if (!core::json_rows::write_row(sink, stroke)) return false;
    last.text.assign(sink.bytes().substr(start));
    last.stroke = stroke;
    last.held = true;
    return true;
  } else {
    return core::json_rows::write_row(sink, stroke);
  }
}

// A brush form kept on the heap: written as the form it holds.
template <class Sink, class Form>
bool write_json(Sink& sink, const schematic::paint_ir::RareBrush<Form>& brush) {
  return design::write_json(sink, *brush);
}

}  // namespace norvex::prepared_graphics::paint_rows

// The command and the document are described here, and the shared source written; lookup by
// argument finds them in their own namespace.
namespace norvex::schematic::paint_ir {
using prepared_graphics::paint_rows::describe;
using prepared_graphics::paint_rows::write_json;
}  // namespace norvex::schematic::paint_ir

namespace norvex::prepared_graphics::paint_rows {

// A command at the buffer's current position (the caller writes the separating comma); the
// first refused write ends it with the buffer's failure, what was written staying behind.
inline bool serialize_limited(const PaintCommand& command, design::LimitedJsonBuffer& buffer) {
  return design::write_json(buffer, command);
}

}  // namespace norvex::prepared_graphics::paint_rows
