/*
 * Finds which existing scalar nets already stand for members of a labelled bus, by following the
 * bus entries that join wires to it. For each entry, collect_bus_seeds finds the bus at one end
 * and the net at the other, and collect_physical_bus_seeds matches the net's plain labels to
 * positions in the bus's dominant range. Seeds gather in a SeedRun together with the buses ruled
 * out by ambiguous or conflicting evidence. Only after the last entry are the surviving seeds
 * written to physical_bus_member_contexts, so one bad entry discards the seeds of its whole bus.
 */
#include <algorithm>
#include <set>

#include "design/internal/local_aggregate/compiler_parts/bus_carriers.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_entry_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_members.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using connectivity::ConnectivityIndexBuild;

// Selects the lookup for a point: the bus side of an entry uses wire contacts, the far side uses
// endpoint matches only.
enum class Contacts : std::uint8_t { WireContacts, EndPoints };

// What one run of the seeds keeps: the seeds by bus and position, and the buses ruled out.
struct SeedRun {
  // Keyed by bus root and position in the range, so a position holds at most one net.
  std::map<std::pair<ConnectivityPoint, std::uint64_t>, std::uint64_t> seeds;  // → net
  // Holds the same keys as the map, in the order they were found. The final pass looks each one up
  // with at(), so the two must be filled together.
  std::vector<std::pair<ConnectivityPoint, std::uint64_t>> seed_order;
  std::set<ConnectivityPoint> unsupported;
};

// The distinct roots touched at a point, in the order of first appearance.
DesignResult<std::vector<ConnectivityPoint>> collect_endpoint_roots(AggregateCompileState& state,
                                                                    const ConnectivityPoint& point,
                                                                    ConnectivityIndexBuild& build, Contacts mode) {
  // Both lookups use the same tolerance; only the kind of contact that counts differs.
  auto contacts = mode == Contacts::WireContacts
                      ? connectivity::find_wire_contacts_at(build.index, point, state.tolerance)
                      : connectivity::find_endpoint_matches(build.index, point, state.tolerance);
  if (!contacts) return platform::forward_error(contacts);
  std::vector<ConnectivityPoint> roots;
  for (const ConnectivityPoint& contact : *contacts) {
    if (auto counted = state.cross_reference(); !counted) return platform::forward_error(counted);
    // Several contacts can belong to one connected group, so each is reduced to its root before it
    // is compared. Callers rely on this: a result of size one means one group, not one contact.
    auto root = build.union_find.ensure_key(contact);
    if (!root) return platform::forward_error(root);
    bool known = false;
    for (const ConnectivityPoint& seen : roots) {
      if (auto counted = state.cross_reference(); !counted) return platform::forward_error(counted);
      if (seen == *root) {
        known = true;
        break;
      }
    }
    if (known) continue;
    if (auto pushed = push_item(roots, *root, kLocalAggregatePhase, "bus_seed_endpoint_roots"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return roots;
}

// A bus whose seeds are not to be trusted: only a dominant-labelled one is recorded, once. The
// set answers in one look where a list would be walked.
DesignResult<void> record_unsupported_seed_root(AggregateCompileState& state, SeedRun& run,
                                                const ConnectivityPoint& root) {
  // A root without a dominant label is ignored without charge, as such a bus never receives seeds.
  // This lets callers pass in whatever root they touched.
  if (!state.dominant_bus_labels.contains(root)) return {};
  if (auto counted = state.cross_reference(); !counted) return counted;
  if (run.unsupported.contains(root)) return {};
  if (auto counted = state.cross_reference(); !counted) return counted;
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("unsupported_bus_seed_roots", 1);
    run.unsupported.insert(root);
    return {};
  });
}

// The member number a plain label names on a range: the name is the prefix (ignoring case)
// followed by the decimal number without leading zeros, the number within the range.
std::optional<std::uint64_t> member_position(const BusRange& range, std::string_view name) {
  std::size_t digits = 0;
  // Counts the digits at the end of the name. They need not all be the member number, since a
  // prefix may end in digits too.
  while (digits < name.size() && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9') {
    ++digits;
  }
  const std::uint32_t low = std::min(range.first, range.last);
  const std::uint32_t high = std::max(range.first, range.last);
  // The shortest number is tried first, growing leftwards. With A1[0..7], "A15" splits into "A1"
  // and 5 and matches; with D[0..7], "D05" fails as "D0" plus 5 and again as "05", which has a
  // leading zero. Ten digits are enough for any 32-bit bound and cannot overflow the 64-bit value.
  for (std::size_t length = 1; length <= digits && length <= 10; ++length) {
    const std::string_view number = name.substr(name.size() - length);
    if (number.size() > 1 && number.front() == '0') continue;
    std::uint64_t value = 0;
    for (const char c : number) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value < low || value > high) continue;
    if (naming::compare_ignore_case(name.substr(0, name.size() - length), range.prefix) != 0) continue;
    // Positions count from the first bound written, so for "D5" the range D[0..7] gives 5 and
    // D[7..0] gives 7 - 5 = 2.
    return range.first <= range.last ? value - range.first : range.first - value;
  }
  return std::nullopt;
}

