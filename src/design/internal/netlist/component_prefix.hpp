#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/errors.hpp"

namespace norvex::design::internal::netlist {

// The kind of part a designator names by its leading letters (R in R12, LED in LED3), as the
// design product lists it for each component.
enum class ComponentPrefixClass : std::uint8_t {
  Passive2Pin,
  Ic,
  Connector,
  Transistor,
  Transformer,
  Crystal,
  Fuse,
  Switch,
  Relay,
  TestPoint,
  Fiducial,
  MountingHole,
};

// The name written for a class ("passive_2pin" ... "mounting_hole"), "unknown" for none.
std::string_view component_prefix_class_name(std::optional<ComponentPrefixClass> cls);

struct ComponentPrefixInfo {
  std::string prefix;  // the leading ASCII letters, upper-cased; may be empty
  std::int64_t pin_count = 0;
  std::optional<ComponentPrefixClass> cls;
};

// Classifies a designator by its whole leading run of ASCII letters: CONN1 has the prefix CONN
// and no class, CON1 is a connector.
DesignResult<ComponentPrefixInfo> classify_component_prefix(std::string_view designator, std::uint64_t pin_count);

}  // namespace norvex::design::internal::netlist
