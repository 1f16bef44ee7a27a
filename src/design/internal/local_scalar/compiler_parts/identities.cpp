/*
 * Writes a net's position as a uid, tells whether a text is the uid of a given number, and gives a
 * sheet's nets their final uids. Renumbering moves each net out of its entry into a new list whose
 * index is the number in its uid. On the way it collects a map from old uid to new position and a
 * sorted table from root to position. Removed rows are then sent through the map, and position_of
 * searches the table by halves, so the table has to stay sorted with one entry per root.
 */
#include "design/internal/local_scalar/compiler_parts/identities.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

namespace {

constexpr std::string_view kLocalNetUidPrefix = "local-";

// Four bits make one digit, rounded up: 26 has 5 significant bits and needs 2 digits, so the
// minimum of 12 applies, while 2^48 has 49 bits and needs 13. Zero has no significant bits and
// also gets 12.
int local_net_uid_digits(std::uint64_t number) {
  return std::max(12, (static_cast<int>(std::bit_width(number)) + 3) / 4);
}

// The hexadecimal digit of `number` that stands `k` places from the right.
char local_net_uid_digit(std::uint64_t number, int k) {
  static constexpr char kHex[] = "0123456789abcdef";
  // A 64-bit number has at most 16 digits, so k reaches 15 and the shift 60; the cap keeps the
  // shift below the type's width, past which it would be undefined.
  return kHex[(number >> std::min(4 * k, 60)) & 15];
}

}  // namespace

DesignResult<std::string> local_net_uid(std::uint64_t number, std::string_view phase) {
  const int digits = local_net_uid_digits(number);
  auto text = reserve_text(kLocalNetUidPrefix.size() + static_cast<std::uint64_t>(digits), phase, "local_net_uid");
  if (!text) return text;
  text->append(kLocalNetUidPrefix);
  for (int k = digits - 1; k >= 0; --k) text->push_back(local_net_uid_digit(number, k));
  return text;
}

bool is_local_net_uid(std::string_view text, std::uint64_t number) {
  const int digits = local_net_uid_digits(number);
  // The length is compared first, which keeps the digit loop inside the text and leaves each
  // number a single accepted spelling: 26 written with 14 digits is refused.
  if (text.size() != kLocalNetUidPrefix.size() + static_cast<std::size_t>(digits) ||
      !text.starts_with(kLocalNetUidPrefix)) {
    return false;
  }
  for (int k = digits - 1; k >= 0; --k) {
    if (text[text.size() - 1 - static_cast<std::size_t>(k)] != local_net_uid_digit(number, k)) return false;
  }
  return true;
}

std::optional<std::uint64_t> RenumberedLocalNets::position_of(const ConnectivityPoint& root) const {
  // The search ends at the first entry not less than `root`, which may belong to a greater root,
  // so equality is tested as well.
  const auto found =
      std::lower_bound(root_positions.begin(), root_positions.end(), root,
                       [](const auto& entry, const ConnectivityPoint& key) { return entry.first < key; });
  if (found == root_positions.end() || !(found->first == root)) return std::nullopt;
  return found->second;
}

DesignResult<RenumberedLocalNets> renumber_local_nets(std::vector<LocalNetEntry>& local_nets,
                                                      std::vector<RemovedLocalItem>& removed_local_items) {
  return renumber_local_nets(local_nets, {}, removed_local_items);
}

DesignResult<RenumberedLocalNets> renumber_local_nets(std::vector<LocalNetEntry>& local_nets,
                                                      std::span<const std::uint64_t> order,
                                                      std::vector<RemovedLocalItem>& removed_local_items) {
  return with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) -> DesignResult<RenumberedLocalNets> {
    const std::uint64_t count = local_nets.size();
    // Only the length is checked here. The caller must give each index once, since every net is
    // moved out of its entry when its turn comes.
    if (!order.empty() && order.size() != count) {
      return std::unexpected(invariant_failed(kLocalScalarPhase, "local net order does not cover the nets"));
    }
    // The net that ends at position i.
    const auto at = [&](std::uint64_t i) -> LocalNetEntry& { return local_nets[order.empty() ? i : order[i]]; };
    site.mark("local_net_uid_rewrites", count);
    // When every net stands where its identity puts it, as all do when the ordering moved none,
    // each keeps its identity and no removed row is rewritten.
    bool in_place = true;
    for (std::uint64_t i = 0; i < count && in_place; ++i) in_place = is_local_net_uid(at(i).net.identity, i);
    std::unordered_map<std::string, std::uint64_t, core::StringHash, std::equal_to<>> rewrites;
    if (!in_place) rewrites.reserve(count);
    RenumberedLocalNets out;
    if (auto room = reserve_items(out.ordered_local_nets, count, kLocalScalarPhase, "ordered_local_nets"); !room) {
      return platform::forward_error(room);
    }
    std::uint64_t rooted = 0;
    // Floating nets have no root, so only rooted entries are counted for the reservation.
    for (const LocalNetEntry& entry : local_nets) rooted += entry.root ? 1 : 0;
    if (auto room = reserve_items(out.root_positions, rooted, kLocalScalarPhase, "local_net_root_positions"); !room) {
      return platform::forward_error(room);
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      LocalNetEntry& entry = at(i);
      if (entry.root) out.root_positions.emplace_back(*entry.root, i);
      if (!in_place) {
        auto identity = local_net_uid(i, kLocalScalarPhase);
        if (!identity) return platform::forward_error(identity);
        site.mark("local_net_uid_rewrites", count);
        // The old uid becomes the key before the new one is assigned. Two nets with the same old
        // uid would leave a removed row two possible targets, so that fails.
        if (!rewrites.emplace(std::move(entry.net.identity), i).second) {
          return std::unexpected(invariant_failed(kLocalScalarPhase, "local net UID rewrite source is duplicated"));
        }
        entry.net.identity = std::move(*identity);
      }
      out.ordered_local_nets.push_back(std::move(entry.net));
    }
    // One position per root, the last net of a root keeping it.
    std::stable_sort(out.root_positions.begin(), out.root_positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The stable sort left the positions of one root ascending; walking backwards, unique keeps
    // the first it meets, which is the greatest position. A root held by nets 0 and 3 keeps 3. The
    // kept entries gather at the back, and the front is erased.
    auto last_of_root = std::unique(out.root_positions.rbegin(), out.root_positions.rend(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; });
    out.root_positions.erase(out.root_positions.begin(), last_of_root.base());
    // The entries are spent: their memory goes back before the removed rows are rewritten.
    std::vector<LocalNetEntry>().swap(local_nets);
    if (in_place) return out;
    // Each row is looked up once by its old uid, so nets 0 and 3 trading places do not send a row
    // there and back. A row whose uid is no net's old one, an empty one included, stays as it is.
    for (RemovedLocalItem& row : removed_local_items) {
      const auto rewrite = rewrites.find(row.source_net_uid);
      if (rewrite == rewrites.end()) continue;
      auto identity = local_net_uid(rewrite->second, kLocalScalarPhase);
      if (!identity) return platform::forward_error(identity);
      row.source_net_uid = std::move(*identity);
    }
    return out;
  });
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
