#pragma once

// The answer of a system-net inspection: which board nets the System joins into each system
// net, how many connector pins are bound exactly, and what keeps the picture from complete.
// Built once by build_system_net_inspection, then only read by the report and the command.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace norvex::system_nets {

struct ChildNetMembership {
  std::string board_instance;  // "designator / board" or the board's stem alone
  std::string compiled_net;    // empty for a nameless child net
  std::uint64_t pins = 0;      // distinct (instance path, terminal) pairs the child net reaches
};

struct SystemNetPartition {
  std::vector<std::string> names;  // each once, first occurrence first
  std::vector<ChildNetMembership> memberships;
};

struct ReviewGroupKey {
  std::string connector_key;
  std::string label;
  std::string issue;
  auto operator<=>(const ReviewGroupKey& other) const {
    return std::tie(connector_key, label, issue) <=> std::tie(other.connector_key, other.label, other.issue);
  }
  bool operator==(const ReviewGroupKey&) const = default;
};

// The pin keys of the System's intermediary pins (connection pins that join no board).
using IntermediaryPinSet = std::set<std::string, std::less<>>;

struct SystemNetInspection {
  std::vector<SystemNetPartition> partitions;
  std::uint64_t board_instance_count = 0;
  std::uint64_t exact_binding_count = 0;
  std::uint64_t endpoint_pin_count = 0;
  std::uint64_t intermediary_pin_count = 0;
  std::map<ReviewGroupKey, std::uint64_t> review_groups;
  std::map<std::string, std::uint64_t, std::less<>> coverage_diagnostics;
  // Whether the System source inventory would be admitted for a refactor.
  bool sources_admitted = false;
  bool complete = false;
};

// The issue texts of both JSON documents: "{} ({} occurrences)" per coverage diagnostic, then
// "{}: {} ({} pins)" per review group, each in its map's order.
std::vector<std::string> format_inspection_issues(const SystemNetInspection& inspection);

}  // namespace norvex::system_nets
