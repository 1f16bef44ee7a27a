#pragma once

// The writers of the paint bindings of a drawn page; their rows are in paint_binding_types.hpp.

#include "design/json_output/json_members.hpp"
#include "design/json_output/paint_binding_types.hpp"
#include "design/json_output/source_keys.hpp"

namespace norvex::design::json_output {

template <class Sink>
bool write_json(Sink& sink, const PaintBindingScope& scope) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str_array("instance_path", scope.instance_path) && o.str("document_path", scope.document_path) &&
         o.nullable_str("page_ref", scope.page_ref) && o.omitted_str("page_member", scope.page_member) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const PaintOccurrenceBinding& binding) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("occurrence_id", binding.occurrence_id) &&
         o.member("source_binding_status", [&](Sink& s) { return write_json(s, binding.source_binding_status); }) &&
         o.list("source_keys", binding.source_keys) && o.list("issues", binding.issues) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const PaintBindingsC0& bindings) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kPaintBindingsSchema) && o.str("paint_sha256", bindings.paint_sha256) &&
         o.field("scope", bindings.scope) && o.list("bindings", bindings.bindings) && o.list("issues", bindings.issues) &&
         o.close();
}

}  // namespace norvex::design::json_output
