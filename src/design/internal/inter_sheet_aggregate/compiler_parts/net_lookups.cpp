/*
 * Indexes the nets of a document by occurrence, bus member position and wide link id, and answers
 * the matching questions of the aggregate compiler from those indexes. The finders that read an
 * index directly call index() first; the plain getters do not, and give empty lists until it has
 * run. Index entries point at endpoints inside the nets, so the nets must stay in place and
 * unchanged while the lookups are in use. Candidate tests are charged to a count passed in by the
 * caller, and reaching its limit ends a search with an error.
 */
#include "design/internal/inter_sheet_aggregate/compiler_parts/net_lookups.hpp"

#include <new>

#include "core/seeded_hash.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;

// Shared empty lists, so that a lookup that misses can still return a reference.
const EndpointRefs kNoEndpoints;
const std::vector<std::uint32_t> kNoRows;

// Returns a reference either into the map or to `none`, so `none` must outlive the result; a
// temporary would dangle. It uses find, so a miss adds no entry.
template <class Map, class Key>
const auto& lookup(const Map& map, const Key& key, const typename Map::mapped_type& none) {
  const auto found = map.find(key);
  return found == map.end() ? none : found->second;
}

// Optionals are compared as a whole: two empty ones are equal, while an empty one and 0 are not. A
// search without a leaf index therefore does not pick up member 0 of a bus.
bool endpoint_matches_leaf(const CompiledEndpoint& endpoint, std::optional<std::uint64_t> leaf_index,
                           std::optional<std::uint64_t> second_index) {
  return endpoint.bus_member_index() == leaf_index && endpoint.repeat_value() == second_index;
}

}  // namespace

// The position goes into the hash with the occurrence, so the members of one wide entry spread
// over the buckets.
std::size_t DocumentNets::MemberKeyHash::operator()(const MemberKey& key) const {
  return core::WordHash{}({core::hash_bytes(key.occurrence), key.position});
}

DesignResult<void> DocumentNets::index() {
  // A second pass would append the same references again, and the endpoints would appear twice in
  // the lists.
  if (indexed_) return {};
  if (!platform::try_allocating([&] {
    // Nets are walked in order, so within a list the references to one net lie next to each other.
    // find_matching_harness_net depends on that.
    for (std::uint32_t n = 0; n < nets.size(); ++n) {
      const CompiledNet& net = *nets[n];
      for (const CompiledEndpoint& endpoint : net.endpoints) {
        const std::string_view role = endpoint.endpoint_role;
        const std::string_view occurrence = endpoint.endpoint_occurrence_id;
        // A harness entry goes into two indexes: its own, used to match paths, and the wider
        // interface index it shares with ports and harness ports.
        if (role == "harness_entry") harness_entries_[occurrence].push_back({n, &endpoint});
        if (role == "port" || role == "harness_port" || role == "harness_entry") {
          interfaces_[occurrence].push_back({n, &endpoint});
        }
        // A bus member endpoint without a member index has no position to be found by and is left
        // out.
        if (role == "bus_member" && endpoint.bus_member_index()) {
          bus_members_[{occurrence, *endpoint.bus_member_index()}].push_back({n, &endpoint});
        }
      }
      // A wide row is a net of local scope with a non-empty bus range, exactly one physical
      // document and a name source, whose link id is the key.
      if (net.scope == compiled_net::kPhysicalLocalScope && net.bus_range().member_count != 0 &&
          net.physical_documents.size() == 1 && net.name_source) {
        wide_rows_[net.name_source->name_source_link_id].push_back(n);
      }
    }
  })) {
    return std::unexpected(allocation_failed(kAggregatePhase, "physical_net_index", 1));
  }
  indexed_ = true;
  return {};
}

const EndpointRefs& DocumentNets::harness_entries(std::string_view occurrence) {
  return lookup(harness_entries_, occurrence, kNoEndpoints);
}
const EndpointRefs& DocumentNets::interfaces(std::string_view occurrence) {
  return lookup(interfaces_, occurrence, kNoEndpoints);
}
const EndpointRefs& DocumentNets::bus_members(std::string_view occurrence, std::uint64_t position) {
  return lookup(bus_members_, MemberKey{occurrence, position}, kNoEndpoints);
}
const std::vector<std::uint32_t>& DocumentNets::wide_rows(std::string_view link_id) {
  return lookup(wide_rows_, link_id, kNoRows);
}

// The lists keep the order of `relations` and hold pointers into it, so that vector must outlive
// the index and must not grow meanwhile.
DesignResult<HarnessRelationIndex> build_harness_relation_index(
    const std::vector<builder_parts::HarnessRelation>& relations) {
  HarnessRelationIndex index;
  if (!platform::try_allocating([&] {
    for (const builder_parts::HarnessRelation& relation : relations) {
      index[{relation.symbol_id, relation.child_document_id}].push_back(&relation);
    }
  })) {
    return std::unexpected(allocation_failed(kAggregatePhase, "harness_relation_index", 1));
  }
  return index;
}

DesignResult<void> aggregate_name_test(std::uint64_t& count, std::uint64_t limit) {
  return raise_aggregate_count(count, limit, "name_resolution_candidate_tests");
}

