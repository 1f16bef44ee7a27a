/*
 * Joins a parent net and a child net into one link record and counts beforehand what such a union
 * will hold. The counting functions use the same identity functions as the merges of terminals,
 * endpoints and active items, so a budget charged from them agrees with what the merge keeps. The
 * build claims an identity first, then merges evidence, appends projected labels, fills in names
 * and ids, and moves the hierarchy in last. Generated texts are charged to a running total that
 * the caller passes along from link to link.
 */
#include "design/internal/inter_sheet_aggregate/compiler_parts/link_records.hpp"

#include <set>

#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/evidence_union.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_rows.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using compiled_net::CompiledNetItem;
namespace scalar = inter_sheet_scalar::compiler_parts;

constexpr scalar::EvidenceGrowth kEvidence{kAggregatePhase, "deduplicated_evidence", false};
constexpr scalar::EvidenceGrowth kStrings{kAggregatePhase, "deduplicated_strings", false};
constexpr scalar::LinkEvidenceGrowth kLinkGrowth{
    kEvidence, {kAggregatePhase, "deduplicated_visited", false}, kStrings, "aggregate_evidence_id"};

// Duplicates inside one list collapse as well as those across the two: {x, x, y} and {y, z} give
// 3. The key type is decayed so that the set stores keys by value even when key_of returns a
// reference.
template <class T, class KeyOf>
std::uint64_t distinct(const std::vector<T>& a, const std::vector<T>& b, KeyOf key_of) {
  std::set<std::decay_t<decltype(key_of(std::declval<const T&>()))>> seen;
  for (const T& e : a) seen.insert(key_of(e));
  for (const T& e : b) seen.insert(key_of(e));
  return seen.size();
}

// The projected net label of a bus member endpoint of the child net, and its item.
DesignResult<void> project_label(const CompiledEndpoint& source, std::string_view child_document,
                                 const project::DesignLimits& limits, std::uint64_t& total, CompiledNet& link) {
  auto identity = join_generated_string({source.endpoint_id, ":source:net_label"}, limits.generated_string_bytes,
                                        limits.total_generated_string_bytes, total);
  if (!identity) return platform::forward_error(identity);
  CompiledEndpoint endpoint = source;
  endpoint.endpoint_id = *identity;
  endpoint.endpoint_role = "net_label";
  // Made from the endpoint after its id and role were changed, so that the item describes the
  // label and not the bus member.
  CompiledNetItem item = compiled_net::endpoint_net_item(endpoint);
  item.item_physical_document = child_document;
  link.endpoints.push_back(std::move(endpoint));
  link.active_items.push_back(std::move(item));
  return {};
}

}  // namespace

// The token is part of the identity text, so links of different kinds between the same documents,
// symbol and tail get different base texts. The switch has no default, which lets a compiler warn
// about an unhandled new kind; the last return covers values outside the enumerators.
std::string_view aggregate_link_token(AggregateLinkKind kind) {
  switch (kind) {
    case AggregateLinkKind::Harness:
      return ":link:";
    case AggregateLinkKind::BusMember:
      return ":bus_member_link:";
    case AggregateLinkKind::BusWide:
      return ":bus_wide_link:";
  }
  return ":link:";
}

std::uint64_t distinct_terminals(const CompiledNet& a, const CompiledNet& b) {
  return distinct(a.terminals, b.terminals, scalar::terminal_identity);
}
std::uint64_t distinct_endpoints(const CompiledNet& a, const CompiledNet& b) {
  return distinct(a.endpoints, b.endpoints, scalar::endpoint_identity);
}
// The five lists are counted apart and then added, so an item that is active in one net and
// removed in the other counts twice. Active lists {i1} and {i1, i2} with removed lists {i1} and
// {i1} give 2 + 1 = 3.
std::uint64_t distinct_net_items(const CompiledNet& a, const CompiledNet& b) {
  return distinct(a.active_items, b.active_items, scalar::item_identity) +
         distinct(a.removed_items, b.removed_items, scalar::item_identity) +
         distinct(a.removed_harness_entries(), b.removed_harness_entries(), scalar::item_identity) +
         distinct(a.lines, b.lines, scalar::item_identity) +
         distinct(a.visited_objects, b.visited_objects, scalar::visited_identity);
}
// Kept out of distinct_net_items because charge_link_budget holds these against a limit of their
// own.
std::uint64_t distinct_graphical_artifacts(const CompiledNet& a, const CompiledNet& b) {
  return distinct(a.graphical_artifacts(), b.graphical_artifacts(), scalar::item_identity);
}

