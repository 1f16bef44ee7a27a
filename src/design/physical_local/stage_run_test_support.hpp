#pragma once

#include <cstdint>
#include <vector>

#include "design/compiled_net/compiled_net.hpp"
#include "design/logical_hierarchy/logical_records.hpp"
#include "design/physical_hierarchy/physical_records.hpp"
#include "design/physical_local/harness_repeats.hpp"
#include "design/physical_local/occurrence_context.hpp"
#include "design/physical_local/stage_preparation.hpp"

namespace norvex::design::physical_local::testing {

// What the compile hands the physical-local stage, for tests and benchmarks that run the stage
// as the compile runs it.
struct StageInputs {
  logical_hierarchy::LogicalHierarchy logical;
  physical_hierarchy::PhysicalHierarchy physical;
  std::vector<PhysicalComponentBinding> bindings;
  std::vector<HarnessRepeatBinding> repeats;
  PhysicalLocalOptions options;
  std::vector<compiled_net::CompiledNet> logical_nets;
  std::vector<std::uint64_t> net_documents;  // the logical document of each net
};

struct StageResult {
  std::vector<compiled_net::CompiledNet> nets;
  std::uint64_t generated_string_bytes = 0;
  std::uint64_t candidate_tests = 0;
};

// The stage in the compile's order: the checks and indexes before the first net, then every
// logical net in each occurrence of its document, in occurrence order.
DesignResult<StageResult> run_physical_local_stage(const StageInputs& inputs, const project::DesignLimits& limits);

// A top document placing one child document as `channels` channels CH1...; the child has `nets`
// logical nets of `pins` pins each (components bound in every channel to R<n>_<channel>), and
// its first net also a harness entry bound to the Repeat values 3 and 4 in every channel.
DesignResult<StageInputs> channel_design(std::uint64_t channels, std::uint64_t nets, std::uint64_t pins);

}  // namespace norvex::design::physical_local::testing
