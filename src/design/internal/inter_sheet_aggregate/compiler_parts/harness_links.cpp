/*
 * Turns the child nets that one harness relation reaches into link records and fills in the
 * harness context that goes with them. For a match, the new counts and the budget are first worked
 * out on local copies, then the hierarchy is gathered from the child interfaces, the link is
 * built, and the counts are written back. The context is stored under the link's net id before the
 * link itself is moved into the result. The child net lookups must already be indexed, because
 * interfaces() reads the index without building it. The first failure ends the run, and links
 * finished before it stay in the result.
 */
#include "design/internal/inter_sheet_aggregate/compiler_parts/harness_links.hpp"

#include <algorithm>

#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {
namespace {

using compiled_net::CompiledNet;

// Copies a path text by text through join_generated_string, so the copies are charged to `total`
// and are subject to both generated string limits. Order is kept, and an empty path gives an empty
// list.
DesignResult<std::vector<std::string>> copy_harness_context_path(const std::vector<std::string>& texts,
                                                                 const project::DesignLimits& limits,
                                                                 std::uint64_t& total) {
  std::vector<std::string> copies;
  if (auto room = reserve_items(copies, std::max<std::uint64_t>(4, texts.size()), kAggregatePhase,
                                "harness_context_path", texts.size());
      !room) {
    return platform::forward_error(room);
  }
  for (const std::string& text : texts) {
    auto copy =
        join_generated_string({text}, limits.generated_string_bytes, limits.total_generated_string_bytes, total);
    if (!copy) return platform::forward_error(copy);
    copies.push_back(std::move(*copy));
  }
  return copies;
}

}  // namespace

// Works on a copy, so a limit hit at the third resource does not leave the first two raised in the
// caller's totals. The caller stores the returned budget once its link exists.
DesignResult<LinkBudget> charge_link_budget(const LinkBudget& budget, const CompiledNet& parent,
                                            const CompiledNet& child, std::uint64_t extra_endpoints,
                                            const project::DesignLimits& limits) {
  LinkBudget next = budget;
  std::uint64_t endpoints = 0;
  // The projected endpoints come on top of the union. With parent endpoints {A, B}, child
  // endpoints {B, C} and 2 extra, the charge is 2 + 3 = 5. The sum is checked because a wrapped
  // value would slip under the limit.
  if (auto sum = checked_add(extra_endpoints, distinct_endpoints(parent, child), kAggregatePhase, kAggregateCount);
      sum) {
    endpoints = *sum;
  } else {
    return platform::forward_error(sum);
  }
  for (auto [total, amount, limit, resource] :
       {std::tuple{&next.compiled_nets, std::uint64_t{1}, limits.compiled_nets, "compiled_nets"},
        std::tuple{&next.terminals, distinct_terminals(parent, child), limits.terminals, "terminals"},
        std::tuple{&next.endpoints, endpoints, limits.endpoints, "endpoints"},
        std::tuple{&next.net_items, distinct_net_items(parent, child), limits.net_items, "net_items"},
        std::tuple{&next.graphical_artifact_links, distinct_graphical_artifacts(parent, child),
                   limits.graphical_artifact_links, "graphical_artifact_links"}}) {
    if (auto r = raise_aggregate_count(*total, limit, resource, amount); !r)
      return platform::forward_error(r);
  }
  return next;
}

DesignResult<void> add_child_object_id(std::vector<std::string>& ids, std::string_view text) {
  // Ids are compared exactly, case included, unlike the names in match_harness_context. The linear
  // search keeps the order of first appearance.
  if (text.empty() || std::find(ids.begin(), ids.end(), text) != ids.end()) return {};
  auto copy = try_copy_string(text, kAggregatePhase, "hierarchy_child_object_id");
  if (!copy) return platform::forward_error(copy);
  if (auto room = reserve_more(ids, 1, kAggregatePhase, "hierarchy_child_object_ids"); !room) {
    return std::unexpected(allocation_failed(kAggregatePhase, "hierarchy_child_object_ids", 1));
  }
  ids.push_back(std::move(*copy));
  return {};
}

