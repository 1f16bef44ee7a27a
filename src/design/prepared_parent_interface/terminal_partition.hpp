#pragma once

#include <compare>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace norvex::design::prepared_parent_interface {

// What the terminal partition of a prepared design tells about its hardware: where each
// component body lies and which source object it is, and which component pins every net joins.
// The stable identities of the prepared design are built from this and from the sources alone.

// One body of a component: its component key, the physical document holding it and the source
// key of the body (empty when the body has none).
struct ComponentBodySource {
  std::string component;
  std::string occurrence;
  std::string body_source;
  bool operator==(const ComponentBodySource&) const = default;
};

// A hardware pin: the component key and the pin's hardware designation, ordered by the first,
// then the second, each by bytes.
struct TerminalKey {
  std::string component_key;
  std::string pin;
  auto operator<=>(const TerminalKey&) const = default;
  bool operator==(const TerminalKey&) const = default;
};

struct PreparedTerminalPartition {
  std::vector<ComponentBodySource> component_bodies;
  // Net key to the pins it joins.
  std::map<std::string, std::set<TerminalKey>, std::less<>> net_terminals;
  // The components whose source the partition could not find.
  std::set<std::string, std::less<>> unavailable_components;
  // Why parts of the design have no partition, in the order found; they come before the gaps of
  // the identities.
  std::vector<std::string> coverage_gaps;
  bool operator==(const PreparedTerminalPartition&) const = default;
};

}  // namespace norvex::design::prepared_parent_interface
