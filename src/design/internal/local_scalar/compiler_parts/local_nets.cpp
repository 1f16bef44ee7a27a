/*
 * Builds one net for each row of a sheet, gathering the pins, named items and wires that share the
 * row's root. A row without a root becomes a floating net made from its labels alone. For a
 * connected row the build runs as a chain over shared scratch lists: duplicate pins are dropped
 * and recorded, the remaining ones are ordered, and from these come terminals and endpoints,
 * followed by named items, aliases and merge names. Each finished net is stamped with its sheet,
 * charged against running totals and given its counts and primary endpoint. The uids given here
 * are provisional, being the row positions, and the dropped pins collect in the context across all
 * nets.
 */
#include "design/internal/local_scalar/compiler_parts/local_nets.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/local_scalar/compiler_parts/charged_sort.hpp"
#include "design/internal/local_scalar/compiler_parts/identities.hpp"
#include "design/internal/local_scalar/trace/name_order.hpp"
#include "design/internal/local_scalar/trace/pin_naming.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

// The reference points into `sources` or at one static empty component, so views of its texts stay
// good for as long as the sources do.
const LocalComponent& component_of(const LocalScalarSources& sources, const LocalPin& pin) {
  // Only active pins reach the nets, and each has its component.
  static const LocalComponent kNone;
  return pin.component < sources.components.size() ? sources.components[pin.component] : kNone;
}

// An object id of zero counts as not given, and the position plus one stands in for it: the
// component at position 0 gets 1, so zero is not handed out for it.
std::uint64_t component_object_id(const LocalComponent& component, const LocalPin& pin) {
  return component.source_object_id != 0 ? component.source_object_id : pin.component + 1;
}
std::uint64_t pin_object_id(const LocalPin& pin, std::uint64_t index) {
  return pin.source_object_id != 0 ? pin.source_object_id : index + 1;
}

// The rank of the naming record of a net a named item names: the candidate's rank, but for
// ports and sheet entries, whose records rank by which of the two may name nets.
std::int64_t named_item_source_rank(NamedItemKind kind, const LocalScalarOptions& options) {
  switch (kind) {
    // Ports rank 4 when they may name nets, 0 when only sheet entries may, and 2 when neither may.
    // A sheet entry ranks 2 only where it may name nets and ports may not.
    case NamedItemKind::Port: return options.allow_port_net_names ? 4 : options.allow_sheet_entry_net_names ? 0 : 2;
    case NamedItemKind::SheetEntry:
      return options.allow_sheet_entry_net_names && !options.allow_port_net_names ? 2 : 0;
    default: return trace::name_source_rank(kind, options);
  }
}

std::optional<MergeKind> merge_kind_of(NamedItemKind kind) {
  switch (kind) {
    case NamedItemKind::NetLabel:
      return MergeKind::NetLabel;
    case NamedItemKind::PowerPort:
      return MergeKind::PowerPort;
    case NamedItemKind::CrossSheetConnector:
      return MergeKind::CrossSheetConnector;
    case NamedItemKind::Port:
      return MergeKind::Port;
    // A sheet entry has no merge kind, so add_scalar_merge_names passes over it and it adds no
    // merge name to its net.
    case NamedItemKind::SheetEntry:
      return std::nullopt;
  }
  return std::nullopt;
}

// Orders by x, then y, each with its fraction directly after it. Equal anchors are less in neither
// direction, which lets the label sorts fall back on their own tie rule.
bool anchor_less(const NamedItem& a, const NamedItem& b) {
  return std::tie(a.anchor.x, a.anchor.x_frac, a.anchor.y, a.anchor.y_frac) <
         std::tie(b.anchor.x, b.anchor.x_frac, b.anchor.y, b.anchor.y_frac);
}

// A position in the pin list and the pin there.
struct PlacedPin {
  // Counts within the net's own pins, while `pin` indexes the sheet's list: for a net with the
  // pins 7 and 3, pin 3 has position 1.
  std::uint64_t position = 0;
  std::uint64_t pin = 0;
};

using DesignatorPair = std::pair<std::string_view, std::string_view>;

// The working lists of one net's build, kept from net to net of a sheet so that each net does
// not allocate them again; every build clears what it uses before it fills it.
struct NetScratch {
  std::vector<PlacedPin> removed;
  std::vector<PlacedPin> representatives;
  std::vector<std::uint64_t> ordered;
  std::vector<std::uint64_t> sort_scratch;
  // These pairs, the aliases and the label pointers own nothing; they look into the sources' texts
  // and items, which must not move while a net is built.
  std::vector<DesignatorPair> designator_pairs;
  std::vector<std::string_view> aliases;
  std::vector<const NamedItem*> labels;
};

