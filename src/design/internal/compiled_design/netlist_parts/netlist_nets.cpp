/*
 * Makes one netlist net from one compiled net, and beforehand charges a shared budget for the
 * aliases and graphical evidence that net will copy. Terminals are indexed first, and endpoints
 * then find their designator and component through those indexes, falling back on the context's
 * own. The charging pass and the building pass run the same two walkers with a different visitor,
 * so a change to a walker moves both together. Resolved names travel as string views and become
 * owned text only when a row is filled, so the net and the context have to outlive the indexes.
 */
#include "design/internal/compiled_design/netlist_parts/netlist_nets.hpp"

#include "design/internal/budget.hpp"
#include <array>

#include "core/unicode_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::netlist_parts {

namespace {

// The values index the array of seen sets in walk_graphical_evidence, so they have to stay
// contiguous from zero.
enum class GraphicalKind : std::uint8_t { Wires, Junctions, Labels, PowerPorts, Ports, SheetEntries };
// Sizes that array. A seventh kind needs this raised as well, or its index would run past the end.
constexpr std::size_t kGraphicalKinds = 6;

// Harness roles fold into their sheet counterparts: "port" and "harness_port" share one list and
// one seen set. A role outside the table, "pin" among them, gives no kind and so no artifact.
std::optional<GraphicalKind> endpoint_graphical_kind(std::string_view role) {
  if (role == "net_label") return GraphicalKind::Labels;
  if (role == "power_port") return GraphicalKind::PowerPorts;
  if (role == "port" || role == "harness_port") return GraphicalKind::Ports;
  if (role == "sheet_entry" || role == "harness_entry") return GraphicalKind::SheetEntries;
  return std::nullopt;
}

// Wires and junctions come only from items. The other names go through the endpoint table, so a
// label item and a label endpoint land in the same seen set and the item can be recognised as a
// repeat.
std::optional<GraphicalKind> artifact_graphical_kind(std::string_view kind) {
  if (kind == "wire") return GraphicalKind::Wires;
  if (kind == "junction") return GraphicalKind::Junctions;
  return endpoint_graphical_kind(kind);
}

std::vector<std::string>& graphical_list(NetlistGraphical& graphical, GraphicalKind kind) {
  // The switch has no default, so a compiler that checks enum switches can point out a kind added
  // later. Sheet entries leave by break so that the function still ends in a return.
  switch (kind) {
    case GraphicalKind::Wires: return graphical.wires;
    case GraphicalKind::Junctions: return graphical.junctions;
    case GraphicalKind::Labels: return graphical.labels;
    case GraphicalKind::PowerPorts: return graphical.power_ports;
    case GraphicalKind::Ports: return graphical.ports;
    case GraphicalKind::SheetEntries: break;
  }
  return graphical.sheet_entries;
}

// Inserting can allocate, and a failure there comes back as an error naming the resource. Text
// already in the set is no error, so a caller that wants to skip repeats has to ask contains
// first.
DesignResult<void> record_seen(NameSet& seen, std::string_view text, std::string_view resource) {
  if (!platform::try_allocating([&] {
    seen.insert(text);
  })) {
    return std::unexpected(allocation_failed(kNetlistPhase, resource, 1));
  }
  return {};
}

// The graphical evidence of a net as the netlist lists it, in the order it is found: the pins
// and kind artifacts of its endpoints, then the kind artifacts of its items that are new for
// their kind. The budget preflight and the build walk it alike. `visitor.before_pin()` comes
// before a pin's designator and component are resolved, then `visitor.pin(component_id,
// designator, pin, svg_id)`; `visitor.artifact(kind, identifier)` for each kind artifact.
template <class Visitor>
DesignResult<void> walk_graphical_evidence(const CompiledNetRow& net, const NetlistResolutionContext& context,
                                           const NetTerminalIndexes& indexes, Visitor& visitor) {
  // One set for each kind: the same identifier may be listed once as a wire and again as a
  // junction.
  std::array<NameSet, kGraphicalKinds> seen;
  for (const CompiledNetEndpoint& endpoint : net.endpoints) {
    // The element id wins over the object id. An endpoint with neither has nothing to point at in
    // the drawing and is passed over, pins included.
    const std::string_view id = !endpoint.element_id.empty() ? endpoint.element_id : endpoint.object_id;
    if (id.empty()) continue;
    // A pin without a designator or pin number falls through to the kind lookup, which knows no
    // "pin" role, so it is dropped. Complete pins are listed as often as they occur, with no seen
    // set.
    if (endpoint.role == "pin" && !endpoint.designator.empty() && !endpoint.pin.empty()) {
      // Comes before the two lookups so that a spent budget stops the walk before the resolution
      // work is done.
      if (auto done = visitor.before_pin(); !done) return done;
      const std::string_view designator = resolve_endpoint_designator(context, indexes, endpoint);
      const std::string_view component = resolve_endpoint_component_id(context, indexes, endpoint, designator);
      if (auto done = visitor.pin(component, designator, endpoint.pin, id); !done) return done;
      continue;
    }
    const auto kind = endpoint_graphical_kind(endpoint.role);
    if (!kind) continue;
    // Endpoints are recorded but not tested. Two net_label endpoints with the id L1 list L1 twice,
    // while a later net_label item with the id L1 adds nothing.
    if (auto recorded = record_seen(seen[static_cast<std::size_t>(*kind)], id, "graphical_dedupe"); !recorded) {
      return recorded;
    }
    if (auto done = visitor.artifact(*kind, id); !done) return done;
  }
  for (const CompiledNetItem& item : net.items) {
    const auto kind = artifact_graphical_kind(item.kind);
    if (!kind) continue;
    // The first id that is not empty is taken before trimming. An element id made only of white
    // space is therefore still chosen, trims to nothing and drops the item, without a second try
    // at the object id.
    const std::string_view chosen = !item.element_id.empty() ? std::string_view(item.element_id)
                                    : !item.object_id.empty() ? std::string_view(item.object_id)
                                                              : std::string_view(item.id);
    const std::string_view id = core::trim_unicode_white_space(chosen);
    NameSet& kind_seen = seen[static_cast<std::size_t>(*kind)];
    // The test comes before the insert, so an item is visited only the first time its identifier
    // turns up for its kind, counting those the endpoints left there.
    if (id.empty() || kind_seen.contains(id)) continue;
    if (auto recorded = record_seen(kind_seen, id, "graphical_dedupe"); !recorded) return recorded;
    if (auto done = visitor.artifact(*kind, id); !done) return done;
  }
  return {};
}

// The alias candidates of a net in order: its aliases, then the name of each harness entry
// endpoint and, for a dotted name, its last part; a candidate equal to the net's name is skipped
// before trimming, and an empty or repeated trimmed one after. `visit(alias)` gets the others.
template <class Visit>
DesignResult<void> walk_net_aliases(const CompiledNetRow& net, std::string_view seen_resource, Visit&& visit) {
  // One set covers both sources, so a harness entry name that repeats a listed alias is not
  // visited a second time.
  NameSet taken;
  const auto consider = [&](std::string_view candidate) -> DesignResult<void> {
    if (candidate == net.name) return {};
    const std::string_view alias = core::trim_unicode_white_space(candidate);
    if (alias.empty() || taken.contains(alias)) return {};
    // Recorded before the visit, so a set that cannot grow ends the walk before the alias is
    // charged or copied.
    if (auto recorded = record_seen(taken, alias, seen_resource); !recorded) return recorded;
    return visit(alias);
  };
  for (const std::string& alias : net.aliases) {
    if (auto done = consider(alias); !done) return done;
  }
  for (const CompiledNetEndpoint& endpoint : net.endpoints) {
    if (endpoint.role != "harness_entry") continue;
    if (auto done = consider(endpoint.name); !done) return done;
    // The last dot decides: "BUS.A.CLK" offers the whole name and then "CLK". A name ending in a
    // dot offers an empty last part, which consider drops, and "CLK" is dropped too when the net
    // itself is called that.
    if (const std::size_t dot = endpoint.name.view().rfind('.'); dot != std::string::npos) {
      if (auto done = consider(std::string_view(endpoint.name).substr(dot + 1)); !done) return done;
    }
  }
  return {};
}


// The charging side of the evidence walk. It holds the caller's budget by reference, so charges
// add up over the nets that are walked with the same budget.
struct PreflightVisitor {
  NetlistBudget& budget;
  DesignResult<void> before_pin() { return charge_netlist_resolution(budget); }
  DesignResult<void> pin(std::string_view component, std::string_view designator, std::string_view pin,
                         std::string_view svg_id) {
    // One pin costs one link and the four texts that BuildVisitor::pin copies. If a field is added
    // to the copied row, its text has to join this list or it will go uncharged.
    if (auto added = charge_graphical_links(budget, 1); !added) return added;
    for (std::string_view text : {component, designator, pin, svg_id}) {
      if (auto charged = charge_netlist_text(budget, text); !charged) return charged;
    }
    return {};
  }
  // The kind does not matter to the cost: an artifact is one link and one text whichever list it
  // ends in.
  DesignResult<void> artifact(GraphicalKind, std::string_view id) {
    if (auto added = charge_graphical_links(budget, 1); !added) return added;
    return charge_netlist_text(budget, id);
  }
};

// The copying side of the evidence walk. It charges nothing itself and relies on the preflight
// having charged the same net before.
struct BuildVisitor {
  NetlistGraphical& graphical;
  DesignResult<void> before_pin() { return {}; }
  DesignResult<void> pin(std::string_view component, std::string_view designator, std::string_view pin,
                         std::string_view svg_id) {
    NetlistGraphicalPin row;
    FieldCopier copy(kNetlistPhase);
    copy(row.designator, designator, "terminal_designator");
    copy(row.component_id, component, "graphical_pin_component_id");
    copy(row.pin, pin, "graphical_pin");
    copy(row.svg_id, svg_id, "graphical_pin_id");
    // The four copies are checked together here, ahead of the push, so a row with a failed copy
    // does not reach the list.
    if (!copy.result()) return copy.result();
    return push_item(graphical.pins, std::move(row), kNetlistPhase, "graphical_pins");
  }
  DesignResult<void> artifact(GraphicalKind kind, std::string_view id) {
    auto copy = try_copy_string(id, kNetlistPhase, "graphical_artifact_id");
    if (!copy) return platform::forward_error(copy);
    return push_item(graphical_list(graphical, kind), std::move(*copy), kNetlistPhase, "graphical_artifacts");
  }
};

}  // namespace

