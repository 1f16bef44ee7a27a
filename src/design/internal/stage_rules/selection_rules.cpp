/*
 * Compares paths of text to tell whether two of them disagree and which recorded harness member
 * matches a given one.
 */
#include "design/internal/stage_rules/selection_rules.hpp"

#include <algorithm>

namespace norvex::design::internal::stage_rules {

bool reversed_path_mismatch(std::span<const std::string> a, std::span<const std::string> b) {
  const std::size_t steps = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < steps; ++i) {
    // [x, y, z] against [z, x] matches z first, then finds y against x. An empty path gives no
    // steps, so the index never wraps below zero.
    if (a[a.size() - 1 - i] != b[i]) return true;
  }
  return false;
}

std::optional<std::size_t> consumed_harness_member(std::span<const std::vector<std::string>> type_paths,
                                                   std::span<const std::vector<std::string>> member_paths,
                                                   std::size_t from, std::span<const std::string> type_path,
                                                   std::span<const std::string> member_path) {
  const std::size_t end = std::min(type_paths.size(), member_paths.size());
  for (std::size_t i = from; i < end; ++i) {
    const auto& members = member_paths[i];
    // Two empty paths would compare equal below, so an empty member path is passed over here.
    if (!std::ranges::equal(type_paths[i], type_path) || members.empty() || members.size() != member_path.size()) {
      continue;
    }
    if (std::ranges::equal(members, member_path, [](const std::string& a, const std::string& b) {
          return naming::compare_ignore_case(a, b) == 0;
        })) {
      // The position counts from the start of the lists, not from `from`.
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace norvex::design::internal::stage_rules
