/*
 * Walks the physical interfaces once, in their given order, building the placed parts of one, then
 * the evidence from those parts, then its interface pins from the evidence. Two totals run across
 * the whole walk, generated-string bytes and pins, and are held against their limits as they grow.
 * The first refusal ends the build with an error and no partial list. The evidence mode changes
 * what is stored, not which checks and charges are made.
 */
#include "design/internal/components_parts/physical_interfaces.hpp"

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/components_parts/body_evidence.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {

namespace {
constexpr std::string_view kInterfacePhase = "compiler_assembly";
}  // namespace

DesignResult<PhysicalInterfaces> build_physical_component_interfaces(
    std::vector<PhysicalComponentInterface> interfaces, const ComponentPinPartSources& sources,
    InterfaceEvidence evidence_kept) {
  const project::DesignLimits& limits = sources.limits;
  if (interfaces.size() > limits.component_body_evidence) {
    return std::unexpected(limit_exceeded(kInterfacePhase, "physical_component_interfaces", interfaces.size(),
                                          limits.component_body_evidence));
  }
  PhysicalInterfaces out;
  // True for Kept and Released alike; they differ only in what is let go at the end of an
  // interface.
  const bool kept = evidence_kept != InterfaceEvidence::Counted;
  if (kept) {
    if (auto reserved = reserve_items(out.physical_component_interfaces, std::max<std::uint64_t>(interfaces.size(), 4),
                                      kInterfacePhase, "physical_component_interfaces", interfaces.size());
        !reserved) {
      return platform::forward_error(reserved);
    }
  }
  // An alias into the result, so the total reaches the caller even in Counted mode, where the list
  // stays empty.
  std::uint64_t& bytes = out.stage_generated_string_bytes;
  std::uint64_t pin_count = 0;
  for (PhysicalComponentInterface& interface : interfaces) {
    if (core::add_wraps(bytes, interface.metadata_size, &bytes)) {
      return std::unexpected(invariant_failed(kInterfacePhase, "physical interface metadata count overflow"));
    }
    if (bytes > limits.total_generated_string_bytes) {
      return std::unexpected(
          limit_exceeded("compiler", "total_generated_string_bytes", bytes, limits.total_generated_string_bytes));
    }
    PhysicalComponentInterfaceRecord record;
    // Sized before the part list is moved out of the interface below.
    if (auto reserved = reserve_items(record.occupied_parts, interface.parts.size(), kInterfacePhase,
                                      "physical_interface_occupied_parts");
        !reserved) {
      return platform::forward_error(reserved);
    }
    // Starts again at zero for each interface and is handed to its part builds and then to its
    // evidence.
    std::uint64_t retained = 0;
    // The rows go into the record before any part is built because the parts view them. Moving the
    // finished record later hands over the same list buffer, so those views stay good.
    record.part_sources = std::move(interface.parts);
    for (const ComponentSourceRef& source : record.part_sources) {
      auto part = build_component_pin_parts(
          {source.physical_document_id, source.designator, source.logical_document_index, source.component_index},
          sources, retained);
      if (!part) return platform::forward_error(part);
      record.occupied_parts.push_back(std::move(*part));
    }
    // The evidence views texts inside the parts, so the part list must be complete here and its
    // elements must stay where they are.
    auto evidence = build_component_body_evidence(record.occupied_parts, limits, retained);
    if (!evidence) return platform::forward_error(evidence);
    record.body_evidence = std::move(*evidence);
    const std::vector<ManagedPin>& pins = record.body_evidence.pins;
    if (core::add_wraps(pin_count, pins.size(), &pin_count)) {
      return std::unexpected(invariant_failed(kInterfacePhase, "physical interface pin count overflow"));
    }
    // The limit covers the pins of all interfaces together: with a limit of 10, interfaces of 6
    // and 5 pins are refused at the second, with 11 reported.
    if (pin_count > limits.net_items) {
      return std::unexpected(limit_exceeded(kInterfacePhase, "physical_interface_pins", pin_count, limits.net_items));
    }
    if (kept) {
      if (auto reserved = reserve_items(record.interface_pins, pins.size(), kInterfacePhase, "physical_interface_pins");
          !reserved) {
        return platform::forward_error(reserved);
      }
    }
    // A pin text is charged whether or not it is kept; only a kept interface holds its copy.
    const auto copy = [&](std::string& target, std::string_view text, std::string_view resource) -> DesignResult<void> {
      if (text.size() > limits.generated_string_bytes) {
        return std::unexpected(
            limit_exceeded(kInterfacePhase, "generated_string_bytes", text.size(), limits.generated_string_bytes));
      }
      std::uint64_t after = 0;
      if (core::add_wraps(bytes, text.size(), &after)) {
        return std::unexpected(arithmetic_overflow(kInterfacePhase, "total_generated_string_bytes", kCheckedAdd));
      }
      // Reaching the limit exactly is allowed: with 90 bytes charged and a limit of 100, a text of
      // 10 passes and one of 11 is refused.
      if (after > limits.total_generated_string_bytes) {
        return std::unexpected(
            limit_exceeded("compiler", "total_generated_string_bytes", after, limits.total_generated_string_bytes));
      }
      if (kept) {
        auto copied = try_copy_string(text, kInterfacePhase, resource);
        if (!copied) return platform::forward_error(copied);
        target = std::move(*copied);
      }
      // The charge is taken only after the checks and any copy have succeeded.
      bytes = after;
      return {};
    };
    for (const ManagedPin& pin : pins) {
      InterfacePin row;
      // A pin without a net charges nothing and keeps an absent owner net, which stays distinct
      // from a net whose name is empty.
      if (pin.owner_net) {
        if (auto done = copy(row.owner_net.emplace(), *pin.owner_net, "physical_interface_pin_owner_net"); !done) {
          return platform::forward_error(done);
        }
      }
      // Texts are charged in this order, after the owner net, so the order decides which one meets
      // a limit first. The designator is that of the component, not of the pin.
      for (const auto& [target, text, resource] :
           {std::tuple{&row.uid, std::string_view(pin.uid), std::string_view("physical_interface_pin_uid")},
            std::tuple{&row.name, std::string_view(pin.name), std::string_view("physical_interface_pin_name")},
            std::tuple{&row.designator, std::string_view(pin.component_designator),
                       std::string_view("physical_interface_pin_designator")},
            std::tuple{&row.document, std::string_view(pin.physical_document),
                       std::string_view("physical_interface_pin_document")}}) {
        if (auto done = copy(*target, text, resource); !done) return platform::forward_error(done);
      }
      if (kept) record.interface_pins.push_back(std::move(row));
    }
    // In Counted mode the record ends here, while its bytes and pins stay in the totals.
    if (!kept) continue;
    // The interface pins own their texts, so they outlive the parts and evidence they were copied
    // from.
    if (evidence_kept == InterfaceEvidence::Released) {
      // Let go before the next interface is built, so that no more than one interface's parts
      // and evidence stand beside the compile's lists at once.
      platform::release_room(record.occupied_parts);
      platform::release_room(record.body_evidence);
      platform::release_room(record.part_sources);
    }
    out.physical_component_interfaces.push_back(std::move(record));
  }
  return out;
}

}  // namespace norvex::design::internal::components_parts
