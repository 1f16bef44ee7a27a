/*
 * Puts the published nets into their final order and moves each net's depth along with it. A
 * stable merge sort on indices orders them by descending name, then by greater depth, then by
 * fewer links. With exactly one physical document and no link nets, a second stable pass groups
 * them by the roles they carry. Both passes only compute a permutation, which one shared routine
 * then applies by swapping.
 */
#include "design/internal/flattened/publication_parts/published_order.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "design/internal/netlist/support/net_sort_key.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

using netlist::support::NetSortKey;

// Each name's sort key is built the first time a comparison needs it and kept, so that the
// many comparisons of the sort do not build keys again; a name that yields no key fails at the
// same comparison as it would otherwise.
class KeyedNames {
 public:
  // Keys are stored by position in nets, so the vector must not be reordered while this object is
  // in use. The sort moves indices only.
  explicit KeyedNames(const std::vector<CompiledNet>& nets) : nets_(nets), keys_(nets.size()) {}

  DesignResult<std::strong_ordering> compare(std::size_t a, std::size_t b) {
    for (const std::size_t k : {a, b}) {
      if (keys_[k]) continue;
      auto key = netlist::support::net_sort_key(nets_[k].net_name);
      if (!key) return platform::forward_error(key);
      keys_[k] = std::move(*key);
    }
    return netlist::support::compare_keyed_net_names(*keys_[a], nets_[a].net_name, *keys_[b], nets_[b].net_name);
  }

 private:
  const std::vector<CompiledNet>& nets_;
  std::vector<std::optional<NetSortKey>> keys_;
};

// Merges runs of width 1, 2, 4 and so on, and returns the first error a comparison gives. For N1,
// N10, N2 the first pass yields 1, 0, 2 and the second 1, 2, 0, which is N10, N2, N1.
DesignResult<std::vector<std::size_t>> sort_published_net_order(const std::vector<CompiledNet>& published,
                                                                const std::vector<std::uint64_t>& depths,
                                                                PublicationBudget& budget) {
  const std::size_t n = published.size();
  std::vector<std::size_t> order;
  if (auto r = reserve_items(order, n, kPublicationPhase, "published_net_order"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < n; ++i) order.push_back(i);
  std::vector<std::size_t> scratch;
  if (auto r = reserve_items(scratch, n, kPublicationPhase, "published_net_order_scratch"); !r) {
    return platform::forward_error(r);
  }
  KeyedNames keys(published);
  // Whether the right element goes before the left one.
  auto right_first = [&](std::size_t r, std::size_t l) -> DesignResult<bool> {
    if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
    auto order_of = keys.compare(r, l);
    if (!order_of) return platform::forward_error(order_of);
    if (*order_of == std::strong_ordering::greater) return true;
    if (*order_of == std::strong_ordering::less) return false;
    // On a full tie this is false, so the left element goes first and the input order is kept.
    return depths[r] > depths[l] || (depths[r] == depths[l] && published[r].link_ids.size() < published[l].link_ids.size());
  };
  for (std::size_t width = 1; width < n; width *= 2) {
    scratch.clear();
    for (std::size_t start = 0; start < n; start += 2 * width) {
      std::size_t left = start;
      const std::size_t left_end = std::min(start + width, n);
      std::size_t right = left_end;
      const std::size_t right_end = std::min(start + 2 * width, n);
      while (left < left_end && right < right_end) {
        auto first = right_first(order[right], order[left]);
        if (!first) return platform::forward_error(first);
        scratch.push_back(*first ? order[right++] : order[left++]);
      }
      while (left < left_end) scratch.push_back(order[left++]);
      while (right < right_end) scratch.push_back(order[right++]);
    }
    // Both vectors have room for n items, so no pass allocates again.
    std::swap(order, scratch);
  }
  return order;
}

// Moves the net at order[i] to position i, with its depth, along the cycles of the mapping.
DesignResult<void> reorder_published_nets(std::vector<CompiledNet>& published, std::vector<std::uint64_t>& depths,
                                          const std::vector<std::size_t>& order, std::string_view resource) {
  const std::size_t n = published.size();
  std::vector<std::size_t> place;
  if (auto r = reserve_items(place, n, kPublicationPhase, resource); !r) return r;
  place.assign(n, 0);
  // Inverts the order: place[k] is where the net now at k has to go. The order must hold each
  // index exactly once, or the loop below may never end.
  for (std::size_t i = 0; i < n; ++i) place[order[i]] = i;
  for (std::size_t k = 0; k < n; ++k) {
    // Each swap settles the net that lands on target. With order 2, 0, 1 place is 1, 2, 0, and A,
    // B, C becomes B, A, C and then C, A, B.
    while (place[k] != k) {
      const std::size_t target = place[k];
      std::swap(published[k], published[target]);
      std::swap(depths[k], depths[target]);
      std::swap(place[k], place[target]);
    }
  }
  return {};
}

// The first match wins, so a net with both a label and a port gets 0. The results must stay within
// 0 to 4, the range the caller scans.
int bucket_of(const CompiledNet& net, const PublishedOrderOptions& options) {
  if (has_role(net, {"net_label"}) || has_role(net, {"power_port"})) return 0;
  if (options.allow_port_net_names && has_role(net, {"port"})) return 1;
  if (options.allow_sheet_entry_net_names && has_role(net, {"sheet_entry"})) return 2;
  if (has_role(net, {"port", "sheet_entry"})) return 3;
  return 4;
}

}  // namespace

// A failing sort leaves both vectors untouched, but an error in the second pass leaves them in
// name order.
DesignResult<void> order_published_nets(std::vector<CompiledNet>& published, std::vector<std::uint64_t>& depths,
                                        const PublishedOrderOptions& options, PublicationBudget& budget) {
  if (depths.size() != published.size()) return std::unexpected(publication_invariant("published net depths are not aligned"));
  const std::size_t n = published.size();
  if (n >= 2) {
    auto order = sort_published_net_order(published, depths, budget);
    if (!order) return platform::forward_error(order);
    if (auto r = reorder_published_nets(published, depths, *order, "published_net_reorder"); !r) return r;
  }
  if (options.physical_document_count != 1 || !options.no_link_nets) return {};
  std::vector<std::size_t> buckets;
  if (auto r = reserve_items(buckets, n, kPublicationPhase, "published_output_bucket_order"); !r) return r;
  // Every net falls into exactly one bucket, so the result is a full permutation. Scanning upwards
  // keeps the name order within a bucket.
  for (int bucket = 0; bucket < 5; ++bucket) {
    for (std::size_t i = 0; i < n; ++i) {
      if (bucket_of(published[i], options) == bucket) buckets.push_back(i);
    }
  }
  return reorder_published_nets(published, depths, buckets, "published_output_bucket_reorder");
}

}  // namespace norvex::design::internal::flattened
