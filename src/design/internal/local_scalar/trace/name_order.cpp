/*
 * Decides which proposed name a net keeps. Proposals go through `record_net_name_candidate`, which
 * holds one best candidate per root in a `NetNameOrder`. When points have since been joined,
 * `final_net_name_order` gathers the survivors again under the roots of that moment. The rank
 * functions supply the number that is compared before any text is.
 */
#include "design/internal/local_scalar/trace/name_order.hpp"

#include <utility>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/naming/name_key.hpp"
#include "platform/forward_error.hpp"
#include "platform/invariant.hpp"

namespace norvex::design::internal::local_scalar::trace {

DesignResult<bool> is_better_name_candidate(const NetNameCandidate& candidate, const NetNameCandidate& stored) {
  if (candidate.rank != stored.rank) return candidate.rank > stored.rank;
  auto order = naming::compare_alpha_numeric(candidate.name, stored.name);
  if (!order) return platform::forward_error(order);
  // Smaller is better here, the reverse of the rank test above: at equal rank the name that sorts
  // first wins.
  if (*order != 0) return *order < 0;
  // Names equal in natural order: the greater code units win, so that the choice never depends
  // on which came first.
  return core::compare_utf16_units(candidate.name, stored.name) > 0;
}

namespace {

std::uint64_t root_hash(const ConnectivityPoint& root) { return core::spread_hash(netlist::PointHash{}(root)); }

}  // namespace

const NetNameCandidate* NetNameOrder::find(const ConnectivityPoint& root) const {
  // The table holds positions only, so a hash match is confirmed against the root stored at that
  // position; two roots with one hash stay apart.
  const auto at = positions.find(root_hash(root), [&](std::size_t p) { return roots[p] == root; });
  return at ? &best[*at] : nullptr;
}

NetNameCandidate* NetNameOrder::find(const ConnectivityPoint& root) {
  return const_cast<NetNameCandidate*>(std::as_const(*this).find(root));
}

const NetNameCandidate& NetNameOrder::at(const ConnectivityPoint& root) const {
  const NetNameCandidate* found = find(root);
  platform::check_invariant(found != nullptr, "a named root has its candidate");
  return *found;
}

DesignResult<void> record_net_name_candidate(NetNameOrder& order, const ConnectivityPoint& root,
                                             NetNameCandidate candidate) {
  if (NetNameCandidate* stored = order.find(root)) {
    auto better = is_better_name_candidate(candidate, *stored);
    if (!better) return platform::forward_error(better);
    if (*better) *stored = std::move(candidate);
    return {};
  }
  // The root goes in first: a refused push returns before `best` and `positions` change, which
  // keeps `roots[i]` and `best[i]` a pair.
  if (auto pushed = push_item(order.roots, root, kLocalScalarPhase, "net_name_order"); !pushed) return pushed;
  order.best.push_back(std::move(candidate));
  const std::vector<ConnectivityPoint>& roots = order.roots;
  // Inserted last, since the callback reads `roots` at the positions the table holds, and the new
  // root's position is the last one.
  order.positions.insert(root_hash(root), roots.size() - 1, [&](std::size_t p) { return roots[p] == root; });
  return {};
}

DesignResult<NetNameOrder> final_net_name_order(netlist::UnionFind& union_find,
                                                std::span<const ConnectivityPoint> points,
                                                const NetNameOrder& candidates) {
  NetNameOrder order;
  if (points.empty()) return order;
  if (auto room = reserve_items(order.roots, points.size(), kLocalScalarPhase, "final_net_name_order", 1); !room) {
    return platform::forward_error(room);
  }
  for (const ConnectivityPoint& point : points) {
    const NetNameCandidate* candidate = candidates.find(point);
    // Skipped before `ensure_key`, so a point without a candidate is not added to the union-find.
    if (candidate == nullptr) continue;
    auto root = union_find.ensure_key(point);
    if (!root) return platform::forward_error(root);
    // Points joined since their names were proposed meet under one root here. With "VCC" at rank 5
    // and "GND" at rank 7, the root ends up with "GND", in the place "VCC" opened.
    if (auto recorded = record_net_name_candidate(order, *root, *candidate); !recorded) {
      return platform::forward_error(recorded);
    }
  }
  return order;
}

// The gaps leave room for pins: with port names allowed a port (4) beats a pin (2) and a pin beats
// a sheet entry (0); otherwise a pin (4) beats a sheet entry (2).
std::int64_t name_source_rank(NamedItemKind kind, const LocalScalarOptions& options) {
  const bool power_first = options.power_port_names_take_priority;
  switch (kind) {
    case NamedItemKind::NetLabel:
      return power_first ? 8 : 10;
    case NamedItemKind::PowerPort:
      return power_first ? 10 : 6;
    case NamedItemKind::CrossSheetConnector:
      return power_first ? 6 : 8;
    case NamedItemKind::Port:
      return 4;
    case NamedItemKind::SheetEntry:
      return options.allow_port_net_names ? 0 : 2;
  }
  return 0;
}

std::int64_t pin_name_rank(const LocalScalarOptions& options) { return options.allow_port_net_names ? 2 : 4; }

DesignResult<std::string> name_key(const LocalScalarContext& context, std::string_view name,
                                   std::string_view resource) {
  return naming::make_name_key(name, context.limits.generated_string_bytes, resource);
}

// The 4 counts "Net" and "_": for "U1" and "3" the reserve is 4 + 2 + 1 = 7, the length of
// "NetU1_3".
std::string automatic_pin_name(std::string_view component_designator, std::string_view pin_designator) {
  std::string name;
  // Runs inside the local scalar compile's checked step, which reports a refusal of this growth.
  core::reserve_bounded(name, 4 + component_designator.size() + pin_designator.size());
  name.append("Net").append(component_designator).append("_").append(pin_designator);
  return name;
}

}  // namespace norvex::design::internal::local_scalar::trace
