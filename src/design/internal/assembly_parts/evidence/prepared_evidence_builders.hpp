#pragma once

#include <vector>

#include "design/internal/assembly_parts/evidence/prepared_source_evidence.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/internal/components_parts/component_rows.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::assembly_parts::evidence {

// The parts of the prepared source evidence, built right after the hierarchy extraction: the
// component bodies under their keys, where the record of every pin sits, the raw repeat value of
// every physical occurrence and the channel index of every document entered through a sheet
// symbol. Every key copied into the bodies and the repeat keys is charged to the evidence's
// retained string count before it is made.

struct PreparedEvidenceInput {
  const components_parts::ComponentPathsResult& components;
  const std::vector<sources::SheetInput>& sheet_inputs;
  const logical_hierarchy::LogicalHierarchy& logical;
  const physical_hierarchy::PhysicalHierarchy& physical;
  const project::DesignLimits& limits;
};

DesignResult<void> prepare_component_bodies(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence);
DesignResult<void> prepare_active_source_pins(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence);
DesignResult<void> prepare_repeat_keys(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence);
// Every physical document that a sheet symbol places gets an entry: the position of its member
// in the symbol's REPEAT range (0 for the first), or no index when the symbol is plain. A top
// document gets none.
DesignResult<void> prepare_channel_indices(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence);

}  // namespace norvex::design::internal::assembly_parts::evidence