// Has to fold case just as DesignatorPinEqual does. Keys that compare equal need equal hashes, or
// a lookup of "u1" could miss the entry made for "U1".
std::size_t DesignatorPinHash::operator()(const DesignatorPinKey& key) const {
  const std::uint64_t words[2] = {naming::hash_ignore_case(key.designator),
                                  naming::hash_ignore_case(key.pin)};
  return core::hash_words(words);
}

bool DesignatorPinEqual::operator()(const DesignatorPinKey& a, const DesignatorPinKey& b) const {
  return naming::compare_ignore_case(a.designator, b.designator) == 0 &&
         naming::compare_ignore_case(a.pin, b.pin) == 0;
}

// The exact counterpart: "r1" and "R1" are different keys here, so the folded terminal rows keep
// both spellings.
std::size_t ExactDesignatorPinHash::operator()(const DesignatorPinKey& key) const {
  const std::uint64_t words[2] = {core::hash_bytes(key.designator), core::hash_bytes(key.pin)};
  return core::hash_words(words);
}

namespace {
// The same name serves for a passed limit and for an overflowing count, hence the resource given
// twice.
CountRule netlist_rule(std::string_view resource, std::uint64_t limit) { return {kNetlistPhase, resource, resource, limit}; }
}  // namespace

// A text is held to two limits, its own length and the running total over the texts charged so
// far.
DesignResult<void> charge_netlist_text(NetlistBudget& budget, std::string_view text) {
  RunningCount texts{netlist_rule("total_generated_string_bytes", budget.limits.total_generated_string_bytes),
                     budget.total_generated_string_bytes_used};
  auto charged = ::norvex::design::internal::charge_text(
      texts, text.size(), TextCharge{budget.limits.generated_string_bytes, "generated_string_bytes", {}});
  // The charge advances texts.used, so the total has to be stored back or the next text would
  // start from the old sum. It is stored before the result is returned, whether or not the charge
  // was accepted.
  budget.total_generated_string_bytes_used = texts.used;
  return charged;
}
// The preflight calls this once for each complete pin endpoint, so a net with 30 of them uses 60
// tests.
DesignResult<void> charge_netlist_resolution(NetlistBudget& budget) {
  return add_to_total(budget.name_resolution_candidate_tests_used, 2,
                      netlist_rule("name_resolution_candidate_tests", budget.limits.name_resolution_candidate_tests));
}
DesignResult<void> charge_graphical_links(NetlistBudget& budget, std::uint64_t links) {
  return add_to_total(budget.graphical_artifact_links_used, links,
                      netlist_rule("graphical_artifact_links", budget.limits.graphical_artifact_links));
}

