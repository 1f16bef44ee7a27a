#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// A link between a parent net and a child net carries the evidence of both: the parent's list
// followed by the child's, each element once by its identity, the first met kept. The
// identities seen are held in an ordered set of views into the two nets, so each element is
// compared in logarithmic time and copied once.

// How a failed growth of a merged list is reported: the resource and whether the request is
// the list's new length (else 1).
struct EvidenceGrowth {
  std::string_view phase;
  std::string_view resource;
  bool requests_new_length = true;
};

DesignResult<void> grow_evidence(std::uint64_t size, const EvidenceGrowth& growth);

template <class T, class KeyOf>
DesignResult<std::vector<T>> merge_evidence(const std::vector<T>& first, const std::vector<T>& second, KeyOf key_of,
                                            const EvidenceGrowth& growth) {
  using Key = std::decay_t<decltype(key_of(std::declval<const T&>()))>;
  std::set<Key> seen;
  std::vector<T> merged;
  for (const std::vector<T>* list : {&first, &second}) {
    for (const T& element : *list) {
      bool inserted = false;
      if (!platform::try_allocating([&] { inserted = seen.insert(key_of(element)).second; })) {
        return std::unexpected(allocation_failed(growth.phase, growth.resource, 1));
      }
      if (!inserted) continue;
      if (merged.size() == merged.capacity()) {
        if (auto room = reserve_more(merged, 1, growth.phase, growth.resource); !room) {
          return std::unexpected(grow_evidence(merged.size() + 1, growth).error());
        }
      }
      merged.push_back(element);
    }
  }
  return merged;
}

// The texts of two lists, each once, copied under `copy_resource`.
DesignResult<std::vector<std::string>> merge_evidence_texts(const std::vector<std::string>& first,
                                                            const std::vector<std::string>& second,
                                                            const EvidenceGrowth& growth,
                                                            std::string_view copy_resource);

// How the lists of one link grow: its net rows, its visited objects, its texts and the resource
// its copied texts are named by.
struct LinkEvidenceGrowth {
  EvidenceGrowth rows;
  EvidenceGrowth visited;
  EvidenceGrowth texts;
  std::string_view text_copy;
};

// The evidence of a link that comes from its two nets alone, merged into `link` in this order:
// its removed items, removed harness entries, lines, graphical artifacts, visited objects and
// source net ids.
DesignResult<void> merge_link_evidence(const compiled_net::CompiledNet& parent, const compiled_net::CompiledNet& child,
                                       compiled_net::CompiledNet& link, const LinkEvidenceGrowth& growth);

inline std::string_view terminal_identity(const compiled_net::CompiledTerminal& t) { return t.terminal_id; }
inline std::string_view endpoint_identity(const compiled_net::CompiledEndpoint& e) { return e.endpoint_id; }
inline std::string_view item_identity(const compiled_net::CompiledNetItem& i) { return i.item_id; }
inline std::tuple<std::string_view, std::uint64_t, std::uint8_t> visited_identity(
    const compiled_net::VisitedObject& v) {
  return {v.visited_schematic_id, v.object_key, v.interface_kind};
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
