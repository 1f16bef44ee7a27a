#pragma once

// For every net of a board, the classes and differential pairs that take it in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design_review/documents/record_members.hpp"

namespace norvex::design_review::documents {

enum class PairPolarity : std::uint8_t { Positive, Negative };
inline constexpr std::string_view kPairPolarityNames[] = {"positive", "negative"};

struct DifferentialPairMembership {
  std::string name;
  PairPolarity polarity = PairPolarity::Positive;
  bool operator==(const DifferentialPairMembership&) const = default;
};

struct NetMembership {
  std::string net;
  std::optional<std::string> unique_id;
  std::vector<std::string> net_classes;
  std::vector<DifferentialPairMembership> differential_pairs;
  std::vector<std::string> differential_pair_classes;
  bool operator==(const NetMembership&) const = default;
};

template <>
struct RecordTable<DifferentialPairMembership> {
  static constexpr std::string_view name = "DifferentialPairMembership";
  static constexpr auto members = std::tuple{
      required("name", &DifferentialPairMembership::name),
      required("polarity", &DifferentialPairMembership::polarity),
  };
};

template <>
struct RecordTable<NetMembership> {
  static constexpr std::string_view name = "NetMembership";
  static constexpr auto members = std::tuple{
      required("net", &NetMembership::net),
      nullable("unique_id", &NetMembership::unique_id),
      required("net_classes", &NetMembership::net_classes),
      required("differential_pairs", &NetMembership::differential_pairs),
      required("differential_pair_classes", &NetMembership::differential_pair_classes),
  };
};

}  // namespace norvex::design_review::documents

namespace norvex::core::json_read {

template <>
struct JsonEnum<design_review::documents::PairPolarity> {
  static constexpr std::span<const std::string_view> names = design_review::documents::kPairPolarityNames;
};

}  // namespace norvex::core::json_read
