/*
 * Builds a sorted array of pointers to the caller's bindings and answers lookups in it by binary
 * search. bind_physical_components fills and checks the array once; after that find searches it by
 * the whole identity, while occurrence cuts out one contiguous range that
 * lookup_occurrence_binding searches by key alone. All of these depend on the one sort order given
 * by BindingIdentity. The index holds pointers only, so the bound list must stay in place and
 * unchanged for as long as the index or a range from it is used.
 */
#include "design/internal/physical_local/component_bindings.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

namespace {

// The logical document leads, so that a lookup compares document ids only among the occurrences
// of one logical document, and the key comes last, so that the bindings of one occurrence stand
// together in key order.
using BindingIdentity = std::tuple<std::uint64_t, std::string_view, std::uint64_t>;

// The tuple holds a view of the binding's document id, so comparing identities copies no text; it
// must not outlive the binding.
BindingIdentity identity_of(const PhysicalComponentBinding& binding) {
  return {binding.logical_document_index, binding.physical_document_id, binding.component_key};
}

}  // namespace

const PhysicalComponentBinding* PhysicalComponentBindingIndex::find(std::string_view physical_document_id,
                                                                    std::uint64_t logical_document_index,
                                                                    std::uint64_t component_key) const {
  const BindingIdentity wanted{logical_document_index, physical_document_id, component_key};
  // lower_bound gives the first binding not below the wanted one, which may be a different
  // identity, hence the equality test after it. With (0, "P1", 3), (0, "P1", 4), (0, "p1", 3)
  // sorted, a search for (0, "P2", 3) stops at the "p1" binding and must return null.
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), wanted,
                                   [](const PhysicalComponentBinding* b, const BindingIdentity& key) {
                                     return identity_of(*b) < key;
                                   });
  return at != sorted_.end() && identity_of(**at) == wanted ? *at : nullptr;
}

std::span<const PhysicalComponentBinding* const> PhysicalComponentBindingIndex::occurrence(
    std::string_view physical_document_id, std::uint64_t logical_document_index) const {
  using Occurrence = std::pair<std::uint64_t, std::string_view>;
  // These are the first two parts of BindingIdentity in the same order. Changing the order there
  // without changing it here would make both searches run over a range that is not sorted for
  // them.
  const Occurrence wanted{logical_document_index, physical_document_id};
  const auto occurrence_of = [](const PhysicalComponentBinding* b) {
    return Occurrence{b->logical_document_index, b->physical_document_id};
  };
  const auto first = std::lower_bound(sorted_.begin(), sorted_.end(), wanted,
                                      [&](const PhysicalComponentBinding* b, const Occurrence& key) {
                                        return occurrence_of(b) < key;
                                      });
  // Starting at first is enough, as nothing before it can belong to the occurrence. For an unknown
  // occurrence both ends meet and the span is empty.
  const auto last = std::upper_bound(first, sorted_.end(), wanted,
                                     [&](const Occurrence& key, const PhysicalComponentBinding* b) {
                                       return key < occurrence_of(b);
                                     });
  return {first, last};
}

DesignResult<PhysicalComponentBindingIndex> bind_physical_components(
    std::span<const PhysicalComponentBinding> bindings) {
  PhysicalComponentBindingIndex index;
  // Room for every pointer is taken up front, so a refusal comes back as an error and the
  // push_back calls below never have to grow the array.
  if (auto room = reserve_items(index.sorted_, bindings.size(), kPhysicalLocalPhase, "physical_component_bindings");
      !room) {
    return platform::forward_error(room);
  }
  // The size of the list stands for "none found". This scan runs over the list itself, because
  // positions in list order are no longer visible in the sorted array.
  std::size_t first_without_identity = bindings.size();
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    if (bindings[i].component_key == 0 || bindings[i].physical_document_id.empty()) {
      first_without_identity = i;
      break;
    }
  }
  for (const PhysicalComponentBinding& binding : bindings) index.sorted_.push_back(&binding);
  // Equal identities sort together in list order, so the later of two neighbours is the binding
  // a walk in list order would have found duplicated.
  std::stable_sort(index.sorted_.begin(), index.sorted_.end(),
                   [](const PhysicalComponentBinding* a, const PhysicalComponentBinding* b) {
                     return identity_of(*a) < identity_of(*b);
                   });
  // Neighbours are visited in identity order, not list order, so the smallest list position has to
  // be collected. For a list A, B, B, A the sorted array is A0, A3, B1, B2: the pair of A gives
  // position 3, the pair of B gives 2, and 2 is the first duplicate.
  std::size_t first_duplicate = bindings.size();
  for (std::size_t k = 1; k < index.sorted_.size(); ++k) {
    if (identity_of(*index.sorted_[k - 1]) == identity_of(*index.sorted_[k])) {
      // The pointers lead into the bound list, so subtracting its start turns one back into a list
      // position.
      first_duplicate = std::min<std::size_t>(first_duplicate, index.sorted_[k] - bindings.data());
    }
  }
  // Two bindings that both lack a key may also equal each other; the first of them has the smaller
  // position, so the missing identity is reported, not the duplicate.
  if (first_without_identity < bindings.size() && first_without_identity <= first_duplicate) {
    return std::unexpected(physical_local_invariant("physical component binding lacks exact identity"));
  }
  if (first_duplicate < bindings.size()) {
    return std::unexpected(physical_local_invariant("physical component binding identity is duplicated"));
  }
  return index;
}

const PhysicalComponentBinding* lookup_physical_component_binding(const PhysicalComponentBindingIndex& index,
                                                                  std::string_view physical_document_id,
                                                                  std::uint64_t logical_document_index,
                                                                  std::uint64_t component_key) {
  // Binding refuses key 0, so no entry can carry it and the search is skipped.
  if (component_key == 0 || index.size() == 0) return nullptr;
  return index.find(physical_document_id, logical_document_index, component_key);
}

// The span must come from a single occurrence: keys ascend only within one, and a span across
// several would break the binary search.
const PhysicalComponentBinding* lookup_occurrence_binding(std::span<const PhysicalComponentBinding* const> bindings,
                                                          std::uint64_t component_key) {
  if (component_key == 0) return nullptr;
  const auto at = std::lower_bound(bindings.begin(), bindings.end(), component_key,
                                   [](const PhysicalComponentBinding* b, std::uint64_t key) {
                                     return b->component_key < key;
                                   });
  return at != bindings.end() && (*at)->component_key == component_key ? *at : nullptr;
}

}  // namespace norvex::design::internal::physical_local
