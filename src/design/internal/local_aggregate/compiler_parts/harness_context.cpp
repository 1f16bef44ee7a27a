/*
 * Keeps anchors, seeds and rows in plain vectors and finds them again through hash maps of their
 * indexes, so that a lookup need not walk the lists. Adding an element appends it and files its
 * index under one or more keys; a lookup rebuilds the key, gathers the hits and returns them
 * ascending without duplicates. Because keys are hashes, several lookups return candidates that
 * still need comparing by name. A seed has to be added before a row that refers to it, and the
 * leaves that seeds point to must outlive the context.
 */
#include "design/internal/local_aggregate/compiler_parts/harness_context.hpp"

#include <algorithm>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Folds two words into one map key. Different pairs can share a hash, which is why the lookups
// that use it compare the connector or the entry name again after a hit.
std::uint64_t pair_key(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t words[2] = {a, b};
  return core::hash_words(words);
}

std::vector<std::uint64_t> values_of(const std::unordered_multimap<std::uint64_t, std::uint64_t>& map,
                                     std::uint64_t key) {
  std::vector<std::uint64_t> found;
  const auto [low, high] = map.equal_range(key);
  for (auto it = low; it != high; ++it) found.push_back(it->second);
  return found;
}

// Map hits come in no set order, and one index can arrive through more than one key: {7, 2, 7}
// becomes {2, 7}.
void sort_unique(std::vector<std::uint64_t>& list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

std::uint64_t leaf_key(std::uint64_t component, const ResolvedHarnessLeaf& leaf, std::size_t depth) {
  core::WordHasher hasher;
  hasher.add(component);
  // The flag goes in ahead of the value so that a leaf without a member index is hashed
  // differently from one with index 0.
  hasher.add(leaf.member_index ? 1 : 0);
  hasher.add(leaf.member_index.value_or(0));
  // The count of remaining steps is clamped, so a depth past the end adds 0 instead of wrapping
  // round. For a path of three names and depth 1 it adds 2 and then the names at 1 and 2.
  hasher.add(leaf.path.size() - std::min(depth, leaf.path.size()));
  for (std::size_t k = depth; k < leaf.path.size(); ++k) hasher.add(naming::hash_ignore_case(leaf.path[k].entry_name));
  return hasher.finish();
}

DesignResult<void> ConnectedMemberContext::add_anchor(const AggregateSource& source, const HarnessAnchor& anchor) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("connected_scalar_anchors", 1);
    // Taken before the push, so it is the position of the new anchor. The maps hold such
    // positions, so anchors must not be removed or reordered afterwards.
    const std::uint64_t row = connected_scalar_anchors.size();
    connected_scalar_anchors.push_back(anchor);
    anchors_by_entry_.emplace(pair_key(anchor.connector, anchor.entry), row);
    const std::string_view name = source.connectors[anchor.connector].entries[anchor.entry].name;
    // A name with a bus range stands for several names, which its own hash would not find. Such an
    // anchor is filed by connector alone, and anchors_named returns it whatever name is asked for.
    if (classify_interface_name(name) == InterfaceAdmission::Range) {
      ranged_anchors_.emplace(anchor.connector, row);
    } else {
      anchors_by_name_.emplace(pair_key(anchor.connector, naming::hash_ignore_case(name)), row);
    }
    return {};
  });
}

DesignResult<void> ConnectedMemberContext::add_seed(ConnectedMemberSeed seed) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("connected_member_seeds", 1);
    // The key and the index are taken before the seed is moved away. The leaf pointer is followed
    // here and in later lookups, so it must not be null.
    seeds_by_leaf_.emplace(leaf_key(seed.component, *seed.leaf, 0), connected_member_seeds.size());
    connected_member_seeds.push_back(std::move(seed));
    return {};
  });
}

