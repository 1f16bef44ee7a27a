#pragma once

// The writer of the compiled view c0, apart from its types so that a stage which only builds or
// queries a view parses no serialiser.

#include "design/compiled_view/view_document/compiled_view_c0.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/view_members.hpp"

namespace norvex::design::compilation {

template <class Sink>
bool write_compiled_view_c0(Sink& sink, const CompiledViewC0& view) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kCompiledViewC0Schema) && o.str("root_definition_ref", view.root_definition_ref) &&
         o.list("definitions", view.definitions) && o.list("issues", view.issues) && o.close();
}

}  // namespace norvex::design::compilation
