/*
 * Turns a compiler's design into its JSON text, compiling first and passing a compile error on
 * unchanged in meaning.
 */
#include "design/products.hpp"

#include <utility>

#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/design_parts/design_products.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

DesignResult<std::string> compile_to_design_b0_json(Compiler& compiler, bool with_indexes, bool with_compile_section) {
  if (auto compiled = compiler.compile(false, false); !compiled) return platform::forward_error(compiled);
  // Gathered only after a successful compile, since these accessors read what the compiler then
  // holds; the limits passed along are the compiler's own.
  const design_parts::DesignProductInputs inputs{compiler.loaded_design(), compiler.compiled_design(),
                                                 compiler.compiled_schematic_graph(),
                                                 compiler.physical_page_metadata(), compiler.design_limits()};
  return design_parts::design_products_to_design_b0_json(inputs, with_indexes, with_compile_section);
}

}  // namespace norvex::design::internal::assembly_parts
