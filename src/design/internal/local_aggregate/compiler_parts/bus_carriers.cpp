/*
 * Gives bus-range names their nets in two passes over the same items. The first picks a dominant
 * label per bus root, adds up what expansion on those buses will cost and stops at a ceiling
 * before the net list is touched; the second finds or makes carrier nets, keeps the best
 * description on each and expands the ranges. Both work through the compile state, which holds the
 * dominant labels and the slots of placed member nets, so labels, slots, seeds and expansion must
 * come in that order. Items go in source order, which shows in endpoint order and in ties.
 */
#include "design/internal/local_aggregate/compiler_parts/bus_carriers.hpp"

#include <algorithm>

#include "core/unicode_text.hpp"
#include "design/internal/local_aggregate/compiler_parts/aggregate_identity.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_entry_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_candidates.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_entry_endpoints.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using connectivity::ConnectivityIndexBuild;

// An index past the end of the roles counts as no bus item, so a short or empty role array skips
// items instead of being read out of bounds.
bool is_bus_item(std::span<const std::uint8_t> roles, std::uint64_t i) {
  return i < roles.size() && roles[i] == kBusCarrierRole;
}

// The UTF-16 order of two names decides between names natural order finds equal: the greater
// one is taken.
bool utf16_greater(std::string_view a, std::string_view b) { return core::compare_utf16_units(a, b) > 0; }

std::string_view without_suffix(std::string_view name, std::string_view suffix) {
  return name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : name;
}

// Answers whether the candidate replaces the current holder: the higher rank wins, then the name
// first in natural order, then the UTF-16 tie-break. For d0 against D0 at equal ranks natural
// order sees no difference, and d0 is taken because 'd' is the greater unit. Identical names
// return false, so the holder that came first stays.
DesignResult<bool> by_rank_then_name(std::int64_t candidate_rank, std::int64_t current_rank, std::string_view candidate,
                                     std::string_view current) {
  if (candidate_rank != current_rank) return candidate_rank > current_rank;
  auto order = naming::compare_alpha_numeric(candidate, current);
  if (!order) return platform::forward_error(order);
  if (*order < 0) return true;
  if (*order > 0) return false;
  return utf16_greater(candidate, current);
}

}  // namespace

DesignResult<std::string> bus_root_link_id(AggregateCompileState& state, const ConnectivityPoint& root) {
  // The budget is reserved before the text is written, so its length is worked out first: 9
  // characters of prefix, three colons and the four decimals. The root {10, 0, -5, 0} needs 12 + 2
  // + 1 + 2 + 1 = 18. A change of format must change the 12 too.
  const std::uint64_t length = 12 + decimal_length(root.x) + decimal_length(root.y) + decimal_length(root.x_frac) +
                               decimal_length(root.y_frac);
  auto text = reserve_charged_text(state.total_generated_string_bytes, length, state.generated_text());
  if (!text) return text;
  text->append("bus-link:");
  append_decimal(*text, root.x);
  text->push_back(':');
  append_decimal(*text, root.y);
  text->push_back(':');
  append_decimal(*text, root.x_frac);
  text->push_back(':');
  append_decimal(*text, root.y_frac);
  if (auto committed = commit_charged_text(state.total_generated_string_bytes, *text, length,
                                           "failed to format aggregate bus root link");
      !committed) {
    return std::unexpected(netlist::netlist_contract_error("failed to format aggregate bus root link"));
  }
  return text;
}

