#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvex::design::internal::components_parts {

// The identity of one member of a parent sheet interface: its path of member names, its path of
// types and its index when it has one. Keys order by the two paths, text by text in byte order
// (a shorter path that is a prefix of the other first), then by the index, absent first; equal
// keys are one member of a set.
struct ParentInterfaceMemberKey {
  std::vector<std::string> member_path;
  std::vector<std::string> type_path;
  std::optional<std::uint64_t> index;

  static bool is_less(const ParentInterfaceMemberKey& a, const ParentInterfaceMemberKey& b) {
    if (a.member_path != b.member_path) return a.member_path < b.member_path;
    if (a.type_path != b.type_path) return a.type_path < b.type_path;
    return a.index < b.index;
  }
  friend bool operator<(const ParentInterfaceMemberKey& a, const ParentInterfaceMemberKey& b) { return is_less(a, b); }
  bool operator==(const ParentInterfaceMemberKey&) const = default;
};

}  // namespace norvex::design::internal::components_parts
