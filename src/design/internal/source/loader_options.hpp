#pragma once

#include <cstddef>
#include <vector>

#include "design/errors.hpp"
#include "design/project_file.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::source {

// The project's options with the sheet parameters of the documents in compile order: one
// entry per name (bytes compared) where it was first met, holding the last value met.
DesignResult<project::RawProjectOptions> build_loader_options(const project::PrjPcbProject& project,
                                                              const std::vector<std::size_t>& compile_order,
                                                              const std::vector<LoadedSchematicSource>& sources,
                                                              LoaderUsage& usage);

}  // namespace norvex::design::internal::source
