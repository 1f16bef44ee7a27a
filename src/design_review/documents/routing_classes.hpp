#pragma once

// The net classes, differential pairs and differential-pair classes of a routing context, as the
// board stores them, with the members that resolved to nets or pairs of the board and those that
// did not.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design_review/documents/record_members.hpp"

namespace norvex::design_review::documents {

struct NetClass {
  std::string name;
  std::optional<std::string> unique_id;  // null when the record has none or an empty one
  bool enabled = true;
  std::vector<std::string> stored_members;
  std::vector<std::string> resolved_nets;
  std::vector<std::string> unresolved_members;
  bool operator==(const NetClass&) const = default;
};

struct DifferentialPair {
  std::string name;
  std::optional<std::string> unique_id;
  std::string positive_net;  // as stored, not resolved
  std::string negative_net;
  std::vector<std::string> stored_classes;
  bool operator==(const DifferentialPair&) const = default;
};

struct DifferentialPairClass {
  std::string name;
  std::optional<std::string> unique_id;
  bool enabled = true;
  std::vector<std::string> stored_members;
  std::vector<std::string> resolved_pairs;
  std::vector<std::string> resolved_nets;
  std::vector<std::string> unresolved_members;
  bool operator==(const DifferentialPairClass&) const = default;
};

constexpr auto describe(RowOf<NetClass>) {
  return row_fields("NetClass",
      field("name", &NetClass::name),
      null_or_kind("unique_id", &NetClass::unique_id),
      field("enabled", &NetClass::enabled),
      field("stored_members", &NetClass::stored_members),
      field("resolved_nets", &NetClass::resolved_nets),
      field("unresolved_members", &NetClass::unresolved_members));
}

constexpr auto describe(RowOf<DifferentialPair>) {
  return row_fields("DifferentialPair",
      field("name", &DifferentialPair::name),
      null_or_kind("unique_id", &DifferentialPair::unique_id),
      field("positive_net", &DifferentialPair::positive_net),
      field("negative_net", &DifferentialPair::negative_net),
      field("stored_classes", &DifferentialPair::stored_classes));
}

constexpr auto describe(RowOf<DifferentialPairClass>) {
  return row_fields("DifferentialPairClass",
      field("name", &DifferentialPairClass::name),
      null_or_kind("unique_id", &DifferentialPairClass::unique_id),
      field("enabled", &DifferentialPairClass::enabled),
      field("stored_members", &DifferentialPairClass::stored_members),
      field("resolved_pairs", &DifferentialPairClass::resolved_pairs),
      field("resolved_nets", &DifferentialPairClass::resolved_nets),
      field("unresolved_members", &DifferentialPairClass::unresolved_members));
}

}  // namespace norvex::design_review::documents
