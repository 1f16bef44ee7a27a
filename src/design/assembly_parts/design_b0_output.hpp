#pragma once

#include <string>

#include "design/errors.hpp"

namespace norvex::design::assembly_parts {

class Compiler;

// The design b0 text of the compiler's design. A held compile is reused; otherwise the design
// is compiled first, and the compiler keeps whatever that compile left in it. The text is
// measured before it is written and is returned only whole.
DesignResult<std::string> compile_to_design_b0_json(Compiler& compiler, bool with_indexes, bool with_compile_section);

}  // namespace norvex::design::assembly_parts
