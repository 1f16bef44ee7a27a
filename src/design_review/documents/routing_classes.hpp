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

template <>
struct RecordTable<NetClass> {
  static constexpr std::string_view name = "NetClass";
  static constexpr auto members = std::tuple{
      required("name", &NetClass::name),
      nullable("unique_id", &NetClass::unique_id),
      required("enabled", &NetClass::enabled),
      required("stored_members", &NetClass::stored_members),
      required("resolved_nets", &NetClass::resolved_nets),
      required("unresolved_members", &NetClass::unresolved_members),
  };
};

template <>
struct RecordTable<DifferentialPair> {
  static constexpr std::string_view name = "DifferentialPair";
  static constexpr auto members = std::tuple{
      required("name", &DifferentialPair::name),
      nullable("unique_id", &DifferentialPair::unique_id),
      required("positive_net", &DifferentialPair::positive_net),
      required("negative_net", &DifferentialPair::negative_net),
      required("stored_classes", &DifferentialPair::stored_classes),
  };
};

template <>
struct RecordTable<DifferentialPairClass> {
  static constexpr std::string_view name = "DifferentialPairClass";
  static constexpr auto members = std::tuple{
      required("name", &DifferentialPairClass::name),
      nullable("unique_id", &DifferentialPairClass::unique_id),
      required("enabled", &DifferentialPairClass::enabled),
      required("stored_members", &DifferentialPairClass::stored_members),
      required("resolved_pairs", &DifferentialPairClass::resolved_pairs),
      required("resolved_nets", &DifferentialPairClass::resolved_nets),
      required("unresolved_members", &DifferentialPairClass::unresolved_members),
  };
};

}  // namespace norvex::design_review::documents