// Ports, sheet entries and harness roles do not count as naming, so a net that has only those can
// still be marked auto_named by build_netlist_net.
bool any_endpoint_names_net(const std::vector<CompiledNetEndpoint>& endpoints) {
  for (const CompiledNetEndpoint& endpoint : endpoints) {
    if (endpoint.role == "power_port" || endpoint.role == "net_label") return true;
  }
  return false;
}

// Fills three indexes whose values are resolved: page and pin uid to designator, page and pin uid
// to component, and compiled designator and pin to designator. An endpoint then gets the same
// answer as the terminal it belongs to.
DesignResult<NetTerminalIndexes> build_net_terminal_indexes(const CompiledNetRow& net,
                                                            const NetlistResolutionContext& context) {
  NetTerminalIndexes indexes;
  for (const CompiledNetTerminal& terminal : net.terminals) {
    const std::string_view designator = resolve_terminal_designator(context, terminal);
    if (!terminal.pin_uid.empty()) {
      // A pin uid is entered only together with its page, so the same uid on two physical pages
      // makes two entries that do not disturb each other.
      if (const auto page = physical_document_of_identity(context, terminal.id)) {
        const PageTextKey key{*page, terminal.pin_uid};
        if (auto entered = record_unique_occurrence(indexes.designator_net_pin_uid_index, key, designator,
                                                    "designator_net_pin_uid_index");
            !entered) {
          return platform::forward_error(entered);
        }
        const std::string_view component = resolve_terminal_component_id(context, terminal, designator);
        // An unresolved component is left out, so the endpoint lookup finds no entry and goes on
        // to the component identity index instead of stopping at an empty id.
        if (!component.empty()) {
          if (auto entered = record_unique_occurrence(indexes.component_net_pin_uid_index, key, component,
                                                      "component_net_pin_uid_index");
              !entered) {
            return platform::forward_error(entered);
          }
        }
      }
    }
    // The key is the designator as compiled, since that is what endpoints carry; only the value is
    // resolved. This entry is made for terminals with a pin uid too, as the fallback for endpoints
    // whose ids match none.
    if (auto entered = record_unique_occurrence(indexes.designator_net_terminal_index,
                                                DesignatorPinKey{terminal.designator, terminal.pin}, designator,
                                                "designator_net_terminal_index");
        !entered) {
      return platform::forward_error(entered);
    }
  }
  return indexes;
}

