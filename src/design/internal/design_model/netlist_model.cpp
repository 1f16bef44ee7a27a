/*
 * Maps netlist pin types to their written names and back through one table, and counts the drawing
 * links of a net's graphical part. The count walks the same list of id vectors that fixes their
 * order, then adds the pins, which are held apart from those vectors.
 */
#include "design/model.hpp"

#include <array>

#include "design/internal/budget.hpp"

namespace norvex::design::internal::compiled_design {

namespace {

// Indexed by the enumerator's value, so the order here must follow NetlistPinType: "OUTPUT" at
// index 2 is the name of the value 2.
constexpr std::array<std::string_view, 9> kPinTypeNames = {
    "INPUT", "IO", "OUTPUT", "OPEN_COLLECTOR", "PASSIVE", "TRISTATE", "OPEN_EMITTER", "POWER", "UNKNOWN"};

}  // namespace

std::string_view netlist_pin_type_name(NetlistPinType type) {
  // The one table that both the counting and the writing pass of the netlist read: a code
  // outside it is written, and counted, as the first.
  const auto index = static_cast<std::size_t>(type);
  return index < kPinTypeNames.size() ? kPinTypeNames[index] : kPinTypeNames.front();
}

NetlistPinType parse_netlist_pin_type(std::string_view text) {
  for (std::size_t i = 0; i < kPinTypeNames.size(); ++i) {
    if (kPinTypeNames[i] == text) return static_cast<NetlistPinType>(i);
  }
  // The match is exact and case-sensitive, so "input" ends here as Passive. "UNKNOWN" does not: it
  // has its own entry at index 8.
  return NetlistPinType::Passive;
}

// The pointers borrow from the argument, which must outlive the array.
std::array<const std::vector<std::string>*, 6> graphical_id_lists(const NetlistGraphical& graphical) {
  return {&graphical.wires, &graphical.junctions, &graphical.labels,
          &graphical.power_ports, &graphical.ports, &graphical.sheet_entries};
}

DesignResult<std::uint64_t> count_graphical_links(const NetlistGraphical& graphical, std::string_view phase) {
  std::uint64_t links = 0;
  for (const std::vector<std::string>* ids : graphical_id_lists(graphical)) {
    // Each sum is checked, so a total past 64 bits returns an error naming the phase instead of
    // wrapping.
    if (auto added = add_checked(links, ids->size(), phase, "graphical_artifact_links"); !added) {
      return platform::forward_error(added);
    }
  }
  if (auto added = add_checked(links, graphical.pins.size(), phase, "graphical_artifact_links"); !added) {
    return platform::forward_error(added);
  }
  return links;
}

}  // namespace norvex::design::internal::compiled_design
