#pragma once

// The realized schematic of a native compilation: the pages of the retained compiled graph with
// their physical facts and hierarchy parents, the drawn bodies and contacts tied to their source
// records and canonical targets, the local islands, the links between hierarchy contacts, and
// the issues met on the way. Connectivity is never derived again: every row comes from the graph.

#include <string_view>

#include "design/internal/compilation/native/native_context.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kOutsideInterfaceInventory =
    "hierarchy contact lies outside admitted local-interface inventory";

// `source` is the Design definition's source view, whose bindings give the canonical targets and
// whose graph issues come first among the realization's issues. The first failure ends the
// realization; missing evidence is recorded in the rows instead. The rows share their repeated
// texts through `texts`; the first form through a table of its own.
compile_errors::NativeCompilationResult<json_output::CompilationSchematic> realize_native_schematic(
    const NativeCompilationContext& context, const json_output::DesignSource& source, core::SharedTextTable& texts);
compile_errors::NativeCompilationResult<json_output::CompilationSchematic> realize_native_schematic(
    const NativeCompilationContext& context, const json_output::DesignSource& source);

}  // namespace norvex::design::internal::compilation