namespace {

// Items on one bus root share a link id because the first answer is remembered in bus_link_ids,
// which belongs to the caller. The first wire id listed under the root is used; a root without
// ids, or with an empty list, gets a generated text instead.
DesignResult<std::string> link_id_of(AggregateCompileState& state, ConnectivityIndexBuild& bus,
                                     std::map<ConnectivityPoint, std::string>& bus_link_ids,
                                     const ConnectivityPoint& root) {
  if (const auto known = bus_link_ids.find(root); known != bus_link_ids.end()) {
    return try_copy_string(known->second, kLocalAggregatePhase, "aggregate_bus_connection_link_id");
  }
  DesignResult<std::string> link = std::string();
  const auto wires = bus.wire_ids_by_root.find(root);
  if (wires != bus.wire_ids_by_root.end() && !wires->second.empty()) {
    link = try_copy_string(wires->second.front(), kLocalAggregatePhase, "aggregate_bus_connection_link_id");
  } else {
    link = bus_root_link_id(state, root);
  }
  if (!link) return link;
  auto kept = try_copy_string(*link, kLocalAggregatePhase, "aggregate_bus_connection_link_id");
  if (!kept) return kept;
  bus_link_ids.emplace(root, std::move(*kept));
  return link;
}

// The net that carries an item: a bound net named like it or holding its endpoint, else an
// unbound net holding its endpoint, else a net of its name. The candidates come from the index:
// the nets of the item's name and the nets with an endpoint of that name, one name test each.
DesignResult<std::optional<std::uint64_t>> find_carrier_net(AggregateCompileState& state,
                                                            const std::vector<LocalNet>& nets,
                                                            const AggregateItem& item) {
  const std::vector<std::uint64_t> named = state.index().nets_named(nets, item.name);
  const std::vector<EndpointRef> endpoints =
      state.index().endpoints(nets, LocalNetIndex::Key::BusName, item.name);
  // The tests are charged before they are made, with a minimum of one, so a name the index does
  // not know still costs one. One net of the name and two endpoints cost 3.
  if (auto tested = state.name_test(std::max<std::uint64_t>(named.size() + endpoints.size(), 1)); !tested) {
    return platform::forward_error(tested);
  }
  const std::string_view role = item_kind_role(item.kind);
  std::vector<std::uint64_t> holding;
  for (const EndpointRef& ref : endpoints) {
    const LocalEndpoint& e = nets[ref.net].endpoints[ref.endpoint];
    // Without the empty check, an item that has no element id would match endpoints that have none
    // either.
    if (e.endpoint_role == role || (!item.element_id.empty() && e.endpoint_element_id == item.element_id)) {
      // Only a repeat of the net just added is dropped. A net listed twice further apart does no
      // harm, as the loops below take the lowest bound index or the first unbound entry.
      if (holding.empty() || holding.back() != ref.net) holding.push_back(ref.net);
    }
  }
  std::optional<std::uint64_t> bound_net;
  std::optional<std::uint64_t> unbound_holding;
  // This loop and the next keep one running minimum, so the lowest bound index wins whether it
  // came by name or by endpoint: with 7 bound by name and 4 by endpoint, 4 is returned.
  for (const std::uint64_t n : named) {
    if (nets[n].bound && (!bound_net || n < *bound_net)) bound_net = n;
  }
  for (const std::uint64_t n : holding) {
    if (nets[n].bound && (!bound_net || n < *bound_net)) bound_net = n;
  }
  if (bound_net) return bound_net;
  for (const std::uint64_t n : holding) {
    if (!nets[n].bound) {
      unbound_holding = n;
      break;
    }
  }
  if (unbound_holding) return unbound_holding;
  if (!named.empty()) return named.front();
  return std::optional<std::uint64_t>();
}

// Steps 1 and 2: the dominant label of each bus, then the whole expansion the dominant labels
// will cost, checked before any member is made.
DesignResult<void> choose_dominant_labels(AggregateCompileState& state, std::span<const std::uint8_t> roles,
                                          ConnectivityIndexBuild& bus) {
  const AggregateSource& source = *state.source;
  const std::uint64_t limit = state.limits.bus_members_per_expression;
  // Only net labels can dominate, not power ports or ports. When power port names take priority no
  // label is chosen here, and compile_bus_carriers lets each item expand its own range in full.
  if (!state.power_port_names_take_priority) {
    for (std::uint64_t i = 0; i < source.items.size(); ++i) {
      const AggregateItem& item = source.items[i];
      if (!is_bus_item(roles, i) || item.kind != AggregateItemKind::NetLabel) continue;
      auto range = parse_bus_range(item.name, limit, kLocalAggregatePhase);
      if (!range) return platform::forward_error(range);
      if (!*range) continue;
      auto root = first_contact_root(item.points, bus, state.tolerance);
      if (!root) return platform::forward_error(root);
      if (!*root) continue;
      if (auto tested = state.name_test(); !tested) return tested;
      // The map stores item indexes, and try_emplace leaves an existing entry alone. A later label
      // takes over only if its name is strictly earlier in natural order, so a tie keeps the
      // earlier item. With D[0..7] as item 0 and D[0..3] as item 1, the entry goes from 0 to 1.
      auto [entry, inserted] = state.dominant_bus_labels.try_emplace(**root, i);
      if (inserted) continue;
      auto order = naming::compare_alpha_numeric(item.name, source.items[entry->second].name);
      if (!order) return platform::forward_error(order);
      if (*order < 0) entry->second = i;
    }
  }
  if (state.dominant_bus_labels.empty()) return {};

  std::uint64_t members = 0;
  for (const auto& [root, label] : state.dominant_bus_labels) {
    auto range = literal_bus_range_of_label(limit, source, label);
    if (!range) return platform::forward_error(range);
    auto sum = add_checked(members, range->member_count(), kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return platform::forward_error(sum);
  }
  // The walk begins at what is already spent, so it can be held against the ceiling directly,
  // while walk - start is the number of new positions.
  const std::uint64_t start = state.total_bus_member_expansions.used;
  std::uint64_t walk = start;
  for (std::uint64_t i = 0; i < source.items.size(); ++i) {
    if (!is_bus_item(roles, i)) continue;
    auto range = parse_bus_range(source.items[i].name, limit, kLocalAggregatePhase);
    if (!range) return platform::forward_error(range);
    if (!*range) continue;
    auto root = first_contact_root(source.items[i].points, bus, state.tolerance);
    if (!root) return platform::forward_error(root);
    if (!*root) continue;
    const auto dominant = state.dominant_bus_labels.find(**root);
    if (dominant == state.dominant_bus_labels.end()) continue;
    if (auto counted = state.cross_reference(); !counted) return counted;
    auto dominant_range = literal_bus_range_of_label(limit, source, dominant->second);
    if (!dominant_range) return platform::forward_error(dominant_range);
    // An item costs the smaller of the two counts, as positions beyond the shorter range are not
    // walked. D[0..7] and D[0..3] on one bus cost 4 + 4 = 8. The expansion loop in
    // compile_bus_carriers uses the same minimum, and the two must stay equal for this forecast to
    // hold.
    auto sum = add_checked(walk, std::min((*range)->member_count(), dominant_range->member_count()),
                           kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return platform::forward_error(sum);
  }
  // The expansion loop charges a cross reference per position, so the new positions are added to
  // the references used so far, which already include the lookups charged above.
  auto references = checked_add(state.total_cross_references.used, walk - start, kLocalAggregatePhase,
                                "aggregate_expansion");
  if (!references) return platform::forward_error(references);
  if (*references > state.limits.total_cross_references) {
    return std::unexpected(limit_exceeded(kLocalAggregatePhase, "total_cross_references", *references,
                                          state.limits.total_cross_references));
  }
  if (walk > state.limits.total_bus_member_expansions) {
    return std::unexpected(limit_exceeded(kLocalAggregatePhase, "total_bus_member_expansions", walk,
                                          state.limits.total_bus_member_expansions));
  }
  if (members > state.limits.compiled_nets) {
    return std::unexpected(limit_exceeded(kLocalAggregatePhase, "compiled_nets", members, state.limits.compiled_nets));
  }
  // One slot per position of each dominant range, none placed yet.
  for (const auto& [root, label] : state.dominant_bus_labels) {
    auto range = literal_bus_range_of_label(limit, source, label);
    if (!range) return platform::forward_error(range);
    auto& slots = state.physical_bus_member_contexts[root];
    if (auto room = reserve_items(slots, range->member_count(), kLocalAggregatePhase, "physical_bus_member_contexts",
                                  members);
        !room) {
      return room;
    }
    // The reset has to come before collect_bus_seeds, which writes nets into these slots.
    slots.assign(range->member_count(), AggregateCompileState::kNoNet);
  }
  return {};
}

}  // namespace

// Only the first point is tried, and of its contacts only the first, so an item that meets a bus
// with another of its points counts as off it. The union-find gives joined lines one shared root.
// No points or no contact is an empty optional, not an error.
DesignResult<std::optional<ConnectivityPoint>> first_contact_root(std::span<const ConnectivityPoint> points,
                                                                  ConnectivityIndexBuild& bus,
                                                                  std::int64_t tolerance) {
  if (points.empty()) return std::optional<ConnectivityPoint>();
  auto contacts = connectivity::find_wire_contacts_at(bus.index, points.front(), tolerance);
  if (!contacts) return platform::forward_error(contacts);
  if (contacts->empty()) return std::optional<ConnectivityPoint>();
  auto root = bus.union_find.ensure_key(contacts->front());
  if (!root) return platform::forward_error(root);
  return std::optional<ConnectivityPoint>(*root);
}

// When both descriptions carry a range text, rank decides and then the names without their ranges,
// so member counts play no part. Otherwise the larger count wins, then the lower low bound, and
// rank and full names settle the rest. A net without a description takes whatever candidate comes.
DesignResult<bool> prefer_bus_connection(const local_scalar::BusConnection& candidate,
                                         const std::optional<local_scalar::BusConnection>& current,
                                         std::optional<std::pair<std::uint64_t, std::uint64_t>> candidate_range,
                                         std::uint64_t current_count, std::uint64_t current_low_bound) {
  if (!current) return true;
  if (!candidate.range_text.empty() && !current->range_text.empty()) {
    return by_rank_then_name(candidate.rank, current->rank, without_suffix(candidate.name, candidate.range_text),
                             without_suffix(current->name, current->range_text));
  }
  if (candidate_range) {
    const auto [count, low] = *candidate_range;
    if (count != current_count) return count > current_count;
    if (low != current_low_bound) return low < current_low_bound;
  }
  return by_rank_then_name(candidate.rank, current->rank, candidate.name, current->name);
}

// A bus name ranks one above the scalar name of an item of the same kind.
std::int64_t bus_name_rank(const AggregateCompileState& state, AggregateItemKind kind) {
  return scalar_name_rank(state, kind) + 1;
}

// The steps per item are carrier net, registration under the bus root, description of the carrier,
// then members. An item off the buses stops after the carrier, and one whose name has no range
// stops after registration. The returned map holds item indexes, not net indexes, and includes
// port ranges, which have no carrier.
DesignResult<BusCarriersByRoot> compile_bus_carriers(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                     std::span<const std::uint8_t> item_roles,
                                                     ConnectivityIndexBuild& bus, StageWireIndex& wire,
                                                     std::map<ConnectivityPoint, std::string>& bus_link_ids,
                                                     std::string_view document_name, const RootNets& root_nets) {
  const AggregateSource& source = *state.source;
  const std::uint64_t limit = state.limits.bus_members_per_expression;
  if (auto chosen = choose_dominant_labels(state, item_roles, bus); !chosen) {
    return platform::forward_error(chosen);
  }
  // Seeds are placed before any item is expanded, because the loop below reuses a net it finds in
  // a slot and would otherwise already have chosen one for that position.
  if (!state.dominant_bus_labels.empty()) {
    if (auto seeded = collect_bus_seeds(state, nets, bus, wire, root_nets); !seeded) {
      return platform::forward_error(seeded);
    }
  }

  BusCarriersByRoot carriers;
  for (std::uint64_t s = 0; s < source.items.size(); ++s) {
    if (!is_bus_item(item_roles, s)) continue;
    const AggregateItem& item = source.items[s];
    auto parsed = parse_bus_range(item.name, limit, kLocalAggregatePhase);
    if (!parsed) return platform::forward_error(parsed);
    const std::optional<BusRange> range = *parsed;

    std::optional<std::uint64_t> carrier;
    // A port named with a range gets no carrier: P[0..3] on a bus yields P0 to P3 and no net
    // called P[0..3]. A port item without a parsed range still gets one.
    if (!(item.kind == AggregateItemKind::Port && range)) {
      auto identity = format_aggregate_identity(state, "bus-carrier");
      if (!identity) return platform::forward_error(identity);
      auto found = find_carrier_net(state, nets, item);
      if (!found) return platform::forward_error(found);
      const AggregateEndpointRequest request{.name = item.name,
                                             .role = item_kind_role(item.kind),
                                             .source_sheet = document_name,
                                             .use_connection_point = true};
      if (*found) {
        // Binding the net lets the next item of this name pick it ahead of unbound ones, so a
        // label and a power port both called D[0..7] share one carrier.
        nets[**found].bound = true;
        if (auto appended = state.append_endpoint(nets, **found, item, request); !appended) {
          return platform::forward_error(appended);
        }
        carrier = **found;
      } else {
        LocalNet net;
        auto name = try_copy_string(item.name, kLocalAggregatePhase, "aggregate_carrier_name");
        if (!name) return platform::forward_error(name);
        net.name = std::move(*name);
        net.identity = std::move(*identity);
        net.bound = true;
        auto ids = new_endpoint_id_allocator(net);
        if (!ids) return platform::forward_error(ids);
        if (auto appended = append_aggregate_endpoint(net, *ids, item, request, state.endpoints); !appended) {
          return platform::forward_error(appended);
        }
        // The net count is charged before the push, so a refused charge leaves the net list as it
        // was.
        if (auto counted = state.compiled_nets.charge(); !counted) return platform::forward_error(counted);
        auto pushed = state.push_net(nets, std::move(net));
        if (!pushed) return platform::forward_error(pushed);
        carrier = *pushed;
      }
      // Counts items that got a carrier, not nets: two items sharing one net raise it twice.
      if (auto raised = AggregateCompileState::raise(state.bus_carrier_sequence); !raised) {
        return platform::forward_error(raised);
      }
      if (item.kind == AggregateItemKind::PowerPort) {
        if (auto raised = AggregateCompileState::raise(state.power_port_bus_carriers); !raised) {
          return platform::forward_error(raised);
        }
      }
    }

    auto root = first_contact_root(item.points, bus, state.tolerance);
    if (!root) return platform::forward_error(root);
    if (!*root) continue;
    if (auto pushed = push_item(carriers[**root], s, kLocalAggregatePhase, "bus_carriers_by_root"); !pushed) {
      return platform::forward_error(pushed);
    }
    if (!range) continue;
    const std::int64_t rank = bus_name_rank(state, item.kind);
    auto link_id = link_id_of(state, bus, bus_link_ids, **root);
    if (!link_id) return platform::forward_error(link_id);
    // The text from the first bracket on, [0..7] for D[0..7]. This relies on a parsed range
    // implying a bracket, as substr throws when find returns npos.
    const std::string_view range_text = std::string_view(item.name).substr(item.name.find('['));

    if (carrier) {
      auto connection = build_bus_connection(state, item, s, range->prefix, range_text, *link_id, document_name, rank);
      if (!connection) return platform::forward_error(connection);
      // The reference is good only inside this block: expand_bus_member can add nets below, and a
      // growing vector moves its elements. For that reason the carrier is kept as an index.
      LocalNet& net = nets[*carrier];
      const std::uint64_t count = range->member_count();
      const std::uint64_t low = std::min(range->first, range->last);
      auto replace = prefer_bus_connection(*connection, net.bus_connection, std::pair{count, low},
                                           net.bus_member_count, net.bus_low_bound);
      if (!replace) return platform::forward_error(replace);
      if (*replace) {
        // These three change together, since the next comparison reads the description along with
        // its count and low bound.
        net.bus_connection = std::move(*connection);
        net.bus_member_count = count;
        net.bus_low_bound = low;
      }
    }

    const BusMemberRequest request{.carrier = &item,
                                   .prefix = range->prefix,
                                   .link_id = *link_id,
                                   .source_sheet = document_name,
                                   .position = s,
                                   .rank = rank};
    const auto dominant = state.dominant_bus_labels.find(**root);
    if (dominant == state.dominant_bus_labels.end()) {
      // Without a dominant label the item's own names decide, and find_or_create() charges the
      // expansion itself, unlike the loop further down.
      for (std::uint64_t k = 0; k < range->member_count(); ++k) {
        auto member = expand_bus_member(state, nets, request, range->member(k), k, BusMemberSelector::find_or_create());
        if (!member) return platform::forward_error(member);
      }
      continue;
    }
    auto dominant_range = literal_bus_range_of_label(limit, source, dominant->second);
    if (!dominant_range) return platform::forward_error(dominant_range);
    const std::uint64_t n = std::min(range->member_count(), dominant_range->member_count());
    auto& placed = state.physical_bus_member_contexts[**root];
    for (std::uint64_t i = 0; i < n; ++i) {
      if (auto counted = state.cross_reference(); !counted) return platform::forward_error(counted);
      if (auto counted = state.total_bus_member_expansions.charge(); !counted) {
        return platform::forward_error(counted);
      }
      // The name comes from the dominant range, while the member passed on below comes from the
      // item's own. With A[7..0] dominant, B[0..7] sends its B0 to A7 at position 0.
      auto member_name = format_bus_member_name(state, dominant_range->prefix, dominant_range->member(i));
      if (!member_name) return platform::forward_error(member_name);
      BusMemberSelector selector;
      selector.name = std::move(*member_name);
      // The expansion was charged just above, so the selector must not count it again.
      selector.counted = false;
      // A filled slot holds either a seed or the net an earlier item got for this position, and
      // the selector then points straight at that net.
      if (i < placed.size() && placed[i] != AggregateCompileState::kNoNet) {
        selector.kind = BusMemberSelector::Kind::Existing;
        selector.net = placed[i];
      }
      auto member = expand_bus_member(state, nets, request, range->member(i), i, selector);
      if (!member) return platform::forward_error(member);
      if (i < placed.size()) placed[i] = *member;
    }
  }
  return carriers;
}

}  // namespace norvex::design::internal::local_aggregate
