#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/flattened/compiler_parts/flat_budget.hpp"
#include "design/internal/flattened/compiler_parts/flat_connectivity.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::flattened {

// What every step of the publication of flat nets shares: the context it reads from the
// compiler state, the one way it makes a text, the physical document index, the ten facts of
// a net without terminals, the nets that the groups claim and the typed carrier of a harness
// name candidate.

inline constexpr std::string_view kPublicationPhase = "flattened_publication";

using PublicationBudget = FlatBudget;
inline PublicationBudget publication_budget(FlatConnectivity& flat, const project::DesignLimits& limits) {
  return PublicationBudget(flat.counters, limits, kPublicationPhase);
}

// One sheet entry of a logical sheet symbol, as the compile lists them for the flat stages.
struct SheetInterfaceEntry {
  std::string symbol_logical_id;  // the logical sheet symbol that owns the entry
  std::string name;
  std::string harness_type;  // empty for a plain sheet entry
  std::uint8_t repeat_flag = 0;  // 1: a name REPEAT(name) stands for its inner name
  bool operator==(const SheetInterfaceEntry&) const = default;
};

// The harness member that an inter-sheet link row carries into a child sheet.
struct HarnessLinkMember {
  std::optional<std::uint64_t> member_index;
  std::string child_logical_document_id;
  std::vector<std::string> child_occurrences;
  std::vector<std::string> child_entry_names;  // parallel to child_occurrences
  std::vector<std::string> member_path;
  std::vector<std::string> type_path;
  bool operator==(const HarnessLinkMember&) const = default;
};
// By the net id of the link row, ordered by the key's bytes.
using HarnessLinkMembers = std::map<std::string, HarnessLinkMember, std::less<>>;

struct PublicationContext {
  std::span<const physical_hierarchy::PhysicalDocument> physical_documents;
  std::span<const physical_hierarchy::PhysicalSheetSymbol> physical_sheet_symbols;
  std::span<const SheetInterfaceEntry> sheet_interface_entries;
  const project::ProjectOptions* options = nullptr;
  const HarnessLinkMembers* harness_link_members = nullptr;  // none: no trace plans
  // For a caller that keeps the physical-local nets past the publication for their rows, names
  // and documents alone, and the groups not at all: the very list the publication reads, whose
  // nets' naming facts, like each group's texts, are let go as soon as the group's row is built.
  // The row has just read them, so they are freed while still in cache rather than by a walk over
  // every net and group afterwards. Empty, or not the list read: nothing is let go.
  std::span<CompiledNet> spent_physical_nets = {};
};

DesignError publication_invariant(std::string_view reason);

// One to six pieces joined into a new text of exactly their length, charged first: the sum
// against the ceiling on one text, then the running total (kept when the allocation fails).
DesignResult<std::string> join_generated_string(std::initializer_list<std::string_view> pieces,
                                                PublicationBudget& budget);
// A budgeted copy of one text.
inline DesignResult<std::string> copy_generated(std::string_view text, PublicationBudget& budget) {
  return join_generated_string({text}, budget);
}
// Budgeted copies of texts, into a list reserved for all of them under `resource`.
DesignResult<std::vector<std::string>> copy_generated_list(const std::vector<std::string>& texts,
                                                           PublicationBudget& budget, std::string_view resource);

// A name read as a bus range under the publication's phase and ceiling.
DesignResult<std::optional<local_aggregate::BusRange>> publication_bus_range(std::string_view name,
                                                                             const PublicationBudget& budget);

struct PhysicalDocumentIndexEntry {
  std::string_view identity;
  std::uint64_t depth = 0;  // the number of levels of the instance path
  bool root = false;        // no parent sheet symbol
};
// Sorted by identity, identities unique and not empty.
using PhysicalDocumentIndex = std::vector<PhysicalDocumentIndexEntry>;

DesignResult<PhysicalDocumentIndex> build_physical_document_index(
    std::span<const physical_hierarchy::PhysicalDocument> documents, const project::DesignLimits& limits);
