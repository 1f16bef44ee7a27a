#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/budget.hpp"
#include "design/local_aggregate/harness_definition/resolution.hpp"
#include "design/local_aggregate/range/bus_range.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::local_aggregate {

struct AggregateSource;

// The state of the bus and harness compile of one document, made by the compile driver and
// handed, mutable, to every aggregate stage: the ceilings, the document's geometry and compile
// options, the running totals and the net budget, and the counters that number the nets and
// entries the stages create.
struct AggregateCompileState {
  // Every running total starts at 0 under its ceiling of `limits`; the net budget's counts are
  // set by the driver to what the scalar compile left.
  explicit AggregateCompileState(const project::DesignLimits& limits);

  project::DesignLimits limits;
  // Fraction units: 20000 on a sheet whose unit class is 1, 3, 5 or 7, else 0.
  std::int64_t tolerance = 0;
  std::int64_t cell_size = 100;
  bool power_port_names_take_priority = false;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = false;

  RunningCount total_cross_references;
  RunningCount name_resolution_candidate_tests;
  RunningCount total_generated_string_bytes;
  RunningCount total_bus_member_expansions;
  RunningCount total_harness_member_expansions;
  // The net budget: the nets of the document (first the scalar ones) and their endpoints.
  RunningCount compiled_nets;
  RunningCount endpoints;

  // The four counts whose sum numbers the identity of every net the stages create.
  std::uint64_t bus_carrier_sequence = 0;
  std::uint64_t bus_member_sequence = 0;
  std::uint64_t harness_entry_sequence = 0;
  std::uint64_t harness_member_sequence = 0;

  std::uint64_t harness_entry_visits = 0;
  std::uint64_t harness_member_nets_created = 0;
  std::uint64_t harness_stage_net_count = 0;

  const AggregateSource* source = nullptr;
  // In a project compile, the document's identity and the project's resolved definitions.
  std::optional<std::string> document_identity;
  const std::vector<ResolvedHarnessDefinition>* project_definitions = nullptr;

  // How one generated text is charged: generated_string_bytes on its own, then the running
  // total_generated_string_bytes.
  TextCharge generated_text() const {
    return {limits.generated_string_bytes, "generated_string_bytes", "generated_string_bytes"};
  }
};

}  // namespace norvex::design::local_aggregate
