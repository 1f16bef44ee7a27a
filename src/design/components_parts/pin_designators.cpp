#include "design/components_parts/pin_designators.hpp"

#include <limits>
#include <new>

#include "design/components_parts/body_evidence.hpp"
#include "design/components_parts/managed_pins.hpp"

namespace norvex::design::components_parts {
namespace {

constexpr std::string_view kAssemblyPhase = "compiler_assembly";

DesignResult<std::int64_t> as_count(std::uint64_t count) {
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invariant_failed(kAssemblyPhase, "compiled count is outside Int64"));
  }
  return static_cast<std::int64_t>(count);
}

}  // namespace

DesignResult<ComponentPinCounts> project_component_pin_counts(const ComponentPinDefinition& definition,
                                                              std::span<const ComponentPinPart> parts,
                                                              const project::DesignLimits& limits,
                                                              std::uint64_t retained_signal_bytes,
                                                              ComponentDuplicatePinIds& duplicates) {
  std::uint64_t all_pins = 0;
  if (definition.declared_all_pin_count >= 1) {
    all_pins = static_cast<std::uint64_t>(definition.declared_all_pin_count);
  } else {
    if (definition.raw_pins.size() > limits.component_body_evidence) {
      return std::unexpected(limit_exceeded(kComponentsPhase, "component_body_evidence", definition.raw_pins.size(),
                                            limits.component_body_evidence));
    }
    std::unordered_set<std::string_view, StringHash, std::equal_to<>> designators;
    try {
      designators.reserve(definition.raw_pins.size());
      for (const ComponentRawPin& pin : definition.raw_pins) {
        if (pin.owner_part_display_mode == definition.current_display_mode) designators.insert(pin.designator);
      }
    } catch (const std::bad_alloc&) {
      return std::unexpected(
          allocation_failed(kComponentsPhase, "component_pin_designators", definition.raw_pins.size()));
    }
    all_pins = designators.size();
  }
  auto evidence = build_component_body_evidence(parts, limits, retained_signal_bytes);
  if (!evidence) return std::unexpected(std::move(evidence.error()));
  auto pin_count = as_count(evidence->pins.size());
  if (!pin_count) return std::unexpected(std::move(pin_count.error()));
  auto all_pin_count = as_count(all_pins != 0 ? all_pins : evidence->pins.size());
  if (!all_pin_count) return std::unexpected(std::move(all_pin_count.error()));
  try {
    duplicates.reserve(duplicates.size() + evidence->duplicate_sources.size());
  } catch (const std::bad_alloc&) {
    return std::unexpected(
        allocation_failed(kAssemblyPhase, "component_duplicate_pin_sources", evidence->duplicate_sources.size()));
  }
  for (const DuplicatePinSource& source : evidence->duplicate_sources) {
    try {
      duplicates[source.physical_document].insert(source.source_ordinal);
    } catch (const std::bad_alloc&) {
      return std::unexpected(allocation_failed(kAssemblyPhase, "component_duplicate_pin_ids", 1));
    }
  }
  return ComponentPinCounts{*pin_count, *all_pin_count};
}

}  // namespace norvex::design::components_parts