// The net's name source: the pin that names an auto-named net, or the row's own pin or item.
DesignResult<void> name_net_source(LocalNet& net, const LocalScalarContext& context, const LocalNetRow& row,
                                   std::span<const std::uint64_t> pins) {
  const LocalScalarSources& sources = *context.sources;
  const LocalScalarOptions& options = context.options;
  if (row.auto_named) {
    // The search below starts from the first pin, so a net without pins has to stop here.
    if (pins.empty()) return std::unexpected(invariant_failed(kLocalScalarPhase, "auto-named net has no source pin"));
    std::uint64_t best = pins.front();
    // A plain search for the least pin. Only a strictly lesser pin replaces the best, so the
    // earlier of two equals stays. It runs over all the net's pins, before duplicates are dropped.
    for (std::size_t k = 1; k < pins.size(); ++k) {
      auto order = trace::compare_pins_for_naming(sources.pins[pins[k]], sources.pins[best], sources.components);
      if (!order) return platform::forward_error(order);
      if (*order < 0) best = pins[k];
    }
    net.name_source = pin_name_source(options.allow_port_net_names, sources, best, false);
  } else if (row.kind == RowKind::Pin || row.kind == RowKind::HiddenPin) {
    // For these kinds `source_index` is a position in the pin list, and below it is one in the
    // named items. Only a hidden pin is named by its net name; an ordinary pin gets the automatic
    // name.
    net.name_source =
        pin_name_source(options.allow_port_net_names, sources, row.source_index, row.kind == RowKind::HiddenPin);
  } else {
    const NamedItem& item = sources.named_items[row.source_index];
    net.name_source = named_item_name_source(item, named_item_source_rank(item.kind, options), sources.source_sheet);
  }
  return {};
}

// Duplicate pins: one representative per component and pin designator, the one of the lowest
// owner part, then location; both lists end in pin-list order in `work`. The pins are walked key
// by key (a stable sort keeps each key's pins in list order), so that no map is made per net.
DesignResult<void> choose_representative_pins(const LocalScalarSources& sources, std::span<const std::uint64_t> pins,
                                              NetScratch& work) {
  std::vector<PlacedPin>& removed = work.removed;
  std::vector<PlacedPin>& representatives = work.representatives;
  removed.clear();
  representatives.clear();
  // The lists were cleared first, so a net without pins does not inherit those of the net built
  // before it.
  if (pins.empty()) return {};
  if (auto room = reserve_items(removed, pins.size(), kLocalScalarPhase, "removed_duplicate_pin_indices"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(representatives, pins.size(), kLocalScalarPhase, "representative_pins"); !room) {
    return platform::forward_error(room);
  }
  auto key_of = [&](std::uint64_t position) {
    const LocalPin& pin = sources.pins[pins[position]];
    const LocalComponent& component = component_of(sources, pin);
    // The flag leads the key to keep the two sorts of number apart: the component at position 5
    // without an object id does not fall together with one whose object id is 5. Components that
    // share a nonzero object id do count as one.
    const bool unnumbered = component.source_object_id == 0;
    return std::tuple(unnumbered, unnumbered ? pin.component : component.source_object_id,
                      std::string_view(pin.designator));
  };
  for (std::uint64_t p = 0; p < pins.size(); ++p) representatives.push_back({p, pins[p]});
  std::stable_sort(representatives.begin(), representatives.end(),
                   [&](const PlacedPin& a, const PlacedPin& b) { return key_of(a.position) < key_of(b.position); });
  // The sorted list is compacted in place: its first `kept` places hold one pin per key so far.
  // `kept` never passes `k`, so no pin is overwritten before it is read.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < representatives.size(); ++k) {
    const PlacedPin candidate = representatives[k];
    if (kept == 0 || key_of(representatives[kept - 1].position) != key_of(candidate.position)) {
      representatives[kept++] = candidate;
      continue;
    }
    PlacedPin& slot = representatives[kept - 1];
    const LocalPin& pin = sources.pins[candidate.pin];
    const LocalPin& held = sources.pins[slot.pin];
    // The comparison is strict, so of two equal pins the earlier in the list stays. With owner
    // parts 2, 1 and 3 under one key, the second pin displaces the first, the third is turned
    // away, and two pins end up removed.
    if (std::tie(pin.owner_part_id, pin.location.x, pin.location.y) <
        std::tie(held.owner_part_id, held.location.x, held.location.y)) {
      // The held pin has to be saved before its slot is overwritten, or it would appear in neither
      // list.
      removed.push_back(slot);
      slot = candidate;
    } else {
      removed.push_back(candidate);
    }
  }
  representatives.resize(kept);
  auto by_position = [](const PlacedPin& a, const PlacedPin& b) { return a.position < b.position; };
  // No two pins have the same position, so an unstable sort gives one definite result.
  std::sort(representatives.begin(), representatives.end(), by_position);
  std::sort(removed.begin(), removed.end(), by_position);
  return {};
}

