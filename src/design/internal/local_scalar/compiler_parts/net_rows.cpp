/*
 * Decides which nets of a sheet get a row, under what name and in what sequence. Successive passes
 * take the roots named by other sources than pins, ports and sheet entries, then floating labels,
 * then ports and sheet entries where the options allow them, then pinless port and sheet entry
 * groups, and last the automatically named pin nets. A shared set of roots keeps a later pass from
 * giving a second row to a net that an earlier one took. The sequence of passes matters because a
 * net's provisional identity follows from its row's position.
 */
#include "design/internal/local_scalar/compiler_parts/net_rows.hpp"

#include "core/checked_arithmetic.hpp"
#include "core/position_slots.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/local_scalar/trace/pin_naming.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using trace::NameSourceKind;
using trace::NetNameCandidate;

bool is_port_or_sheet_entry(NamedItemKind kind) {
  return kind == NamedItemKind::Port || kind == NamedItemKind::SheetEntry;
}

// The source index is a position in the named items only for a candidate of that kind, so other
// kinds yield no value before the lookup.
std::optional<NamedItemKind> candidate_item_kind(const LocalScalarContext& context, const NetNameCandidate& candidate) {
  if (candidate.source_kind != NameSourceKind::NamedItem) return std::nullopt;
  return context.sources->named_items[candidate.source_index].kind;
}

// The cast carries the source kind over by number, so the enumerators of NameSourceKind and
// RowKind must keep matching values.
LocalNetRow connected_row(const NetNameCandidate& candidate, const ConnectivityPoint& root) {
  return {
      static_cast<RowKind>(candidate.source_kind), candidate.source_index, candidate.name, root, false, false, {}, 0};
}

// A pin net whose name is already worked out but whose row waits until the pinless rows are in.
struct AutomaticNet {
  std::string name;
  ConnectivityPoint root;
  bool floating_pin = false;
};

// The name of a pinless net of ports and sheet entries that no candidate names: the first in
// natural order of their non-empty names, ports first, a tie going to the greater UTF-16 units.
DesignResult<std::optional<std::string_view>> pinless_name(const LocalScalarContext& context,
                                                           const std::vector<AnchoredNamedItem>& items) {
  // The choice carries over from ports to sheet entries, so port "B1" followed by entry "A1" gives
  // "A1". The view points into the source items' names; with no non-empty name it stays unset.
  std::optional<std::string_view> choice;
  for (const NamedItemKind kind : {NamedItemKind::Port, NamedItemKind::SheetEntry}) {
    for (const AnchoredNamedItem& anchored : items) {
      const NamedItem& item = context.sources->named_items[anchored.named_item];
      if (item.kind != kind || item.name.empty()) continue;
      if (!choice) {
        choice = item.name;
        continue;
      }
      auto order = naming::compare_alpha_numeric(item.name, *choice);
      if (!order) return platform::forward_error(order);
      if (*order < 0 || (*order == 0 && core::compare_utf16_units(item.name, *choice) > 0)) choice = item.name;
    }
  }
  return choice;
}

// One matching text of one port or sheet entry is enough for the whole group. Empty texts are
// skipped so they can't count as a match. The interface is dereferenced unchecked, so callers must
// test it for null first.
bool listed_by_interface(const LocalScalarContext& context, const std::vector<AnchoredNamedItem>& items) {
  for (const AnchoredNamedItem& anchored : items) {
    const NamedItem& item = context.sources->named_items[anchored.named_item];
    if (!is_port_or_sheet_entry(item.kind)) continue;
    for (const std::string* text : {&item.element_id, &item.object_id, &item.source_occurrence}) {
      if (!text->empty() && context.interface->contains(*text)) return true;
    }
  }
  return false;
}

