/*
 * Turns a System document and its net graph into the rows of a SystemSource: modules, connections
 * and their entries, then pins, then physical connections and links. Owners are collected first,
 * because a pin gets a row only if its owner is known, and pins come before links, because a link
 * end counts as present only if its pin got a row. Lookups go through tables of positions into the
 * input lists, which must therefore stay unchanged during the call. What cannot be bound is given
 * a reason in place of a binding. The finished rows pass through the admission, which drops
 * colliding and orphaned ones.
 */
#include "multiboard/system/source_rows.hpp"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"
#include "core/unicode_text.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/project/object_id_table.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/project/position_slots.hpp"
#include "multiboard/project/system_identity.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/source_admission.hpp"

namespace norvex::multiboard::system {

namespace {

using design::SystemObjectKind;
using mbsdoc::ObjectId;

enum class OwnerKind : std::uint8_t { module, connection };

constexpr std::string_view kConnectionPinNoTerminal = "Connection-owned pin has no physical child terminal";
constexpr std::string_view kModulePinNoEndpoint = "Native module pin has no prepared child endpoint";

// An empty defined designator counts as none: "" with a calculated "J1" gives "J1". The calculated
// one is handed on as it is, absent or empty.
std::optional<std::string> entry_designator(const mbsdoc::LogicalEntry& entry) {
  if (entry.defined_designator && !entry.defined_designator->empty()) return entry.defined_designator;
  return entry.calculated_designator;
}

// Decides what a System pin is bound to on the child board. The owner is asked first, because a
// pin of a connection has no child terminal whatever its endpoint says. An endpoint without an
// instance or a join is unresolved, and otherwise the join's reason kind decides.
design::ChildBinding child_binding(const project::SystemEndpoint* endpoint, OwnerKind owner) {
  if (owner == OwnerKind::connection) return design::NotApplicable{std::string(kConnectionPinNoTerminal)};
  if (endpoint == nullptr || !endpoint->instance_id || !endpoint->join) return design::Unresolved{std::string(kModulePinNoEndpoint)};
  const design::EndpointResolution& join = *endpoint->join;
  // The join's own reason is preferred; the fixed text only fills in when there is none.
  if (join.reason_kind == design::EndpointReasonKind::Ambiguous) {
    return design::Ambiguous{join.reason.value_or("Child terminal association is ambiguous")};
  }
  // Membership without a terminal identity names no terminal to bind to, so it falls through to
  // the unresolved case.
  if (join.reason_kind == design::EndpointReasonKind::Membership && join.terminal_identity) {
    return design::ExactChildTerminal{{{*endpoint->instance_id}, *join.terminal_identity}};
  }
  return design::Unresolved{join.reason.value_or("Child terminal association is unavailable")};
}

}  // namespace

// Only the id path of the object id enters the key, so two ids that differ elsewhere but share
// kind and path get equal keys.
design::SystemSourceKey system_source_key(std::string_view document_path, SystemObjectKind kind, const ObjectId& id) {
  return {std::string(document_path), kind, id.id_path.to_vector()};
}

namespace {

// Each pin's system net, by its row when the composition gives the rows' nets, else by its key.
struct EndpointNets {
  // Held by reference, like the two spans beside it: the struct owns nothing and serves only for
  // the duration of a call.
  const core::SortedNameMap<std::string>& by_key;
  std::span<const std::uint32_t> positions;  // empty, or one per net-graph pin
  std::span<const design::StructuralNet> nets;
};

// The owners of the pins (modules and connections) by id, and the entries they hold.
struct SourceOwners {
  // The position this table gives an id is the index of its kind in the list below, so the two
  // must grow together.
  project::ObjectIdTable owners;
  std::vector<OwnerKind> kinds;  // of each owner
  project::ObjectIdTable entries;
};

// The module and connection rows of the System document, each module bound to its instance or
// told why it has none, and the entries of both.
void add_owner_rows(design::SystemSource& source, const mbsdoc::LogicalGraph& graph, const std::string& document_path,
                    const std::unordered_set<std::string_view>& instance_ids,
                    const std::unordered_map<ObjectId, const project::ModuleResolution*, mbsdoc::ObjectIdHash>& resolution_of,
                    SourceOwners& owned) {
  project::ObjectIdTable& owners = owned.owners;
  std::vector<OwnerKind>& owner_kinds = owned.kinds;
  const auto add_owner = [&](const ObjectId& id, OwnerKind kind) {
    // The kind is added only for a new id, which keeps both lists equally long. If an id came up
    // again, as a connection after a module, the first kind would stand.
    if (owners.intern(id).second) owner_kinds.push_back(kind);
  };
  project::ObjectIdTable& entries = owned.entries;
  const auto append_entries = [&](const std::vector<mbsdoc::LogicalEntry>& list, SystemObjectKind owner_kind,
                                  const ObjectId& owner) {
    for (const mbsdoc::LogicalEntry& entry : list) {
      // A repeated entry id is held once here, yet each entry still gets its own row below, so
      // that the admission can see the collision and report it.
      entries.intern(entry.id);
      source.entries.push_back({system_source_key(document_path, SystemObjectKind::Entry, entry.id),
                                system_source_key(document_path, owner_kind, owner), entry_designator(entry)});
    }
  };
  for (const mbsdoc::LogicalModule& module : graph.modules) {
    add_owner(module.id, OwnerKind::module);
    design::InstanceBinding binding;
    // Instances are matched through an id derived from the module's own id, not through a stored
    // reference. The word "instance" and the id's text form both go into it, so a change to either
    // would leave modules unbound.
    const std::string instance = project::system_identity_uuid("instance", mbsdoc::format_object_id(module.id));
    // An existing instance settles the binding; the project resolution is consulted only to
    // explain why there is none.
    if (instance_ids.contains(instance)) {
      binding = design::ExactInstance{instance};
    } else {
      const auto resolution = resolution_of.find(module.id);
      // A module without a resolution record is treated like one whose resolution came out as
      // unresolved.
      const auto outcome = resolution == resolution_of.end() ? project::ResolutionOutcome::unresolved : resolution->second->outcome;
      if (outcome == project::ResolutionOutcome::ambiguous) {
        binding = design::Ambiguous{"Native module project resolution is ambiguous"};
      } else if (outcome == project::ResolutionOutcome::no_source) {
        binding = design::NotApplicable{"Native module has no child project"};
      } else {
        binding = design::Unresolved{"Native module has no prepared child project"};
      }
    }
    source.modules.push_back({system_source_key(document_path, SystemObjectKind::Module, module.id), module.designator,
                              std::move(binding)});
    append_entries(module.entries, SystemObjectKind::Module, module.id);
  }
  for (const mbsdoc::LogicalConnection& connection : graph.connections) {
    add_owner(connection.id, OwnerKind::connection);
    source.connections.push_back(
        {system_source_key(document_path, SystemObjectKind::Connection, connection.id), connection.designator});
    append_entries(connection.entries, SystemObjectKind::Connection, connection.id);
  }
}

design::SystemSource system_sources(const project::MultiboardProject& project,
                                std::span<const project::ModuleResolution> resolutions,
                                const project::SystemNetGraph& net_graph,
                                std::span<const project::SystemEndpoint> endpoints,
                                std::span<const design::StructuralInstance> instances, const EndpointNets& endpoint_nets_in) {
  const auto& endpoint_nets = endpoint_nets_in.by_key;
  design::SystemSource source;
  source.project_path = core::utf8_lossy(project.path.native());
  // The net graph's diagnostics go in before the early returns, so they are reported even when
  // there is no document to make rows from.
  for (const MultiboardDiagnostic& diagnostic : net_graph.diagnostics) source.issues.push_back({std::nullopt, diagnostic.line()});
  // Without the document or its path no key can be formed. The source then goes back with its
  // project path and issues but no rows, and the admission is not run.
  if (!project.system_document) {
    source.issues.push_back({std::nullopt, std::string(kSystemDocumentSourceUnavailable)});
    return source;
  }
  const prjmbd::PrjMbdMember* member = project::system_design_member(project.prjmbd);
  if (member == nullptr || !member->resolved_path) {
    source.issues.push_back({std::nullopt, std::string(kSystemDocumentPathUnavailable)});
    return source;
  }
  const std::string document_path = core::utf8_lossy(*member->resolved_path);
  const mbsdoc::LogicalGraph& graph = project.system_document->graph;

  // Each lookup below is by index, the first row of a key kept.
  std::unordered_set<std::string_view> instance_ids;
  // The set keeps views of the ids, so the instances must outlive it; they belong to the caller
  // and do.
  for (const design::StructuralInstance& instance : instances) instance_ids.insert(instance.id);
  std::unordered_map<ObjectId, const project::ModuleResolution*, mbsdoc::ObjectIdHash> resolution_of;
  for (const project::ModuleResolution& resolution : resolutions) resolution_of.try_emplace(resolution.module_id, &resolution);
  const auto text_hash = [](std::string_view text) { return core::hash_bytes(text); };
  // Endpoints and links are many, one per pin and per pin pair: they are found through tables of
  // positions rather than node maps.
  project::PositionSlots endpoint_index;
  core::reserve_bounded(endpoint_index, endpoints.size());
  bool endpoint_keys_unique = true;
  for (std::size_t e = 0; e < endpoints.size(); ++e) {
    const std::string_view key = endpoints[e].pin_key;
    // The insertion stands to the left of && so that it runs for every endpoint. With the operands
    // swapped, the first repeated key would stop all later endpoints from being indexed.
    endpoint_keys_unique =
        endpoint_index.insert(text_hash(key), e, [&](std::size_t at) { return endpoints[at].pin_key == key; }).second &&
        endpoint_keys_unique;
  }
  // The endpoints are built pin by pin, so pin row i's endpoint is usually endpoints[i]; when
  // no key repeats, that one is the endpoint of its key, read in order instead of looked up.
  const auto endpoint_of = [&](std::size_t row, std::string_view key) -> const project::SystemEndpoint* {
    // The key is still compared, since a row may be out of step with the endpoints. With repeated
    // keys the shortcut is off, because the endpoint in this row might not be the first of its
    // key, which is the one the index returns.
    if (endpoint_keys_unique && row < endpoints.size() && endpoints[row].pin_key == key) return &endpoints[row];
    const auto found = endpoint_index.find(text_hash(key), [&](std::size_t at) { return endpoints[at].pin_key == key; });
    return found ? &endpoints[*found] : nullptr;
  };
  project::ObjectIdTable link_ids;
  core::reserve_bounded(link_ids, net_graph.links.size());
  std::vector<const project::NetGraphLink*> link_at;
  core::reserve_bounded(link_at, net_graph.links.size());
  for (const project::NetGraphLink& link : net_graph.links) {
    // Pushed only for a new id, so that the position the table gives is the index into link_at; a
    // repeated link id keeps its first link.
    if (link_ids.intern(link.id).second) link_at.push_back(&link);
  }
  const auto link_of = [&](const ObjectId& id) -> const project::NetGraphLink* {
    const auto found = link_ids.find(id);
    return found ? link_at[*found] : nullptr;
  };

  // The row lists are laid out once: regrown, each would move every row and hand the allocator
  // blocks it must merge back.
  core::reserve_bounded(source.modules, graph.modules.size());
  core::reserve_bounded(source.connections, graph.connections.size());
  core::reserve_bounded(source.pins, net_graph.pins.size());
  core::reserve_bounded(source.links, net_graph.links.size());
  SourceOwners owned;
  // Has to run before the pins are read: it fills the owner and entry tables that decide which
  // pins get a row and which entry references are kept.
  add_owner_rows(source, graph, document_path, instance_ids, resolution_of, owned);
  const project::ObjectIdTable& owners = owned.owners;
  const std::vector<OwnerKind>& owner_kinds = owned.kinds;
  const project::ObjectIdTable& entries = owned.entries;

  // By bisection of the sorted nets; with the rows' nets given (below), only a link end that is no
  // pin row searches it.
  const auto net_of = [&](std::string_view key) -> const std::string* {
    return endpoint_nets.find(key);
  };
  // With the rows' nets given, a pin row reads its own, and a link end that is a pin (the same
  // id, so the same key) reads its pin's: the map of keys, far larger than the cache, is not
  // searched at all.
  const bool by_row = endpoint_nets_in.positions.size() == net_graph.pins.size() && !net_graph.pins.empty();
  // Filled only when nets are read by row. With 3 pins and no positions the sizes differ and each
  // net is found by key; with no pins at all the row path stays off as well.
  project::ObjectIdTable pin_rows;
  if (by_row) {
    core::reserve_bounded(pin_rows, net_graph.pins.size());
    for (const project::NetGraphPin& pin : net_graph.pins) pin_rows.intern(pin.pin_id);
  }
  const auto net_of_row = [&](std::size_t row) -> const std::string* {
    const std::uint32_t position = endpoint_nets_in.positions[row];
    // Both the marker for no net and a position past the end of the nets mean that the pin has no
    // net. The pointer returned looks into the nets and is copied from by the callers.
    if (position == project::SystemComposition::kNoSystemNet || position >= endpoint_nets_in.nets.size()) return nullptr;
    return &endpoint_nets_in.nets[position].id;
  };
  const auto net_of_pin = [&](std::size_t row, std::string_view key) -> const std::string* {
    // With nets given by row there is no second try by key: a pin whose row has no net is reported
    // as having none.
    return by_row ? net_of_row(row) : net_of(key);
  };
  const auto net_of_link_end = [&](const ObjectId& pin) -> const std::string* {
    if (by_row) {
      // A pin found here takes its row's answer even if that is no net; only an id outside the pin
      // rows goes on to the search by key.
      if (const auto row = pin_rows.find(pin)) return net_of_row(*row);
    }
    return net_of(mbsdoc::object_id_key_text(pin));
  };
  // The id paths of the system pins, to tell a link end that is one.
  const auto path_hash = [](std::span<const std::int32_t> path) { return project::ObjectIdTable::hash_of({}, path); };
  // Filled in the pin loop and read in the link loop. It holds positions in net_graph.pins, and
  // only of pins that got a row.
  project::PositionSlots pin_paths;
  core::reserve_bounded(pin_paths, net_graph.pins.size());
  const auto has_pin_path = [&](std::span<const std::int32_t> path) {
    // Compares id paths alone, as these are what a pin's source key is made of; the hash leaves
    // out the rest of the id for the same reason.
    return pin_paths.find(path_hash(path), [&](std::size_t at) { return std::ranges::equal(net_graph.pins[at].pin_id.id_path, path); }).has_value();
  };
  // The owner of each pin row, beside it; the views point into the net graph and document_path.
  std::vector<std::optional<NativeSourceView>> pin_owners;
  core::reserve_bounded(pin_owners, net_graph.pins.size());
  for (const project::NetGraphPin& pin : net_graph.pins) {
    const auto owner_position = owners.find(pin.owner_id);
    // A pin of an unknown owner gets no row, no owner entry and no path in the table, and no issue
    // is recorded here. A link end that names it later becomes an unresolved endpoint.
    if (!owner_position) continue;
    const OwnerKind owner = owner_kinds[*owner_position];
    design::SystemPin row;
    row.source_key = system_source_key(document_path, SystemObjectKind::Pin, pin.pin_id);
    // An entry that no module or connection lists is left out of the row. One that is listed can
    // still be cleared by the admission if its own row is dropped.
    if (pin.entry_id && entries.find(*pin.entry_id)) {
      row.entry_source_key = system_source_key(document_path, SystemObjectKind::Entry, *pin.entry_id);
    }
    row.pin_number = pin.pin_number;
    row.pin_name = pin.pin_name;
    row.snapshot_name = pin.snapshot_name;
    row.resolved_snapshot_name = pin.resolved_snapshot_name;
    const std::string_view pin_key = mbsdoc::object_id_key_text(pin.pin_id);
    // The position in the net graph, not in source.pins: if pin 0 has no owner, pin 1 becomes
    // source.pins[0] but must still read endpoint 1 and net position 1.
    const std::size_t index = static_cast<std::size_t>(&pin - net_graph.pins.data());
    row.child_binding = child_binding(endpoint_of(index, pin_key), owner);
    if (const std::string* net = net_of_pin(index, pin_key)) {
      row.system_net_binding = design::ExactNet{*net};
    } else {
      row.system_net_binding = design::Unresolved{"Native pin has no admitted canonical System membership"};
    }
    // For pins with equal paths the first position stays. Each of them still gets a row, and the
    // admission deals with the collision.
    pin_paths.insert(path_hash(pin.pin_id.id_path), index,
                     [&](std::size_t at) { return net_graph.pins[at].pin_id.id_path == pin.pin_id.id_path; });
    const auto owner_kind = owner == OwnerKind::module ? SystemObjectKind::Module : SystemObjectKind::Connection;
    // Pushed together with the pin row below, and nowhere else: the admission pairs owners and
    // pins by position, so one without the other would shift every later pin to a wrong owner.
    pin_owners.push_back(NativeSourceView{document_path, owner_kind, pin.owner_id.id_path});
    source.pins.push_back(std::move(row));
  }

  for (const mbsdoc::LogicalConnection& connection : graph.connections) {
    const design::SystemSourceKey connection_key = system_source_key(document_path, SystemObjectKind::Connection, connection.id);
    // Every physical connection gets a row, even if the steps below find no link for it.
    for (const mbsdoc::LogicalPhysicalConnection* physical : mbsdoc::all_physical_connections(connection)) {
      const design::SystemSourceKey physical_key =
          system_source_key(document_path, SystemObjectKind::PhysicalConnection, physical->id);
      source.physical_connections.push_back({physical_key, connection_key});
      if (!physical->pin_pair) continue;
      // A link row needs the net graph's link as well as the document's pin pair: the link
      // supplies the names and members, the pair supplies the two ends.
      const project::NetGraphLink* link = link_of(physical->pin_pair->id);
      if (link == nullptr) continue;
      design::SystemLink row;
      row.source_key = system_source_key(document_path, SystemObjectKind::PinPair, physical->pin_pair->id);
      row.physical_connection_source_key = physical_key;
      // Stands unless a member below has a net.
      row.system_net_binding = design::Unresolved{"Native link has no admitted canonical System membership"};
      // The first member with a net decides. If the first has none and the second is on "n4", the
      // link is bound to "n4"; the members after it are not asked.
      for (const ObjectId& pin : link->members) {
        if (const std::string* net = net_of_link_end(pin)) {
          row.system_net_binding = design::ExactNet{*net};
          break;
        }
      }
      // Adds exactly one endpoint per side, pin1 before pin2, so that an endpoint's place tells
      // which side it is.
      for (const mbsdoc::PinPairEnd* end : {&physical->pin_pair->pin1, &physical->pin_pair->pin2}) {
        // Tested before the pin, so a placeholder side is a no-pin endpoint whatever else it
        // carries.
        if (end->placeholder) {
          row.endpoints.emplace_back(design::NoPinEndpoint{});
        } else if (!end->pin) {
          // The number tells the two cases apart: a side that has one named a pin that was not
          // found, while a side without one named nothing.
          row.endpoints.emplace_back(design::UnresolvedEndpoint{
              end->number, end->number ? "Native pin-pair side did not resolve in its entries scope"
                                       : "Native pin-pair side is absent/null"});
        } else if (has_pin_path(end->pin->id_path)) {
          // The pin has a row at this point, but the admission may yet drop it and turn this
          // endpoint into an ambiguous one.
          row.endpoints.emplace_back(design::PresentEndpoint{system_source_key(document_path, SystemObjectKind::Pin, *end->pin)});
        } else {
          // The side did resolve to a pin, but to one that got no row above, for instance because
          // its owner is unknown.
          row.endpoints.emplace_back(design::UnresolvedEndpoint{end->number, "Native pin source projection is unavailable"});
        }
      }
      row.defined_name = link->defined_name;
      row.derived_name = link->derived_name;
      source.links.push_back(std::move(row));
    }
  }
  // These objects get no rows; a single issue without a source key covers them all, however many
  // there are.
  if (!graph.virtual_modules.empty() || !graph.placeable_components.empty()) {
    source.issues.push_back({std::nullopt, "Virtual/placeable source projection is unavailable"});
  }
  // Comes last, since it removes rows and so ends the match between source.pins and pin_owners.
  // Its issues follow those already recorded.
  admit_native_sources_by_row(source, pin_owners);
  return source;
}

}  // namespace

// For callers that have the nets by pin key only: the positions and nets stay empty, so each pin's
// net is looked up by its key.
design::SystemSource project_system_sources(const project::MultiboardProject& project,
                                        std::span<const project::ModuleResolution> resolutions,
                                        const project::SystemNetGraph& net_graph,
                                        std::span<const project::SystemEndpoint> endpoints,
                                        std::span<const design::StructuralInstance> instances,
                                        const core::SortedNameMap<std::string>& endpoint_nets) {
  return system_sources(project, resolutions, net_graph, endpoints, instances, {endpoint_nets, {}, {}});
}

// For callers with a whole composition, whose net positions let pin rows read their nets directly.
design::SystemSource project_system_sources(const project::MultiboardProject& project,
                                        std::span<const project::ModuleResolution> resolutions,
                                        const project::SystemNetGraph& net_graph,
                                        std::span<const project::SystemEndpoint> endpoints,
                                        const project::SystemComposition& composition) {
  const auto& definitions = composition.structural_graph.definitions;
  // An empty list has no front to read. The rows are then built without instances, so no module is
  // bound to one, and nets are found by key.
  if (definitions.empty()) return system_sources(project, resolutions, net_graph, endpoints, {}, {composition.pin_nets, {}, {}});
  // Instances and nets are both taken from the first definition, because the net positions are
  // used as indices into that definition's nets.
  return system_sources(project, resolutions, net_graph, endpoints, definitions.front().instances,
                        {composition.pin_nets, composition.pin_net_positions, definitions.front().nets});
}

}  // namespace norvex::multiboard::system