// The request is taken by value but holds pointers to the relation, nets, documents and limits;
// the ones read here are used without a null test. With no matches the result is left as it was.
DesignResult<void> match_harness_context(HarnessMatchRequest request, LinkIdentities& identities,
                                         InterSheetAggregateResult& result) {
  const project::DesignLimits& limits = *request.limits;
  const builder_parts::HarnessRelation& relation = *request.relation;
  for (HarnessNetMatch& match : request.matches) {
    const CompiledNet& child = *match.net;
    auto matched = next_matched_count(result, limits);
    if (!matched) return platform::forward_error(matched);
    // Raised on a local copy and stored only after the link is built, like `matched` and `budget`.
    std::uint64_t harness_matched = result.harness_matched_count;
    if (auto r =
            raise_aggregate_count(harness_matched, limits.total_cross_references, "matched_inter_sheet_harness_links");
        !r) {
      return r;
    }
    // Zero extra endpoints, since a harness link is built below with an empty list of label
    // sources. A caller that projects labels has to count them here.
    auto budget = charge_link_budget(result.link_budget, *request.parent_net, child, 0, limits);
    if (!budget) return platform::forward_error(budget);
    // The push into result.links at the end of the loop has no allocation guard of its own, so
    // room is asked for before anything is built.
    if (auto room = reserve_link(result, *matched); !room) return room;
    compiled_net::CompiledNetHierarchy hierarchy;
    for (const builder_parts::HarnessInterfaceOccurrence* occurrence : match.occurrences) {
      if (auto r = add_child_object_id(hierarchy.hierarchy_child_ids, occurrence->object_id); !r) return r;
      for (const EndpointRef& ref : request.child_nets->interfaces(occurrence->source_occurrence_id)) {
        // The interface list covers all nets of the child document that touch this occurrence.
        // Endpoints on other nets are skipped before the test is charged, so they cost nothing.
        if (request.child_nets->nets[ref.net] != &child) continue;
        if (auto r = aggregate_name_test(result.name_resolution_test_count, limits.name_resolution_candidate_tests);
            !r) {
          return r;
        }
        // Names match without regard to case. If the occurrence has object id O1 and the matching
        // endpoint has object id O1 and element id E7, the child ids become {O1, E7}.
        if (naming::compare_ignore_case(ref.endpoint->endpoint_name, occurrence->name) != 0) continue;
        if (auto r = add_child_object_id(hierarchy.hierarchy_child_ids, ref.endpoint->endpoint_object_id); !r) return r;
        if (auto r = add_child_object_id(hierarchy.hierarchy_child_ids, ref.endpoint->endpoint_element_id); !r)
          return r;
      }
    }
    FieldCopier copy(kAggregatePhase);
    copy(hierarchy.hierarchy_parent_entry, relation.entry_name, "hierarchy_parent_entry_name");
    copy(hierarchy.hierarchy_link_name, relation.entry_name, "hierarchy_link_name");
    // Matches from find_matching_harness_interfaces hold at least one occurrence, and the first
    // one names the child. The net name serves a match that comes without occurrences.
    copy(hierarchy.hierarchy_child_name,
         match.occurrences.empty() ? std::string_view(child.net_name)
                                   : std::string_view(match.occurrences.front()->name),
         "hierarchy_child_name");
    if (!copy.result()) return platform::forward_error(copy.result());
    hierarchy.hierarchy_match_kind = "harness_name";
    // The fields are positional: leaf_name becomes the link's name and entry_name its alias. Two
    // child nets of one relation give the same base identity text, so `identities` has to keep
    // their net ids apart.
    auto link = build_aggregate_link({std::move(hierarchy),
                                      request.parent_net,
                                      &child,
                                      relation.leaf_name,
                                      request.identity_tail,
                                      relation.entry_name,
                                      request.parent_document,
                                      request.child_document,
                                      request.sheet_symbol,
                                      {},
                                      AggregateLinkKind::Harness},
                                     limits, result.generated_string_bytes, identities);
    if (!link) return platform::forward_error(link);
    // A failure up to here leaves these three as they were. The generated byte total is different:
    // it is passed by reference and moves as texts are made.
    result.matched_count = *matched;
    result.harness_matched_count = harness_matched;
    result.link_budget = *budget;

    HarnessLinkContext context;
    context.leaf_index = relation.leaf_index;
    const std::uint64_t n = match.occurrences.size();
    if (auto room = reserve_items(context.occurrence_ids, std::max<std::uint64_t>(4, n), kAggregatePhase,
                                  "harness_context_occurrences", n);
        !room) {
      return room;
    }
    if (auto room = reserve_items(context.occurrence_harness_types, std::max<std::uint64_t>(4, n), kAggregatePhase,
                                  "harness_context_types", n);
        !room) {
      return room;
    }
    for (const builder_parts::HarnessInterfaceOccurrence* occurrence : match.occurrences) {
      // Both lists get one element per occurrence, so the same position in each speaks of the same
      // occurrence. Skipping an empty harness type would shift the later ones.
      for (auto [list, text] :
           {std::pair{&context.occurrence_ids, std::string_view(occurrence->source_occurrence_id)},
            std::pair{&context.occurrence_harness_types, std::string_view(occurrence->harness_type)}}) {
        auto joined = join_generated_string({text}, limits.generated_string_bytes, limits.total_generated_string_bytes,
                                            result.generated_string_bytes);
        if (!joined) return platform::forward_error(joined);
        list->push_back(std::move(*joined));
      }
    }
    auto child_document = try_copy_string(relation.child_document_id, kAggregatePhase, "harness_context_document");
    if (!child_document) return platform::forward_error(child_document);
    context.child_document_id = std::move(*child_document);
    auto entries = copy_harness_context_path(relation.entries_path, limits, result.generated_string_bytes);
    if (!entries) return platform::forward_error(entries);
    context.entries_path = std::move(*entries);
    auto types = copy_harness_context_path(relation.type_path, limits, result.generated_string_bytes);
    if (!types) return platform::forward_error(types);
    context.type_path = std::move(*types);
    // The key is a separate, charged copy, because the link keeps its own net_id when it is moved
    // into the result below.
    auto key = join_generated_string({link->net_id}, limits.generated_string_bytes, limits.total_generated_string_bytes,
                                     result.generated_string_bytes);
    if (!key) return platform::forward_error(key);
    // Inserting into the map can allocate, so it runs under the guard. An entry already stored
    // under the same net id would be replaced, which is why the ids must be unique.
    if (!platform::try_allocating([&] {
      result.harness_link_contexts.insert_or_assign(std::move(*key), std::move(context));
    })) {
      return std::unexpected(allocation_failed(kAggregatePhase, "harness_link_contexts", 1));
    }
    result.links.push_back(std::move(*link));
  }
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
