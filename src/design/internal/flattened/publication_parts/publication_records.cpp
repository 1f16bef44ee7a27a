/*
 * Gives the publication of flat nets its shared helpers: budgeted texts, a sorted index of
 * physical documents, and an index from which groups claim their nets. Both indexes are built
 * once, checked for duplicates among sorted neighbours and then searched by lower_bound. They hold
 * views or pointers into the lists they were built from, so those lists must stay in place. A
 * claim is recorded in the index itself: an entry with a null row is taken, and both lookups
 * refuse it. Inconsistent input comes back as an invariant error; refused charges and failed
 * reservations are forwarded.
 */
#include "design/internal/flattened/publication_parts/publication_records.hpp"

#include <algorithm>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {

DesignError publication_invariant(std::string_view reason) {
  return invariant_failed(kPublicationPhase, std::string(reason));
}

DesignResult<std::string> join_generated_string(std::initializer_list<std::string_view> pieces,
                                                PublicationBudget& budget) {
  std::uint64_t length = 0;
  // The sum is checked for overflow before anything is charged or allocated. Pieces of 1 and 2
  // bytes charge 3.
  for (const std::string_view piece : pieces) {
    auto sum = add_checked(length, piece.size(), kPublicationPhase, "aggregate_count");
    if (!sum) return platform::forward_error(sum);
  }
  // Charging stands before the reservation, so a refused text takes no memory.
  if (auto charged = budget.add_generated_text(length); !charged) return platform::forward_error(charged);
  auto text = reserve_text(length, kPublicationPhase, "generated_string");
  if (!text) return text;
  for (const std::string_view piece : pieces) text->append(piece);
  return text;
}

// Each text is charged on its own, so a budget that runs out at the third text has already been
// charged for two. The copies made so far go with the local list, and no partial list is returned.
DesignResult<std::vector<std::string>> copy_generated_list(const std::vector<std::string>& texts,
                                                           PublicationBudget& budget, std::string_view resource) {
  std::vector<std::string> copies;
  if (auto r = reserve_items(copies, texts.size(), kPublicationPhase, resource); !r) {
    return platform::forward_error(r);
  }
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
  // The ceiling is inclusive: with a limit of 4, four documents pass and five fail before anything
  // is reserved.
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
    // Two separators in the path give depth 3, and an empty path still counts as 1.
    const auto depth = 1 + static_cast<std::uint64_t>(
                               std::count(document.instance_path.begin(), document.instance_path.end(), '\\'));
    // The entry views the document's id, so the documents must outlive the index.
    index.push_back({document.id, depth, !document.parent_sheet_symbol_id.has_value()});
  }
  std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.identity < b.identity; });
  for (std::size_t i = 1; i < index.size(); ++i) {
    if (index[i - 1].identity == index[i].identity) {
      return std::unexpected(publication_invariant("physical document identities are duplicated"));
    }
  }
  return index;
}

// The cross-reference is charged even when `recent` spares the search, so the count does not
// depend on the memo. An unknown identity is not an error: the result then holds a null pointer,
// which the caller must test for separately.
DesignResult<const PhysicalDocumentIndexEntry*> find_physical_document(const PhysicalDocumentIndex& index,
                                                                       std::string_view identity,
                                                                       PublicationBudget& budget,
                                                                       RecentPhysicalDocument* recent) {
  if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
  return look_up_physical_document(index, identity, recent);
}

// The pointer returned leads into the index, so it, and any memo that holds it, is good only while
// that index stays unchanged.
const PhysicalDocumentIndexEntry* look_up_physical_document(const PhysicalDocumentIndex& index,
                                                            std::string_view identity, RecentPhysicalDocument* recent) {
  const auto search = [&](std::string_view key) -> const PhysicalDocumentIndexEntry* {
    const auto found = std::lower_bound(index.begin(), index.end(), key,
                                        [](const auto& entry, std::string_view wanted) { return entry.identity < wanted; });
    // lower_bound stops at the first identity not below the key: asked for b among a and c, it
    // lands on c. Only an equal identity counts as found.
    return found == index.end() || found->identity != key ? nullptr : &*found;
  };
  return recent != nullptr ? recent->of_bytes(identity, search) : search(identity);
}

namespace {

// Hashes given to index_owned_nets must agree with this one, or find_owned_net would search in the
// wrong place.
std::uint32_t owned_net_hash(std::string_view key) { return net_id_hash(key); }

// Shared by the sort and the search, which must follow the same order. Hash 5 with key z comes
// before hash 7 with key a; keys are compared only when the hashes are equal.
bool owned_net_before(std::uint32_t hash, std::string_view key, std::uint32_t other_hash, std::string_view other_key) {
  return hash != other_hash ? hash < other_hash : key < other_key;
}

}  // namespace