DesignResult<void> ConnectedMemberContext::add_row(const ConnectedMemberRow& row) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("connected_member_rows", 1);
    const std::uint64_t r = connected_member_rows.size();
    connected_member_rows.push_back(row);
    // row.seed must already index a stored seed. The row is filed under the seed's own component
    // with the whole path, then under each referenced component with only the path from that depth
    // on. rows_for builds the same keys, so the two must change together.
    const ConnectedMemberSeed& seed = connected_member_seeds[row.seed];
    rows_by_leaf_.emplace(leaf_key(seed.component, *seed.leaf, 0), r);
    for (const auto& [component, depth] : seed.references) {
      rows_by_reference_.emplace(leaf_key(component, *seed.leaf, depth), r);
    }
    return {};
  });
}

std::vector<std::uint64_t> ConnectedMemberContext::anchors_of_entry(std::uint64_t connector,
                                                                    std::uint64_t entry) const {
  std::vector<std::uint64_t> found;
  for (const std::uint64_t row : values_of(anchors_by_entry_, pair_key(connector, entry))) {
    const HarnessAnchor& anchor = connected_scalar_anchors[row];
    if (anchor.connector == connector && anchor.entry == entry) found.push_back(row);
  }
  sort_unique(found);
  return found;
}

std::vector<std::uint64_t> ConnectedMemberContext::anchors_named(std::uint64_t connector,
                                                                 std::string_view name) const {
  std::vector<std::uint64_t> found = values_of(ranged_anchors_, connector);
  for (const std::uint64_t row : values_of(anchors_by_name_, pair_key(connector, naming::hash_ignore_case(name)))) {
    // Only the connector is tested again, so the result holds candidates and not proven name
    // matches.
    if (connected_scalar_anchors[row].connector == connector) found.push_back(row);
  }
  sort_unique(found);
  return found;
}

std::vector<std::uint64_t> ConnectedMemberContext::seeds_for(std::uint64_t component,
                                                             const ResolvedHarnessLeaf& leaf) const {
  std::vector<std::uint64_t> found;
  for (const std::uint64_t s : values_of(seeds_by_leaf_, leaf_key(component, leaf, 0))) {
    if (connected_member_seeds[s].component == component) found.push_back(s);
  }
  sort_unique(found);
  return found;
}

std::vector<std::uint64_t> ConnectedMemberContext::rows_for(const ConnectedMemberSeed& seed) const {
  // Hits are not tested again here; seed_net compares each candidate in full before it reuses one.
  std::vector<std::uint64_t> found = values_of(rows_by_leaf_, leaf_key(seed.component, *seed.leaf, 0));
  for (const auto& [component, depth] : seed.references) {
    const auto rows = values_of(rows_by_reference_, leaf_key(component, *seed.leaf, depth));
    found.insert(found.end(), rows.begin(), rows.end());
  }
  sort_unique(found);
  return found;
}

DesignResult<std::vector<std::uint64_t>> ConnectedMemberContext::entries_named(const AggregateSource& source,
                                                                               std::uint64_t connector,
                                                                               std::string_view name) {
  // The index covers all connectors, is built at the first call and is then kept, so later calls
  // must pass the same source.
  if (!entries_by_name_) {
    auto built = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("connected_member_entries", source.connectors.size());
      std::unordered_multimap<std::uint64_t, std::uint64_t> entries;
      for (std::uint64_t c = 0; c < source.connectors.size(); ++c) {
        for (std::uint64_t e = 0; e < source.connectors[c].entries.size(); ++e) {
          entries.emplace(pair_key(c, naming::hash_ignore_case(source.connectors[c].entries[e].name)), e);
        }
      }
      // Stored only once complete: a failed build leaves the optional empty, and the next call
      // starts over.
      entries_by_name_ = std::move(entries);
      return {};
    });
    if (!built) return platform::forward_error(built);
  }
  std::vector<std::uint64_t> found;
  for (const std::uint64_t e : values_of(*entries_by_name_, pair_key(connector, naming::hash_ignore_case(name)))) {
    // A colliding key can bring in an index from another connector. Index 4 from one with five
    // entries is out of range in one with two, so the bound is tested before the name.
    if (e < source.connectors[connector].entries.size() &&
        naming::compare_ignore_case(source.connectors[connector].entries[e].name, name) == 0) {
      found.push_back(e);
    }
  }
  sort_unique(found);
  return found;
}

}  // namespace norvex::design::internal::local_aggregate
