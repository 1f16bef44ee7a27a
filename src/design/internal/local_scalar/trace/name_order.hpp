#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/position_slots.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::local_scalar::trace {

// The names proposed for the nets of a sheet, and the one kept for each net: the higher rank
// wins, then the name first in natural order, then the name with the greater UTF-16 units.

// What proposed a name.
enum class NameSourceKind : std::uint64_t { NamedItem = 0, Pin = 1, HiddenPin = 2 };

struct NetNameCandidate {
  NameSourceKind source_kind = NameSourceKind::NamedItem;
  std::uint64_t source_index = 0;  // in `named_items` or in `pins`
  std::string name;
  std::int64_t rank = 0;
  bool operator==(const NetNameCandidate&) const = default;
};

// The roots in the order they were first named, and the best candidate of each beside its root:
// a root is found through a table of positions rather than a tree node per root.
struct NetNameOrder {
  std::vector<ConnectivityPoint> roots;
  std::vector<NetNameCandidate> best;  // of roots[i] at i
  core::PositionSlots positions;

  const NetNameCandidate* find(const ConnectivityPoint& root) const;
  NetNameCandidate* find(const ConnectivityPoint& root);
  // The candidate of a root the order holds.
  const NetNameCandidate& at(const ConnectivityPoint& root) const;
};

// Whether `candidate` replaces `stored`.
DesignResult<bool> is_better_name_candidate(const NetNameCandidate& candidate, const NetNameCandidate& stored);

// Keeps the better of the candidate and the one stored for the root.
DesignResult<void> record_net_name_candidate(NetNameOrder& order, const ConnectivityPoint& root,
                                             NetNameCandidate candidate);

// The candidates proposed at the points, each under its point's current root, in point order.
DesignResult<NetNameOrder> final_net_name_order(netlist::UnionFind& union_find,
                                                std::span<const ConnectivityPoint> points,
                                                const NetNameOrder& candidates);

// The rank of a named item's candidate, by its kind and the options.
std::int64_t name_source_rank(NamedItemKind kind, const LocalScalarOptions& options);
// The rank of an automatic pin name and of a hidden pin's net name.
std::int64_t pin_name_rank(const LocalScalarOptions& options);

// The comparison key of a name: two names with equal keys name one net of a sheet. `resource`
// names the step that asks.
DesignResult<std::string> name_key(const LocalScalarContext& context, std::string_view name, std::string_view resource);

// "Net", the component's designator, "_", the pin's designator.
std::string automatic_pin_name(std::string_view component_designator, std::string_view pin_designator);

}  // namespace norvex::design::internal::local_scalar::trace