// Goes from the most specific evidence to the least: page and uid, then designator and pin within
// this net, then the names known to the whole context. The last step returns the designator
// unchanged if nothing matches, so there is no failure result.
std::string_view resolve_endpoint_designator(const NetlistResolutionContext& context, const NetTerminalIndexes& indexes,
                                             const CompiledNetEndpoint& endpoint) {
  if (const auto page = physical_document_of_identity(context, endpoint.id)) {
    // Either id may match a terminal's pin uid; the element id is tried first.
    for (const std::string_view uid : {std::string_view(endpoint.element_id), std::string_view(endpoint.object_id)}) {
      if (uid.empty()) continue;
      const auto found = indexes.designator_net_pin_uid_index.find(PageTextKey{*page, uid});
      // An entry without a value counts as not found, and the search moves on to the next id or
      // the next index.
      if (found != indexes.designator_net_pin_uid_index.end() && found->second) return *found->second;
    }
  }
  const auto found = indexes.designator_net_terminal_index.find(DesignatorPinKey{endpoint.designator, endpoint.pin});
  if (found != indexes.designator_net_terminal_index.end() && found->second) return *found->second;
  return resolve_plain_designator(context, endpoint.designator);
}

// The designator passed in should be the resolved one, as the last lookup uses it as a key. An
// empty result means that no component was found and is not an error.
std::string_view resolve_endpoint_component_id(const NetlistResolutionContext& context,
                                               const NetTerminalIndexes& indexes, const CompiledNetEndpoint& endpoint,
                                               std::string_view designator) {
  const auto page = physical_document_of_identity(context, endpoint.id);
  // Both lookups below are keyed by page, so without one there is nothing to search.
  if (!page) return {};
  for (const std::string_view uid : {std::string_view(endpoint.element_id), std::string_view(endpoint.object_id)}) {
    if (uid.empty()) continue;
    const auto found = indexes.component_net_pin_uid_index.find(PageTextKey{*page, uid});
    if (found != indexes.component_net_pin_uid_index.end() && found->second) return *found->second;
  }
  const auto found = context.component_identity_index.find(PageTextKey{*page, designator});
  if (found != context.component_identity_index.end() && found->second) return *found->second;
  return {};
}

