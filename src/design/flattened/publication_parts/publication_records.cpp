/*
 * Holds the building blocks that publication shares: text and list copies charged to a budget, a
 * sorted index of physical documents, an index of the nets still to be published, and the search
 * for the label and harness entry behind a typed name. Work is charged to the PublicationBudget
 * before it is done, and a refused charge goes back to the caller as an error. The indexes are
 * built once and then searched; the entries they return point into the index, and owned nets also
 * point to the caller's rows, so both have to outlive their use. Broken input is reported as an
 * invariant failure.
 */
#include "design/flattened/publication_parts/publication_records.hpp"

#include <algorithm>
#include <utility>

#include "design/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::flattened {

DesignError publication_invariant(std::string_view reason) {
  return invariant_failed(kPublicationPhase, std::string(reason));
}

// Goes over the pieces twice, first for the length and then for the text, so the budget is charged
// and the room reserved once for the whole. Pieces of 2, 0 and 1 bytes charge 3. The charge comes
// before the allocation, so a text over the limit takes no memory.
DesignResult<std::string> join_generated_string(std::initializer_list<std::string_view> pieces,
                                                PublicationBudget& budget) {
  std::uint64_t length = 0;
  for (const std::string_view piece : pieces) {
    auto sum = add_checked(length, piece.size(), kPublicationPhase, "aggregate_count");
    if (!sum) return platform::forward_error(sum);
  }
  if (auto charged = budget.add_generated_text(length); !charged) return platform::forward_error(charged);
  auto text = reserve_text(length, kPublicationPhase, "generated_string");
  if (!text) return text;
  for (const std::string_view piece : pieces) text->append(piece);
  return text;
}

DesignResult<std::vector<std::string>> copy_generated_list(const std::vector<std::string>& texts,
                                                           PublicationBudget& budget, std::string_view resource) {
  std::vector<std::string> copies;
  if (auto r = reserve_items(copies, texts.size(), kPublicationPhase, resource); !r) {
    return platform::forward_error(r);
  }
  // The first text that can't be copied ends the call with its error, and the copies made so far
  // are dropped; nothing here gives back what they charged.
  for (const std::string& text : texts) {
    auto copy = copy_generated(text, budget);
    if (!copy) return platform::forward_error(copy);
    copies.push_back(std::move(*copy));
  }
  return copies;
}

DesignResult<std::optional<local_aggregate::BusRange>> publication_bus_range(std::string_view name,
                                                                             const PublicationBudget& budget) {
  return local_aggregate::parse_bus_range(name, budget.limits().bus_members_per_expression, kPublicationPhase);
}

DesignResult<PhysicalDocumentIndex> build_physical_document_index(
    std::span<const physical_hierarchy::PhysicalDocument> documents, const project::DesignLimits& limits) {
  // The count is tested before any room is reserved, so an oversized list fails with the limit
  // error and not with an allocation.
  if (documents.size() > limits.physical_documents) {
    return std::unexpected(
        limit_exceeded(kPublicationPhase, "physical_documents", documents.size(), limits.physical_documents));
  }
  PhysicalDocumentIndex index;
  if (auto r = reserve_items(index, documents.size(), kPublicationPhase, "physical_document_index"); !r) {
    return platform::forward_error(r);
  }
  for (const physical_hierarchy::PhysicalDocument& document : documents) {
    if (document.id.empty()) return std::unexpected(publication_invariant("physical document identity is empty"));
    // Depth is one more than the number of backslashes in the instance path: an empty path gives 1
    // and \a\b gives 3. The root mark is independent of it and comes from the absence of a parent
    // sheet symbol.
    const auto depth = 1 + static_cast<std::uint64_t>(
                               std::count(document.instance_path.begin(), document.instance_path.end(), '\\'));
    index.push_back({document.id, depth, !document.parent_sheet_symbol_id.has_value()});
  }
  // The order by identity is what find_physical_document's binary search relies on. It also puts
  // equal identities side by side, so comparing neighbours is enough to find duplicates.
  std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.identity < b.identity; });
  for (std::size_t i = 1; i < index.size(); ++i) {
    if (index[i - 1].identity == index[i].identity) {
      return std::unexpected(publication_invariant("physical document identities are duplicated"));
    }
  }
  return index;
}

// A miss is a successful result that holds a null pointer, so callers have to test both the result
// and the pointer. Each look-up is charged as one cross reference, whether it finds something or
// not. The pointer leads into the index and holds as long as the index is unchanged.
DesignResult<const PhysicalDocumentIndexEntry*> find_physical_document(const PhysicalDocumentIndex& index,
                                                                       std::string_view identity,
                                                                       PublicationBudget& budget) {
  if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
  const auto found = std::lower_bound(index.begin(), index.end(), identity,
                                      [](const auto& entry, std::string_view key) { return entry.identity < key; });
  if (found == index.end() || found->identity != identity) return static_cast<const PhysicalDocumentIndexEntry*>(nullptr);
  return &*found;
}

