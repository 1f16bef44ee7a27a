#pragma once

#include <cstddef>
#include <vector>

#include "design/design_error.hpp"
#include "design/project/prjpcb.hpp"
#include "design/project/project_options.hpp"
#include "design/source/loaded_design.hpp"

namespace norvex::design::source {

// The project's options with the sheet parameters of the documents in compile order: one
// entry per name (bytes compared) where it was first met, holding the last value met.
DesignResult<project::RawProjectOptions> build_loader_options(const project::PrjPcbProject& project,
                                                              const std::vector<std::size_t>& compile_order,
                                                              const std::vector<LoadedSchematicSource>& sources,
                                                              LoaderUsage& usage);

}  // namespace norvex::design::source
