/*
 * Works out two pin counts for each collapsed component and writes them into that component's row.
 * Signal indexes and a pin index are built once; then, for each component, the symbol pins of its
 * primary source are read, its placed parts are built, and both feed the count step. Sources of
 * duplicate pins gather across all components in one map keyed by physical document, which is the
 * return value. The first error ends the run.
 */
#include "design/components_parts/pin_designators.hpp"

#include <limits>
#include <new>

#include "design/budget.hpp"
#include "design/components_parts/body_evidence.hpp"
#include "design/components_parts/component_pin_parts.hpp"
#include "design/components_parts/managed_pins.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::components_parts {
namespace {

constexpr std::string_view kAssemblyPhase = "compiler_assembly";

// Counts are unsigned while being gathered but stored as Int64; a value of 2^63 or more fails here
// instead of turning negative.
DesignResult<std::int64_t> as_count(std::uint64_t count) {
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invariant_failed(kAssemblyPhase, "compiled count is outside Int64"));
  }
  return static_cast<std::int64_t>(count);
}

}  // namespace

// The pin count comes from the evidence of the placed parts, the all-pin count from the symbol
// definition where possible. The two are not reconciled: a declared count of 2 with 5 evidence
// pins gives 5 and 2. New duplicates are added to what the map already holds.
DesignResult<ComponentPinCounts> project_component_pin_counts(const ComponentPinDefinition& definition,
                                                              std::span<const ComponentPinPart> parts,
                                                              const project::DesignLimits& limits,
                                                              std::uint64_t retained_signal_bytes,
                                                              ComponentDuplicatePinIds& duplicates) {
  std::uint64_t all_pins = 0;
  // A declared count of 1 or more is taken as it stands, without looking at the symbol's pins;
  // zero or a negative count means the pins must be counted.
  if (definition.declared_all_pin_count >= 1) {
    all_pins = static_cast<std::uint64_t>(definition.declared_all_pin_count);
  } else {
    if (definition.raw_pins.size() > limits.component_body_evidence) {
      return std::unexpected(limit_exceeded(kComponentsPhase, "component_body_evidence", definition.raw_pins.size(),
                                            limits.component_body_evidence));
    }
    // Distinct designators are counted, not pins. With pins "1", "2", "2" in the current display
    // mode and "3" in another, the result is 2. The set holds views into the definition's pins,
    // which outlive it.
    std::unordered_set<std::string_view, StringHash, std::equal_to<>> designators;
    if (!platform::try_allocating([&] {
      designators.reserve(definition.raw_pins.size());
      for (const ComponentRawPin& pin : definition.raw_pins) {
        if (pin.owner_part_display_mode == definition.current_display_mode) designators.insert(pin.designator);
      }
    })) {
      return std::unexpected(
          allocation_failed(kComponentsPhase, "component_pin_designators", definition.raw_pins.size()));
    }
    all_pins = designators.size();
  }
  auto evidence = build_component_body_evidence(parts, limits, retained_signal_bytes);
  if (!evidence) return platform::forward_error(evidence);
  auto pin_count = as_count(evidence->pins.size());
  if (!pin_count) return platform::forward_error(pin_count);
  // Zero here means that nothing was declared and no symbol pin matched the display mode, so the
  // evidence count stands in for it.
  auto all_pin_count = as_count(all_pins != 0 ? all_pins : evidence->pins.size());
  if (!all_pin_count) return platform::forward_error(all_pin_count);
  if (!platform::try_allocating([&] {
    // The number of duplicate sources is an upper bound on the new keys, since several sources may
    // share one document.
    duplicates.reserve(duplicates.size() + evidence->duplicate_sources.size());
  })) {
    return std::unexpected(
        allocation_failed(kAssemblyPhase, "component_duplicate_pin_sources", evidence->duplicate_sources.size()));
  }
  for (const DuplicatePinSource& source : evidence->duplicate_sources) {
    if (!platform::try_allocating([&] {
      duplicates[source.physical_document].insert(source.source_ordinal);
    })) {
      return std::unexpected(allocation_failed(kAssemblyPhase, "component_duplicate_pin_ids", 1));
    }
  }
  return ComponentPinCounts{*pin_count, *all_pin_count};
}

