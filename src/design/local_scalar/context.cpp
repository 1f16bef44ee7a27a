/*
 * Builds the context of a local-scalar compile from its sources, options, limits and interface,
 * with the candidate-test counter set to the limit given.
 */
#include "design/local_scalar/context.hpp"

namespace norvex::design::local_scalar {

// The address of `sources` is kept, so the sources must outlive the context.
LocalScalarContext::LocalScalarContext(const LocalScalarSources& sources, const LocalScalarOptions& options,
                                       const project::DesignLimits& limits, const InterfaceRecord* interface)
    : sources(&sources),
      options(options),
      limits(limits),
      interface(interface),
      name_resolution_candidate_tests{.rule = {.phase = kLocalScalarPhase,
                                               .resource = "name_resolution_candidate_tests",
                                               .overflow_resource = "name_resolution_candidate_tests",
                                               .limit = limits.name_resolution_candidate_tests}} {}

}  // namespace norvex::design::local_scalar
