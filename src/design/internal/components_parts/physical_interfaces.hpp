#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/components_parts/component_pin_parts.hpp"
#include "design/internal/components_parts/component_rows.hpp"
#include "design/internal/components_parts/managed_pin.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::components_parts {

// Every physical component interface of a compile with its placed parts and their pins, its body
// evidence and its interface pins. The parts and evidence view the sheets, documents and nets
// they were built from (see component_pin_part.hpp); each interface pin has its own copies of the
// texts that identify it.

struct InterfacePin {
  std::optional<std::string> owner_net;
  std::string uid;
  std::string name;
  std::string designator;
  std::string document;
  bool operator==(const InterfacePin&) const = default;
};

struct PhysicalComponentInterfaceRecord {
  ComponentBodyEvidence body_evidence;
  std::vector<ComponentPinPart> occupied_parts;
  // The rows that place the parts, which the parts view.
  std::vector<ComponentSourceRef> part_sources;
  std::vector<InterfacePin> interface_pins;
};

struct PhysicalInterfaces {
  std::vector<PhysicalComponentInterfaceRecord> physical_component_interfaces;
  // The generated-string bytes of the interfaces: their recorded texts and every pin text.
  std::uint64_t stage_generated_string_bytes = 0;
};

// Whether the interfaces keep their parts, part sources and evidence once their pins are made,
// or let them go as each interface is done, for a caller that reads only the pins; or are only
// checked and charged, for a caller that reads none of them: the same refusals in the same order
// and the same bytes, with no interface kept.
enum class InterfaceEvidence { Kept, Released, Counted };

DesignResult<PhysicalInterfaces> build_physical_component_interfaces(
    std::vector<PhysicalComponentInterface> interfaces, const ComponentPinPartSources& sources,
    InterfaceEvidence evidence = InterfaceEvidence::Kept);

}  // namespace norvex::design::internal::components_parts
