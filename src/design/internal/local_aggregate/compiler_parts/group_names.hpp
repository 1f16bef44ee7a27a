#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace norvex::design::internal::local_aggregate::compiler_parts {

// The representative name of every group of at least two members that has names recorded for
// it, in group key order: the byte-wise least recorded name (the first of equal ones) with the
// group's members. Groups of one member, or without names, give nothing. `groups` maps a key to
// its member list in key order; `names` maps a key to its recorded names.
template <class Groups, class Names>
auto representative_group_name(const Groups& groups, const Names& names)
    -> std::vector<std::pair<std::string, typename Groups::mapped_type>> {
  std::vector<std::pair<std::string, typename Groups::mapped_type>> named;
  for (const auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    const auto recorded = names.find(key);
    if (recorded == names.end() || recorded->second.empty()) continue;
    const auto least = std::min_element(recorded->second.begin(), recorded->second.end());
    named.emplace_back(std::string(*least), members);
  }
  return named;
}

}  // namespace norvex::design::internal::local_aggregate::compiler_parts