// The duplicates a net dropped, told as removed items of the sheet.
DesignResult<void> record_removed_pins(const LocalNet& net, LocalScalarContext& context,
                                       std::span<const PlacedPin> removed, AllocationSite& site) {
  const LocalScalarSources& sources = *context.sources;
  for (const PlacedPin& placed : removed) {
    const LocalPin& pin = sources.pins[placed.pin];
    const LocalComponent& component = component_of(sources, pin);
    site.mark("removed_local_items", 1);
    auto net_uid = try_copy_string(net.identity, kLocalScalarPhase, "removed_source_net_uid");
    if (!net_uid) return platform::forward_error(net_uid);
    if (auto room = reserve_more(context.removed_local_items, 1, kLocalScalarPhase, "removed_local_items"); !room) {
      return platform::forward_error(room);
    }
    // The row carries the net's provisional uid exactly as it stands now; renumber_local_nets
    // later finds it by that text and puts the final uid in its place.
    context.removed_local_items.push_back({pin.uid, component.designator, pin.designator, std::move(*net_uid),
                                           component.uid, pin.uid, "pin", kReasonDuplicatePin,
                                           component_object_id(component, pin), pin_object_id(pin, placed.pin)});
  }
  return {};
}

// The representatives' pins in naming order, into `work.ordered`.
DesignResult<void> order_representative_pins(LocalScalarContext& context, NetScratch& work) {
  const LocalScalarSources& sources = *context.sources;
  std::vector<std::uint64_t>& ordered = work.ordered;
  ordered.clear();
  if (auto room = reserve_items(ordered, work.representatives.size(), kLocalScalarPhase, "representative_pin_indices");
      !room) {
    return platform::forward_error(room);
  }
  for (const PlacedPin& placed : work.representatives) ordered.push_back(placed.pin);
  // A net with one pin or none is already in order and needs no second list.
  if (ordered.size() > 1) {
    std::vector<std::uint64_t>& scratch = work.sort_scratch;
    scratch.clear();
    if (auto room = reserve_items(scratch, ordered.size(), kLocalScalarPhase, "representative_pin_indices"); !room) {
      return platform::forward_error(room);
    }
    // Comparing two pins can itself fail, so the comparison returns a result whose error is passed
    // on here, which the standard sorts offer no way to do.
    auto sorted = charged_merge_sort(ordered, scratch, context, [&](std::uint64_t a, std::uint64_t b) {
      return trace::compare_pins_for_naming(sources.pins[a], sources.pins[b], sources.components);
    });
    if (!sorted) return platform::forward_error(sorted);
  }
  return {};
}

