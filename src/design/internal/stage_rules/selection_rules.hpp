#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/unicode_text.hpp"
#include "design/internal/naming/name_order.hpp"

namespace norvex::design::internal::stage_rules {

// Which parameter, path or group a stage takes when several could answer.

// The first parameter, in the map's key order, named "description" in any ASCII letter case
// (exactly those eleven bytes: "Descriptions" is another name). `params` iterates (name, value).
template <class Params>
auto description_parameter(const Params& params) -> decltype(&*std::begin(params)) {
  for (const auto& param : params) {
    if (core::ascii_equal_ignore_case(param.first, "description")) return &param;
  }
  return nullptr;
}

// The last parameter in list order whose name equals "value" ignoring case.
template <class Params>
auto value_parameter(const Params& params) -> decltype(&*std::begin(params)) {
  decltype(&*std::begin(params)) found = nullptr;
  for (const auto& param : params) {
    if (naming::compare_ignore_case(param.first, "value") == 0) found = &param;
  }
  return found;
}

// Whether one path read backwards and the other read forwards differ somewhere within the
// shorter length: [a, b] and [b, a] agree, and so do [a, b] and [b]; a difference in length
// alone is no mismatch.
bool reversed_path_mismatch(std::span<const std::string> a, std::span<const std::string> b);

// The first position, from `from` on, of two parallel lists of consumed harness paths whose type
// path equals `type_path` (bytes) and whose member path is not empty and equals `member_path`
// ignoring case, element by element; none past the shorter list.
std::optional<std::size_t> consumed_harness_member(std::span<const std::vector<std::string>> type_paths,
                                                   std::span<const std::vector<std::string>> member_paths,
                                                   std::size_t from, std::span<const std::string> type_path,
                                                   std::span<const std::string> member_path);
inline bool has_consumed_harness_member(std::span<const std::vector<std::string>> type_paths,
                                        std::span<const std::vector<std::string>> member_paths, std::size_t from,
                                        std::span<const std::string> type_path,
                                        std::span<const std::string> member_path) {
  return consumed_harness_member(type_paths, member_paths, from, type_path, member_path).has_value();
}

// Whether some group holds `first` in its first list and both `second` and `third` in its
// second list. A group is a pair of text lists.
template <class Groups>
bool harness_member_group(const Groups& groups, std::string_view first, std::string_view second,
                          std::string_view third) {
  const auto holds = [](const auto& texts, std::string_view text) {
    for (const auto& t : texts) {
      if (t == text) return true;
    }
    return false;
  };
  for (const auto& [firsts, seconds] : groups) {
    if (holds(firsts, first) && holds(seconds, second) && holds(seconds, third)) return true;
  }
  return false;
}

}  // namespace norvex::design::internal::stage_rules