DesignResult<OwnedNetIndex> index_owned_nets(std::span<const CompiledNet> nets, std::string_view scope,
                                             std::span<const TerminalLessFacts> facts,
                                             std::span<const std::uint32_t> id_hashes) {
  // A list of hashes of any other length is ignored rather than refused.
  const bool hashed = id_hashes.size() == nets.size();
  if (facts.size() != nets.size()) return std::unexpected(publication_invariant("flattened publication fact count is invalid"));
  OwnedNetIndex index;
  if (auto r = reserve_items(index, nets.size(), kPublicationPhase, "owned_net_index"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < nets.size(); ++i) {
    const CompiledNet& net = nets[i];
    if (net.scope != scope || net.net_id.empty()) {
      return std::unexpected(publication_invariant("flattened publication received an invalid net"));
    }
    OwnedNet owned;
    owned.key = net.net_id;
    owned.row = &net;
    // The sort below loses the net's position in the given list; place_owned_nets needs it back
    // from here.
    owned.ordinal = i;
    owned.facts = facts[i];
    owned.hash = hashed ? id_hashes[i] : owned_net_hash(owned.key);
    index.push_back(std::move(owned));
  }
  std::sort(index.begin(), index.end(), [](const OwnedNet& a, const OwnedNet& b) {
    return owned_net_before(a.hash, a.key, b.hash, b.key);
  });
  // Equal ids have equal hashes and so stand side by side. Equal hashes with different keys are a
  // mere collision and are allowed.
  for (std::size_t i = 1; i < index.size(); ++i) {
    if (index[i - 1].hash == index[i].hash && index[i - 1].key == index[i].key) {
      return std::unexpected(publication_invariant("flattened publication received duplicate net identities"));
    }
  }
  return index;
}

// Inverts the sort: if the index holds ordinals 2, 0, 1, then places becomes 1, 2, 0 and position
// 0 turns into 1. The rewrite is in place, so a second call on the same positions would translate
// them again, to other nets.
DesignResult<void> place_owned_nets(const OwnedNetIndex& index, std::span<std::uint64_t> positions) {
  std::vector<std::uint64_t> places;
  if (auto r = assign_zeroed(places, index.size(), kPublicationPhase, "owned_net_places"); !r) return r;
  for (std::size_t s = 0; s < index.size(); ++s) {
    if (index[s].ordinal >= places.size()) return std::unexpected(publication_invariant("owned net ordinal is invalid"));
    places[index[s].ordinal] = s;
  }
  for (std::uint64_t& position : positions) {
    if (position >= places.size()) {
      return std::unexpected(publication_invariant("flattened group references an unknown owned net"));
    }
    position = places[position];
  }
  return {};
}

// Expects a place made by place_owned_nets, not a list position. It only checks that the net is
// unclaimed; clearing the row is left to the code that claims it.
DesignResult<OwnedNet*> owned_net_at(OwnedNetIndex& index, std::uint64_t place) {
  if (place >= index.size()) return std::unexpected(publication_invariant("flattened group references an unknown owned net"));
  if (!index[place].row) return std::unexpected(publication_invariant("flattened group references one net more than once"));
  return &index[place];
}

DesignResult<OwnedNet*> find_owned_net(OwnedNetIndex& index, std::string_view key) {
  const std::uint32_t hash = owned_net_hash(key);
  const auto found = std::lower_bound(index.begin(), index.end(), key, [&](const OwnedNet& net, std::string_view wanted) {
    return owned_net_before(net.hash, net.key, hash, wanted);
  });
  if (found == index.end() || found->hash != hash || found->key != key) {
    return std::unexpected(publication_invariant("flattened group references an unknown owned net"));
  }
  if (!found->row) return std::unexpected(publication_invariant("flattened group references one net more than once"));
  return &*found;
}

namespace {

// Accepts a repeat of the same endpoint id, where the later endpoint replaces the earlier, and
// fails on a different one, since a context can name only one source per slot.
DesignResult<void> remember_carrier_endpoint(const CompiledEndpoint*& slot, const CompiledEndpoint& endpoint) {
  if (slot && slot->endpoint_id != endpoint.endpoint_id) {
    return std::unexpected(publication_invariant("typed carrier context has distinct source endpoints"));
  }
  slot = &endpoint;
  return {};
}

}  // namespace

// A context needs both a label and an entry on this net. Lacking either gives an empty optional,
// not an error; two distinct endpoints for one slot do fail.
DesignResult<std::optional<TypedCarrierContext>> find_typed_carrier_context(const CompiledNet& net,
                                                                            const HarnessNameCandidate& candidate,
                                                                            PublicationBudget& budget) {
  const compiled_net::CompiledNameSource& source = candidate.name_source;
  // A candidate that fails here costs no budget. The test of logical_document_id must stand before
  // its dereference.
  if (source.source_kind != 2 || candidate.harness_candidate_path.empty() || source.name_source_link_id.empty() ||
      !net.logical_document_id || source.name_source_schematic_id != *net.logical_document_id) {
    return std::optional<TypedCarrierContext>();
  }
  TypedCarrierContext context{&candidate, nullptr, nullptr};
  // The loop goes on after both slots are filled, because a later endpoint may still conflict with
  // one of them.
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
    if (endpoint.endpoint_path() != candidate.harness_candidate_path ||
        endpoint.bus_member_index() != candidate.bus_member_index) {
      continue;
    }
    if (endpoint.endpoint_role == "net_label" && endpoint.object_key == source.position &&
        endpoint.endpoint_object_id == source.name_source_element_id &&
        endpoint.endpoint_name == candidate.harness_candidate_value) {
      if (auto r = remember_carrier_endpoint(context.label, endpoint); !r) return platform::forward_error(r);
    } else if (endpoint.endpoint_role == "harness_entry" &&
               endpoint.endpoint_occurrence_id == source.name_source_link_id) {
      if (auto r = remember_carrier_endpoint(context.entry, endpoint); !r) return platform::forward_error(r);
    }
  }
  if (!context.label || !context.entry) return std::optional<TypedCarrierContext>();
  return std::optional<TypedCarrierContext>(context);
}

// Roles are compared byte for byte; a net without endpoints gives false.
bool has_role(const CompiledNet& net, std::initializer_list<std::string_view> roles) {
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    for (const std::string_view role : roles) {
      if (endpoint.endpoint_role == role) return true;
    }
  }
  return false;
}

}  // namespace norvex::design::internal::flattened