// The terminals, pin links, endpoints and items of the ordered pins. An endpoint id names the
// component and pin designator, and the pin's or component's uid where two pins share both.
DesignResult<void> add_pin_endpoints(LocalNet& net, const LocalScalarSources& sources, std::uint64_t named_items,
                                     NetScratch& work, AllocationSite& site) {
  const std::vector<std::uint64_t>& ordered = work.ordered;
  site.mark("local_connectivity_count", ordered.size());
  std::vector<DesignatorPair>& designator_pairs = work.designator_pairs;
  designator_pairs.clear();
  designator_pairs.reserve(ordered.size());
  for (const std::uint64_t index : ordered) {
    const LocalPin& pin = sources.pins[index];
    designator_pairs.emplace_back(component_of(sources, pin).designator, pin.designator);
  }
  // Sorted so that the count below can find all equal pairs by binary search, without a walk over
  // the net for each pin.
  std::sort(designator_pairs.begin(), designator_pairs.end());
  // Two means that another pin on this net shows the same designators, as when two components are
  // both called R1 and both have a pin 1 here. The pair itself is in the list, so the count is at
  // least one.
  auto designator_count = [&](const DesignatorPair& pair) {
    const auto [first, last] = std::equal_range(designator_pairs.begin(), designator_pairs.end(), pair);
    return static_cast<std::uint64_t>(last - first);
  };

  site.mark("net_endpoints", ordered.size());
  // Each pin adds at most one terminal, pin link, endpoint and item, each named item at most one
  // endpoint and item: the rows are made once at their size.
  const std::uint64_t items = ordered.size() + named_items;
  if (auto room = reserve_items(net.terminals, ordered.size(), kLocalScalarPhase, "net_terminals"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(net.pin_links, ordered.size(), kLocalScalarPhase, "net_pin_links"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(net.endpoints, items, kLocalScalarPhase, "net_endpoints"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(net.net_items, items, kLocalScalarPhase, "net_endpoints"); !room) {
    return platform::forward_error(room);
  }
  // A net of a few endpoints is searched; a large one indexes views of its endpoints' ids, which
  // stay where they are since the endpoints were reserved above.
  FirstIdIndex endpoint_ids;
  bool indexed = false;
  for (const std::uint64_t index : ordered) {
    const LocalPin& pin = sources.pins[index];
    const LocalComponent& component = component_of(sources, pin);
    // Without an object id the component's id is its position plus one, which would wrap to zero
    // for the largest position.
    if (component.source_object_id == 0 && pin.component == std::numeric_limits<std::uint64_t>::max()) {
      return std::unexpected(arithmetic_overflow(kLocalScalarPhase, "source_component_object_id", kCheckedAdd));
    }
    const std::uint64_t component_id = component_object_id(component, pin);
    const std::uint64_t pin_id = pin_object_id(pin, index);
    // The rows are made in their places: a terminal or endpoint is many texts to move.
    net.terminals.emplace_back("", component.designator, pin.designator, pin.name, component.uid, pin.uid,
                               component_id, pin_id, pin.owner_part_id, pin.electrical_type);
    if (!pin.uid.empty()) net.pin_links.emplace_back("", component.designator, pin.designator, pin.uid);
    std::string endpoint_id = "pin:";
    endpoint_id.append(component.designator).append(":").append(pin.designator);
    // Pin 3 of U1 is "pin:U1:3" when it stands alone; if another pin reads the same, one with uid
    // "ab" becomes "pin:U1:3:ab". Where neither the pin nor its component has a uid the short form
    // remains, and the later pin is caught as seen below.
    if (designator_count({component.designator, pin.designator}) >= 2) {
      const std::string& extra = !pin.uid.empty() ? pin.uid : component.uid;
      if (!extra.empty()) endpoint_id.append(":").append(extra);
    }
    // The first 16 endpoints are compared one by one. The first pin to find 16 already there
    // enters them all in the index, and from then on each new endpoint is entered as it is made.
    if (net.endpoints.size() < 16) {
      bool seen = false;
      for (const LocalEndpoint& endpoint : net.endpoints) seen = seen || endpoint.endpoint_id == endpoint_id;
      // Only the endpoint and the item are skipped. The pin's terminal and link were added above,
      // so a net can have more terminals than endpoints.
      if (seen) continue;
    } else {
      if (!indexed) {
        for (std::size_t e = 0; e < net.endpoints.size(); ++e) endpoint_ids.insert(net.endpoints[e].endpoint_id, e);
        indexed = true;
      }
      if (endpoint_ids.contains(endpoint_id)) continue;
    }
    LocalEndpoint& endpoint = net.endpoints.emplace_back();
    endpoint.endpoint_id = std::move(endpoint_id);
    endpoint.endpoint_role = "pin";
    endpoint.endpoint_element_id = pin.uid;
    endpoint.endpoint_object_id = pin.uid;
    endpoint.endpoint_name = pin.name;
    endpoint.endpoint_designator = component.designator;
    endpoint.endpoint_pin = pin.designator;
    endpoint.endpoint_pin_name = pin.name;
    // Only the whole parts of the connection point are given; its fractions are not carried over.
    endpoint.place() = {{.value = pin.connection_point.x}, {.value = pin.connection_point.y}};
    endpoint.set_electrical_type(pin.electrical_type);
    // The index takes the text held by the endpoint, not the local one, which was moved from. The
    // view lasts because the reserved list does not move its elements.
    if (indexed) endpoint_ids.insert(endpoint.endpoint_id, net.endpoints.size() - 1);
    LocalNetItem& item = net.net_items.emplace_back();
    item.object_id = pin_id;
    item.component_object_id = component_id;
    item.pin_object_id = pin_id;
  }
  return {};
}

// The net names the net's hidden pins carry, in pin order.
DesignResult<void> add_hidden_pin_merge_names(LocalNet& net, const LocalScalarSources& sources,
                                              std::span<const std::uint64_t> pins) {
  // Counts every hidden pin, so it is an upper bound: those with a blank net name are left out
  // below.
  std::uint64_t hidden_names = 0;
  for (const std::uint64_t index : pins) hidden_names += sources.pins[index].hidden ? 1 : 0;
  if (auto room = reserve_items(net.hidden_pin_merge_names, hidden_names, kLocalScalarPhase, "hidden_pin_merge_names",
                                pins.size());
      !room) {
    return platform::forward_error(room);
  }
  for (const std::uint64_t index : pins) {
    const LocalPin& pin = sources.pins[index];
    // Trimming only decides whether the name is blank; it is stored as written. Repeated names are
    // kept here and fall away when the merge names are made.
    if (pin.hidden && !core::trim_unicode_white_space(pin.hidden_net_name).empty()) {
      net.hidden_pin_merge_names.push_back(pin.hidden_net_name);
    }
  }
  return {};
}

// The named items on the net: other items first as listed, then the net labels by anchor, and
// the labels' names as the net's aliases.
DesignResult<void> add_named_item_members(LocalNet& net, const LocalScalarSources& sources,
                                          std::span<const AnchoredNamedItem> memberships, NetScratch& work,
                                          AllocationSite& site) {
  site.mark("local_net_aliases", memberships.size());
  std::vector<std::string_view>& aliases = work.aliases;
  std::vector<const NamedItem*>& labels = work.labels;
  aliases.clear();
  labels.clear();
  for (const AnchoredNamedItem& membership : memberships) {
    const NamedItem& item = sources.named_items[membership.named_item];
    // One virtual item is enough to mark the whole net.
    if (item.virtual_item) net.aggregate_member = true;
    if (item.kind == NamedItemKind::NetLabel) {
      labels.push_back(&item);
      aliases.push_back(item.name);
      continue;
    }
    add_named_item_id(net, item);
    add_named_item_endpoint(net, item);
  }
  // Labels at the same anchor are ordered by element id, so their order does not hang on how the
  // memberships were listed unless the ids are equal too.
  std::stable_sort(labels.begin(), labels.end(), [](const NamedItem* a, const NamedItem* b) {
    if (anchor_less(*a, *b)) return true;
    if (anchor_less(*b, *a)) return false;
    return a->element_id < b->element_id;
  });
  for (const NamedItem* label : labels) {
    add_named_item_id(net, *label);
    add_named_item_endpoint(net, *label);
  }
  // Sorting brings equal names together, which unique needs in order to drop the repeats.
  std::sort(aliases.begin(), aliases.end());
  aliases.erase(std::unique(aliases.begin(), aliases.end()), aliases.end());
  if (auto room = reserve_items(net.net_aliases, aliases.size(), kLocalScalarPhase, "local_net_aliases"); !room) {
    return platform::forward_error(room);
  }
  for (const std::string_view alias : aliases) {
    // The net's own name is not an alias of itself, so `net.name` must be set before this step.
    // Labels CLK, CLK and CK on a net called CLK leave the single alias CK.
    if (alias != net.name) net.net_aliases.emplace_back(alias);
  }
  return {};
}

// The names that merge this net with others: its named items', then its hidden pins'.
DesignResult<void> add_scalar_merge_names(LocalNet& net, const LocalScalarSources& sources,
                                          std::span<const AnchoredNamedItem> memberships, AllocationSite& site) {
  // An upper bound, since blank names, repeats and sheet entries add nothing.
  const std::uint64_t merge_count = net.hidden_pin_merge_names.size() + memberships.size();
  if (auto room =
          reserve_items(net.scalar_merge_name_sources, merge_count, kLocalScalarPhase, "scalar_merge_name_sources");
      !room) {
    return platform::forward_error(room);
  }
  site.mark("scalar_merge_name_source_index", merge_count);
  ScalarMergeNameIndex index;
  for (const AnchoredNamedItem& membership : memberships) {
    const NamedItem& item = sources.named_items[membership.named_item];
    const auto kind = merge_kind_of(item.kind);
    if (!kind) continue;
    if (auto added = add_scalar_merge_name(net.scalar_merge_name_sources, index, *kind, item.name); !added) {
      return platform::forward_error(added);
    }
  }
  // These come after the named items. The index tells names apart by kind as well as text, so a
  // hidden pin and a label both saying VCC give two entries, while two such pins give one.
  for (const std::string& name : net.hidden_pin_merge_names) {
    if (auto added = add_scalar_merge_name(net.scalar_merge_name_sources, index, MergeKind::HiddenPin, name); !added) {
      return platform::forward_error(added);
    }
  }
  return {};
}

// Fills `net`, made empty, for a connected row.
DesignResult<void> build_net(LocalNet& net, LocalScalarContext& context, const LocalNetRow& row,
                             std::uint64_t position, std::span<const std::uint64_t> pins,
                             std::span<const AnchoredNamedItem> memberships, const FinalWireIdGroups& wire_groups,
                             AllocationSite& site, NetScratch& work) {
  const LocalScalarSources& sources = *context.sources;
  // The uid is set before any other step because the removed pins are recorded under it.
  auto identity = local_net_uid(position, kLocalScalarPhase);
  if (!identity) return platform::forward_error(identity);
  net.identity = std::move(*identity);
  net.name = row.name;
  net.auto_named = row.auto_named;
  net.floating_pin = row.floating_pin;
  if (auto named = name_net_source(net, context, row, pins); !named) return platform::forward_error(named);

  // A net may join pins without any wire; its root is then absent from the groups and the list
  // stays empty.
  if (const auto wires = wire_groups.find(row.root); wires != wire_groups.end()) net.wire_uids = wires->second;

  // The next four steps depend on their order: this one fills the removed and representative
  // lists, the second reads the removed ones, the third puts the representatives into `ordered`,
  // and the fourth makes the endpoints from that.
  if (auto chosen = choose_representative_pins(sources, pins, work); !chosen) return platform::forward_error(chosen);
  if (auto told = record_removed_pins(net, context, work.removed, site); !told) return platform::forward_error(told);
  if (auto ordered = order_representative_pins(context, work); !ordered) return platform::forward_error(ordered);
  // The number of named items is passed so that room for their endpoints is reserved together with
  // that of the pins; the items themselves are added further down.
  if (auto added = add_pin_endpoints(net, sources, memberships.size(), work, site); !added) {
    return platform::forward_error(added);
  }
  // Takes all the net's pins and not just the representatives, so a dropped duplicate still gives
  // its hidden net name. The merge names below read the list made here.
  if (auto added = add_hidden_pin_merge_names(net, sources, pins); !added) return platform::forward_error(added);
  if (auto added = add_named_item_members(net, sources, memberships, work, site); !added) {
    return platform::forward_error(added);
  }
  return add_scalar_merge_names(net, sources, memberships, site);
}

DesignResult<void> build_floating_label_net(LocalNet& net, const LocalScalarContext& context, const LocalNetRow& row,
                                            std::uint64_t position) {
  const LocalScalarSources& sources = *context.sources;
  auto identity = local_net_uid(position, kLocalScalarPhase);
  if (!identity) return platform::forward_error(identity);
  net.identity = std::move(*identity);
  net.name = row.name;
  // The primary label gives the name source; its rank is fixed by the power port option and does
  // not come from named_item_source_rank.
  net.name_source =
      named_item_name_source(sources.named_items[row.primary_label],
                             context.options.power_port_names_take_priority ? 8 : 10, sources.source_sheet);
  if (!row.labels.empty()) {
    std::vector<const NamedItem*> labels;
    if (auto room = reserve_items(labels, row.labels.size(), kLocalScalarPhase, "floating_label_rows"); !room) {
      return platform::forward_error(room);
    }
    for (const std::uint64_t label : row.labels) labels.push_back(&sources.named_items[label]);
    // Only anchors are compared, so labels at one point keep the order of the row; a connected net
    // would go on to compare element ids.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const NamedItem* a, const NamedItem* b) { return anchor_less(*a, *b); });
    for (const NamedItem* label : labels) {
      if (label->virtual_item) net.aggregate_member = true;
      add_named_item_id(net, *label);
      add_named_item_endpoint(net, *label);
    }
  }
  // The row's name is the net's only merge name. It goes in directly, without the blank and repeat
  // tests that add_scalar_merge_name makes.
  auto name = try_copy_string(row.name, kLocalScalarPhase, "scalar_merge_name");
  if (!name) return platform::forward_error(name);
  if (auto pushed = push_item(net.scalar_merge_name_sources, ScalarMergeName{std::move(*name), MergeKind::NetLabel},
                              kLocalScalarPhase, "scalar_merge_name_sources");
      !pushed) {
    return platform::forward_error(pushed);
  }
  return {};
}

// The running totals of a sheet's nets.
struct NetTotals {
  std::uint64_t terminals = 0;
  std::uint64_t endpoints = 0;
  std::uint64_t links = 0;
};

DesignResult<void> charge_net(const LocalScalarContext& context, const LocalNet& net, NetTotals& totals) {
  // The new totals are worked out aside and stored only once all the limits hold, so a refused net
  // leaves `totals` as it was.
  NetTotals next;
  if (core::add_wraps(totals.terminals, net.terminals.size(), &next.terminals) ||
      core::add_wraps(totals.endpoints, net.endpoints.size(), &next.endpoints) ||
      core::add_wraps(totals.links, net.graphical_artifact_link_count(), &next.links)) {
    return std::unexpected(arithmetic_overflow(kLocalScalarPhase, "local_connectivity_count", kCheckedAdd));
  }
  const project::DesignLimits& limits = context.limits;
  // A limit may be reached but not passed: with a limit of 100 terminals, a total of 100 goes
  // through and 101 fails. The totals run over the sheet's nets so far, not over one net.
  if (next.terminals > limits.terminals) {
    return std::unexpected(limit_exceeded(kLocalScalarPhase, "terminals", next.terminals, limits.terminals));
  }
  if (next.endpoints > limits.endpoints) {
    return std::unexpected(limit_exceeded(kLocalScalarPhase, "endpoints", next.endpoints, limits.endpoints));
  }
  if (next.links > limits.graphical_artifact_links) {
    return std::unexpected(
        limit_exceeded(kLocalScalarPhase, "graphical_artifact_links", next.links, limits.graphical_artifact_links));
  }
  totals = next;
  return {};
}

}  // namespace

NetNameSource pin_name_source(bool allow_port_net_names, const LocalScalarSources& sources, std::uint64_t pin_index,
                              bool named) {
  const LocalPin& pin = sources.pins[pin_index];
  const LocalComponent& component = component_of(sources, pin);
  NetNameSource source;
  // A named pin takes its hidden net name, split into a base and a differential part. Otherwise
  // the name is made from the component and pin designators, the component's designator is the
  // base, and the differential part stays empty.
  if (named) {
    source.name_source_raw = pin.hidden_net_name;
    const auto [base, diff] = differential_split(pin.hidden_net_name);
    source.name_source_base = std::string(base);
    source.name_source_diff = std::string(diff);
  } else {
    source.name_source_raw = trace::automatic_pin_name(component.designator, pin.designator);
    source.name_source_base = component.designator;
  }
  source.name_source_element_id = pin.uid;
  source.name_source_schematic_id = sources.source_sheet;
  source.name_source_pin_designator = pin.designator;
  source.name_source_component_uid = component.uid;
  source.name_source_pin_uid = pin.uid;
  source.position = pin_object_id(pin, pin_index);
  source.rank = allow_port_net_names ? 2 : 4;
  source.component_object_id = component_object_id(component, pin);
  source.pin_object_id = pin_object_id(pin, pin_index);
  // True for an automatic name made from the pin, false where the hidden net name was used;
  // `source_kind` below runs the other way, with 0 for the automatic name.
  source.pin_named = !named;
  source.single_occurrence_naming = component.single_occurrence_naming;
  source.no_channel_format = component.no_channel_format;
  source.source_kind = named ? 1 : 0;
  return source;
}

DesignResult<void> add_scalar_merge_name(std::vector<ScalarMergeName>& names, ScalarMergeNameIndex& index,
                                         MergeKind kind, std::string_view text) {
  // A blank name is no failure: it merges nothing and is passed over.
  if (core::trim_unicode_white_space(text).empty()) return {};
  if (index.contains(std::pair{kind, text})) return {};
  auto copy = try_copy_string(text, kLocalScalarPhase, "scalar_merge_name");
  if (!copy) return platform::forward_error(copy);
  // The index has to read the text before the next line moves it away. The first occurrence of a
  // kind and text fixes its place in `names`.
  index.emplace(kind, *copy);
  names.push_back({std::move(*copy), kind});
  return {};
}

DesignResult<LocalNet> build_local_net(LocalScalarContext& context, const LocalNetRow& row, std::uint64_t position,
                                       std::span<const std::uint64_t> pins,
                                       std::span<const AnchoredNamedItem> memberships,
                                       const FinalWireIdGroups& wire_groups) {
  // Builds a single connected net with scratch lists of its own. Stamping the sheet, charging the
  // limits and setting the counts are left to build_local_nets, so a net from here has none of
  // them.
  return with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) -> DesignResult<LocalNet> {
    LocalNet net;
    NetScratch work;
    if (auto built = build_net(net, context, row, position, pins, memberships, wire_groups, site, work); !built) {
      return platform::forward_error(built);
    }
    return net;
  });
}

