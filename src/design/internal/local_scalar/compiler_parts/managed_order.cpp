/*
 * Sorts the nets of one sheet by computing a list of positions first and moving the nets
 * afterwards, so comparisons read entries that stay in place. The comparison can fail, and a
 * failure in it, in the charging or in reserving memory goes back to the caller before a net has
 * moved. The finished list is checked to be a permutation before the move uses it.
 */
#include "design/internal/local_scalar/compiler_parts/managed_order.hpp"

#include <span>

#include "design/internal/local_scalar/compiler_parts/charged_sort.hpp"
#include "design/internal/move_to_positions.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

// The low bit of the tag selects the source: tag 1 with flag 3 gives 1, tag 2 with value 40 gives
// 40.
std::int64_t coordinate_key(const EndpointCoordinate& coordinate) {
  return (coordinate.tag & 1) != 0 ? (coordinate.flag & 1) : coordinate.value;
}

// Null when no primary endpoint is set or its index lies past the endpoints. The pointer reaches
// into the entry, so it must not outlive a move of that entry.
const LocalEndpoint* primary_of(const LocalNetEntry& entry) {
  if (!entry.has_primary_endpoint || entry.primary_endpoint >= entry.net.endpoints.size()) return nullptr;
  return &entry.net.endpoints[entry.primary_endpoint];
}

DesignResult<std::weak_ordering> compare_entries(const LocalNetEntry& a, const LocalNetEntry& b) {
  auto names = naming::compare_alpha_numeric(a.net.name, b.net.name);
  if (!names || *names != 0) return names;
  // The operands are swapped to sort descending: with 5 terminals in a and 3 in b, 3 <=> 5 is
  // less, so a comes first.
  if (a.net.terminals.size() != b.net.terminals.size()) return b.net.terminals.size() <=> a.net.terminals.size();
  if (a.connectivity_count != b.connectivity_count) return b.connectivity_count <=> a.connectivity_count;
  if (a.removed_rows != b.removed_rows) return b.removed_rows <=> a.removed_rows;
  const LocalEndpoint* pa = primary_of(a);
  const LocalEndpoint* pb = primary_of(b);
  // Without both endpoints nothing is left to compare, and the stable sort keeps the incoming
  // order.
  if (pa == nullptr || pb == nullptr) return std::weak_ordering::equivalent;
  auto sheets = naming::compare_alpha_numeric(pa->endpoint_source_sheet, pb->endpoint_source_sheet);
  if (!sheets || *sheets != 0) return sheets;
  return endpoint_position_key(*pa) <=> endpoint_position_key(*pb);
}

}  // namespace

std::pair<std::int64_t, std::int64_t> endpoint_position_key(const LocalEndpoint& endpoint) {
  // The tag of x alone decides that there is no position; y is not consulted.
  if (endpoint.place().x.tag == kNoPosition) return {-9999, -9999};
  return {coordinate_key(endpoint.place().x), coordinate_key(endpoint.place().y)};
}

DesignResult<std::vector<std::uint64_t>> managed_local_net_order(std::span<const LocalNetEntry> local_nets,
                                                                 LocalScalarContext& context) {
  const std::uint64_t n = local_nets.size();
  std::vector<std::uint64_t> order;
  if (n < 2) return order;
  std::vector<std::uint64_t> scratch;
  if (auto room = reserve_items(order, n, kLocalScalarPhase, "managed_local_net_order"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(scratch, n, kLocalScalarPhase, "managed_local_net_order_scratch"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t i = 0; i < n; ++i) order.push_back(i);
  auto sorted = charged_merge_sort(order, scratch, context, [&](std::uint64_t a, std::uint64_t b) {
    return compare_entries(local_nets[a], local_nets[b]);
  });
  if (!sorted) return platform::forward_error(sorted);
  std::vector<bool> placed;
  if (auto room = reserve_items(placed, n, kLocalScalarPhase, "managed_local_net_reorder"); !room) {
    return platform::forward_error(room);
  }
  placed.assign(n, false);
  // The list holds n positions, so one without repeats uses each net once. A list such as 0, 2, 0
  // stops at its second 0.
  for (const std::uint64_t index : order) {
    if (placed[index]) {
      return std::unexpected(invariant_failed(kLocalScalarPhase, "managed local-net order reused an output row"));
    }
    placed[index] = true;
  }
  return order;
}

DesignResult<void> order_managed_local_nets(std::vector<LocalNetEntry>& local_nets, LocalScalarContext& context) {
  auto order = managed_local_net_order(local_nets, context);
  if (!order) return platform::forward_error(order);
  // The nets move into their order in place, cycle by cycle, each moved once.
  move_to_positions(std::span<LocalNetEntry>(local_nets), std::span<std::size_t>(*order));
  return {};
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
