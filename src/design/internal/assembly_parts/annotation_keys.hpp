#pragma once

#include <string>
#include <utility>
#include <vector>

#include "design/internal/assembly_parts/component_parts.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

// The annotation path key of every entry the channel designators have not handled yet, in
// entry order, each with its entry; handled entries are passed over without a key. The first
// key that cannot be made ends it with its error. `handle_of` and `path_of` read an entry's
// handle and annotation path; `handled` answers contains(handle).
template <class Entries, class Handled, class HandleOf, class PathOf>
auto next_unhandled_annotation_key(const Entries& entries, const Handled& handled, const project::DesignLimits& limits,
                                   HandleOf handle_of, PathOf path_of)
    -> DesignResult<std::vector<std::pair<const typename Entries::value_type*, std::string>>> {
  std::vector<std::pair<const typename Entries::value_type*, std::string>> keys;
  for (const auto& entry : entries) {
    if (handled.contains(handle_of(entry))) continue;
    auto key = make_annotation_path_key(path_of(entry), limits.generated_string_bytes);
    if (!key) return platform::forward_error(key);
    keys.emplace_back(&entry, std::move(*key));
  }
  return keys;
}

}  // namespace norvex::design::internal::assembly_parts
