/*
 * Starts the three running counters of a local compile run, each tied to its own ceiling from the
 * given limits and to the assembly phase, while the caches and indexes of the context start empty.
 */
#include "design/internal/assembly_parts/local_compile/link_context.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

LinkContext::LinkContext(const project::DesignLimits& limits)
    : bus_member_expansions{{kAssemblyPhase, "total_bus_member_expansions", "total_bus_member_expansions",
                             limits.total_bus_member_expansions}},
      cross_references{{kAssemblyPhase, "total_cross_references", "total_cross_references",
                        limits.total_cross_references}},
      generated_string_bytes{{kAssemblyPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                              limits.total_generated_string_bytes}} {}

}  // namespace norvex::design::internal::assembly_parts::local_compile