// The indexes have to be built from this same net, as build_netlist_net does for itself. With
// others, pins could resolve to different texts and the charge would not match what is copied.
DesignResult<void> preflight_graphical_artifact_links(const CompiledNetRow& net, const NetlistResolutionContext& context,
                                                      const NetTerminalIndexes& indexes, NetlistBudget& budget) {
  PreflightVisitor visitor{budget};
  return walk_graphical_evidence(net, context, indexes, visitor);
}

// Charges after folding: a repeated alias or one equal to the net's name costs nothing.
DesignResult<void> preflight_net_aliases(const CompiledNetRow& net, NetlistBudget& budget) {
  return walk_net_aliases(net, "net_alias_preflight", [&](std::string_view alias) { return charge_netlist_text(budget, alias); });
}

// The order of the steps matters: terminals come first because endpoints take their pin types from
// the kept rows. A failure at one step returns its error and drops the partly filled row.
DesignResult<NetlistModelNet> build_netlist_net(const CompiledNetRow& net, const NetlistResolutionContext& context,
                                                std::uint64_t graphical_link_ceiling) {
  auto indexes = build_net_terminal_indexes(net, context);
  if (!indexes) return platform::forward_error(indexes);
  NetlistModelNet row;

  // Terminals: the first of each resolved designator and pin stands for all of them.
  if (auto reserved = reserve_items(row.terminals, net.terminals.size(), kNetlistPhase, "terminals"); !reserved) {
    return platform::forward_error(reserved);
  }
  // The keys view the resolved designator and the net's own pin text, not the strings in the
  // output row, which are moved away when the row is pushed.
  std::unordered_set<DesignatorPinKey, ExactDesignatorPinHash, ExactDesignatorPinEqual> terminal_keys;
  for (const CompiledNetTerminal& terminal : net.terminals) {
    const std::string_view designator = resolve_terminal_designator(context, terminal);
    bool first = false;
    if (!platform::try_allocating([&] { first = terminal_keys.insert(DesignatorPinKey{designator, terminal.pin}).second; })) {
      return std::unexpected(allocation_failed(kNetlistPhase, "terminal_dedupe", 1));
    }
    // With U1 pin 3 carried by two terminals, only the first makes a row; the pin name, uids and
    // pin type of the second are not merged into it.
    if (!first) continue;
    NetlistTerminal out;
    FieldCopier copy(kNetlistPhase);
    copy(out.component_id, resolve_terminal_component_id(context, terminal, designator), "terminal_component_id");
    copy(out.designator, designator, "terminal_designator");
    copy(out.pin, terminal.pin, "terminal_pin");
    copy(out.pin_name, terminal.pin_name, "terminal_pin_name");
    copy(out.source_uid, terminal.component_uid, "terminal_source_uid");
    copy(out.pin_uid, terminal.pin_uid, "terminal_pin_uid");
    if (!copy.result()) return platform::forward_error(copy.result());
    out.occurrence_key = terminal.occurrence_key;
    out.carried_first = terminal.carried_first;
    out.carried_second = terminal.carried_second;
    out.pin_type = parse_netlist_pin_type(terminal.pin_type);
    row.terminals.push_back(std::move(out));
  }

  // The pin type of each kept terminal, by its designator and pin.
  std::unordered_map<DesignatorPinKey, NetlistPinType, ExactDesignatorPinHash, ExactDesignatorPinEqual> terminal_types;
  // The keys view strings inside row.terminals. The map is filled only after the last terminal is
  // pushed, and that vector must not grow while the map is in use, or the keys would dangle.
  if (!platform::try_allocating([&] {
    terminal_types.reserve(row.terminals.size());
    for (const NetlistTerminal& terminal : row.terminals) {
      terminal_types.emplace(DesignatorPinKey{terminal.designator, terminal.pin}, terminal.pin_type);
    }
  })) {
    return std::unexpected(allocation_failed(kNetlistPhase, "terminal_type_index", row.terminals.size()));
  }

  // Endpoints.
  if (auto reserved = reserve_items(row.endpoints, net.endpoints.size(), kNetlistPhase, "endpoints"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const CompiledNetEndpoint& endpoint : net.endpoints) {
    NetlistEndpoint out;
    const std::string_view designator = resolve_endpoint_designator(context, *indexes, endpoint);
    // Only pins belong to a component here; a label or port leaves its component id empty.
    const std::string_view component =
        endpoint.role == "pin" ? resolve_endpoint_component_id(context, *indexes, endpoint, designator) : std::string_view();
    // Uses the resolved designator, since the kept rows are keyed by it. Without a match the pin
    // type keeps the value a new NetlistEndpoint starts with.
    if (const auto type = terminal_types.find(DesignatorPinKey{designator, endpoint.pin}); type != terminal_types.end()) {
      out.pin_type = type->second;
    }
    FieldCopier copy(kNetlistPhase);
    copy(out.designator, designator, "terminal_designator");
    copy(out.endpoint_id, endpoint.id, "endpoint_id");
    copy(out.role, endpoint.role, "endpoint_role");
    copy(out.element_id, endpoint.element_id, "endpoint_element_id");
    copy(out.object_id, endpoint.object_id, "endpoint_object_id");
    copy(out.name, endpoint.name, "endpoint_name");
    copy(out.component_id, component, "endpoint_component_id");
    copy(out.pin, endpoint.pin, "endpoint_pin");
    copy(out.pin_name, endpoint.pin_name, "endpoint_pin_name");
    if (!copy.result()) return platform::forward_error(copy.result());
    if (endpoint.connection_point) {
      out.connection_point = NetlistConnectionPoint{endpoint.connection_point->x, endpoint.connection_point->y};
    }
    // An endpoint whose identity names no known page keeps source_page as it started; only a
    // failed lookup ends the build.
    if (const auto page = physical_document_of_identity(context, endpoint.id)) {
      auto source_page = lookup_source_page_file(context, *page);
      if (!source_page) return platform::forward_error(source_page);
      out.source_page = std::move(*source_page);
    }
    row.endpoints.push_back(std::move(out));
  }

  // Aliases.
  if (auto walked = walk_net_aliases(net, "net_alias_dedupe",
                                     [&](std::string_view alias) -> DesignResult<void> {
                                       // The alias is a trimmed view into the net's text, so the
                                       // row needs a copy of its own.
                                       auto copy = try_copy_string(alias, kNetlistPhase, "net_alias");
                                       if (!copy) return platform::forward_error(copy);
                                       return push_item(row.aliases, std::move(*copy), kNetlistPhase, "net_aliases");
                                     });
      !walked) {
    return platform::forward_error(walked);
  }

  // Graphical evidence, held to the link ceiling.
  BuildVisitor visitor{row.graphical};
  if (auto walked = walk_graphical_evidence(net, context, *indexes, visitor); !walked) {
    return platform::forward_error(walked);
  }
  auto links = count_graphical_links(row.graphical, kNetlistPhase);
  if (!links) return platform::forward_error(links);
  // The ceiling itself is allowed: with a ceiling of 100, 100 links pass and 101 fail. This looks
  // at one net's links alone, apart from the running total the preflight keeps.
  if (*links > graphical_link_ceiling) {
    return std::unexpected(limit_exceeded(kNetlistPhase, "graphical_artifact_links", *links, graphical_link_ceiling));
  }

  // A net that kept one pin and only links across sheets, with nothing naming it, is named by
  // the compiler.
  row.auto_named = net.auto_named ||
                   (row.terminals.size() == 1 && !net.link_ids.empty() && !any_endpoint_names_net(net.endpoints));

  FieldCopier copy(kNetlistPhase);
  copy(row.name, net.name, "net_name");
  copy(row.uid, net.id, "net_uid");
  if (!copy.result()) return platform::forward_error(copy.result());
  if (auto reserved = reserve_items(row.source_sheets, net.physical_document_ids.size(), kNetlistPhase, "source_sheets");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const std::string& sheet : net.physical_document_ids) {
    auto copied = try_copy_string(sheet, kNetlistPhase, "source_sheets");
    if (!copied) return platform::forward_error(copied);
    row.source_sheets.push_back(std::move(*copied));
  }
  // The sheets above list the ids as they are, while this list holds only those the context knows.
  // Three ids with one unknown give three sheets and two pages, so the two lists cannot be matched
  // by position.
  for (const std::string& sheet : net.physical_document_ids) {
    auto page = lookup_source_page_file(context, sheet);
    if (!page) return platform::forward_error(page);
    // The result holds an optional: no value means an unknown document, which is skipped and is
    // not an error.
    if (*page) {
      if (auto pushed = push_item(row.source_pages, std::move(**page), kNetlistPhase, "source_pages"); !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  return row;
}

}  // namespace norvex::design::internal::compiled_design::netlist_parts
