/*
 * Turns one bus relation between a parent sheet and a child sheet into link nets, one for each bus
 * position and port that has a net on both sides, and one for each pair of wide rows those nets
 * lead to. link_bus_relation makes a BusLinker for the relation; its run() settles the range and
 * the ports, looks up the nets with find_bus_member_net, and passes each pair to member_link and
 * then wide_links. Counts, budget and link identities are shared with other relations through the
 * arguments, while visited wide pairs and cached labels last for one relation. An error ends the
 * relation at once, and counts already raised stay raised.
 */
#include "design/internal/inter_sheet_aggregate/compiler_parts/bus_links.hpp"

#include <set>
#include <tuple>
#include <unordered_set>

#include "core/seeded_hash.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/harness_links.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;

// The net labels of a net by object identity and name, both ignoring case.
struct LabelKey {
  // Both views borrow text from the net's endpoints, so the net must stay alive and unchanged
  // while a set of these keys is in use.
  std::string_view object;
  std::string_view name;
};
struct LabelKeyHash {
  // Must ignore case just as LabelKeyEqual does: "L8" and "l8" are equal keys, and a lookup would
  // miss one of them if their hashes differed.
  std::size_t operator()(const LabelKey& key) const {
    return core::WordHash{}({naming::hash_ignore_case(key.object), naming::hash_ignore_case(key.name)});
  }
};
struct LabelKeyEqual {
  bool operator()(const LabelKey& a, const LabelKey& b) const {
    return naming::compare_ignore_case(a.object, b.object) == 0 && naming::compare_ignore_case(a.name, b.name) == 0;
  }
};
using LabelSet = std::unordered_set<LabelKey, LabelKeyHash, LabelKeyEqual>;

// Only endpoints with the role "net_label" count; repeated labels fold into one key.
LabelSet labels_of(const CompiledNet& net) {
  LabelSet labels;
  for (const CompiledEndpoint& e : net.endpoints) {
    if (e.endpoint_role == "net_label") labels.insert({e.endpoint_object_id, e.endpoint_name});
  }
  return labels;
}

// Serves a single relation. It holds references to its arguments, which must outlive it.
class BusLinker {
 public:
  // scope.limits is dereferenced here, so it must not be null.
  BusLinker(const builder_parts::BusRelation& relation, const BusLinkScope& scope, LinkIdentities& identities,
            InterSheetAggregateResult& result)
      : relation_(relation), scope_(scope), limits_(*scope.limits), identities_(identities), result_(result) {}

