/*
 * Gives each net of the scalar compile a new identity made from its position in the list. The
 * renumbering uses up the entries and returns their nets in the same order, with a sorted table
 * from root point to position that position_of searches by bisection. A map from old to new
 * identities lives only during the renumbering and carries the rows of removed items over to the
 * new ones.
 */
#include "design/local_scalar/compiler_parts/identities.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "design/allocation_site.hpp"
#include "design/budget.hpp"
#include "design/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::local_scalar::compiler_parts {

// Writes the number in lower-case hex, padded with zeros to at least 12 digits: 26 becomes
// "local-00000000001a".
DesignResult<std::string> local_net_uid(std::uint64_t number, std::string_view phase) {
  static constexpr char kHex[] = "0123456789abcdef";
  const int bits = std::bit_width(number);
  // Rounds the bit count up to whole hex digits: 48 bits need 12 and 49 bits need (49 + 3) / 4 =
  // 13. Zero has a bit width of 0 and gets the minimum of 12.
  const int digits = std::max(12, (bits + 3) / 4);
  auto text = reserve_text(static_cast<std::uint64_t>(digits) + 6, phase, "local_net_uid");
  if (!text) return text;
  text->append("local-");
  for (int k = digits - 1; k >= 0; --k) {
    // 64 bits make at most 16 digits, so k stays below 16 and the shift within 60; shifting by 64
    // or more would be undefined.
    const int shift = std::min(4 * k, 60);
    text->push_back(kHex[(number >> shift) & 15]);
  }
  return text;
}

// Depends on root_positions being sorted by point, as renumber_local_nets leaves it. lower_bound
// stops at the first point not less than the root, so the equality test is what tells a hit from a
// mere neighbour.
std::optional<std::uint64_t> RenumberedLocalNets::position_of(const ConnectivityPoint& root) const {
  const auto found =
      std::lower_bound(root_positions.begin(), root_positions.end(), root,
                       [](const auto& entry, const ConnectivityPoint& key) { return entry.first < key; });
  if (found == root_positions.end() || !(found->first == root)) return std::nullopt;
  return found->second;
}

// Entries are moved from as the loop goes, so after an error local_nets may be partly emptied and
// must not be used.
DesignResult<RenumberedLocalNets> renumber_local_nets(std::vector<LocalNetEntry>& local_nets,
                                                      std::vector<RemovedLocalItem>& removed_local_items) {
  return with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) -> DesignResult<RenumberedLocalNets> {
    const std::uint64_t count = local_nets.size();
    site.mark("local_net_uid_rewrites", count);
    std::unordered_map<std::string, std::uint64_t, StringHash, std::equal_to<>> rewrites;
    rewrites.reserve(count);
    RenumberedLocalNets out;
    if (auto room = reserve_items(out.ordered_local_nets, count, kLocalScalarPhase, "ordered_local_nets"); !room) {
      return platform::forward_error(room);
    }
    std::uint64_t rooted = 0;
    // Not every entry has a root; counting them first lets the table be reserved at its exact
    // size.
    for (const LocalNetEntry& entry : local_nets) rooted += entry.root ? 1 : 0;
    if (auto room = reserve_items(out.root_positions, rooted, kLocalScalarPhase, "local_net_root_positions"); !room) {
      return platform::forward_error(room);
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      LocalNetEntry& entry = local_nets[i];
      if (entry.root) out.root_positions.emplace_back(*entry.root, i);
      auto identity = local_net_uid(i, kLocalScalarPhase);
      if (!identity) return platform::forward_error(identity);
      site.mark("local_net_uid_rewrites", count);
      // The old identity moves into the map before the new one takes its place. Two nets sharing
      // an old identity would leave the removed rows with no single target, so that ends the
      // renumbering.
      if (!rewrites.emplace(std::move(entry.net.identity), i).second) {
        return std::unexpected(invariant_failed(kLocalScalarPhase, "local net UID rewrite source is duplicated"));
      }
      entry.net.identity = std::move(*identity);
      out.ordered_local_nets.push_back(std::move(entry.net));
    }
    // One position per root, the last net of a root keeping it.
    std::stable_sort(out.root_positions.begin(), out.root_positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Runs from the back, so the first of equal roots it meets is the one last in the list. With
    // (P,0), (P,4), (Q,2) it keeps (Q,2) and (P,4) in the rear two slots, and the erase below
    // drops the leftover slot in front, leaving the table sorted.
    auto last_of_root = std::unique(out.root_positions.rbegin(), out.root_positions.rend(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; });
    out.root_positions.erase(out.root_positions.begin(), last_of_root.base());
    // The entries are spent: their memory goes back before the removed rows are rewritten.
    std::vector<LocalNetEntry>().swap(local_nets);
    for (RemovedLocalItem& row : removed_local_items) {
      const auto rewrite = rewrites.find(row.source_net_uid);
      // A row whose uid belongs to none of the renumbered nets keeps it unchanged.
      if (rewrite == rewrites.end()) continue;
      auto identity = local_net_uid(rewrite->second, kLocalScalarPhase);
      if (!identity) return platform::forward_error(identity);
      row.source_net_uid = std::move(*identity);
    }
    return out;
  });
}

}  // namespace norvex::design::local_scalar::compiler_parts
