#include "design/local_aggregate/compiler_parts/compile_state.hpp"

namespace norvex::design::local_aggregate {
namespace {

// The running counts of the stage overflow as one resource.
RunningCount counted(std::string_view resource, std::uint64_t limit) {
  return RunningCount{.rule = {.phase = kLocalAggregatePhase,
                               .resource = resource,
                               .overflow_resource = "aggregate_expansion",
                               .limit = limit}};
}

}  // namespace

AggregateCompileState::AggregateCompileState(const project::DesignLimits& limits)
    : limits(limits),
      total_cross_references(counted("total_cross_references", limits.total_cross_references)),
      name_resolution_candidate_tests(counted("name_resolution_candidate_tests", limits.name_resolution_candidate_tests)),
      total_generated_string_bytes(counted("total_generated_string_bytes", limits.total_generated_string_bytes)),
      total_bus_member_expansions(counted("total_bus_member_expansions", limits.total_bus_member_expansions)),
      total_harness_member_expansions(counted("total_harness_member_expansions", limits.total_harness_member_expansions)),
      compiled_nets(counted("compiled_nets", limits.compiled_nets)),
      endpoints(counted("endpoints", limits.endpoints)) {}

}  // namespace norvex::design::local_aggregate