// A null result is not an error: it means that no net matched or that more than one did. Failures
// come back as an error instead.
DesignResult<const CompiledNet*> find_matching_harness_net(DocumentNets& nets, std::string_view occurrence,
                                                           const std::vector<std::string>& entries_path,
                                                           std::optional<std::uint64_t> leaf_index,
                                                           std::optional<std::uint64_t> second_index,
                                                           std::uint64_t limit, std::uint64_t& count) {
  if (auto r = nets.index(); !r) return platform::forward_error(r);
  const CompiledNet* found = nullptr;
  std::optional<std::uint32_t> settled;  // a net whose first matching endpoint was met
  for (const EndpointRef& ref : nets.harness_entries(occurrence)) {
    // A net that already matched is not tested again, so several matching endpoints on it do not
    // make it ambiguous. With references to nets 4, 4 and 7 that all match, the second is skipped
    // and the third ends the search with null.
    if (settled == ref.net) continue;
    const CompiledEndpoint& endpoint = *ref.endpoint;
    if (!endpoint_matches_leaf(endpoint, leaf_index, second_index)) continue;
    const std::vector<std::string>& path = endpoint.endpoint_path();
    if (path.size() != entries_path.size()) continue;
    bool same = true;
    // One test is charged per compared segment, stopping at the first difference: paths of three
    // segments that differ in the second cost 2. Two empty paths match at no cost.
    for (std::size_t i = 0; i < path.size() && same; ++i) {
      if (auto r = aggregate_name_test(count, limit); !r) return platform::forward_error(r);
      same = naming::compare_ignore_case(path[i], entries_path[i]) == 0;
    }
    if (!same) continue;
    settled = ref.net;
    if (found) return nullptr;
    found = nets.nets[ref.net];
  }
  return found;
}

// Groups the occurrences by the net they reach, in order of first appearance. If o1 and o3 reach
// net N and o2 reaches M, the result is N with {o1, o3}, then M with {o2}. The stored occurrence
// pointers lead into `relation`, which has to outlive the matches.
DesignResult<std::vector<HarnessNetMatch>> find_matching_harness_interfaces(
    DocumentNets& child_nets, const builder_parts::HarnessRelation& relation, std::uint64_t limit,
    std::uint64_t& count) {
  std::vector<HarnessNetMatch> matches;
  std::map<const CompiledNet*, std::size_t> match_of;
  for (const builder_parts::HarnessInterfaceOccurrence& occurrence : relation.occurrences) {
    if (occurrence.source_occurrence_id.empty()) continue;
    auto net = find_matching_harness_net(child_nets, occurrence.source_occurrence_id, relation.entries_path,
                                         relation.leaf_index, std::nullopt, limit, count);
    if (!net) return platform::forward_error(net);
    // No net or an ambiguous one drops this occurrence and lets the others go on.
    if (!*net) continue;
    auto matched = allocating_step(
        [&]() -> DesignResult<void> {
          // The map holds positions rather than pointers, because `matches` may move its elements
          // as it grows. The size is read before the push, so it is the position the new match
          // will get.
          const auto [at, inserted] = match_of.try_emplace(*net, matches.size());
          if (inserted) {
            if (auto room = reserve_more(matches, 1, kAggregatePhase, "matching_harness_nets"); !room) {
              return std::unexpected(allocation_failed(kAggregatePhase, "matching_harness_nets", 1));
            }
            matches.push_back({*net, {}});
          }
          auto& occurrences = matches[at->second].occurrences;
          if (auto room = reserve_more(occurrences, 1, kAggregatePhase, "matching_harness_interfaces"); !room) {
            return std::unexpected(allocation_failed(kAggregatePhase, "matching_harness_interfaces", 1));
          }
          occurrences.push_back(&occurrence);
          // The map insertion above can throw for lack of memory; running inside allocating_step
          // turns that into the error made by the second function.
          return {};
        },
        [&] { return allocation_failed(kAggregatePhase, "matching_harness_nets", 1); });
    if (!matched) return platform::forward_error(matched);
  }
  return matches;
}

DesignResult<std::vector<const CompiledNet*>> find_matched_physical_wide_rows(DocumentNets& nets,
                                                                              std::string_view link_id,
                                                                              std::uint64_t limit,
                                                                              std::uint64_t& count) {
  if (auto r = nets.index(); !r) return platform::forward_error(r);
  const std::vector<std::uint32_t>& rows = nets.wide_rows(link_id);
  // The whole list is charged at once, before it is copied, and a miss still costs one test: 5
  // rows cost 5, no rows cost 1.
  if (auto r = raise_aggregate_count(count, limit, "name_resolution_candidate_tests",
                                     std::max<std::uint64_t>(rows.size(), 1));
      !r) {
    return platform::forward_error(r);
  }
  std::vector<const CompiledNet*> kept;
  if (auto room = reserve_items(kept, rows.size(), kAggregatePhase, "matched_physical_wide_rows", 1); !room) {
    return platform::forward_error(room);
  }
  for (const std::uint32_t row : rows) kept.push_back(nets.nets[row]);
  return kept;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
