#pragma once

#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/design_error.hpp"
#include "design/design_parts/design_b0.hpp"
#include "design/project/project_options.hpp"

namespace norvex::design::design_parts {

// The options a compile ran with as a value: the compile-option members under their names and in
// their order (the list the written compile context takes too), then where each came from and
// the options the compile deferred.
DesignResult<core::JsonValue> project_options_value(const project::ProjectOptions& options);

// The "compile" member: the compiled design's schema, its summary, options, annotation state and
// compile statistics, each in key order.
DesignResult<DesignCompile> build_design_b0_compile_section(const compiled_design::CompiledDesign& design);

// Every diagnostic of the compiled design in one list, each tagged with the kind of row that
// holds it and that row's id.
DesignResult<std::vector<SortedJsonObject>> collect_design_b0_diagnostics(const compiled_design::CompiledDesign& design);

DesignResult<void> append_owned_diagnostics(std::vector<SortedJsonObject>& rows, std::string_view owner_kind,
                                            std::string_view owner_id, const std::vector<DesignDiagnostic>& diagnostics);

}  // namespace norvex::design::design_parts