  // Counts the relation as a candidate first. It then either adds links or is counted once as
  // unmatched, whichever check it stops at.
  DesignResult<void> run() {
    if (auto r = raise_aggregate_count(result_.candidate_count, limits_.total_cross_references,
                                       "inter_sheet_aggregate_candidates");
        !r) {
      return r;
    }
    if (relation_.source_occurrence_id.empty() || relation_.ports.empty()) return unmatched();
    auto range = local_aggregate::parse_bus_range(relation_.name, limits_.bus_members_per_expression, kAggregatePhase);
    if (!range) return platform::forward_error(range);
    // The outer result carries a failure of the parse, the inner one the absence of a range. A
    // name such as "PLAIN" is therefore a miss and not an error.
    if (!*range) return unmatched();
    // Room for all ports is taken up front, so the pushes in the loop need no allocation that
    // could fail outside the reported path.
    if (auto room = reserve_items(ports_, std::max<std::uint64_t>(4, relation_.ports.size()), kAggregatePhase,
                                  "matching_bus_ports");
        !room) {
      return room;
    }
    for (const builder_parts::BusPortOccurrence& port : relation_.ports) {
      if (port.source_occurrence_id.empty()) continue;
      // The test is charged before the comparison it pays for, so the limit stops the work and not
      // merely its result.
      if (auto r = test(); !r) return r;
      if (naming::compare_ignore_case(port.name, relation_.name) != 0) continue;
      auto port_range =
          local_aggregate::parse_bus_range(port.name, limits_.bus_members_per_expression, kAggregatePhase);
      if (!port_range) return platform::forward_error(port_range);
      if (*port_range) ports_.push_back(&port);
    }
    if (ports_.empty()) return unmatched();
    // The matched count runs over all relations of the result, so only a comparison with its value
    // here shows whether this one added a link.
    const std::uint64_t matched_before = result_.matched_count;
    // k is the position in written order and not the member number: for "D[7..0]", k = 0 gives
    // member 7 and the name "D7".
    for (std::uint64_t k = 0; k < (*range)->member_count(); ++k) {
      if (auto r = raise_aggregate_count(result_.bus_member_expansion_count, limits_.total_bus_member_expansions,
                                         "total_bus_member_expansions");
          !r) {
        return r;
      }
      std::string digits;
      append_decimal(digits, std::uint64_t{(*range)->member(k)});
      // The name is charged to the text total even when no net is found for this position.
      auto member = join({(*range)->prefix, digits});
      if (!member) return platform::forward_error(member);
      auto parent = find_bus_member_net(*scope_.parent_nets,
                                        {relation_.name, relation_.source_occurrence_id, relation_.object_id, k},
                                        limits_.name_resolution_candidate_tests, result_.name_resolution_test_count);
      if (!parent) return platform::forward_error(parent);
      // Null means that no net or more than one net carries the member. Only this position is
      // given up; the remaining ones can still link.
      if (!*parent) continue;
      for (const builder_parts::BusPortOccurrence* port : ports_) {
        // A child is found by the port's name, occurrence and position alone, with no object id to
        // compare, unlike the parent.
        auto child = find_bus_member_net(*scope_.child_nets, {port->name, port->source_occurrence_id, std::nullopt, k},
                                         limits_.name_resolution_candidate_tests, result_.name_resolution_test_count);
        if (!child) return platform::forward_error(child);
        if (!*child) continue;
        if (auto r = member_link(**parent, **child, *port, k, *member); !r) return r;
        if (auto r = wide_links(**parent, **child, *port); !r) return r;
      }
    }
    if (result_.matched_count == matched_before) return unmatched();
    return {};
  }

 private:
  DesignResult<void> unmatched() {
    return raise_aggregate_count(result_.unmatched_candidate_count, limits_.total_cross_references,
                                 "unmatched_inter_sheet_aggregate_candidates");
  }
  DesignResult<void> test(std::uint64_t n = 1) {
    return raise_aggregate_count(result_.name_resolution_test_count, limits_.name_resolution_candidate_tests,
                                 "name_resolution_candidate_tests", n);
  }
  DesignResult<std::string> join(std::initializer_list<std::string_view> pieces) {
    return join_generated_string(pieces, limits_.generated_string_bytes, limits_.total_generated_string_bytes,
                                 result_.generated_string_bytes);
  }

  // The labels of a net are gathered on first use and kept by the net's address, so a child
  // reached through several ports is scanned for labels once. The returned reference stays valid
  // as further nets are added, because a map does not move its elements.
  const LabelSet& labels(const CompiledNet& net) {
    auto [at, inserted] = labels_.try_emplace(&net);
    if (inserted) at->second = labels_of(net);
    return at->second;
  }

