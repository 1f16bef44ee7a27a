#pragma once

#include <cstdint>

#include "design/errors.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::design_parts {

// The bytes the design b0 product keeps of the compiled design's own rows: every component and
// every flat net at the length of its compact row, and with the compile details the compile
// context and every diagnostic. Each array is counted against the whole limit on its own;
// nothing is rendered.
DesignResult<std::uint64_t> measure_design_b0_projected_rows(const compiled_design::CompiledDesign& design,
                                                             bool include_compile_details, std::uint64_t limit);

}  // namespace norvex::design::internal::design_parts
