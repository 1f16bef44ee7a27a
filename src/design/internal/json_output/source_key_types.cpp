#include "design/json_rows.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/sorted_name_map.hpp"

namespace norvex::design::internal::json_output {

// Defined here rather than in the class: the sort, the search and the comparison of the
// identity's values instantiate the value variant's machinery, which every source that only
// holds identities would otherwise compile again.

GraphSourceIdentity GraphSourceIdentity::from_entries(std::vector<Entry> entries) {
  core::sort_by_name_keeping_last(entries, [](const Entry& entry) { return entry.first.view(); });
  GraphSourceIdentity identity;
  if (entries.size() == 1) {
    identity.members_.emplace<Entry>(std::move(entries.front()));
  } else {
    identity.members_.emplace<std::vector<Entry>>(std::move(entries));
  }
  return identity;
}

GraphSourceIdentity GraphSourceIdentity::of_one(GraphText name, GraphSourceIdentityValue value) {
  GraphSourceIdentity identity;
  identity.members_.emplace<Entry>(std::move(name), std::move(value));
  return identity;
}

void GraphSourceIdentity::assign_one_text(GraphText name, std::string text) {
  members_.emplace<Entry>(std::piecewise_construct, std::forward_as_tuple(std::move(name)),
                          std::forward_as_tuple(std::in_place_type<std::string>, std::move(text)));
}

const GraphSourceIdentityValue* GraphSourceIdentity::find(std::string_view name) const {
  const Entry* at = std::lower_bound(begin(), end(), name, [](const Entry& e, std::string_view n) { return e.first.view() < n; });
  return at != end() && at->first.view() == name ? &at->second : nullptr;
}

bool GraphSourceIdentity::operator==(const GraphSourceIdentity& other) const {
  return std::ranges::equal(entries(), other.entries(), [](const Entry& a, const Entry& b) {
    return a.first.view() == b.first.view() && a.second == b.second;
  });
}

}  // namespace norvex::design::internal::json_output