// Rows are updated as each component finishes, so after an error the earlier rows already carry
// their new counts. The signal indexes hold views into the input, which must stay unchanged until
// this returns.
DesignResult<ComponentDuplicatePinIds> project_component_pin_designators(const ComponentPinDesignatorInput& input,
                                                                         std::span<ComponentPartRow> rows) {
  auto signals = index_component_flat_signals(input.signals, input.groups);
  if (!signals) return platform::forward_error(signals);
  const project::DesignLimits& limits = input.limits;
  auto pins = ComponentPinIndex::build(input.sheet_inputs);
  if (!pins) return platform::forward_error(pins);
  const ComponentPinPartSources sources{input.sheet_inputs, input.logical_documents, *signals, limits, *pins};
  // The part a source names must exist before its pins are read.
  const auto definition_of = [&](const ComponentSourceRef& source) -> DesignResult<const local_scalar::LocalComponent*> {
    // The document index must be tested first, because the component list tested next is reached
    // through it.
    if (source.logical_document_index >= input.sheet_inputs.size()) {
      return std::unexpected(invariant_failed(kAssemblyPhase, "component pin sheet is absent"));
    }
    const auto& components = input.sheet_inputs[source.logical_document_index].local_scalar_source.components;
    if (source.component_index >= components.size()) {
      return std::unexpected(invariant_failed(kAssemblyPhase, "component pin definition is absent"));
    }
    return &components[source.component_index];
  };
  ComponentDuplicatePinIds duplicates;
  for (const CollapsedComponentPinRow& component : input.components) {
    auto definition = definition_of(component.primary_source);
    if (!definition) return platform::forward_error(definition);
    // Restarts at zero for each component, then runs on through its symbol pins, its placed parts
    // and the evidence step, so the total text limit applies to one component as a whole.
    std::uint64_t retained = 0;
    std::vector<ComponentRawPin> raw_pins;
    if (auto reserved = reserve_items(raw_pins, (*definition)->raw_pins.size(), kAssemblyPhase,
                                      "component_raw_pin_projection");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const local_scalar::RawPin& raw : (*definition)->raw_pins) {
      auto pin = read_raw_pin_fields(raw, retained, limits.generated_string_bytes, limits.total_generated_string_bytes);
      if (!pin) return platform::forward_error(pin);
      raw_pins.push_back(std::move(*pin));
    }
    std::vector<ComponentPinPart> parts;
    if (auto reserved = reserve_items(parts, component.sources.size(), kAssemblyPhase, "component_occupied_parts");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const ComponentSourceRef& source : component.sources) {
      // Only the existence check matters here; the definition itself is not used, since the part
      // builder is given the indexes.
      if (auto placed = definition_of(source); !placed) return platform::forward_error(placed);
      auto part = build_component_pin_parts(
          {source.physical_document_id, source.designator, source.logical_document_index, source.component_index},
          sources, retained);
      if (!part) return platform::forward_error(part);
      parts.push_back(std::move(*part));
    }
    // The declared count and the display mode come from the primary source alone, matching the raw
    // pins read above, while the parts cover all sources of the component.
    auto counts = project_component_pin_counts(
        {raw_pins, (*definition)->all_pin_count, (*definition)->display_mode}, parts, limits, retained, duplicates);
    if (!counts) return platform::forward_error(counts);
    // The row index comes from the input, so it is checked before the unchecked subscripts below.
    // If two components name the same row, the later one's counts remain.
    if (component.collapsed_row >= rows.size()) {
      return std::unexpected(invariant_failed(kAssemblyPhase, "component pin projection row is absent"));
    }
    rows[component.collapsed_row].pin_count = counts->pin_count;
    rows[component.collapsed_row].all_pin_count = counts->all_pin_count;
  }
  return duplicates;
}

}  // namespace norvex::design::components_parts
