/*
 * Checks the Repeat bindings of harness entries and builds a sorted index over them, which the
 * compile of each net then searches. Binding sorts pointers to find duplicate identities, then
 * walks the caller's list in its own order so that the earliest failing binding decides the error.
 * The index and the vectors it hands out point into the caller's bindings, which must therefore
 * outlive it and stay in place. The lookup filters on the endpoint's role before it searches.
 */
#include "design/internal/physical_local/harness_repeats.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

namespace {

using RepeatKey = std::pair<std::string_view, std::string_view>;

// The key compares by parent first and by entry second. Sorting, duplicate detection and lookup
// all go through it, because a binary search only works in the order the list was sorted in. Its
// views borrow the binding's strings.
RepeatKey repeat_key_of(const HarnessRepeatBinding* binding) {
  return {binding->parent_occurrence_id, binding->entry_occurrence_id};
}

}  // namespace

const std::vector<std::uint64_t>* HarnessRepeatIndex::find(std::string_view physical_document_id,
                                                           std::string_view entry_occurrence_id) const {
  const RepeatKey wanted{physical_document_id, entry_occurrence_id};
  // The lower bound is the first binding not less than the wanted key, which may be the next
  // larger one, so equality is tested before its values are returned.
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), wanted,
                                   [](const HarnessRepeatBinding* b, const RepeatKey& key) { return repeat_key_of(b) < key; });
  return at != sorted_.end() && repeat_key_of(*at) == wanted ? &(*at)->repeat_values : nullptr;
}

DesignResult<HarnessRepeatIndex> bind_harness_repeats(std::span<const HarnessRepeatBinding> bindings,
                                                     std::span<const physical_hierarchy::PhysicalDocument> documents,
                                                     const project::DesignLimits& limits) {
  if (bindings.size() > limits.project_entries) {
    return std::unexpected(
        limit_exceeded(kPhysicalLocalPhase, "project_entries", bindings.size(), limits.project_entries));
  }
  HarnessRepeatIndex index;
  // With no bindings the documents are not looked at, and the empty index is a success.
  if (bindings.empty()) return index;
  std::vector<std::string_view> occurrences;
  if (auto room = reserve_items(occurrences, documents.size(), kPhysicalLocalPhase, "harness_repeat_occurrences");
      !room) {
    return platform::forward_error(room);
  }
  // The views borrow the document ids and are sorted for the binary search made for each binding
  // below.
  for (const physical_hierarchy::PhysicalDocument& document : documents) occurrences.push_back(document.id);
  std::sort(occurrences.begin(), occurrences.end());
  if (auto room = reserve_items(index.sorted_, bindings.size(), kPhysicalLocalPhase, "harness_repeat_bindings");
      !room) {
    return platform::forward_error(room);
  }

  // The loop variable has to be a reference: the address of a copy would dangle once the loop
  // moves on.
  for (const HarnessRepeatBinding& binding : bindings) index.sorted_.push_back(&binding);
  // Equal pairs sort together in list order, so the later of two neighbours is the binding a
  // walk in list order finds already bound; it is reported when the walk reaches it.
  const auto by_key = [](const HarnessRepeatBinding* a, const HarnessRepeatBinding* b) {
    return repeat_key_of(a) < repeat_key_of(b);
  };
  std::stable_sort(index.sorted_.begin(), index.sorted_.end(), by_key);
  // The pointers lead into one contiguous span, so the smaller address is the earlier binding.
  // With keys A, B, B, A at positions 0 to 3 the sorted order is A0, A3, B1, B2; the later
  // neighbours are 3 and 2, and 2 is kept because the walk meets it first.
  const HarnessRepeatBinding* first_duplicate = nullptr;
  for (std::size_t k = 1; k < index.sorted_.size(); ++k) {
    if (repeat_key_of(index.sorted_[k - 1]) == repeat_key_of(index.sorted_[k]) &&
        (first_duplicate == nullptr || index.sorted_[k] < first_duplicate)) {
      first_duplicate = index.sorted_[k];
    }
  }

  std::vector<const std::uint64_t*> values;
  std::uint64_t expansions = 0;
  // Within one binding the order of the checks decides the error: missing parts or an unknown
  // parent, too many values, a repeated value, the running total, and last a duplicated identity.
  for (const HarnessRepeatBinding& binding : bindings) {
    if (binding.parent_occurrence_id.empty() || binding.entry_occurrence_id.empty() || binding.repeat_values.empty() ||
        !std::binary_search(occurrences.begin(), occurrences.end(), std::string_view(binding.parent_occurrence_id))) {
      return std::unexpected(physical_local_invariant("harness Repeat binding lacks an exact parent occurrence"));
    }
    const std::uint64_t count = binding.repeat_values.size();
    if (count > limits.repeat_members_per_symbol) {
      return std::unexpected(
          limit_exceeded(kPhysicalLocalPhase, "repeat_members_per_symbol", count, limits.repeat_members_per_symbol));
    }
    values.clear();
    if (auto room = reserve_items(values, count, kPhysicalLocalPhase, "harness_repeat_values"); !room) {
      return platform::forward_error(room);
    }
    // Pointers are sorted instead of the values, so the binding keeps its own value order, which
    // is what a lookup returns. The values 3, 1, 3 sort to 1, 3, 3 and the equal neighbours give
    // the duplicate away.
    for (const std::uint64_t& value : binding.repeat_values) values.push_back(&value);
    std::sort(values.begin(), values.end(), [](const std::uint64_t* a, const std::uint64_t* b) { return *a < *b; });
    if (std::adjacent_find(values.begin(), values.end(),
                           [](const std::uint64_t* a, const std::uint64_t* b) { return *a == *b; }) != values.end()) {
      return std::unexpected(physical_local_invariant("harness Repeat binding contains a duplicate value"));
    }
    // The total runs over all bindings. With a ceiling of 5, two bindings of three values each
    // pass at 3 and fail at the second with an actual of 6.
    auto sum = add_projection_count(expansions, count);
    if (!sum) return platform::forward_error(sum);
    expansions = *sum;
    if (expansions > limits.total_channel_expansions) {
      return std::unexpected(
          limit_exceeded(kPhysicalLocalPhase, "total_channel_expansions", expansions, limits.total_channel_expansions));
    }
    // Identity is compared by address, which again needs the loop to run by reference over the
    // same span. Without a duplicate the pointer is null and matches no binding.
    if (&binding == first_duplicate) {
      return std::unexpected(physical_local_invariant("harness Repeat binding identity is duplicated"));
    }
  }
  return index;
}

const std::vector<std::uint64_t>* lookup_harness_repeat_values(const compiled_net::CompiledEndpoint& endpoint,
                                                               std::string_view physical_document_id,
                                                               const HarnessRepeatIndex& index) {
  // The endpoint's own occurrence id is the entry half of the key, and the physical document id is
  // the parent half. Null means that the endpoint has no Repeat values here.
  if (endpoint.endpoint_role != "harness_entry" || index.size() == 0) return nullptr;
  return index.find(physical_document_id, endpoint.endpoint_occurrence_id);
}

}  // namespace norvex::design::internal::physical_local