DesignResult<compiled_net::CompiledNetHierarchy> build_link_hierarchy(std::string_view parent_entry,
                                                                      const builder_parts::BusPortOccurrence& port,
                                                                      std::string_view link_name) {
  compiled_net::CompiledNetHierarchy hierarchy;
  FieldCopier copy(kAggregatePhase);
  copy(hierarchy.hierarchy_parent_entry, parent_entry, "hierarchy_parent_entry_name");
  copy(hierarchy.hierarchy_link_name, link_name, "hierarchy_link_name");
  copy(hierarchy.hierarchy_child_name, port.name, "hierarchy_child_name");
  // The copier is asked once for all three copies, before the hierarchy is used any further.
  if (!copy.result()) return platform::forward_error(copy.result());
  for (const std::string_view id : {std::string_view(port.object_id), std::string_view(port.element_id)}) {
    // Comparing with the front is enough, as at most one id is in the list by then. Object id A
    // with element id A gives {A}; an empty object id with element id B gives {B}.
    if (id.empty() || (!hierarchy.hierarchy_child_ids.empty() && hierarchy.hierarchy_child_ids.front() == id)) continue;
    auto text = try_copy_string(id, kAggregatePhase, "aggregate_evidence_id");
    if (!text) return platform::forward_error(text);
    if (auto pushed =
            push_item(hierarchy.hierarchy_child_ids, std::move(*text), kAggregatePhase, "deduplicated_strings");
        !pushed) {
      return platform::forward_error(pushed);
    }
  }
  hierarchy.hierarchy_match_kind = "name";
  return hierarchy;
}

