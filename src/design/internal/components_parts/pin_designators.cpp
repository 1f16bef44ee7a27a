/*
 * Works out two numbers for a component, the pins left in its body evidence and the count of all
 * its pins, and writes them to the row the component names. The second number comes from the
 * definition, with the evidence as a fallback. Pins dropped as duplicates are gathered on the way,
 * by physical document, into one table for all components. The component's definition is charged
 * first, then its parts are built, then the counts are taken, and the first error stops the run.
 */
#include "design/internal/components_parts/pin_designators.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "design/internal/budget.hpp"
#include "design/internal/components_parts/body_evidence.hpp"
#include "design/internal/components_parts/component_pin_parts.hpp"
#include "design/internal/components_parts/managed_pins.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {
namespace {

constexpr std::string_view kAssemblyPhase = "compiler_assembly";

// Counts are unsigned while they are summed but signed in the result. The largest value let
// through is 2^63 - 1; a larger one would turn negative in the cast, so it is an error instead.
DesignResult<std::int64_t> as_count(std::uint64_t count) {
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invariant_failed(kAssemblyPhase, "compiled count is outside Int64"));
  }
  return static_cast<std::int64_t>(count);
}

// The declared count of all pins, or else the distinct designators of the pins in the current
// display mode; read from the definition's own pins or from copies of them alike.
template <class Pin>
DesignResult<std::uint64_t> all_pins_of(std::span<const Pin> raw_pins, std::int64_t declared,
                                        std::int64_t display_mode, const project::DesignLimits& limits) {
  // A declared count of 1 or more is taken as it is, without looking at the pins. Zero or a
  // negative number means none was declared, and the pins are counted.
  if (declared >= 1) return static_cast<std::uint64_t>(declared);
  if (raw_pins.size() > limits.component_body_evidence) {
    return std::unexpected(limit_exceeded(kComponentsPhase, "component_body_evidence", raw_pins.size(),
                                          limits.component_body_evidence));
  }
  // Counted as a sorted list of views: one allocation for the component, not a node per pin.
  std::vector<std::string_view> designators;
  if (!platform::try_allocating([&] {
    designators.reserve(raw_pins.size());
    for (const Pin& pin : raw_pins) {
      // Pins of other display modes are passed over, so a pin drawn once per mode is not counted
      // again for each. The views point into the pins' own texts and do not outlive this call.
      if (pin.owner_part_display_mode == display_mode) designators.emplace_back(pin.designator);
    }
  })) {
    return std::unexpected(allocation_failed(kComponentsPhase, "component_pin_designators", raw_pins.size()));
  }
  // std::unique drops only neighbours that are equal, so the list has to be sorted first.
  // Designators 2, 1, 2 become 1, 2, 2 and count as 2. With no pin in the current mode the result
  // is 0, which the caller reads as no count.
  std::sort(designators.begin(), designators.end());
  return static_cast<std::uint64_t>(std::unique(designators.begin(), designators.end()) - designators.begin());
}

// Turns the parts into evidence and takes both counts from it, adding the dropped pins to the
// caller's table. A failure part of the way leaves the entries already added in that table.
DesignResult<ComponentPinCounts> counts_from_evidence(std::uint64_t all_pins, std::span<const ComponentPinPart> parts,
                                                      const project::DesignLimits& limits,
                                                      std::uint64_t retained_signal_bytes,
                                                      ComponentDuplicatePinIds& duplicates) {
  auto evidence = build_component_body_evidence(parts, limits, retained_signal_bytes);
  if (!evidence) return platform::forward_error(evidence);
  auto pin_count = as_count(evidence->pins.size());
  if (!pin_count) return platform::forward_error(pin_count);
  // Zero means the definition gave no count, so the evidence stands in for it. With 8 evidence
  // pins, a definition count of 0 gives 8 and 8, while a count of 5 gives 8 and 5: the larger is
  // not chosen.
  auto all_pin_count = as_count(all_pins != 0 ? all_pins : evidence->pins.size());
  if (!all_pin_count) return platform::forward_error(all_pin_count);
  // Most components drop no pin, and a table asked for no more room than it has is left as it is.
  if (!evidence->duplicate_sources.empty() && !platform::try_allocating([&] {
    // Room for the worst case, in which each dropped pin stands in a document the table does not
    // hold yet.
    duplicates.reserve(duplicates.size() + evidence->duplicate_sources.size());
  })) {
    return std::unexpected(
        allocation_failed(kAssemblyPhase, "component_duplicate_pin_sources", evidence->duplicate_sources.size()));
  }
  for (const DuplicatePinSource& source : evidence->duplicate_sources) {
    if (!platform::try_allocating([&] {
      // Looked up by view first, so a text is allocated only for a new document. The key is an own
      // copy because the evidence and the parts it views are gone before the table is used up. Two
      // pins dropped from one document, with ordinals 7 and 9, share one entry.
      auto found = duplicates.find(source.physical_document);
      if (found == duplicates.end()) found = duplicates.try_emplace(std::string(source.physical_document)).first;
      found->second.insert(source.source_ordinal);
    })) {
      return std::unexpected(allocation_failed(kAssemblyPhase, "component_duplicate_pin_ids", 1));
    }
  }
  return ComponentPinCounts{*pin_count, *all_pin_count};
}

}  // namespace

