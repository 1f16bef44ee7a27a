/*
 * Takes the leading ASCII letters of a designator, upper-cases them and looks the whole run up in
 * a fixed table to find the class of the part. The class is kept as an optional, and its written
 * name comes from a second table indexed by the enum value.
 */
#include "design/internal/netlist/component_prefix.hpp"

#include <array>
#include <limits>

#include "core/unicode_text.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::netlist {

namespace {

struct PrefixEntry {
  std::string_view prefix;
  ComponentPrefixClass cls;
};

// The prefixes are upper case, to match the upper-cased run, and no prefix stands twice, so the
// search below can run to the end without a later entry replacing a match.
constexpr std::array<PrefixEntry, 23> kPrefixTable = {{
    {"R", ComponentPrefixClass::Passive2Pin},   {"C", ComponentPrefixClass::Passive2Pin},
    {"L", ComponentPrefixClass::Passive2Pin},   {"D", ComponentPrefixClass::Passive2Pin},
    {"LED", ComponentPrefixClass::Passive2Pin}, {"U", ComponentPrefixClass::Ic},
    {"IC", ComponentPrefixClass::Ic},           {"J", ComponentPrefixClass::Connector},
    {"P", ComponentPrefixClass::Connector},     {"CON", ComponentPrefixClass::Connector},
    {"Q", ComponentPrefixClass::Transistor},    {"T", ComponentPrefixClass::Transformer},
    {"TR", ComponentPrefixClass::Transformer},  {"Y", ComponentPrefixClass::Crystal},
    {"X", ComponentPrefixClass::Crystal},       {"F", ComponentPrefixClass::Fuse},
    {"S", ComponentPrefixClass::Switch},        {"SW", ComponentPrefixClass::Switch},
    {"K", ComponentPrefixClass::Relay},         {"RY", ComponentPrefixClass::Relay},
    {"TP", ComponentPrefixClass::TestPoint},    {"FID", ComponentPrefixClass::Fiducial},
    {"MH", ComponentPrefixClass::MountingHole},
}};

// In the order of ComponentPrefixClass, whose value is the index here; a class added to the enum
// needs its name at the same place.
constexpr std::array<std::string_view, 12> kClassNames = {
    "passive_2pin", "ic", "connector", "transistor", "transformer", "crystal",
    "fuse",         "switch", "relay", "test_point", "fiducial",   "mounting_hole"};

}  // namespace

std::string_view component_prefix_class_name(std::optional<ComponentPrefixClass> cls) {
  if (!cls) return "unknown";
  const auto index = static_cast<std::size_t>(*cls);
  return index < kClassNames.size() ? kClassNames[index] : "unknown";
}

DesignResult<ComponentPrefixInfo> classify_component_prefix(std::string_view designator, std::uint64_t pin_count) {
  // Stops at the first byte that is no ASCII letter: U1A gives length 1, 1R5 gives 0 and so an
  // empty prefix without a class.
  std::size_t length = 0;
  while (length < designator.size() && core::is_ascii_letter(designator[length])) ++length;
  ComponentPrefixInfo info;
  if (!platform::try_reserve(info.prefix, length)) {
    return std::unexpected(allocation_failed("netlist_model", "component_prefix", length));
  }
  // Lower-case ASCII letters lie 32 above their capitals, so r (114) becomes R (82).
  for (char c : designator.substr(0, length)) info.prefix.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  for (const PrefixEntry& entry : kPrefixTable) {
    if (entry.prefix == info.prefix) info.cls = entry.cls;
  }
  // Checked before the cast, which would turn a count of 2^63 into a negative number.
  if (pin_count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(arithmetic_overflow("netlist_model", "component_pin_count", "usize_to_i64"));
  }
  info.pin_count = static_cast<std::int64_t>(pin_count);
  return info;
}

}  // namespace norvex::design::internal::netlist
