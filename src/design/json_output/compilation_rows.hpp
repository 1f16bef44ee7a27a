#pragma once

// The definitions of the compilation c0 and everything inside them: instances with their known
// components, terminals with pins, nets with their naming, project, variants, the design source
// (or a system source), the realized schematic, boards and the definition's issues; and the
// document's top-level issues. Written in one pass, members in the order each row's description
// in compilation_row_types.hpp lists them. The writers alone; the types are in
// compilation_row_types.hpp, which a user that only builds or reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_number.hpp"
#include "design/json_output/compilation_row_types.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source.hpp"
#include "design/json_output/view_members.hpp"

namespace norvex::design::json_output {


}  // namespace norvex::design::json_output