DesignResult<std::vector<LocalNetEntry>> build_local_nets(LocalScalarContext& context, std::vector<LocalNetRow> rows,
                                                          const FinalPinGroups& pin_groups,
                                                          const FinalNamedItemGroups& named_item_groups,
                                                          const FinalWireIdGroups& wire_groups) {
  std::vector<LocalNetEntry> local_nets;
  if (auto room = reserve_items(local_nets, rows.size(), kLocalScalarPhase, "local_nets"); !room) {
    return platform::forward_error(room);
  }
  const std::string& document = context.sources->source_sheet;
  NetTotals totals;
  NetScratch work;
  for (std::uint64_t position = 0; position < rows.size(); ++position) {
    LocalNetRow& row = rows[position];
    // The list of removed items is shared by all the nets; its growth from here on is this net's
    // share.
    const std::uint64_t removed_before = context.removed_local_items.size();
    // Each net is built where it stays, in its entry.
    LocalNetEntry& entry = local_nets.emplace_back();
    LocalNet& net = entry.net;
    std::uint64_t memberships = 0;
    auto built = with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) -> DesignResult<void> {
      if (!row.connected()) {
        site.mark("floating_label_rows", row.labels.size());
        return build_floating_label_net(net, context, row, position);
      }
      // A root may have pins and no items, or the reverse; the group that is absent is handed on
      // as an empty span.
      const auto pins = pin_groups.find(row.root);
      const auto items = named_item_groups.find(row.root);
      const std::span<const std::uint64_t> net_pins =
          pins != pin_groups.end() ? std::span<const std::uint64_t>(pins->second) : std::span<const std::uint64_t>();
      const std::span<const AnchoredNamedItem> net_items = items != named_item_groups.end()
                                                               ? std::span<const AnchoredNamedItem>(items->second)
                                                               : std::span<const AnchoredNamedItem>();
      memberships = net_items.size();
      return build_net(net, context, row, position, net_pins, net_items, wire_groups, site, work);
    });
    if (!built) return platform::forward_error(built);
    // Runs after the build so that it reaches all the endpoints, those of pins and named items
    // alike.
    auto stamped = with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("local_net_documents", 1);
      net.documents.push_back(document);
      for (LocalEndpoint& endpoint : net.endpoints) endpoint.endpoint_source_sheet = document;
      return {};
    });
    if (!stamped) return platform::forward_error(stamped);
    // Charging net by net stops the sheet at the first net that passes a limit, before the rest
    // are built.
    if (auto charged = charge_net(context, net, totals); !charged) return platform::forward_error(charged);

    // A floating net counts its labels, a connected one its terminals and named items: 3 terminals
    // and 2 items make 5. Dropped duplicate pins have no terminal and are not counted.
    std::uint64_t connectivity = row.connected() ? 0 : row.labels.size();
    if (row.connected() && core::add_wraps(net.terminals.size(), memberships, &connectivity)) {
      return std::unexpected(arithmetic_overflow(kLocalScalarPhase, "local_connectivity_count", kCheckedAdd));
    }
    net.connectivity_count = connectivity;
    net.endpoint_count = net.endpoints.size();
    // An endpoint must rank below 7 to become primary, and the comparison is strict, so the first
    // of equals wins: ranks 4, 2, 2 choose the endpoint at index 1. If none qualifies,
    // has_primary_endpoint is not set here.
    std::uint8_t best_rank = 7;
    for (std::uint64_t e = 0; e < net.endpoints.size(); ++e) {
      const std::uint8_t rank = name_source_kind_rank(net.endpoints[e].endpoint_role);
      if (rank < best_rank) {
        best_rank = rank;
        entry.has_primary_endpoint = true;
        entry.primary_endpoint = e;
      }
    }
    // A floating net's entry is left without a root, and renumber_local_nets therefore gives it no
    // place in its root table.
    if (row.connected()) entry.root = row.root;
    entry.connectivity_count = connectivity;
    // The number of duplicate pins this net dropped.
    entry.removed_rows = context.removed_local_items.size() - removed_before;
  }
  return local_nets;
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
