#pragma once

#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/project/project_options.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::design_parts {

// The "compile" member: the compiled design's schema, its summary, options, annotation state and
// compile statistics.
DesignResult<DesignCompile> build_design_b0_compile_section(const compiled_design::CompiledDesign& design);

// Every diagnostic of the compiled design in one list, each tagged with the kind of row that
// holds it and that row's id.
DesignResult<std::vector<DesignOwnedDiagnostic>> collect_design_b0_diagnostics(
    const compiled_design::CompiledDesign& design);

}  // namespace norvex::design::internal::design_parts
