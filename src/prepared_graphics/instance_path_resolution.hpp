#pragma once

// The definition one drawn page belongs to, reached along its instance path without indexing
// the whole compilation: a page needs only the root, one instance per step and the definition it
// names, so each step is a scan of one definition's instances and of the definition list. Gives
// what design's resolution of an instance path over the compilation's whole index gives (first
// match in list order, the same failures), at a cost that does not grow with the rows of every
// other definition.

#include <cstddef>
#include <span>
#include <string>

#include "design/compilation.hpp"
#include "design/errors.hpp"

namespace norvex::prepared_graphics {

design::GraphContractResult<std::size_t> resolve_definition_along_path(const design::CompilationC0& compilation,
                                                                       std::span<const std::string> instance_path);

}  // namespace norvex::prepared_graphics
