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

#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_members.hpp"
#include "design/json_output/row_writer.hpp"

namespace norvex::design::json_output {

template <class Sink>
bool write_json(Sink& sink, const PaintCommand& command) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && std::visit([&](const auto& kind) { return write_row_fields(o, kind); }, command.kind) &&
         o.json_map("extensions", command.extensions) && o.close();
}

// The whole document: the header members, the commands, the resources and the extensions.
template <class Sink>
bool write_json(Sink& sink, const PaintIrDocument& d) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", schematic::paint_ir::kPaintIrSchema) &&
         o.str("source_kind", enum_name(d.source_kind, schematic::paint_ir::kPaintSourceKindNames)) &&
         o.str("profile", enum_name(d.profile, schematic::paint_ir::kPaintProfileNames)) &&
         o.str("realization", schematic::paint_ir::kPaintIrRealization) && write_coordinate_space_field(o) &&
         o.nullable_f64_array("viewport_mil", d.viewport_mil) &&
         o.nullable_f64_array("geometry_bounds_mil", d.geometry_bounds_mil) && o.list("commands", d.commands) &&
         o.list("resources", d.resources) && o.json_map("extensions", d.extensions) && o.close();
}

// A command at the buffer's current position (the caller writes the separating comma); the
// first refused write ends it with the buffer's failure, what was written staying behind.
inline bool serialize_limited(const PaintCommand& command, LimitedJsonBuffer& buffer) {
  return write_json(buffer, command);
}

}  // namespace norvex::design::json_output