// The roots already given a row: a list of them and a table of positions into it, rather than a
// tree node per root.
class NamedRoots {
 public:
  bool contains(const ConnectivityPoint& root) const {
    return positions_.find(hash_of(root), [&](std::size_t p) { return roots_[p] == root; }).has_value();
  }
  // Whether the root was entered now.
  bool insert(const ConnectivityPoint& root) {
    // The stored position is the index the root is about to take, so the push must follow
    // directly. Comparing whole roots keeps two roots with equal hashes apart.
    const bool entered =
        positions_.insert(hash_of(root), roots_.size(), [&](std::size_t p) { return roots_[p] == root; }).second;
    if (entered) roots_.push_back(root);
    return entered;
  }

 private:
  static std::uint64_t hash_of(const ConnectivityPoint& root) { return core::spread_hash(netlist::PointHash{}(root)); }

  std::vector<ConnectivityPoint> roots_;
  core::PositionSlots positions_;
};

DesignResult<std::vector<LocalNetRow>> build_rows(LocalScalarContext& context, const trace::LocalNameTrace& trace,
                                                  const trace::NetNameOrder& order, const FinalPinGroups& pin_groups,
                                                  const FinalNamedItemGroups& named_item_groups,
                                                  const FloatingRootSet& floating_roots, AllocationSite& site) {
  const LocalScalarSources& sources = *context.sources;
  std::vector<LocalNetRow> rows;
  // Room for one row per pin group, label group and named item group: 3, 2 and 4 groups reserve 9.
  // The sum is checked for wrapping, since a wrapped total would reserve too little.
  std::uint64_t capacity = 0;
  if (core::add_wraps(pin_groups.size(), trace.floating_label_groups.size(), &capacity) ||
      core::add_wraps(capacity, named_item_groups.size(), &capacity)) {
    return std::unexpected(arithmetic_overflow(kLocalScalarPhase, "local_connectivity_count", kCheckedAdd));
  }
  if (auto room = reserve_items(rows, capacity, kLocalScalarPhase, "local_net_rows"); !room) {
    return platform::forward_error(room);
  }
  site.mark("local_net_rows", capacity);
  NamedRoots named;

  for (const ConnectivityPoint& root : order.roots) {
    const NetNameCandidate& candidate = order.at(root);
    // Roots passed over here are not entered in the set, which leaves them open to the later
    // passes.
    if (candidate.source_kind == NameSourceKind::Pin) continue;
    if (const auto kind = candidate_item_kind(context, candidate); kind && is_port_or_sheet_entry(*kind)) continue;
    if (!named.insert(root)) continue;
    rows.push_back(connected_row(candidate, root));
  }

  for (const auto& [key, group] : trace.floating_label_groups) {
    // The candidate's source index is stored in the row as the label's named item, so a candidate
    // of another kind would make it point into the wrong list.
    if (group.candidate.source_kind != NameSourceKind::NamedItem) {
      return std::unexpected(invariant_failed(kLocalScalarPhase, "floating label has a non-label name source"));
    }
    // A label net has no connected root, so the row carries an empty one and the set of named
    // roots is left alone.
    rows.push_back({RowKind::FloatingLabels,
                    0,
                    group.candidate.name,
                    {},
                    false,
                    false,
                    group.members,
                    group.candidate.source_index});
  }

  // All port rows come before the first sheet entry row. With an option off, its roots stay
  // unnamed here and can still get an automatic name or a pinless row.
  for (const auto& [allowed, wanted] :
       {std::pair{context.options.allow_port_net_names, NamedItemKind::Port},
        std::pair{context.options.allow_sheet_entry_net_names, NamedItemKind::SheetEntry}}) {
    if (!allowed) continue;
    for (const ConnectivityPoint& root : order.roots) {
      const NetNameCandidate& candidate = order.at(root);
      // A candidate that is not a named item has no kind and so never equals the wanted one.
      if (candidate_item_kind(context, candidate) != wanted || named.contains(root)) continue;
      named.insert(root);
      rows.push_back(connected_row(candidate, root));
    }
  }

  std::vector<AutomaticNet> automatic;
  if (auto room = reserve_items(automatic, pin_groups.size(), kLocalScalarPhase, "automatic_local_nets"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [root, pins] : pin_groups) {
    if (pins.empty() || named.contains(root)) continue;
    // Both conditions are needed: a lone pin whose root is not in the floating set gets its row
    // whatever the option says.
    const bool floating_single = pins.size() == 1 && floating_roots.contains(root);
    if (floating_single && !context.options.keep_single_pin_nets) continue;
    // A linear scan for the pin that sorts first for naming; on a tie the earlier pin stays. Each
    // comparison is charged before it is made, so a group of 4 pins costs 3 tests.
    const LocalPin* representative = &sources.pins[pins.front()];
    for (std::size_t k = 1; k < pins.size(); ++k) {
      if (auto charged = context.charge_candidate_test(); !charged) return platform::forward_error(charged);
      const LocalPin& pin = sources.pins[pins[k]];
      auto order_of = trace::compare_pins_for_naming(pin, *representative, sources.components);
      if (!order_of) return platform::forward_error(order_of);
      if (*order_of < 0) representative = &pin;
    }
    // A component index past the list gives an empty designator instead of an out-of-range read.
    const std::string_view component = representative->component < sources.components.size()
                                           ? sources.components[representative->component].designator
                                           : std::string_view();
    automatic.push_back({trace::automatic_pin_name(component, representative->designator), root, floating_single});
  }

  if (context.options.hierarchical_mode || context.options.interface_port_names) {
    for (const auto& [root, items] : named_item_groups) {
      if (named.contains(root)) continue;
      // Automatic nets are not in the set of named roots, so this test is what keeps them from a
      // second row. It also keeps out a floating single pin that was dropped above.
      if (const auto pins = pin_groups.find(root); pins != pin_groups.end() && !pins->second.empty()) continue;
      const AnchoredNamedItem* first = nullptr;
      for (const AnchoredNamedItem& item : items) {
        if (is_port_or_sheet_entry(sources.named_items[item.named_item].kind)) {
          first = &item;
          break;
        }
      }
      if (first == nullptr) continue;
      // The filter applies only when an interface is present; with a null one each group goes on
      // to naming.
      if (context.options.interface_port_names && context.interface != nullptr &&
          !listed_by_interface(context, items)) {
        continue;
      }
      std::string name;
      // A candidate's name wins over the group's own choice, including a port name passed over
      // earlier because its option was off.
      if (const trace::NetNameCandidate* candidate = order.find(root)) {
        name = candidate->name;
      } else {
        auto chosen = pinless_name(context, items);
        if (!chosen) return platform::forward_error(chosen);
        // Nothing names the net: it gets no row.
        if (!*chosen) continue;
        name = std::string(**chosen);
      }
      // The row's source is the first port or sheet entry of the group, even when the name came
      // from another item.
      rows.push_back({RowKind::NamedItem, first->named_item, std::move(name), root, false, false, {}, 0});
      named.insert(root);
      // Set only once a row is really added, so groups that were filtered out or left nameless
      // don't raise it.
      if (context.options.interface_port_names) context.interface_names_used = true;
    }
  }

  // Appended last although named before the pinless pass; moving this loop up would shift the
  // positions of the pinless rows.
  for (AutomaticNet& net : automatic) {
    rows.push_back({RowKind::Automatic, 0, std::move(net.name), net.root, true, net.floating_pin, {}, 0});
  }
  return rows;
}

}  // namespace

DesignResult<std::vector<LocalNetRow>> build_local_net_rows(LocalScalarContext& context,
                                                            const trace::LocalNameTrace& trace,
                                                            const trace::NetNameOrder& order,
                                                            const FinalPinGroups& pin_groups,
                                                            const FinalNamedItemGroups& named_item_groups,
                                                            const FloatingRootSet& floating_roots) {
  return with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) {
    return build_rows(context, trace, order, pin_groups, named_item_groups, floating_roots, site);
  });
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