// The input is taken by value because its hierarchy is moved into the link at the end. The nets,
// both documents, the sheet symbol and the label sources are dereferenced without a test, so they
// must not be null.
DesignResult<CompiledNet> build_aggregate_link(AggregateLinkInput input, const project::DesignLimits& limits,
                                               std::uint64_t& total, LinkIdentities& identities) {
  const CompiledNet& parent = *input.parent_net;
  const CompiledNet& child = *input.child_net;
  const auto join = [&](std::initializer_list<std::string_view> pieces) {
    return join_generated_string(pieces, limits.generated_string_bytes, limits.total_generated_string_bytes, total);
  };
  // For parent document D1, child document D2, symbol S3, tail T and a bus member link this gives
  // D1:bus_member_link:D2:S3:T. Different links can produce the same text; the claim below settles
  // the final identity, so one `identities` object has to serve all links that must differ.
  auto base = join({input.parent_document->id, aggregate_link_token(input.kind), input.child_document->id, ":",
                    input.sheet_symbol->source_object_id, ":", input.identity_tail});
  if (!base) return platform::forward_error(base);
  auto identity = identities.claim(
      std::move(*base),
      [&](std::uint64_t length) {
        return charge_generated_length(length, limits.generated_string_bytes, limits.total_generated_string_bytes,
                                       total, kAggregateTexts);
      },
      join);
  if (!identity) return platform::forward_error(identity);

  CompiledNet link;
  link.scope = scalar::kInterSheetLinkScope;
  auto endpoints = scalar::merge_evidence(parent.endpoints, child.endpoints, scalar::endpoint_identity, kEvidence);
  if (!endpoints) return platform::forward_error(endpoints);
  link.endpoints = std::move(*endpoints);
  auto active = scalar::merge_evidence(parent.active_items, child.active_items, scalar::item_identity, kEvidence);
  if (!active) return platform::forward_error(active);
  link.active_items = std::move(*active);
  // Room in both lists is reserved up front since project_label pushes without a check. The labels
  // are added after the merges and so are not deduplicated; their number is what
  // charge_link_budget takes as extra endpoints.
  if (!input.label_sources.empty()) {
    if (auto room =
            reserve_more(link.endpoints, input.label_sources.size(), kAggregatePhase, "projected_label_endpoints");
        !room) {
      return platform::forward_error(room);
    }
    if (auto room =
            reserve_more(link.active_items, input.label_sources.size(), kAggregatePhase, "projected_label_items");
        !room) {
      return platform::forward_error(room);
    }
    for (const CompiledEndpoint* source : input.label_sources) {
      if (auto r = project_label(*source, input.child_document->id, limits, total, link); !r) {
        return platform::forward_error(r);
      }
    }
  }
  FieldCopier copy(kAggregatePhase);
  copy(link.net_name, input.name, "inter_sheet_aggregate_name");
  // The optional must hold a string before the copier can write through it.
  link.original_name.emplace();
  copy(*link.original_name, input.name, "inter_sheet_aggregate_original_name");
  if (!copy.result()) return platform::forward_error(copy.result());
  auto documents = scalar::merge_evidence_texts(parent.physical_documents, child.physical_documents, kStrings,
                                                kLinkGrowth.text_copy);
  if (!documents) return platform::forward_error(documents);
  link.physical_documents = std::move(*documents);
  // One side with a name that was not generated is enough to make the link count as named.
  link.auto_named = parent.auto_named && child.auto_named;
  auto alias = try_copy_string(input.alias, kAggregatePhase, "inter_sheet_aggregate_alias");
  if (!alias) return platform::forward_error(alias);
  if (auto pushed = push_item(link.aliases, std::move(*alias), kAggregatePhase, "inter_sheet_aggregate_alias");
      !pushed) {
    return platform::forward_error(pushed);
  }
  auto terminals = scalar::merge_evidence(parent.terminals, child.terminals, scalar::terminal_identity, kEvidence);
  if (!terminals) return platform::forward_error(terminals);
  link.terminals = std::move(*terminals);
  if (auto merged = scalar::merge_link_evidence(parent, child, link, kLinkGrowth); !merged) {
    return platform::forward_error(merged);
  }
  // The rare members are taken out, extended and set back as a whole, so this comes after
  // merge_link_evidence has written to the link. Texts put there by the merge then go back
  // together with the two net ids.
  compiled_net::CompiledNetRareMembers rare = link.take_rare_members();
  copy(rare.parent_net_id, parent.net_id, "inter_sheet_aggregate_parent_id");
  copy(rare.child_net_id, child.net_id, "inter_sheet_aggregate_child_id");
  // Copied before the identity is moved into link_ids below, so net_id and the first text pushed
  // there are the same.
  copy(link.net_id, *identity, "inter_sheet_aggregate_link_id");
  if (!copy.result()) return platform::forward_error(copy.result());
  if (!link.set_rare_members(std::move(rare))) {
    return std::unexpected(allocation_failed(kAggregatePhase, "inter_sheet_aggregate_rare_members", 1));
  }
  if (auto pushed = push_item(link.link_ids, std::move(*identity), kAggregatePhase, "inter_sheet_aggregate_link_ids");
      !pushed) {
    return platform::forward_error(pushed);
  }
  // The move assignment runs under the guard like other steps that may allocate. input.hierarchy
  // must not be read after it.
  if (!platform::try_allocating([&] { link.hierarchy = std::move(input.hierarchy); })) {
    return std::unexpected(allocation_failed(kAggregatePhase, "hierarchy", 1));
  }
  return link;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
