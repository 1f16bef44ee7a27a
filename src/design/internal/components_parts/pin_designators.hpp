#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/internal/components_parts/component_pin_part.hpp"
#include "design/internal/components_parts/component_pin_parts.hpp"
#include "design/internal/components_parts/component_rows.hpp"
#include "design/internal/components_parts/component_signal_index.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/budgets.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::components_parts {

// The source ordinals of the duplicate pins dropped from the body evidence, by the physical
// document their records stand in.
using ComponentDuplicatePinIds =
    std::unordered_map<std::string, std::unordered_set<std::uint64_t>, core::StringHash, std::equal_to<>>;

// What one component definition declares about its pins.
struct ComponentPinDefinition {
  std::span<const ComponentRawPin> raw_pins;
  std::int64_t declared_all_pin_count = 0;  // below 1: not declared
  std::int64_t current_display_mode = 0;
};

struct ComponentPinCounts {
  std::int64_t pin_count = 0;
  std::int64_t all_pin_count = 0;
};

// The pin counts of one component occurrence from its body evidence: the evidence pins, and the
// declared count of all pins or else the distinct designators of the definition's pins in its
// display mode (the pin count when there are none). The evidence's duplicate sources are added
// to `duplicates`.
DesignResult<ComponentPinCounts> project_component_pin_counts(const ComponentPinDefinition& definition,
                                                              std::span<const ComponentPinPart> parts,
                                                              const project::DesignLimits& limits,
                                                              std::uint64_t retained_signal_bytes,
                                                              ComponentDuplicatePinIds& duplicates);

// What the pin designators of a compile read: the nets and groups the placed pins find their
// signals through, every component with its placed parts and the row it fills, the sheets
// that hold the definitions.
struct ComponentPinDesignatorInput {
  ComponentSignalInput signals;
  const ComponentSignalGroups* groups = nullptr;
  std::span<const CollapsedComponentPinRow> components;
  const std::vector<assembly_parts::sources::SheetInput>& sheet_inputs;
  const std::vector<logical_hierarchy::LogicalDocument>& logical_documents;
  const project::DesignLimits& limits;
};

// Every component's placed parts and body evidence, from which its row gets its pin counts;
// the duplicate pins the evidence dropped are returned by physical document. Each component's
// pin signal texts are charged on their own.
DesignResult<ComponentDuplicatePinIds> project_component_pin_designators(const ComponentPinDesignatorInput& input,
                                                                         std::span<ComponentPartRow> rows);
// The same on the signal tables and the pin index the caller built, from the input's signals and
// groups and from its sheets, for a caller that hands them on to the steps after.
DesignResult<ComponentDuplicatePinIds> project_component_pin_designators(const ComponentPinDesignatorInput& input,
                                                                         const ComponentSignalIndexes& signals,
                                                                         const ComponentPinIndex& pins,
                                                                         std::span<ComponentPartRow> rows);

}  // namespace norvex::design::internal::components_parts