  // Collects the child endpoints to project as labels, then checks count and budget and reserves
  // room before building the link. A refusal on the way leaves the matched count and the link
  // budget untouched.
  DesignResult<void> member_link(const CompiledNet& parent, const CompiledNet& child,
                                 const builder_parts::BusPortOccurrence& port, std::uint64_t k,
                                 std::string_view member) {
    std::vector<const CompiledEndpoint*> sources;
    if (auto room = reserve_items(sources, std::max<std::uint64_t>(4, child.endpoints.size()), kAggregatePhase,
                                  "bus_member_label_sources");
        !room) {
      return room;
    }
    for (const CompiledEndpoint& e : child.endpoints) {
      // Passes over the port being linked, occurrences whose id starts with "port:", and members
      // at other positions. What remains belongs to the same bus position through some other
      // occurrence.
      if (e.endpoint_role != "bus_member" || e.endpoint_occurrence_id == port.source_occurrence_id ||
          e.endpoint_occurrence_id.starts_with("port:") || e.bus_member_index() != k) {
        continue;
      }
      if (auto r = test(); !r) return r;
      if (naming::compare_ignore_case(e.endpoint_name, port.name) != 0) continue;
      // One look at the net's labels stands for the two comparisons of a label.
      if (auto r = test(2); !r) return r;
      // An endpoint whose object and name already appear as a net label would otherwise show up
      // twice in the link.
      if (labels(child).contains({e.endpoint_object_id, e.endpoint_name})) continue;
      sources.push_back(&e);
    }
    auto matched = next_matched_count(result_, limits_);
    if (!matched) return platform::forward_error(matched);
    // Each source adds one endpoint to the union of both nets. With one parent endpoint, five
    // child endpoints and two sources, eight are charged.
    auto budget = charge_link_budget(result_.link_budget, parent, child, sources.size(), limits_);
    if (!budget) return platform::forward_error(budget);
    if (auto room = reserve_link(result_, *matched); !room) return room;
    auto hierarchy = build_link_hierarchy(relation_.name, port, member);
    if (!hierarchy) return platform::forward_error(hierarchy);
    return keep_link(build_aggregate_link({std::move(*hierarchy), &parent, &child, member, member, relation_.name,
                                           scope_.parent_document, scope_.child_document, scope_.sheet_symbol,
                                           std::move(sources), AggregateLinkKind::BusMember},
                                          limits_, result_.generated_string_bytes, identities_),
                     *matched, *budget);
  }

  // A built link is kept with the matched count and budget that admitted it; a refusal leaves
  // the result as it was.
  DesignResult<void> keep_link(DesignResult<CompiledNet> link, std::uint64_t matched, const LinkBudget& budget) {
    if (!link) return platform::forward_error(link);
    // reserve_link has already made room, so the push below does not reallocate and the count,
    // budget and link list change together.
    result_.matched_count = matched;
    result_.link_budget = budget;
    result_.links.push_back(std::move(*link));
    return {};
  }

  // Wide rows are found through the link ids in the name sources of a matched member pair. Without
  // an id on both sides there is nothing to follow, and that is not an error.
  DesignResult<void> wide_links(const CompiledNet& parent, const CompiledNet& child,
                                const builder_parts::BusPortOccurrence& port) {
    if (!parent.name_source || parent.name_source->name_source_link_id.empty() || !child.name_source ||
        child.name_source->name_source_link_id.empty()) {
      return {};
    }
    auto wide_parents =
        find_matched_physical_wide_rows(*scope_.parent_nets, parent.name_source->name_source_link_id,
                                        limits_.name_resolution_candidate_tests, result_.name_resolution_test_count);
    if (!wide_parents) return platform::forward_error(wide_parents);
    auto wide_children =
        find_matched_physical_wide_rows(*scope_.child_nets, child.name_source->name_source_link_id,
                                        limits_.name_resolution_candidate_tests, result_.name_resolution_test_count);
    if (!wide_children) return platform::forward_error(wide_children);
    // Pairs each wide row of the parent with each wide row of the child, so two and three rows
    // would give up to six links.
    for (const CompiledNet* wp : *wide_parents) {
      for (const CompiledNet* wc : *wide_children) {
        if (auto r = test(); !r) return r;
        // All members of a bus usually lead to the same rows, so this key keeps the second and
        // later members from linking the pair again. The port is part of it because another port
        // makes a link of its own.
        const std::tuple<std::string_view, std::string_view, std::string_view> visit{port.source_occurrence_id,
                                                                                     wp->net_id, wc->net_id};
        if (visits_.contains(visit)) continue;
        auto matched = next_matched_count(result_, limits_);
        if (!matched) return platform::forward_error(matched);
        auto budget = charge_link_budget(result_.link_budget, *wp, *wc, 0, limits_);
        if (!budget) return platform::forward_error(budget);
        if (!platform::try_allocating([&] {
          visits_.insert(visit);
        })) {
          return std::unexpected(allocation_failed(kAggregatePhase, "wide_pair_visits", 1));
        }
        if (auto room = reserve_link(result_, *matched); !room) return room;
        // The tail keeps apart links that share the same documents and symbol: entry, port1, PW
        // and CW give "entry:port1:PW:CW".
        auto tail =
            join({relation_.source_occurrence_id, ":", port.source_occurrence_id, ":", wp->net_id, ":", wc->net_id});
        if (!tail) return platform::forward_error(tail);
        auto hierarchy = build_link_hierarchy(relation_.name, port, relation_.name);
        if (!hierarchy) return platform::forward_error(hierarchy);
        // The link takes its name from the parent's wide row and has no label sources, which
        // matches the zero passed to the budget above.
        if (auto kept = keep_link(build_aggregate_link({std::move(*hierarchy), wp, wc, wp->net_name, *tail,
                                                        relation_.name, scope_.parent_document, scope_.child_document,
                                                        scope_.sheet_symbol, {}, AggregateLinkKind::BusWide},
                                                       limits_, result_.generated_string_bytes, identities_),
                                  *matched, *budget);
            !kept) {
          return kept;
        }
      }
    }
    return {};
  }

