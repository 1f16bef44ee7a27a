#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "design/internal/compilation/native/native_context.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compilation {

// The name of a pin's electrical type value (0 to 7), "Input" to "Power".
std::string_view electrical_type_name(std::uint8_t value);

// The Design definition's terminals with their pin facts: the hardware designation of the
// canonical proof, and a pin name and electrical type where every schematic pin traced to the
// terminal agrees; a terminal they do not describe at one voice gets a coverage note instead.
// Terminal and instance ids are shared through `texts`.
compile_errors::NativeCompilationResult<std::vector<json_output::CompilationTerminal>> build_engineering_terminals(
    const NativeCompilationContext& context, std::vector<json_output::DefinitionIssue>& notes, core::SharedTextTable& texts);

}  // namespace norvex::design::internal::compilation
