/*
 * Keeps extra flat rows for physical nets whose harness-carried name is repeated by one of their
 * own labels, and holds the usage counters that measure such rows against the design limits. The
 * entry function at the end indexes the groups and link rows once, then passes each net with
 * terminals to TypedRows, which picks the repeating candidates, tries to build a trace plan, pays
 * for a copy of the net, and strips the carrier from that copy. Nearly every step draws on one
 * shared PublicationBudget, so the order of lookups and charges decides which limit error a caller
 * sees. Errors travel back as values, and the first one ends the run.
 */
#include "design/internal/flattened/publication_parts/typed_scalar_rows.hpp"

#include "core/seeded_hash.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "design/internal/compiled_net/compiled_net_copy.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {

// Turns the resource name into its limit, then adds to the counter under that limit. Only three
// names are known; another one gives an invariant error before the counter is touched, so a new
// resource needs its own branch here.
DesignResult<void> charge_usage(std::uint64_t& counter, std::uint64_t amount, std::string_view resource,
                                const project::DesignLimits& limits) {
  std::uint64_t limit = 0;
  if (resource == "terminals") {
    limit = limits.terminals;
  } else if (resource == "endpoints") {
    limit = limits.endpoints;
  } else if (resource == "net_items") {
    limit = limits.net_items;
  } else {
    return std::unexpected(publication_invariant("unknown flattened usage resource"));
  }
  return add_to_total(counter, amount,
                      CountRule{.phase = kPublicationPhase, .resource = resource, .overflow_resource = "aggregate_count",
                                .limit = limit});
}

// Adds up the rows one at a time and checks the limits after each addition, so it stops at the
// first row that crosses one. The counts are local and reach the caller only when every row fits.
DesignResult<NetUsageCounts> measure_net_usage(std::span<const CompiledNet> rows, const project::DesignLimits& limits,
                                               std::string_view phase) {
  NetUsageCounts counts;
  const auto rule = [&](std::string_view resource, std::uint64_t limit) {
    return CountRule{.phase = phase, .resource = resource, .overflow_resource = "aggregate_count", .limit = limit};
  };
  for (const CompiledNet& row : rows) {
    if (auto r = add_to_total(counts.compiled_nets, 1, rule("compiled_nets", limits.compiled_nets)); !r) {
      return platform::forward_error(r);
    }
    if (auto r = charge_usage(counts.terminals, row.terminals.size(), "terminals", limits); !r) {
      return platform::forward_error(r);
    }
    if (auto r = charge_usage(counts.endpoints, row.endpoints.size(), "endpoints", limits); !r) {
      return platform::forward_error(r);
    }
    // Four lists share the net_items limit: 2 active items, 1 removed item, no removed harness
    // entries and 3 lines count as 6. Graphical artifacts have a limit of their own and are added
    // separately below.
    const std::uint64_t items =
        row.active_items.size() + row.removed_items.size() + row.removed_harness_entries().size() + row.lines.size();
    if (auto r = charge_usage(counts.net_items, items, "net_items", limits); !r) {
      return platform::forward_error(r);
    }
    if (auto r = add_to_total(counts.graphical_artifact_links, row.graphical_artifacts().size(),
                              rule("graphical_artifact_links", limits.graphical_artifact_links));
        !r) {
      return platform::forward_error(r);
    }
  }
  return counts;
}