DesignResult<OwnedNetIndex> index_owned_nets(std::span<const CompiledNet> nets, std::string_view scope,
                                             std::span<const TerminalLessFacts> facts) {
  // Facts belong to nets by position, so lists of different lengths could pair a net with another
  // net's facts.
  if (facts.size() != nets.size()) return std::unexpected(publication_invariant("flattened publication fact count is invalid"));
  OwnedNetIndex index;
  if (auto r = reserve_items(index.nets, nets.size(), kPublicationPhase, "owned_net_index"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < nets.size(); ++i) {
    const CompiledNet& net = nets[i];
    if (net.scope != scope || net.net_id.empty()) {
      return std::unexpected(publication_invariant("flattened publication received an invalid net"));
    }
    OwnedNet owned;
    owned.key = net.net_id;
    // The row is a pointer into the caller's nets, which must stay in place while the index is
    // used. It is set for each entry here, because find_owned_net reads a null row as a net
    // already taken.
    owned.row = &net;
    owned.ordinal = i;
    owned.facts = facts[i];
    index.nets.push_back(std::move(owned));
  }
  // Positions are entered in a second pass, when the rows are complete, because the position index
  // keeps views of the keys and not copies.
  if (!platform::try_allocating([&] { index.positions.reserve(index.nets.size()); })) {
    return std::unexpected(allocation_failed(kPublicationPhase, "owned_net_index", index.nets.size()));
  }
  for (std::size_t i = 0; i < index.nets.size(); ++i) {
    const std::string_view key = index.nets[i].key;
    const std::uint64_t hash = FirstIdIndex::hash_of(key);
    // Insertion keeps the first position of a repeated key without a word, so a duplicate has to
    // be looked for beforehand to become an error.
    if (index.positions.find(key, hash)) {
      return std::unexpected(publication_invariant("flattened publication received duplicate net identities"));
    }
    index.positions.insert(key, i, hash);
  }
  return index;
}

// Both halves go together: positions left behind would still name rows that are gone.
void OwnedNetIndex::release() {
  platform::release_room(nets);
  positions = FirstIdIndex();
}

// Two failures are told apart: a key that was never indexed, and a net whose row has been cleared
// since. This function doesn't clear the row itself; whoever takes the net has to do that for a
// second reference to be noticed.
DesignResult<OwnedNet*> find_owned_net(OwnedNetIndex& index, std::string_view key) {
  const auto found = index.positions.find(key);
  if (!found) return std::unexpected(publication_invariant("flattened group references an unknown owned net"));
  OwnedNet& owned = index.nets[*found];
  if (!owned.row) return std::unexpected(publication_invariant("flattened group references one net more than once"));
  return &owned;
}

namespace {

// Meeting the same endpoint id again is accepted and the slot moves to the later object. Two
// different ids are an error, since the name would then have no single source.
DesignResult<void> remember_carrier_endpoint(const CompiledEndpoint*& slot, const CompiledEndpoint& endpoint) {
  if (slot && slot->endpoint_id != endpoint.endpoint_id) {
    return std::unexpected(publication_invariant("typed carrier context has distinct source endpoints"));
  }
  slot = &endpoint;
  return {};
}

}  // namespace

// Three outcomes: an error, no context, or a context with both endpoints found. The context points
// to the candidate and to endpoints of the net, so it must not outlive them.
DesignResult<std::optional<TypedCarrierContext>> find_typed_carrier_context(const CompiledNet& net,
                                                                            const HarnessNameCandidate& candidate,
                                                                            PublicationBudget& budget) {
  const compiled_net::CompiledNameSource& source = candidate.name_source;
  // These tests come before the loop, so a candidate that can't match costs no budget. The missing
  // document id has to be tested before it is dereferenced at the end of the condition. An empty
  // link id is refused because it would match entries with an empty occurrence id.
  if (source.source_kind != 2 || candidate.harness_candidate_path.empty() || source.name_source_link_id.empty() ||
      !net.logical_document_id || source.name_source_schematic_id != *net.logical_document_id) {
    return std::optional<TypedCarrierContext>();
  }
  TypedCarrierContext context{&candidate, nullptr, nullptr};
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    // Charged for each endpoint looked at, also for those the next test skips.
    if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
    if (endpoint.endpoint_path() != candidate.harness_candidate_path ||
        endpoint.bus_member_index() != candidate.bus_member_index) {
      continue;
    }
    // A label has to agree in position, object id and name, while an entry is recognised by the
    // occurrence id that the name source links to.
    if (endpoint.endpoint_role == "net_label" && endpoint.object_key == source.position &&
        endpoint.endpoint_object_id == source.name_source_element_id &&
        endpoint.endpoint_name == candidate.harness_candidate_value) {
      if (auto r = remember_carrier_endpoint(context.label, endpoint); !r) return platform::forward_error(r);
    } else if (endpoint.endpoint_role == "harness_entry" &&
               endpoint.endpoint_occurrence_id == source.name_source_link_id) {
      if (auto r = remember_carrier_endpoint(context.entry, endpoint); !r) return platform::forward_error(r);
    }
  }
  // A label without its entry, or an entry without its label, counts as no context and not as an
  // error.
  if (!context.label || !context.entry) return std::optional<TypedCarrierContext>();
  return std::optional<TypedCarrierContext>(context);
}

// One endpoint with one of the roles is enough. No endpoints or an empty role list gives false.
bool has_role(const CompiledNet& net, std::initializer_list<std::string_view> roles) {
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    for (const std::string_view role : roles) {
      if (endpoint.endpoint_role == role) return true;
    }
  }
  return false;
}

}  // namespace norvex::design::flattened
