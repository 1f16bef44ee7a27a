#pragma once

// The writer of the compilation c0, apart from its types so that a stage which only builds or
// reads a compilation parses no serialiser.

#include "design/compilation/compilation_c0.hpp"
#include "design/json_output/compilation_rows.hpp"
#include "design/json_output/json_members.hpp"

namespace norvex::design::compilation {

template <class Sink>
bool write_compilation_c0(Sink& sink, const CompilationC0& compilation) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kCompilationC0Schema) &&
         o.str("root_definition_ref", compilation.root_definition_ref) &&
         o.list("definitions", compilation.definitions) && o.list("issues", compilation.issues) && o.close();
}

}  // namespace norvex::design::compilation