// For a caller that already holds a definition and its parts: the bytes retained so far are passed
// in, and the table of duplicates may carry entries from earlier components.
DesignResult<ComponentPinCounts> project_component_pin_counts(const ComponentPinDefinition& definition,
                                                              std::span<const ComponentPinPart> parts,
                                                              const project::DesignLimits& limits,
                                                              std::uint64_t retained_signal_bytes,
                                                              ComponentDuplicatePinIds& duplicates) {
  auto all_pins = all_pins_of(definition.raw_pins, definition.declared_all_pin_count, definition.current_display_mode,
                              limits);
  if (!all_pins) return platform::forward_error(all_pins);
  return counts_from_evidence(*all_pins, parts, limits, retained_signal_bytes, duplicates);
}

// Builds the signal and pin indexes for this one call. They can end with it, since the returned
// table owns its document names.
DesignResult<ComponentDuplicatePinIds> project_component_pin_designators(const ComponentPinDesignatorInput& input,
                                                                         std::span<ComponentPartRow> rows) {
  auto signals = index_component_flat_signals(input.signals, input.groups);
  if (!signals) return platform::forward_error(signals);
  auto pins = ComponentPinIndex::build(input.sheet_inputs);
  if (!pins) return platform::forward_error(pins);
  return project_component_pin_designators(input, *signals, *pins, rows);
}

// Rows are written as the components are done, so after an error the rows of earlier components
// already hold their new counts.
DesignResult<ComponentDuplicatePinIds> project_component_pin_designators(const ComponentPinDesignatorInput& input,
                                                                         const ComponentSignalIndexes& signals,
                                                                         const ComponentPinIndex& pins,
                                                                         std::span<ComponentPartRow> rows) {
  const project::DesignLimits& limits = input.limits;
  const ComponentPinPartSources sources{input.sheet_inputs, input.logical_documents, signals, limits, pins};
  // The part a source names must exist before its pins are read.
  const auto definition_of = [&](const ComponentSourceRef& source) -> DesignResult<const local_scalar::LocalComponent*> {
    // Both indexes count from zero, so an index equal to the size is already outside. The pointer
    // returned reaches into the input's sheets and is good as long as they are.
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
    // The primary source supplies the definition, whose pins give the count of all pins; the full
    // source list below supplies the placed parts.
    auto definition = definition_of(component.primary_source);
    if (!definition) return platform::forward_error(definition);
    // The definition's pins are only counted: read in place, charged as their copies were.
    std::uint64_t retained = 0;
    for (const local_scalar::RawPin& raw : (*definition)->raw_pins) {
      if (auto charged = charge_raw_pin_fields(raw, retained, limits.generated_string_bytes,
                                               limits.total_generated_string_bytes);
          !charged) {
        return platform::forward_error(charged);
      }
    }
    std::vector<ComponentPinPart> parts;
    if (auto reserved = reserve_items(parts, component.sources.size(), kAssemblyPhase, "component_occupied_parts");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const ComponentSourceRef& source : component.sources) {
      // The result is used only as a check. Made before the part is built, it reports an absent
      // sheet or component with this step's own message.
      if (auto placed = definition_of(source); !placed) return platform::forward_error(placed);
      auto part = build_component_pin_parts(
          {source.physical_document_id, source.designator, source.logical_document_index, source.component_index},
          sources, retained);
      if (!part) return platform::forward_error(part);
      parts.push_back(std::move(*part));
    }
    auto all_pins = all_pins_of(std::span<const local_scalar::RawPin>((*definition)->raw_pins),
                                (*definition)->all_pin_count, (*definition)->display_mode, limits);
    if (!all_pins) return platform::forward_error(all_pins);
    // Takes the bytes retained by this component alone, as the counter starts again with the next
    // one.
    auto counts = counts_from_evidence(*all_pins, parts, limits, retained, duplicates);
    if (!counts) return platform::forward_error(counts);
    // The row is found by the index the component carries, not by its place in the list, so
    // components may come in any order and rows that none of them names keep their counts.
    if (component.collapsed_row >= rows.size()) {
      return std::unexpected(invariant_failed(kAssemblyPhase, "component pin projection row is absent"));
    }
    rows[component.collapsed_row].pin_count = counts->pin_count;
    rows[component.collapsed_row].all_pin_count = counts->all_pin_count;
  }
  return duplicates;
}

}  // namespace norvex::design::internal::components_parts
