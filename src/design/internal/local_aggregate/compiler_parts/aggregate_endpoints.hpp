#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/local_scalar/local_net.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::local_aggregate {

using local_scalar::LocalEndpoint;
using local_scalar::LocalNet;
using local_scalar::LocalNetItem;

// What one net's endpoints already use, so that an endpoint added to the net finds a free
// identity and a recorded twin by lookups instead of walks over the net: its identities, per
// identity stem the next ":duplicate:" number to try, its source occurrences and its endpoints by
// what tells a recorded endpoint. Identities are never given back, so a search for a stem
// resumes where its last one stopped. The index follows its net: endpoints appended since it
// last looked, by any stage, are taken in before each use.
class EndpointIdAllocator {
 public:
  // The identities of the net's endpoints (equal ones once); AllocationFailed
  // "endpoint_id_allocator" or "occupied_endpoint_id".
  static DesignResult<EndpointIdAllocator> for_net(const LocalNet& net);

  // Takes in the endpoints appended to the net since the last look.
  DesignResult<void> follow(const LocalNet& net);

  bool occupied(std::string_view id) const { return occupied_endpoint_ids_.contains(id); }
  bool occurrence_known(std::string_view occurrence) const { return occurrences_.contains(occurrence); }
  // `base` when free, else the first free "{base}:duplicate:{n}", n counted from 1; recorded as
  // occupied. ArithmeticOverflow {"local_aggregate", "harness_entry_duplicate_suffix", "increment"}.
  DesignResult<std::string> allocate(std::string_view base);
  // Records an identity written onto an endpoint of the net by other means as occupied.
  // AllocationFailed "occupied_endpoint_ids" / "occupied_endpoint_id".
  DesignResult<void> occupy(std::string_view id);

  // The positions of the endpoints whose role, name, occurrence, member index and entry path
  // hash as the key's do (candidates to compare).
  template <class Visit>
  void for_each_recorded(std::uint64_t key, Visit&& visit) const {
    const auto [first, last] = recorded_.equal_range(key);
    for (auto it = first; it != last; ++it) visit(it->second);
  }

 private:
  DesignResult<void> take(const LocalNet& net, std::size_t position);

  std::unordered_set<std::string, core::StringHash, std::equal_to<>> occupied_endpoint_ids_;
  std::unordered_map<std::string, std::uint64_t, core::StringHash, std::equal_to<>> endpoint_id_suffixes_;
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> occurrences_;
  std::unordered_multimap<std::uint64_t, std::size_t> recorded_;
  std::size_t followed_ = 0;
};

// The endpoint an aggregate stage asks for on a net.
struct AggregateEndpointRequest {
  std::optional<std::uint64_t> member_index;  // the index word of an indexed harness leaf
  std::string_view name;
  std::string_view role;  // "net_label", "port", "sheet_entry", "bus_member", "harness_entry", ...
  std::string_view source_sheet;
  const ResolvedHarnessLeaf* typed_member = nullptr;  // a member reached through a typed interface
  bool use_connection_point = false;                  // the item's first point becomes the endpoint's
};

// Whether the net already holds the endpoint the request asks for from the item.
bool find_recorded_endpoint(const LocalNet& net, const EndpointIdAllocator& allocator, const AggregateItem& item,
                            const AggregateEndpointRequest& request);

// Adds the endpoint and its source row to the net under an identity unique in the net, unless
// it is already recorded; the endpoint is counted against `endpoints` (LimitExceeded
// "endpoints"). An untyped endpoint is "{role}:{element id or name}", then "{role}:{occurrence}"
// for an occurrence new to the net, then the stem with ":duplicate:" and a number; a typed one is
// "typed_harness_interface:{occurrence}:" with each path entry as "{characters}:{name}" from the
// leaf up, ":" and the index word or "None", with ":duplicate:" and a number when the net holds it
// already.
DesignResult<void> append_aggregate_endpoint(LocalNet& net, EndpointIdAllocator& allocator, const AggregateItem& item,
                                             const AggregateEndpointRequest& request, RunningCount& endpoints);

// The byte length of the typed identity of a leaf reached from an occurrence of that length.
DesignResult<std::uint64_t> typed_endpoint_id_length(std::uint64_t occurrence_length, const ResolvedHarnessLeaf& leaf);

// "{" the text before the first "." "}", or empty when that text is.
DesignResult<std::string> harness_entry_parent_name(std::string_view name);

}  // namespace norvex::design::internal::local_aggregate
