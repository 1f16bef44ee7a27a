#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/connected_context/connected_context.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"

namespace norvex::design::internal::local_aggregate {

// What the harness compile of a document learns before it expands harness members, shared by
// its stages.

// Per harness connector: the items that may name its harness (candidates), the identity of its
// harness network's first line, that network's lines, the provider to fall back on and the typed
// provider; and the chosen provider of each connector that has one.
struct HarnessProviders {
  std::vector<std::vector<std::uint64_t>> connector_harness_providers;
  std::vector<std::string> connected_harness_link_ids;
  std::vector<std::vector<std::uint64_t>> connector_harness_indexes;
  std::vector<std::optional<std::uint64_t>> connector_fallback_harness_providers;
  std::vector<std::optional<std::uint64_t>> connector_typed_provider_indexes;
  std::map<std::uint64_t, std::uint64_t> providers;
};

// The connectors whose lists hold each item (item → connector), from per-connector item lists.
DesignResult<std::unordered_multimap<std::uint64_t, std::uint64_t>> connectors_listing(
    std::span<const std::vector<std::uint64_t>> lists);

// A connector entry attached to a net: where the net's "harness_entry" endpoint for it stands.
struct HarnessAnchor {
  std::uint64_t connector = 0;
  std::uint64_t entry = 0;
  std::uint64_t net = 0;
  std::uint64_t endpoint = 0;
};

// How the nets answer for one leaf of a connected harness component: one net carries it, none
// does, or several disagree.
struct ConnectedMemberOutcome {
  enum class Kind : std::uint8_t { Resolved, Unresolved, Conflicting };
  Kind kind = Kind::Unresolved;
  std::uint64_t net = 0;  // Resolved

  // Joins the outcome of a part into the whole.
  void combine(const ConnectedMemberOutcome& part);
};

// The (component, path position) pairs one leaf's walk went through.
using ConnectionReferences = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// A leaf of a component's definition with the net that carries it: kind 0 an existing scalar
// net (`net`), 1 a member net still to be made, 2 unsupported (the nets disagree).
struct ConnectedMemberSeed {
  std::uint8_t kind = 1;
  std::uint64_t net = 0;
  ConnectionReferences references;
  const ResolvedHarnessLeaf* leaf = nullptr;
  std::uint64_t component = 0;
};
inline constexpr std::uint8_t kSeedExistingNet = 0;
inline constexpr std::uint8_t kSeedNewNet = 1;
inline constexpr std::uint8_t kSeedUnsupported = 2;

// The net a seed's member landed on, and whether harness expansion made it.
struct ConnectedMemberRow {
  std::uint64_t seed = 0;
  std::uint64_t net = 0;
  bool created = false;
};

// What the harness compile knows of the connected members of its sheet: the anchors, the seeds
// and the rows, each looked up by what identifies it instead of walked.
struct ConnectedMemberContext {
  const ConnectedHarnessContext* context = nullptr;
  std::vector<HarnessAnchor> connected_scalar_anchors;
  std::vector<ConnectedMemberSeed> connected_member_seeds;
  std::vector<ConnectedMemberRow> connected_member_rows;
  // The role of each item of the document (its aggregate class).
  std::span<const std::uint8_t> item_roles;
  // The net labels whose first point touches a line of each component, in item order, found
  // once for the sheet when first asked for.
  std::optional<std::vector<std::vector<std::uint64_t>>> labels_by_component;
  // The net labels of the sheet by the hash of their name ignoring case, made when first asked
  // for.
  std::optional<std::unordered_multimap<std::uint64_t, std::uint64_t>> labels_by_name;
  // The geometric tests of the harness stages, under geometric_candidate_tests.
  RunningCount geometric_tests;

  // Appends an anchor of the document's connector entry, a seed, a row.
  DesignResult<void> add_anchor(const AggregateSource& source, const HarnessAnchor& anchor);
  DesignResult<void> add_seed(ConnectedMemberSeed seed);
  DesignResult<void> add_row(const ConnectedMemberRow& row);

  // The anchors of one entry; of a connector's entries named `name` (ignoring case) together with
  // those whose names carry a bus range; ascending.
  std::vector<std::uint64_t> anchors_of_entry(std::uint64_t connector, std::uint64_t entry) const;
  std::vector<std::uint64_t> anchors_named(std::uint64_t connector, std::string_view name) const;
  // The seeds of a component whose leaves may be `leaf` (same member index, path names equal
  // ignoring case), ascending; the caller tests each.
  std::vector<std::uint64_t> seeds_for(std::uint64_t component, const ResolvedHarnessLeaf& leaf) const;
  // The rows that may be reused for a seed: those of its component naming its leaf, and those
  // whose seeds went through a component it went through with the same rest of the path.
  std::vector<std::uint64_t> rows_for(const ConnectedMemberSeed& seed) const;
  // The entries of a connector named `name`, ignoring case, ascending.
  DesignResult<std::vector<std::uint64_t>> entries_named(const AggregateSource& source, std::uint64_t connector,
                                                         std::string_view name);

 private:
  std::unordered_multimap<std::uint64_t, std::uint64_t> anchors_by_entry_;
  std::unordered_multimap<std::uint64_t, std::uint64_t> anchors_by_name_;
  std::unordered_multimap<std::uint64_t, std::uint64_t> ranged_anchors_;  // by connector
  std::unordered_multimap<std::uint64_t, std::uint64_t> seeds_by_leaf_;
  std::unordered_multimap<std::uint64_t, std::uint64_t> rows_by_leaf_;
  std::unordered_multimap<std::uint64_t, std::uint64_t> rows_by_reference_;
  std::optional<std::unordered_multimap<std::uint64_t, std::uint64_t>> entries_by_name_;
};

// A hash of what makes two leaves one from `depth` on: the member index and the remaining path
// names ignoring case.
std::uint64_t leaf_key(std::uint64_t component, const ResolvedHarnessLeaf& leaf, std::size_t depth);

}  // namespace norvex::design::internal::local_aggregate