namespace {

// The largest size_t cannot be the position of a real group, so it can mark an id that is in no
// group.
constexpr std::size_t kNoGroup = std::numeric_limits<std::size_t>::max();

using IdIndex = std::unordered_map<std::string_view, std::size_t, core::StringHash, std::equal_to<>>;

// The groups and link rows by the identities the typed rows look them up by, built once.
struct TypedRowIndexes {
  // The keys in all four containers are views into the strings of the groups and link rows. Those
  // spans must stay alive and unchanged for as long as the indexes are used.
  IdIndex group_of_source;
  IdIndex group_of_link;
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> linked_sources;  // of groups of 2+ with a link
  // A multimap because several link rows may lead to the same child net. Its order within one key
  // is not the list order, so find_consuming_link sorts what it reads.
  std::unordered_multimap<std::string_view, std::size_t, core::StringHash, std::equal_to<>> links_by_child;
};

DesignResult<TypedRowIndexes> index_groups_and_links(std::span<const FlatGroup> groups,
                                                     std::span<const CompiledNet> link_nets) {
  TypedRowIndexes indexes;
  if (!platform::try_allocating([&] {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const FlatGroup& group = groups[g];
      // A group with sources A and B and one link puts both into linked_sources; a group with A
      // alone does not, even if it has links.
      const bool linked = group.sources.size() >= 2 && !group.links.empty();
      for (const std::string& source : group.sources) {
        // For an id listed in two groups try_emplace keeps the first, so the lookup answers with
        // the lowest group position.
        indexes.group_of_source.try_emplace(source, g);
        if (linked) indexes.linked_sources.insert(source);
      }
      for (const std::string& link : group.links) indexes.group_of_link.try_emplace(link, g);
    }
    for (std::size_t i = 0; i < link_nets.size(); ++i) indexes.links_by_child.emplace(link_nets[i].child_net_id(), i);
  })) {
    // Growing these containers can throw, and try_allocating turns that into a false result, so
    // running out of memory leaves here as an ordinary error value.
    return std::unexpected(allocation_failed(kPublicationPhase, "typed_scalar_group_index", groups.size()));
  }
  return indexes;
}

std::size_t group_of(const IdIndex& index, std::string_view id) {
  const auto found = index.find(id);
  return found == index.end() ? kNoGroup : found->second;
}

