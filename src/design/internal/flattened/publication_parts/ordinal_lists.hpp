#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/flattened/publication_parts/publication_records.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::flattened {

// The evidence of several nets gathered into one flat net: lists are concatenated first, each
// entry tagged with its position at the time it was appended, and duplicates are removed
// afterwards, so that every list keeps the order in which its entries were first met.

template <class T>
struct Ordinal {
  T value;
  std::uint64_t ordinal = 0;
};
template <class T>
using OrdinalList = std::vector<Ordinal<T>>;

// An entry read from a list of copies or of views: a list of views holds entries dear to copy
// (terminals, endpoints, items) as they stand in the nets gathered, which outlive the list, so
// that only the first entry of each key is copied, once, into the flat net.
template <class T>
const T& ordinal_entry(const T& value) {
  return value;
}
template <class T>
const T& ordinal_entry(const T* value) {
  return *value;
}

// Appends copies of the incoming entries, their ordinals continuing the list's: the nets the
// evidence comes from are read in place and stay as they are.
template <class T>
DesignResult<void> append_ordinal(OrdinalList<T>& list, const std::vector<T>& incoming) {
  if (incoming.empty()) return {};
  if (auto r = reserve_more(list, incoming.size(), kPublicationPhase, "flattened_evidence"); !r) {
    return std::unexpected(allocation_failed(kPublicationPhase, "flattened_evidence", incoming.size()));
  }
  if (!platform::try_allocating([&] {
    for (const T& value : incoming) {
      const std::uint64_t ordinal = list.size();
      list.push_back({value, ordinal});
    }
  })) {
    return std::unexpected(allocation_failed(kPublicationPhase, "flattened_evidence", incoming.size()));
  }
  return {};
}

// The same for a list of views of the incoming entries.
template <class T>
DesignResult<void> append_ordinal(OrdinalList<const T*>& list, const std::vector<T>& incoming) {
  if (incoming.empty()) return {};
  if (auto r = reserve_more(list, incoming.size(), kPublicationPhase, "flattened_evidence"); !r) {
    return std::unexpected(allocation_failed(kPublicationPhase, "flattened_evidence", incoming.size()));
  }
  for (const T& value : incoming) {
    const std::uint64_t ordinal = list.size();
    list.push_back({&value, ordinal});
  }
  return {};
}

// The first entry of each text, item id or visited object, in ordinal order; the viewed forms
// copy each first entry from the net it stands in.
DesignResult<std::vector<std::string>> unique_ordinal_strings(OrdinalList<std::string> list);
DesignResult<std::vector<std::string>> unique_viewed_strings(OrdinalList<const std::string*> list);
DesignResult<std::vector<CompiledNetItem>> unique_ordinal_items(OrdinalList<CompiledNetItem> list);
DesignResult<std::vector<CompiledNetItem>> unique_viewed_items(OrdinalList<const CompiledNetItem*> list);
DesignResult<std::vector<compiled_net::VisitedObject>> unique_ordinal_visited(
    OrdinalList<compiled_net::VisitedObject> list);
// The first of each terminal key: by identities when the pin has a uid or the designator is
// unannotated, else by what the terminal stands for.
DesignResult<std::vector<CompiledTerminal>> unique_ordinal_terminals(OrdinalList<CompiledTerminal> list);
DesignResult<std::vector<CompiledTerminal>> unique_viewed_terminals(OrdinalList<const CompiledTerminal*> list);
// The first of each endpoint key: every field but the source sheet and the carried numbers.
DesignResult<std::vector<CompiledEndpoint>> unique_endpoints(OrdinalList<CompiledEndpoint> list);
DesignResult<std::vector<CompiledEndpoint>> unique_viewed_endpoints(OrdinalList<const CompiledEndpoint*> list);
// The same for the entries of one net's own list, the only evidence of a flat net made of that
// net alone: its ordinals would be its positions, so the list is read as it stands, in place,
// and each first entry is copied.
DesignResult<std::vector<std::string>> unique_listed_strings(std::span<const std::string> list);
DesignResult<std::vector<CompiledNetItem>> unique_listed_items(std::span<const CompiledNetItem> list);
DesignResult<std::vector<compiled_net::VisitedObject>> unique_listed_visited(
    std::span<const compiled_net::VisitedObject> list);
DesignResult<std::vector<CompiledTerminal>> unique_listed_terminals(std::span<const CompiledTerminal> list);
DesignResult<std::vector<CompiledEndpoint>> unique_listed_endpoints(std::span<const CompiledEndpoint> list);

// Moves the source onto the end of the target; on failure neither list changes.
template <class T>
DesignResult<void> append_moved(std::vector<T>& target, std::vector<T>& source, std::string_view resource) {
  if (source.empty()) return {};
  if (auto r = reserve_more(target, source.size(), kPublicationPhase, resource); !r) {
    return std::unexpected(allocation_failed(kPublicationPhase, resource, source.size()));
  }
  for (T& value : source) target.push_back(std::move(value));
  source.clear();
  return {};
}

DesignResult<std::vector<std::string>> unique_coalesced_strings(std::vector<std::string> list);
DesignResult<std::vector<CompiledNetItem>> unique_coalesced_items(std::vector<CompiledNetItem> list);
DesignResult<std::vector<CompiledEndpoint>> unique_coalesced_endpoints(std::vector<CompiledEndpoint> list);

// Stable insertion sort of alias names by their net sort keys, one name test per comparison.
DesignResult<void> sort_aliases_by_net_key(std::vector<std::string>& aliases, PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