// The positions of the dominant range that the net's plain labels name, each stored as a seed
// of the net unless another net claims it. Each plain label is read once for the position it
// names instead of being compared with every member name of the range.
DesignResult<void> collect_physical_bus_seeds(AggregateCompileState& state, SeedRun& run,
                                              const ConnectivityPoint& root, std::uint64_t net_index,
                                              const LocalNet& net) {
  const AggregateSource& source = *state.source;
  // The caller has already checked that the root has a dominant label; at() would throw for one
  // that has none.
  auto range = literal_bus_range_of_label(state.limits.bus_members_per_expression, source,
                                          state.dominant_bus_labels.at(root));
  if (!range) return platform::forward_error(range);
  // A set, so labels "D3" and "d3" on one net give a single position, and positions are handled in
  // ascending order.
  std::set<std::uint64_t> positions;
  // Endpoints and net items are read as parallel lists, so the walk stops at the shorter one.
  const std::size_t pairs = std::min(net.endpoints.size(), net.net_items.size());
  for (std::size_t p = 0; p < pairs; ++p) {
    if (auto counted = state.cross_reference(); !counted) return counted;
    const LocalEndpoint& endpoint = net.endpoints[p];
    const LocalNetItem& item = net.net_items[p];
    // Endpoints that came from expanding a bus or a harness are passed over, so only labels placed
    // directly on the net can seed a position.
    if (endpoint.endpoint_role != "net_label" || item.member_index || !item.harness_entries_path.empty()) continue;
    if (auto tested = state.name_test(); !tested) return tested;
    if (const auto position = member_position(*range, endpoint.endpoint_name)) positions.insert(*position);
  }
  for (const std::uint64_t k : positions) {
    // The member name the position stands for is what a walk of the range would have made.
    if (auto charged = charge_text(state.total_generated_string_bytes, range->member_name_length(k),
                                   state.generated_text());
        !charged) {
      return charged;
    }
    if (auto counted = state.cross_reference(); !counted) return counted;
    const auto key = std::pair{root, k};
    // The same net may reach a position again through another entry, which is harmless. A
    // different net claiming it rules out the whole bus; the first seed stays in the map but is
    // filtered out at the end.
    if (const auto seen = run.seeds.find(key); seen != run.seeds.end()) {
      if (seen->second != net_index) {
        if (auto recorded = record_unsupported_seed_root(state, run, root); !recorded) return recorded;
      }
      continue;
    }
    if (auto counted = state.cross_reference(); !counted) return counted;
    auto stored = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("physical_bus_scalar_seeds", 1);
      run.seeds.emplace(key, net_index);
      run.seed_order.push_back(key);
      return {};
    });
    if (!stored) return stored;
  }
  return {};
}

}  // namespace

