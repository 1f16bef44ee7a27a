/*
 * Plain row types paired with constexpr describe overloads that tie each output name to a member
 * pointer, so the field list lives beside the struct. A net row nests its pair rows by value, and
 * overloads are picked by the RowOf tag.
 */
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
// Names stand in enumerator order: Positive is 0 and matches "positive", so reordering one list
// means reordering the other.
inline constexpr std::string_view kPairPolarityNames[] = {"positive", "negative"};
constexpr const auto& value_names(RowOf<PairPolarity>) { return kPairPolarityNames; }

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
  // Vector order counts: net_classes {"A", "B"} and {"B", "A"} make two rows unequal.
  bool operator==(const NetMembership&) const = default;
};

constexpr auto describe(RowOf<DifferentialPairMembership>) {
  return row_fields("DifferentialPairMembership",
      field("name", &DifferentialPairMembership::name),
      field("polarity", &DifferentialPairMembership::polarity));
}

// A new member needs an entry here too, since equality picks it up automatically but this list
// does not.
constexpr auto describe(RowOf<NetMembership>) {
  return row_fields("NetMembership",
      field("net", &NetMembership::net),
      null_or_kind("unique_id", &NetMembership::unique_id),
      field("net_classes", &NetMembership::net_classes),
      field("differential_pairs", &NetMembership::differential_pairs),
      field("differential_pair_classes", &NetMembership::differential_pair_classes));
}

}  // namespace norvex::design_review::documents