bool contains(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// All three conditions must hold. Only trace_plan asks this, to find typed candidates that the
// retained row would still carry.
bool typed(const HarnessNameCandidate& candidate) {
  return candidate.name_source.source_kind == 2 && !candidate.harness_candidate_path.empty() &&
         !candidate.name_source.name_source_link_id.empty();
}

// Does the work for one net at a time through retain; the other methods serve it. It holds spans,
// a pointer and references but owns none of them, so the indexes and the budget must outlive it.
class TypedRows {
 public:
  TypedRows(std::span<const FlatGroup> groups, std::span<const CompiledNet> links, const HarnessLinkMembers* members,
            const TypedRowIndexes& indexes, PublicationBudget& budget)
      : groups_(groups), links_(links), members_(members), indexes_(indexes), budget_(budget) {}

  // Works in three stages: collect the candidates whose name a label repeats, try to plan their
  // trace, then copy the net without them. A net with nothing collected returns success and adds
  // no row. Rows already in out count towards the limit, so nets must be handed in one after
  // another with the same out.
  DesignResult<void> retain(const CompiledNet& net, TypedScalarRows& out) {
    // Holds views of endpoint ids found through the source net before its copy exists, so erasing
    // elements from the copy later cannot invalidate them.
    std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> added_ids;
    // Filled in ascending order with each position at most once, since the endpoint loop breaks
    // after a match. The binary searches here and in trace_plan depend on that order.
    std::vector<std::size_t> added;
    for (std::size_t k = 0; k < net.harness_name_candidates().size(); ++k) {
      const HarnessNameCandidate& candidate = net.harness_name_candidates()[k];
      if (auto charged = budget_.cross_reference(); !charged) return charged;
      auto context = find_typed_carrier_context(net, candidate, budget_);
      if (!context) return platform::forward_error(context);
      // Skips a candidate that has no carrier context or that belongs to one member of a bus. The
      // charges made so far stay spent.
      if (!*context || candidate.bus_member_index || net.endpoints.empty()) continue;
      for (const CompiledEndpoint& endpoint : net.endpoints) {
        if (auto charged = budget_.cross_reference(); !charged) return charged;
        if (endpoint.endpoint_role != "net_label" || !endpoint.endpoint_path().empty()) continue;
        // The carrier's own label naturally bears the name, so it must not count as a repeat of
        // itself; a second label object is required.
        if (endpoint.endpoint_object_id == (*context)->label->endpoint_object_id) continue;
        // The name comparison is charged as a test only for labels that passed the cheaper checks
        // above.
        if (auto charged = budget_.test(); !charged) return charged;
        if (naming::compare_ignore_case(endpoint.endpoint_name, candidate.harness_candidate_value) != 0) continue;
        // The first repeating label decides: the net must stand in a group of two or more
        // nets that a link joins, found by one lookup.
        if (auto charged = budget_.cross_reference(); !charged) return charged;
        // Only a linked net contributes: the ids of the carrier label and entry are remembered for
        // removal from the copy, and the candidate's position is recorded.
        if (indexes_.linked_sources.contains(net.net_id)) {
          if (!platform::try_allocating([&] {
            added_ids.insert((*context)->label->endpoint_id);
            added_ids.insert((*context)->entry->endpoint_id);
          })) {
            return std::unexpected(allocation_failed(kPublicationPhase, "typed_scalar_added_ids", 2));
          }
          if (auto room = reserve_more(added, 1, kPublicationPhase, "typed_scalar_added_candidates"); !room) {
            return std::unexpected(allocation_failed(kPublicationPhase, "typed_scalar_added_candidates", 1));
          }
          added.push_back(k);
        }
        // Leaves the loop even when the net turned out not to be linked, so further labels are
        // neither compared nor charged for this candidate.
        break;
      }
    }
    if (added.empty()) return {};

    // Groups and rows retained so far share the compiled_nets limit. With a limit of 10, 7 groups
    // and 3 rows give 10, so one more row is refused and reported as 11 against 10.
    const std::uint64_t retained = groups_.size() + out.rows.size();
    if (retained >= budget_.limits().compiled_nets) {
      return std::unexpected(
          limit_exceeded(kPublicationPhase, "compiled_nets", retained + 1, budget_.limits().compiled_nets));
    }

    // An empty plan is not an error; the row is still retained, only without a trace. The plan is
    // built from the untouched net, which still has the candidates and endpoints that are removed
    // from the copy below.
    auto plan = trace_plan(net, added);
    if (!plan) return platform::forward_error(plan);
    if (*plan) {
      if (auto room = reserve_more(out.plans, 1, kPublicationPhase, "retained_harness_trace_plans"); !room) {
        return std::unexpected(allocation_failed(kPublicationPhase, "retained_harness_trace_plans", 1));
      }
      // The plan is stored before its row exists. If a later step fails, out holds a plan without
      // a row, which does no harm because the caller then drops the whole result.
      out.plans.push_back(std::move(**plan));
    }

    if (auto r = charge_copy(net); !r) return r;
    auto copy = compiled_net::copy_compiled_net(net);
    if (!copy) return platform::forward_error(copy);
    CompiledNet& row = *copy;
    // The rare lists are edited outside the row and moved back by set_rare_members below. An edit
    // to rare after that point would no longer reach the row.
    compiled_net::CompiledNetRareMembers rare = row.take_rare_members();
    if (!added_ids.empty()) {
      std::erase_if(row.endpoints, [&](const CompiledEndpoint& e) { return added_ids.contains(e.endpoint_id); });
      // An endpoint can also appear as an item under the same id, so the carrier label and entry
      // are removed from all five item lists too, not just from the endpoints.
      for (auto* items : {&row.active_items, &row.removed_items, &rare.removed_harness_entries, &row.lines,
                          &rare.graphical_artifacts}) {
        std::erase_if(*items, [&](const CompiledNetItem& item) { return added_ids.contains(item.item_id); });
      }
    }
    // Candidates that were not added keep their relative order: with three candidates and added
    // holding only 1, the row keeps 0 and 2.
    std::vector<HarnessNameCandidate> kept;
    for (std::size_t k = 0; k < rare.harness_name_candidates.size(); ++k) {
      if (!std::binary_search(added.begin(), added.end(), k)) kept.push_back(std::move(rare.harness_name_candidates[k]));
    }
    rare.harness_name_candidates = std::move(kept);
    if (!row.set_rare_members(std::move(rare))) {
      return std::unexpected(allocation_failed(kPublicationPhase, "typed_scalar_rare_members", 1));
    }
    row.scope = compiled_net::kCompiledFlatScope;
    auto source = copy_generated(net.net_id, budget_);
    if (!source) return platform::forward_error(source);
    if (auto room = reserve_more(row.source_net_ids, 1, kPublicationPhase, "typed_scalar_source_ids"); !room) {
      return std::unexpected(allocation_failed(kPublicationPhase, "typed_scalar_source_ids", 1));
    }
    // The row keeps the net's id and also names it as a source, placed after the sources the net
    // already had.
    row.source_net_ids.push_back(std::move(*source));
    if (auto room = reserve_more(out.rows, 1, kPublicationPhase, "retained_typed_scalar_rows"); !room) {
      return std::unexpected(allocation_failed(kPublicationPhase, "retained_typed_scalar_rows", 1));
    }
    out.rows.push_back(std::move(row));
    return {};
  }

 private:
  // Builds a plan for all added candidates or for none. The result is empty when there are no link
  // members, when a typed candidate would remain in the row, or when one added candidate lacks a
  // context, an actual type or a consuming link. Budget spent before such a stop is not given
  // back, and an error is returned only for a failed charge, lookup or allocation.
  DesignResult<std::optional<RetainedHarnessTracePlan>> trace_plan(const CompiledNet& net,
                                                                   const std::vector<std::size_t>& added) {
    using NoPlan = std::optional<RetainedHarnessTracePlan>;
    if (!members_) return NoPlan();
    for (std::size_t k = 0; k < net.harness_name_candidates().size(); ++k) {
      // One typed candidate left outside added is enough to give up, since the plan would then
      // cover only part of the net's typed names.
      if (typed(net.harness_name_candidates()[k]) && !std::binary_search(added.begin(), added.end(), k)) return NoPlan();
    }
    RetainedHarnessTracePlan plan;
    for (const std::size_t k : added) {
      const HarnessNameCandidate& candidate = net.harness_name_candidates()[k];
      // The context is looked up again, against the same budget, because retain keeps only
      // candidate positions and not the contexts it found.
      auto context = find_typed_carrier_context(net, candidate, budget_);
      if (!context) return platform::forward_error(context);
      if (!*context || candidate.harness_candidate_actual_type.empty()) return NoPlan();
      const CompiledEndpoint& entry = *(*context)->entry;
      auto link = find_consuming_link(net, candidate, entry);
      if (!link) return platform::forward_error(link);
      if (!*link) return NoPlan();
      // The three parts are the link row, its harness member, and the position of the matching
      // child entry within that member.
      const auto& [row, member, position] = **link;
      HarnessContextConsumption consumption;
      consumption.member_index = member->member_index;
      consumption.source_ordinal = candidate.name_source.position;
      if (auto room = reserve_more(plan.consumptions, 1, kPublicationPhase, "harness_context_consumptions"); !room) {
        return std::unexpected(allocation_failed(kPublicationPhase, "harness_context_consumptions", 1));
      }
      auto member_path = copy_generated_list(member->member_path, budget_, "consumed_member_path");
      if (!member_path) return platform::forward_error(member_path);
      consumption.consumed_member_path = std::move(*member_path);
      auto type_path = copy_generated_list(member->type_path, budget_, "consumed_type_path");
      if (!type_path) return platform::forward_error(type_path);
      consumption.consumed_type_path = std::move(*type_path);
      // Each pair joins a field to the text it receives, so all eight go through one charged copy.
      // The order of the pairs is the order in which the budget is used. Position is in range
      // because find_consuming_link searched only where both child lists have an element.
      for (const auto& [target, text] :
           {std::pair{&consumption.physical_net_id, std::string_view(net.net_id)},
            std::pair{&consumption.parent_net_id, std::string_view(row->parent_net_id())},
            std::pair{&consumption.link_net_id, std::string_view(row->net_id)},
            std::pair{&consumption.candidate_element_id, std::string_view(candidate.name_source.name_source_element_id)},
            std::pair{&consumption.candidate_source_value, std::string_view(candidate.harness_candidate_source_value)},
            std::pair{&consumption.entry_occurrence_id, std::string_view(entry.endpoint_occurrence_id)},
            std::pair{&consumption.entry_object_id, std::string_view(entry.endpoint_object_id)},
            std::pair{&consumption.child_entry_name, std::string_view(member->child_entry_names[position])}}) {
        auto copy = copy_generated(text, budget_);
        if (!copy) return platform::forward_error(copy);
        *target = std::move(*copy);
      }
      plan.consumptions.push_back(std::move(consumption));
    }
    // Asks for space for the net's sources plus its own id, and for at least 4: one source asks
    // for 4, six sources ask for 7.
    if (auto r = reserve_items(plan.sources, std::max<std::size_t>(4, net.source_net_ids.size() + 1), kPublicationPhase,
                               "retained_harness_trace_sources", net.source_net_ids.size());
        !r) {
      return platform::forward_error(r);
    }
    for (const std::string& source : net.source_net_ids) {
      auto copy = copy_generated(source, budget_);
      if (!copy) return platform::forward_error(copy);
      plan.sources.push_back(std::move(*copy));
    }
    // The net's own id goes last, the same order as in source_net_ids of the retained row.
    auto own = copy_generated(net.net_id, budget_);
    if (!own) return platform::forward_error(own);
    plan.sources.push_back(std::move(*own));
    return std::optional<RetainedHarnessTracePlan>(std::move(plan));
  }

  // Points into the link rows and the member map without owning them, so it is valid only while
  // both stay unchanged.
  struct ConsumingLink {
    const CompiledNet* row;
    const HarnessLinkMember* member;
    std::size_t position;
  };

  // The first link row, in list order, that carried the candidate's member into this net: the
  // rows whose child is this net are found by one lookup, each one it yields costs one
  // cross-reference (one when it yields none).
  DesignResult<std::optional<ConsumingLink>> find_consuming_link(const CompiledNet& net,
                                                                 const HarnessNameCandidate& candidate,
                                                                 const CompiledEndpoint& entry) {
    const auto [first, last] = indexes_.links_by_child.equal_range(net.net_id);
    std::vector<std::size_t> positions;
    for (auto it = first; it != last; ++it) positions.push_back(it->second);
    // Sorting the positions restores the list order that the multimap does not promise. Without
    // it, which of several matching rows wins, and how much is charged on the way, could vary.
    std::sort(positions.begin(), positions.end());
    if (positions.empty()) {
      if (auto charged = budget_.cross_reference(); !charged) return platform::forward_error(charged);
    }
    for (const std::size_t position : positions) {
      if (auto charged = budget_.cross_reference(); !charged) return platform::forward_error(charged);
      const CompiledNet& row = links_[position];
      const auto member_entry = members_->find(row.net_id);
      // A link row without a recorded harness member cannot explain the candidate; the search
      // moves on to the next row, as it does after every failed check below.
      if (member_entry == members_->end()) continue;
      const HarnessLinkMember& member = member_entry->second;
      // The row must have been matched by harness name, and its child ids must include the object
      // of the carrier entry.
      if (!row.hierarchy || row.hierarchy->hierarchy_match_kind != "harness_name" ||
          !contains(row.hierarchy->hierarchy_child_ids, entry.endpoint_object_id)) {
        continue;
      }
      // A net without a logical document never matches, so an unset value cannot pass for an equal
      // one.
      if (!net.logical_document_id || *net.logical_document_id != member.child_logical_document_id) continue;
      if (!contains(member.child_occurrences, entry.endpoint_occurrence_id)) continue;
      if (member.member_path != candidate.harness_candidate_path) continue;
      // retain adds only candidates without a bus member index, so for them this lets through only
      // a member that has none either.
      if (member.member_index != candidate.bus_member_index) continue;
      // The type path needs one non-empty type for each step of the member path. Two steps with
      // one type, or with an empty second type, reject the row.
      if (member.type_path.size() != member.member_path.size() ||
          std::any_of(member.type_path.begin(), member.type_path.end(), [](const std::string& t) { return t.empty(); })) {
        continue;
      }
      // An occurrence can be listed more than once, so finding it above is not enough; the entry
      // name at the same position must match as well. With occurrences o1, o1, names A, B and
      // actual type b, the position is 1. Taking the shorter length keeps both lists in range when
      // they differ in size.
      std::optional<std::size_t> pair;
      const std::size_t pairs = std::min(member.child_occurrences.size(), member.child_entry_names.size());
      for (std::size_t i = 0; i < pairs && !pair; ++i) {
        if (member.child_occurrences[i] == entry.endpoint_occurrence_id && !member.child_entry_names[i].empty() &&
            naming::compare_ignore_case(member.child_entry_names[i], candidate.harness_candidate_actual_type) == 0) {
          pair = i;
        }
      }
      if (!pair) continue;
      // The link and both nets it joins must lie in one group. The test for kNoGroup comes first
      // because three ids missing from the indexes would otherwise compare as equal.
      const std::size_t group = group_of(indexes_.group_of_link, row.net_id);
      if (group == kNoGroup || group_of(indexes_.group_of_source, row.child_net_id()) != group ||
          group_of(indexes_.group_of_source, row.parent_net_id()) != group) {
        continue;
      }
      return std::optional<ConsumingLink>(ConsumingLink{&row, &member, *pair});
    }
    return std::optional<ConsumingLink>();
  }

  // An empty text adds no length but still costs one cross-reference, so the price of an element
  // does not drop when its fields are blank.
  DesignResult<void> charge_text(std::string_view text) {
    if (auto charged = budget_.cross_reference(); !charged) return charged;
    return budget_.add_generated_text(text.size());
  }
  DesignResult<void> charge_texts(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      if (auto r = charge_text(text); !r) return r;
    }
    return {};
  }
  // Ten texts make ten cross-references for each item, plus their combined length.
  DesignResult<void> charge_item(const CompiledNetItem& item) {
    for (const core::SharedText* text : {&item.item_id, &item.item_kind, &item.item_name, &item.item_parent_id,
                                    &item.item_element_id, &item.item_object_id, &item.item_designator, &item.item_pin,
                                    &item.item_pin_name, &item.item_physical_document}) {
      if (auto r = charge_text(*text); !r) return r;
    }
    return {};
  }
  DesignResult<void> charge_name_source(const compiled_net::CompiledNameSource& source) {
    // A missing bus prefix is charged like an empty one, so the ten texts below cost ten
    // cross-references whether or not it is set.
    const std::string_view bus_prefix =
        source.name_source_bus_prefix ? std::string_view(*source.name_source_bus_prefix) : std::string_view();
    for (const std::string_view text :
         {std::string_view(source.name_source_raw), std::string_view(source.name_source_element_id),
          std::string_view(source.name_source_schematic_id), std::string_view(source.name_source_link_id),
          std::string_view(source.name_source_base), std::string_view(source.name_source_diff),
          std::string_view(source.name_source_bus_suffix), bus_prefix,
          std::string_view(source.name_source_pin_designator), std::string_view(source.name_source_component_uid)}) {
      if (auto r = charge_text(text); !r) return r;
    }
    if (auto r = charge_texts(source.name_source_hierarchy_path); !r) return r;
    // The pin uid adds only its length and no cross-reference, and nothing at all when it is
    // empty.
    if (!source.name_source_pin_uid.empty()) return budget_.add_generated_text(source.name_source_pin_uid.size());
    return {};
  }

  // The copy of a retained net is paid for before it is made: its usage, two cross-references
  // per element, then one cross-reference and the length of every text it holds.
  DesignResult<void> charge_copy(const CompiledNet& net) {
    // Measures this one net on its own, which also checks it against the per-resource limits
    // before any of its texts are charged.
    auto usage = measure_net_usage(std::span<const CompiledNet>(&net, 1), budget_.limits());
    if (!usage) return platform::forward_error(usage);
    // With 3 endpoints, 2 terminals, 4 items, no artifacts and 1 candidate there are 10 elements,
    // so 20 cross-references are charged. Both the sum and the doubling are checked for overflow.
    std::uint64_t elements = 0;
    for (const std::uint64_t count : {usage->endpoints, usage->terminals, usage->net_items,
                                      usage->graphical_artifact_links,
                                      static_cast<std::uint64_t>(net.harness_name_candidates().size())}) {
      auto sum = add_checked(elements, count, kPublicationPhase, "aggregate_count");
      if (!sum) return platform::forward_error(sum);
    }
    auto doubled = checked_add(elements, elements, kPublicationPhase, "aggregate_count");
    if (!doubled) return platform::forward_error(doubled);
    if (auto r = budget_.add_cross_references(*doubled); !r) return r;
    // From here on the texts are charged group by group, and a limit error comes from the first
    // text that does not fit. A text field added to the net needs a charge here too, or its copy
    // goes unpaid.
    for (const std::string* text : {&net.net_id, &net.source_local_net_uid, &net.net_name, &net.parent_net_id(),
                                    &net.child_net_id()}) {
      if (auto r = charge_text(*text); !r) return r;
    }
    // Unlike the bus prefix of a name source, an optional text that is absent costs nothing here.
    for (const auto* text : {&net.original_name, &net.override_name(), &net.logical_document_id}) {
      if (*text) {
        if (auto r = charge_text(**text); !r) return r;
      }
    }
    for (const auto* list : {&net.physical_documents, &net.port_bus_members(), &net.hidden_pin_names(), &net.aliases,
                             &net.source_net_ids, &net.link_ids}) {
      if (auto r = charge_texts(*list); !r) return r;
    }
    for (const CompiledTerminal& terminal : net.terminals) {
      for (const core::SharedText* text : {&terminal.terminal_id, &terminal.terminal_designator, &terminal.terminal_pin,
                                      &terminal.terminal_pin_name, &terminal.terminal_component_uid,
                                      &terminal.terminal_pin_uid}) {
        if (auto r = charge_text(*text); !r) return r;
      }
    }
    // Eleven texts for each endpoint, followed by one charge for every step of its path.
    for (const CompiledEndpoint& endpoint : net.endpoints) {
      for (const core::SharedText* text :
           {&endpoint.endpoint_id, &endpoint.endpoint_role, &endpoint.endpoint_element_id,
            &endpoint.endpoint_object_id, &endpoint.endpoint_name, &endpoint.endpoint_parent_id,
            &endpoint.endpoint_designator, &endpoint.endpoint_pin, &endpoint.endpoint_pin_name,
            &endpoint.endpoint_source_sheet, &endpoint.endpoint_occurrence_id}) {
        if (auto r = charge_text(*text); !r) return r;
      }
      if (auto r = charge_texts(endpoint.endpoint_path()); !r) return r;
    }
    for (const auto* items :
         {&net.active_items, &net.removed_items, &net.removed_harness_entries(), &net.lines, &net.graphical_artifacts()}) {
      for (const CompiledNetItem& item : *items) {
        if (auto r = charge_item(item); !r) return r;
      }
    }
    // Visited objects and merge names are not part of the doubled element count above; only their
    // texts are charged.
    for (const auto& visited : net.visited_objects) {
      if (auto r = charge_text(visited.visited_schematic_id); !r) return r;
    }
    for (const auto& merge : net.scalar_merge_name_sources) {
      if (auto r = charge_text(merge.scalar_merge_name); !r) return r;
    }
    if (net.hierarchy) {
      for (const std::string* text : {&net.hierarchy->hierarchy_parent_entry, &net.hierarchy->hierarchy_link_name,
                                      &net.hierarchy->hierarchy_child_name}) {
        if (auto r = charge_text(*text); !r) return r;
      }
      if (auto r = charge_texts(net.hierarchy->hierarchy_child_ids); !r) return r;
    }
    if (net.name_source) {
      if (auto r = charge_name_source(*net.name_source); !r) return r;
    }
    // Candidates that retain is about to drop are charged as well, because the copy is made whole
    // and trimmed afterwards.
    for (const HarnessNameCandidate& candidate : net.harness_name_candidates()) {
      for (const std::string* text : {&candidate.harness_candidate_value, &candidate.harness_candidate_actual_type,
                                      &candidate.harness_candidate_full_name,
                                      &candidate.harness_candidate_source_value}) {
        if (auto r = charge_text(*text); !r) return r;
      }
      if (auto r = charge_texts(candidate.harness_candidate_path); !r) return r;
      if (auto r = charge_name_source(candidate.name_source); !r) return r;
    }
    return {};
  }

  // Only the number of groups is used here; lookups by id go through the indexes.
  std::span<const FlatGroup> groups_;
  std::span<const CompiledNet> links_;
  // May be null, in which case rows are still retained but no trace plan is made.
  const HarnessLinkMembers* members_;
  const TypedRowIndexes& indexes_;
  PublicationBudget& budget_;
};

}  // namespace