DesignResult<void> collect_bus_seeds(AggregateCompileState& state, const std::vector<LocalNet>& nets,
                                     ConnectivityIndexBuild& bus, StageWireIndex& wire,
                                     const RootNets& root_nets) {
  SeedRun run;
  for (const AggregateBusEntry& entry : state.source->bus_entries) {
    auto first = collect_endpoint_roots(state, entry.location, bus, Contacts::WireContacts);
    if (!first) return platform::forward_error(first);
    auto second = collect_endpoint_roots(state, entry.corner, bus, Contacts::WireContacts);
    if (!second) return platform::forward_error(second);
    // Stays empty until one end alone is known to touch the bus; far_end is then the opposite end,
    // where the scalar wire is looked for.
    std::optional<ConnectivityPoint> bus_root;
    ConnectivityPoint far_end;
    // Exactly one end must touch exactly one bus group, and the other end none. If both ends touch
    // a bus, or one end touches two groups, the entry cannot be attributed and each root touched
    // is ruled out. An entry that touches no bus records nothing.
    if (first->size() == 1 && second->empty()) {
      bus_root = first->front();
      far_end = entry.corner;
    } else if (first->empty() && second->size() == 1) {
      bus_root = second->front();
      far_end = entry.location;
    } else {
      for (const auto* roots : {&*first, &*second}) {
        for (const ConnectivityPoint& root : *roots) {
          if (auto recorded = record_unsupported_seed_root(state, run, root); !recorded) return recorded;
        }
      }
      continue;
    }
    // Checked before the wire index is requested, so entries on unlabelled buses cost no wire
    // lookup.
    if (!state.dominant_bus_labels.contains(*bus_root)) continue;
    auto wire_index = wire.get();
    if (!wire_index) return platform::forward_error(wire_index);
    auto wire_roots = collect_endpoint_roots(state, far_end, **wire_index, Contacts::EndPoints);
    if (!wire_roots) return platform::forward_error(wire_roots);
    // No wire at the far end counts the same as several: the bus is ruled out, not merely this
    // entry.
    if (wire_roots->size() != 1) {
      if (auto recorded = record_unsupported_seed_root(state, run, *bus_root); !recorded) return recorded;
      continue;
    }
    if (auto counted = state.cross_reference(); !counted) return counted;
    const auto net_of = root_nets.find(wire_roots->front());
    if (net_of == root_nets.end()) {
      if (auto recorded = record_unsupported_seed_root(state, run, *bus_root); !recorded) return recorded;
      continue;
    }
    // A root without a net is a property of the drawing and only rules out the bus, but a net
    // position beyond the list breaks the contract between the inputs and ends the compile.
    if (net_of->second >= nets.size()) {
      return std::unexpected(netlist::netlist_contract_error("bus seed references missing scalar row"));
    }
    const LocalNet& net = nets[net_of->second];
    // A net that takes part in repetition cannot stand for one fixed member. One item with a
    // repeat value, or one sheet entry whose name parses as a repeat, is enough to rule out the
    // bus.
    bool excluded = false;
    const std::size_t pairs = std::min(net.endpoints.size(), net.net_items.size());
    for (std::size_t p = 0; p < pairs && !excluded; ++p) {
      if (auto counted = state.cross_reference(); !counted) return counted;
      if (net.net_items[p].repeat_value) {
        excluded = true;
      } else if (net.endpoints[p].endpoint_role == "sheet_entry") {
        if (auto tested = state.name_test(); !tested) return tested;
        excluded = inter_sheet_scalar::parse_repeat_name(net.endpoints[p].endpoint_name).has_value();
      }
    }
    if (excluded) {
      if (auto recorded = record_unsupported_seed_root(state, run, *bus_root); !recorded) return recorded;
      continue;
    }
    if (auto seeded = collect_physical_bus_seeds(state, run, *bus_root, net_of->second, net); !seeded) return seeded;
  }

  // This has to wait until all entries are read, since a later entry can still rule out a bus
  // seeded by an earlier one.
  for (const auto& key : run.seed_order) {
    if (auto counted = state.cross_reference(); !counted) return counted;
    if (run.unsupported.contains(key.first)) continue;
    if (auto counted = state.cross_reference(); !counted) return counted;
    auto& slots = state.physical_bus_member_contexts[key.first];
    // The slots are never grown here, so a seed whose position lies past their end is dropped.
    // Where the bus had no slots, the lookup above creates an empty list and nothing is written.
    if (key.second < slots.size()) slots[key.second] = run.seeds.at(key);
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
