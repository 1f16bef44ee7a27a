#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvex::design::internal::assembly_parts::evidence {

struct ParentInterfaceExpectedMember {
  std::optional<std::uint64_t> member_index;
  std::vector<std::string> member_path;
  std::vector<std::string> type_path;
  bool operator==(const ParentInterfaceExpectedMember&) const = default;
};
struct ParentInterfaceSourceMember {
  std::vector<std::string> source_path;
  std::optional<std::uint64_t> member_index;
  bool operator==(const ParentInterfaceSourceMember&) const = default;
};
struct ParentInterfaceProjection {
  std::optional<std::uint64_t> member_index;
  std::vector<std::string> member_path;
  std::vector<std::string> type_path;
  std::string parent_net;
  std::string child_net;
  std::string link;
  std::string child_uid;
  bool operator==(const ParentInterfaceProjection&) const = default;
};

// The harness a sheet entry of a placed sheet symbol carries into its child: who the symbol and
// entry are, which members the hierarchy expects, which the parent-side nets hold, the one
// parent net that holds the entry, and how each expected member reaches a child net.
struct ParentInterfaceRow {
  std::string logical;
  std::string logical_symbol;
  std::string physical;
  std::string child;
  std::optional<std::uint64_t> child_channel_key;
  std::string owner;
  std::string uid;
  std::string occurrence;
  std::string value;
  std::string whole_net;
  std::array<std::uint64_t, 2> symbol_record_key{};
  std::array<std::uint64_t, 2> entry_record_key{};
  std::vector<ParentInterfaceExpectedMember> expected;
  std::vector<ParentInterfaceSourceMember> source_members;
  std::vector<ParentInterfaceProjection> projections;
  bool operator==(const ParentInterfaceRow&) const = default;
};

}  // namespace norvex::design::internal::assembly_parts::evidence
