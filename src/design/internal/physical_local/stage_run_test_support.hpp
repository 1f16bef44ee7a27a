#pragma once

#include <cstdint>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/internal/physical_local/harness_repeats.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"
#include "design/internal/physical_local/stage.hpp"
#include "design/internal/physical_local/stage_preparation.hpp"

namespace norvex::design::internal::physical_local::testing {

// What the compile hands the physical-local stage, for tests and benchmarks that run the stage
// as the compile runs it.
struct StageInputs {
  logical_hierarchy::LogicalHierarchy logical;
  physical_hierarchy::PhysicalHierarchy physical;
  std::vector<PhysicalComponentBinding> bindings;
  PhysicalLocalOptions options;  // the Repeat bindings among them
  std::vector<compiled_net::CompiledNet> logical_nets;
  std::vector<std::uint64_t> net_documents;  // the logical document of each net
};

// The stage over the inputs, as the compile calls it.
DesignResult<PhysicalLocalStageResult> run_stage(const StageInputs& inputs, const project::DesignLimits& limits);

// A top document placing one child document as `channels` channels CH1...; the child has `nets`
// logical nets of `pins` pins each (components bound in every channel to R<n>_<channel>), and
// its first net also a harness entry bound to the Repeat values 3 and 4 in every channel.
DesignResult<StageInputs> channel_design(std::uint64_t channels, std::uint64_t nets, std::uint64_t pins);

}  // namespace norvex::design::internal::physical_local::testing
