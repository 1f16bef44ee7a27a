#pragma once

// The preparation of a design for its native compilation alone (the compile command's road).

#include <filesystem>
#include <string_view>

#include "design/internal/prepared_design/prepared_design.hpp"

namespace norvex::design::internal::prepared_design {

// `build_prepared_design` for a caller that only runs the native compilation of the design:
// once the compiled view is built, before its admission, the compiled design keeps of each net
// its id, source nets, links and diagnostics alone and no link group, and the prepared design
// keeps no structural graph of its own. `graph` says where the compiled schematic graph stays.
PreparedDesignResult<PreparedDesign> build_prepared_design_for_native_compilation(
    assembly_parts::Compiler compiler, const std::filesystem::path& project_path, std::string_view label,
    const project::ContractLimits& contract_limits, PageGraph graph = PageGraph::Captured);

}  // namespace norvex::design::internal::prepared_design
