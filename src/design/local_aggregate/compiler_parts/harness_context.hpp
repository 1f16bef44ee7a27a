#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/budget.hpp"
#include "design/design_error.hpp"
#include "design/local_aggregate/connected_context/connected_context.hpp"
#include "design/local_aggregate/harness_definition/resolution.hpp"

namespace norvex::design::local_aggregate {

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

struct ConnectedMemberContext {
  const ConnectedHarnessContext* context = nullptr;
  std::vector<HarnessAnchor> connected_scalar_anchors;
  std::vector<ConnectedMemberSeed> connected_member_seeds;
  std::vector<ConnectedMemberRow> connected_member_rows;
  // The role of each item of the document (its aggregate class).
  std::span<const std::uint8_t> item_roles;
  // The anchors by connector and the seeds by component, in their order.
  std::map<std::uint64_t, std::vector<std::uint64_t>> anchors_by_connector;
  std::map<std::uint64_t, std::vector<std::uint64_t>> seeds_by_component;
  // The net labels whose first point touches a line of each component, in item order, found
  // once for the sheet when first asked for.
  std::optional<std::vector<std::vector<std::uint64_t>>> labels_by_component;
  // The net labels of the sheet by the hash of their name ignoring case, made when first asked
  // for, and the member rows by every component their seed's walk went through.
  std::optional<std::unordered_multimap<std::uint64_t, std::uint64_t>> labels_by_name;
  std::map<std::uint64_t, std::vector<std::uint64_t>> rows_by_component;
  // The geometric tests of the harness stages, under geometric_candidate_tests.
  RunningCount geometric_tests;
};

}  // namespace norvex::design::local_aggregate
