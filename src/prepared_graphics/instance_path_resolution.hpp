#pragma once

// The definition one drawn page belongs to, reached along its instance path without indexing
// the whole compilation: a page needs only the root, one instance per step and the definition it
// names, so each step is a scan of one definition's instances and of the definition list. Gives
// what `resolve_definition_at_instance_path` gives over a `CompilationIndex` (first match in list
// order, the same failures), at a cost that does not grow with the rows of every other
// definition.

#include <cstddef>
#include <span>
#include <string>

#include "design/compilation/compilation_c0.hpp"
#include "design/compile_errors/compile_errors.hpp"

namespace norvex::design::compilation {

compile_errors::GraphContractResult<std::size_t> resolve_definition_along_path(
    const CompilationC0& compilation, std::span<const std::string> instance_path);

}  // namespace norvex::design::compilation