// One cross-reference, then a binary search. With `recent`, an identity that reads as the last
// one asked through it is answered as that one was, without the search.
using RecentPhysicalDocument = LastCopyMemo<const PhysicalDocumentIndexEntry*>;
DesignResult<const PhysicalDocumentIndexEntry*> find_physical_document(const PhysicalDocumentIndex& index,
                                                                       std::string_view identity,
                                                                       PublicationBudget& budget,
                                                                       RecentPhysicalDocument* recent = nullptr);
// find_physical_document without its cross-reference, for a caller that charged it already.
const PhysicalDocumentIndexEntry* look_up_physical_document(const PhysicalDocumentIndex& index,
                                                            std::string_view identity,
                                                            RecentPhysicalDocument* recent = nullptr);

// The ten facts of a physical-local net from which a flat net without terminals is judged.
struct TerminalLessFacts {
  enum Position : std::size_t {
    kHarnessPortEndpoint = 0,
    kRepeatBusStructural = 1,
    kBusRangeInterface = 2,
    kMemberLabel = 3,
    kRootBusPort = 4,
    kPortLikeEndpoint = 5,
    kLabelLikeEndpoint = 6,
    kHarnessEntryEndpoint = 7,
    kNamedEndpoint = 8,
    kSheetEntryEndpoint = 9,
  };
  std::array<bool, 10> facts{};
  bool operator[](std::size_t position) const { return facts[position]; }
  bool& operator[](std::size_t position) { return facts[position]; }
  void merge(const TerminalLessFacts& other) {
    for (std::size_t i = 0; i < facts.size(); ++i) facts[i] = facts[i] || other.facts[i];
  }
  bool operator==(const TerminalLessFacts&) const = default;
};

// A net held for the groups to claim: its id as the key, the net (read in place, never
// changed) until a group claims it, its ordinal and its facts. Key and net view the list the
// index was built from, which outlives the index.
struct OwnedNet {
  std::string_view key;
  const CompiledNet* row = nullptr;
  std::uint64_t ordinal = 0;
  TerminalLessFacts facts;
  // The key's hash, by which the index orders its nets first: the ids of one scope share long
  // beginnings, which an order of the keys alone would compare at every step of a search.
  std::uint32_t hash = 0;
  std::string* group_source = nullptr;  // the id in the group that claims the net, taken by its row
};
// The owned nets of one scope, sorted by hash and then key, keys unique.
using OwnedNetIndex = std::vector<OwnedNet>;

// `id_hashes`, when it holds one per net, gives each net's net_id_hash, so that the ids are not
// read again; otherwise each id is hashed here.
DesignResult<OwnedNetIndex> index_owned_nets(std::span<const CompiledNet> nets, std::string_view scope,
                                             std::span<const TerminalLessFacts> facts,
                                             std::span<const std::uint32_t> id_hashes = {});
// The index views its nets: a list that ends with the call cannot be indexed.
DesignResult<OwnedNetIndex> index_owned_nets(std::vector<CompiledNet>&& nets, std::string_view scope,
                                             std::span<const TerminalLessFacts> facts,
                                             std::span<const std::uint32_t> id_hashes = {}) = delete;
// The net under `key`, still unclaimed; the two lookup failures are invariants.
DesignResult<OwnedNet*> find_owned_net(OwnedNetIndex& index, std::string_view key);
// Each position in the list the index was built from, replaced by the place of that net in the
// index. InvariantFailed for a position the list does not have.
DesignResult<void> place_owned_nets(const OwnedNetIndex& index, std::span<std::uint64_t> positions);
// The net at `place` in the index, still unclaimed; the failures are those of find_owned_net.
DesignResult<OwnedNet*> owned_net_at(OwnedNetIndex& index, std::uint64_t place);

// The endpoints of a net from which one of its typed harness name candidates came.
struct TypedCarrierContext {
  const HarnessNameCandidate* candidate = nullptr;
  const CompiledEndpoint* label = nullptr;
  const CompiledEndpoint* entry = nullptr;
};
DesignResult<std::optional<TypedCarrierContext>> find_typed_carrier_context(const CompiledNet& net,
                                                                            const HarnessNameCandidate& candidate,
                                                                            PublicationBudget& budget);

// Whether a net has an endpoint of one of the roles.
bool has_role(const CompiledNet& net, std::initializer_list<std::string_view> roles);

}  // namespace norvex::design::internal::flattened