  const builder_parts::BusRelation& relation_;
  const BusLinkScope& scope_;
  const project::DesignLimits& limits_;
  LinkIdentities& identities_;
  InterSheetAggregateResult& result_;
  std::vector<const builder_parts::BusPortOccurrence*> ports_;
  // The views point into the ports and nets, which outlive the linker. As the set ends with its
  // relation, an identical second relation links the same pairs again.
  std::set<std::tuple<std::string_view, std::string_view, std::string_view>> visits_;
  std::map<const CompiledNet*, LabelSet> labels_;
};

}  // namespace

// Returns the single net that carries the bus member, or null both when none does and when two
// different nets do. With PN1 and TWIN both holding position 1, the answer is null.
DesignResult<const CompiledNet*> find_bus_member_net(DocumentNets& nets, const BusMemberQuery& query,
                                                     std::uint64_t limit, std::uint64_t& count) {
  // The candidates below are read from this index, so it has to be built first.
  if (auto r = nets.index(); !r) return platform::forward_error(r);
  const CompiledNet* found = nullptr;
  std::optional<std::uint32_t> settled;
  const EndpointRefs& candidates = nets.bus_members(query.occurrence, query.position);
  // A lookup without candidates still costs one test, so empty searches also count towards the
  // limit.
  if (candidates.empty()) {
    if (auto r = aggregate_name_test(count, limit); !r) return platform::forward_error(r);
    return nullptr;
  }
  for (const EndpointRef& ref : candidates) {
    // Further endpoints of the net already found cost no test and are not mistaken for a second
    // net.
    if (settled == ref.net) continue;
    if (auto r = aggregate_name_test(count, limit); !r) return platform::forward_error(r);
    const CompiledEndpoint& e = *ref.endpoint;
    if (naming::compare_ignore_case(e.endpoint_name, query.name) != 0) continue;
    // Compared only when the query gives an object; the extra comparison is charged as its own
    // test.
    if (query.object) {
      if (auto r = aggregate_name_test(count, limit); !r) return platform::forward_error(r);
      if (naming::compare_ignore_case(e.endpoint_object_id, *query.object) != 0) continue;
    }
    settled = ref.net;
    // A second net makes the member ambiguous, and no later candidate can change that, so the
    // search ends here.
    if (found) return nullptr;
    found = nets.nets[ref.net];
  }
  return found;
}

DesignResult<void> link_bus_relation(const builder_parts::BusRelation& relation, const BusLinkScope& scope,
                                     LinkIdentities& identities, InterSheetAggregateResult& result) {
  // A new linker for each call means that no port list, visited pair or label cache carries over
  // from another relation.
  BusLinker linker(relation, scope, identities, result);
  return linker.run();
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