// Visits the nets in the given order, so rows and plans come out in that order too. A plan can be
// missing for a row, so positions in the two lists need not correspond.
DesignResult<TypedScalarRows> retain_typed_scalar_rows(std::span<const FlatGroup> groups,
                                                       std::span<const CompiledNet> physical_nets,
                                                       std::span<const CompiledNet> link_nets,
                                                       const HarnessLinkMembers* harness_link_members,
                                                       PublicationBudget& budget) {
  TypedScalarRows result;
  // Only a net with terminals and a typed candidate can yield a row; the indexes are built
  // only when one exists.
  const bool any = std::any_of(physical_nets.begin(), physical_nets.end(), [](const CompiledNet& net) {
    return !net.terminals.empty() && !net.harness_name_candidates().empty();
  });
  // Leaves with an empty result before anything is indexed or charged to the budget.
  if (!any) return result;
  auto indexes = index_groups_and_links(groups, link_nets);
  if (!indexes) return platform::forward_error(indexes);
  TypedRows typed_rows(groups, link_nets, harness_link_members, *indexes, budget);
  for (const CompiledNet& net : physical_nets) {
    // Nets without terminals are passed over before their candidates are examined, so they cost
    // nothing.
    if (net.terminals.empty()) continue;
    // The first error discards every row and plan gathered so far; a partial result is never
    // returned.
    if (auto r = typed_rows.retain(net, result); !r) return platform::forward_error(r);
  }
  return result;
}

}  // namespace norvex::design::internal::flattened
