#pragma once

// The JSON object of one drawing command of the drawing-command document: "kind" first, then
// the kind's members as paint_members.hpp lists them, "extensions" last. Nothing is left out: an absent
// optional value is null, an empty map an empty object; a number that is not finite is null.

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

// A stroke, written as its row. Into a document's buffer, the text of the stroke written last on
// this thread is kept with it and written again whole for the next stroke alike bit for bit and
// without extensions: a page draws nearly every command with one of a few strokes.
template <class Sink>
bool write_json(Sink& sink, const schematic::paint_ir::Stroke& stroke) {
  if constexpr (std::is_same_v<Sink, design::LimitedJsonBuffer>) {
    thread_local struct {
      bool held = false;
      schematic::paint_ir::Stroke stroke;
      std::string text;
    } last;
    if (last.held && schematic::paint_ir::same_plain_stroke(last.stroke, stroke)) return sink.write(last.text);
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
