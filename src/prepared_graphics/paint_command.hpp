#pragma once

// The JSON object of one drawing command of the drawing-command document: "kind" first, then
// the kind's members as paint_members.hpp lists them, "extensions" last. Nothing is left out: an absent
// optional value is null, an empty map an empty object; a number that is not finite is null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
// null.
template <class Sink>
bool write_json(Sink& sink, const schematic::paint_ir::SharedPaintSource& source) {
  return source ? design::write_json(sink, *source) : core::json_rows::write_null(sink);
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
