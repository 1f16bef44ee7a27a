/*
 * Turns each sheet of a design hierarchy into local nets and gathers them in one result for the
 * whole run. The entry point, compile_local_nets, first counts the port names of top-level
 * documents, prepares the bridge interfaces and indexes the model, since the work on each document
 * reads all three. It then takes the documents in order: a scalar compile groups the nets, the
 * aggregate stages extend them, and isolated and standalone port nets are placed at the end before
 * the document is completed into the result. RunState carries what the documents share. The first
 * error ends the run and is passed up to the caller.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/assembly_parts/local_compile/local_compile.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "design/internal/assembly_parts/local_compile/bridge_interfaces.hpp"
#include "design/internal/assembly_parts/local_compile/linked_sheet_entries.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/local_aggregate.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/local_scalar/local_scalar.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

namespace {

constexpr std::string_view kLocalCompilePhase = "compiler_assembly";
constexpr std::string_view kAggregatePhase = "local_aggregate";

using local_aggregate::AggregateItem;
using local_aggregate::AggregateItemKind;
using rows::LogicalLocalNet;

// The match is exact, so "AUTOMATIC" is not hierarchical here. That mode is handled through the
// effective mode and the bridge interfaces in compile_local_nets.
bool hierarchical(std::string_view mode) { return mode == "HIERARCHICAL" || mode == "STRICT_HIERARCHICAL"; }

using NameCounts = std::unordered_map<std::string, std::uint64_t, core::StringHash, std::equal_to<>>;

// How many named ports of the top-level documents carry each name key.
DesignResult<NameCounts> count_top_level_ports(const LocalCompileInput& input) {
  // Documents and sheets are paired by position. The shorter length bounds both loops, and a
  // document without a sheet is reported later by compile_local_nets.
  const std::size_t n = std::min(input.sheet_inputs.size(), input.hierarchy.documents.size());
  std::uint64_t count = 0;
  for (std::size_t d = 0; d < n; ++d) {
    // A document is top-level when no sheet symbol is its parent. The second loop must select the
    // same documents and ports, or the checked count would not cover what it inserts.
    if (input.hierarchy.documents[d].parent_sheet_symbol_ids.empty() == false) continue;
    for (const auto& port : input.sheet_inputs[d].local_aggregate_source.ports) {
      if (port.name.empty()) continue;
      if (core::add_wraps(count, std::uint64_t{1}, &count)) {
        return std::unexpected(invariant_failed(kLocalCompilePhase, "top-level port row count overflow"));
      }
    }
  }
  // The first pass only counts, so an input over the ceiling is refused before any key is built or
  // any room is taken.
  if (count > input.limits.endpoints) {
    return std::unexpected(limit_exceeded(kLocalCompilePhase, "top_level_port_name_rows", count, input.limits.endpoints));
  }
  NameCounts counts;
  if (count == 0) return counts;
  // The port count is an upper bound for the distinct keys, since ports with the same key share
  // one entry.
  if (auto reserved = reserve_items(counts, count, kLocalCompilePhase, "top_level_port_name_counts"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t d = 0; d < n; ++d) {
    if (!input.hierarchy.documents[d].parent_sheet_symbol_ids.empty()) continue;
    for (const auto& port : input.sheet_inputs[d].local_aggregate_source.ports) {
      if (port.name.empty()) continue;
      auto key = naming::make_name_key(port.name, input.limits.generated_string_bytes, "top_level_port_name_key");
      if (!key) return platform::forward_error(key);
      // A new key starts at zero. The count is of ports, not documents, so two ports with one key
      // in a single document also give 2.
      std::uint64_t& seen = counts[std::move(*key)];
      if (seen == std::numeric_limits<std::uint64_t>::max()) {
        return std::unexpected(invariant_failed(kLocalCompilePhase, "top-level port count overflow"));
      }
      ++seen;
    }
  }
  return counts;
}

// Holds the nets of one document to the ceilings for nets and for endpoints summed over all nets.
// A total equal to its ceiling passes. It runs both before and after the aggregate stages, because
// those can add to either total.
DesignResult<void> check_net_budget(const std::vector<LogicalLocalNet>& nets, const project::DesignLimits& limits) {
  std::uint64_t items = 0;
  for (const LogicalLocalNet& net : nets) {
    if (core::add_wraps(items, net.endpoints.size(), &items)) {
      return std::unexpected(arithmetic_overflow(kAggregatePhase, "aggregate_expansion", kCheckedAdd));
    }
  }
  if (nets.size() > limits.compiled_nets) {
    return std::unexpected(limit_exceeded(kAggregatePhase, "compiled_nets", nets.size(), limits.compiled_nets));
  }
  if (items > limits.endpoints) {
    return std::unexpected(limit_exceeded(kAggregatePhase, "endpoints", items, limits.endpoints));
  }
  return {};
}

// A sheet-entry item whose source has no parent yet takes the parent of the aggregate sheet
// entry of its element identity (letter case ignored), the first one of that identity.
void fill_sheet_entry_parents(std::vector<LogicalLocalNet>& nets, const std::vector<AggregateItem>& items) {
  // The keys are views into the items and the values point at them, so the items must stay
  // unchanged while this map is in use.
  std::unordered_map<std::string_view, const AggregateItem*, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> entries;
  for (const AggregateItem& item : items) {
    if (item.kind == AggregateItemKind::SheetEntry) entries.try_emplace(item.element_id, &item);
  }
  if (entries.empty()) return;
  for (LogicalLocalNet& net : nets) {
    // Endpoints and net items describe the same thing at the same position. If one list is longer,
    // its surplus has no partner and is left alone.
    const std::size_t n = std::min(net.endpoints.size(), net.net_items.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (net.endpoints[i].endpoint_role != "sheet_entry" || !net.net_items[i].parent_id.empty()) continue;
      const auto found = entries.find(net.endpoints[i].endpoint_element_id);
      if (found != entries.end()) net.net_items[i].parent_id = found->second->parent;
    }
  }
}

// The name rank of a net made for a lone port, by whether ports and sheet entries may name nets.
std::int64_t standalone_port_rank(const project::ProjectOptions& options) {
  // Port names decide first: when they are allowed the rank is 4, whatever the sheet-entry option
  // says. Otherwise it is 0 with sheet-entry names allowed and 2 without.
  if (options.allow_port_net_names) return 4;
  return options.allow_sheet_entry_net_names ? 0 : 2;
}

// One net for each named port of a top-level document that no net with terminals carries: a
// bus-range port shared by several top-level documents takes its own name, a lone port a
// generated one.
DesignResult<std::vector<LogicalLocalNet>> standalone_port_nets(const std::vector<LogicalLocalNet>& nets,
                                                                const sources::SheetInput& input,
                                                                const NameCounts& top_level_ports,
                                                                const project::ProjectOptions& options,
                                                                const project::DesignLimits& limits) {
  // The port endpoints are counted first, which gives both a ceiling check and an upper bound for
  // the size of the two identity sets below.
  std::uint64_t port_items = 0;
  for (const LogicalLocalNet& net : nets) {
    for (const local_scalar::LocalEndpoint& item : net.endpoints) {
      if (item.endpoint_role != "port") continue;
      if (core::add_wraps(port_items, std::uint64_t{1}, &port_items)) {
        return std::unexpected(invariant_failed(kLocalCompilePhase, "standalone port endpoint count overflow"));
      }
    }
  }
  if (port_items > limits.endpoints) {
    return std::unexpected(
        limit_exceeded(kLocalCompilePhase, "standalone_port_endpoints", port_items, limits.endpoints));
  }
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> represented;
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> with_terminals;
  if (auto reserved = reserve_items(represented, port_items, kLocalCompilePhase, "represented_standalone_port_ids");
      !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(with_terminals, port_items, kLocalCompilePhase, "terminal_standalone_port_ids");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const LogicalLocalNet& net : nets) {
    for (std::size_t i = 0; i < net.endpoints.size(); ++i) {
      const local_scalar::LocalEndpoint& item = net.endpoints[i];
      if (item.endpoint_role != "port") continue;
      // A port that stands for one member of a bus represents no port of its own name.
      if (i < net.net_items.size() && net.net_items[i].member_index) continue;
      // The object id wins over the element id. Whichever is taken is later compared with the uid
      // of a source port, and an endpoint with neither cannot be matched.
      const std::string& identity = item.endpoint_object_id.empty() ? item.endpoint_element_id : item.endpoint_object_id;
      if (identity.empty()) continue;
      represented.insert(identity);
      // Every identity in with_terminals is also in represented, so a port found only in
      // represented sits on nets without terminals.
      if (!net.terminals.empty()) with_terminals.insert(identity);
    }
  }
  std::vector<LogicalLocalNet> made;
  for (const local_aggregate::AggregateSourcePort& port : input.local_aggregate_source.ports) {
    if (port.name.empty()) continue;
    const bool has_identity = !port.uid.empty();
    // A port that already reaches a terminal through some net needs no net of its own. A port
    // without a uid cannot be looked up, so it passes this test.
    if (has_identity && with_terminals.contains(port.uid)) continue;
    // There are two levels of answer here: a failed parse ends the call, while a good parse
    // without a range means the name is an ordinary one.
    auto range = local_aggregate::parse_bus_range(port.name, limits.bus_members_per_expression, kAggregatePhase);
    if (!range) return platform::forward_error(range);
    const bool bus = range->has_value();
    // A bus port gets a net only when no net represents it yet. For an ordinary port the rule is
    // the reverse, as the branch below shows.
    if (has_identity && bus && represented.contains(port.uid)) continue;
    auto key = naming::make_name_key(port.name, limits.generated_string_bytes, "standalone_port_name_key");
    if (!key) return platform::forward_error(key);
    bool shared = false;
    if (bus) {
      const auto count = top_level_ports.find(*key);
      // The count includes this port itself, so 2 is the least that shows a second port with the
      // same key.
      shared = count != top_level_ports.end() && count->second >= 2;
    } else if (!(has_identity && represented.contains(port.uid))) {
      // An ordinary port goes on only if it has a uid and a net without terminals represents it.
      // One that no net represents is skipped.
      continue;
    }
    LogicalLocalNet net;
    if (shared) {
      net.name = port.name;
    } else {
      // The generated name uses the ordinal plus one and, if there is a bracket, the text from the
      // bracket to the end. A port with ordinal 4 named DATA[7..0] that is not shared gives
      // N000-5_[7..0]. The part before the bracket is not in the name.
      net.name = "N000-";
      append_decimal(net.name, port.ordinal + 1);
      if (const std::size_t bracket = port.name.find('['); bracket != std::string::npos) {
        net.name.push_back('_');
        net.name.append(port.name, bracket);
      }
      net.auto_named = true;
    }
    local_scalar::NetNameSource source;
    source.name_source_raw = port.name;
    source.rank = standalone_port_rank(options);
    source.source_kind = 5;
    net.name_source = std::move(source);
    // With a generated name, the port's own name would be lost from the net's naming, so it is
    // kept as a merge source of kind Port. A shared bus net already bears that name and needs no
    // such entry.
    if (net.name != port.name) {
      net.scalar_merge_name_sources.push_back({port.name, local_scalar::MergeKind::Port});
    }
    local_scalar::LocalEndpoint item;
    // Without a uid the name stands in for it, so two such ports with the same name get the same
    // endpoint id.
    item.endpoint_id = "port:" + (has_identity ? port.uid : port.name);
    item.endpoint_role = "port";
    item.endpoint_name = port.name;
    item.endpoint_element_id = port.uid;
    item.endpoint_object_id = port.uid;
    item.endpoint_source_sheet = input.local_scalar_source.source_sheet;
    item.place() = {{local_scalar::kNoPosition, 0, 0}, {local_scalar::kNoPosition, 0, 0}};
    item.set_electrical_type(local_scalar::kPassiveElectricalType);
    net.endpoints.push_back(std::move(item));
    // An empty net item goes in beside the endpoint so that both lists keep the same length and
    // can be read by one position. The net's identity stays empty here and is filled in by
    // compile_local_connectivity.
    net.net_items.emplace_back();
    net.endpoint_count = 1;
    if (auto pushed = push_item(made, std::move(net), kLocalCompilePhase, "standalone_port_nets"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return made;
}

// State that lives for one call of compile_local_nets and is passed to each document in turn. The
// bridges, port counts and model index are ready before the first document, while the link,
// counters and result are handed on from one document to the next.
struct RunState {
  LinkContext link;
  BridgeInterfaceDocuments bridges;
  // Tells built bridge interfaces from the blank ones made for the other modes. The bridges list
  // is filled in both cases, so its size alone says nothing.
  bool bridged = false;
  NameCounts top_level_ports;
  CompletionCounters counters;
  LocalCompileResult result;
  // The aggregate model's records by document, made once for every document of the run.
  std::shared_ptr<const local_aggregate::AggregateModelIndex> model_index;
};

// Whether the sheet's scalar compile indexed the wires the aggregate stages index with every port
// segment they pass: the same wire points in the same order, no port under a compile mask (the
// scalar compile leaves those out) and the same tolerance. See
// AggregateCompileState::ports_indexed_by_scalar_compile.
bool scalar_compile_indexed_wire_ports(const sources::SheetInput& sheet) {
  const local_scalar::LocalScalarSources& scalar = sheet.local_scalar_source;
  const std::vector<local_aggregate::AggregateLine>& lines = sheet.local_aggregate_source.wires;
  // The wire counts are compared before the loop, which then indexes both lists with one position.
  if (local_scalar::sheet_tolerance(scalar.sheet_unit_class) !=
          local_scalar::sheet_tolerance(sheet.local_aggregate_source.sheet_unit_class) ||
      lines.size() != scalar.wires.size()) {
    return false;
  }
  for (std::size_t w = 0; w < lines.size(); ++w) {
    if (lines[w].points != scalar.wires[w].points) return false;
  }
  for (const local_scalar::PortSegment& port : scalar.port_segments) {
    // A segment whose item index is out of range also gives false. The range test must stay first,
    // because the mask test reads the item at that index.
    if (port.named_item >= scalar.named_items.size() ||
        local_scalar::compiler_parts::named_item_in_compile_mask(scalar, scalar.named_items[port.named_item])) {
      return false;
    }
  }
  return true;
}

// Builds the nets of document j in a fixed order: scalar compile, aggregate stages, isolated nets
// taken out, standalone port nets added, isolated nets put back last. The caller has already
// checked that sheet j exists.
DesignResult<rows::DocumentLocalConnectivity> compile_local_connectivity(std::uint64_t j,
                                                                         const LocalCompileInput& input,
                                                                         RunState& run) {
  const sources::SheetInput& sheet = input.sheet_inputs.at(j);
  local_scalar::LocalScalarOptions options;
  options.cell_size = 100;
  options.allow_port_net_names = input.options.allow_port_net_names;
  options.allow_sheet_entry_net_names = input.options.allow_sheet_entry_net_names;
  options.power_port_names_take_priority = input.options.power_port_names_take_priority;
  options.keep_single_pin_nets = true;
  options.hierarchical_mode = hierarchical(input.options.hierarchy_mode);
  // Stays null unless the run is bridged, and the scalar compile is then given no interface
  // record.
  const local_scalar::InterfaceRecord* bridge = nullptr;
  if (run.bridged) {
    if (j >= run.bridges.size()) {
      return std::unexpected(invariant_failed(kLocalCompilePhase, "bridge-interface document eligibility is absent"));
    }
    options.interface_port_names = true;
    bridge = &run.bridges[j];
  }
  auto scalar = local_scalar::compiler_parts::compile_local_scalar_nets(sheet.local_scalar_source, options,
                                                                        input.limits, bridge);
  if (!scalar) return platform::forward_error(scalar);
  rows::DocumentLocalConnectivity connectivity;
  std::vector<LogicalLocalNet>& nets = connectivity.local_nets;
  // The grouping's wire and port-segment positions refer to the nets in this order, so the
  // aggregate stages must use them before the isolated nets are moved further down.
  nets = std::move(scalar->grouping.ordered_local_nets);
  connectivity.removed_source_objects = std::move(scalar->removed_local_items);
  connectivity.optional_local_net_positions = std::move(scalar->grouping.wire_net_indices);
  connectivity.local_net_position_rows = std::move(scalar->grouping.port_segment_net_indices);
  connectivity.local_components = std::move(scalar->grouping.local_components);
  const std::vector<AggregateItem>& items = sheet.local_aggregate_source.items;
  if (auto attached = attach_net_label_locations(nets, items); !attached) return platform::forward_error(attached);

  auto limits = project::validate_design_limits(input.limits);
  if (!limits) return platform::forward_error(limits);
  // A first check before the aggregate stages, so that a scalar result already over the ceilings
  // is refused before more work is done on it.
  if (auto checked = check_net_budget(nets, *limits); !checked) return platform::forward_error(checked);
  auto definitions = local_aggregate::resolve_harness_definitions(sheet.local_aggregate_source.harness_definitions,
                                                                  *limits);
  if (!definitions) return platform::forward_error(definitions);
  auto roles = local_aggregate::aggregate_item_roles(sheet.local_aggregate_source);
  if (!roles) return platform::forward_error(roles);
  // The rows are split into two parallel lists: the segment at a position belongs to the net
  // number at the same position.
  std::vector<connectivity::WireSegment> port_segments;
  std::vector<std::uint64_t> port_segment_nets;
  for (const auto& row : connectivity.local_net_position_rows) {
    port_segments.push_back(row.segment);
    port_segment_nets.push_back(row.net);
  }
  auto roots = local_aggregate::local_net_index_by_root(sheet.local_aggregate_source.wires,
                                                        connectivity.optional_local_net_positions, port_segments,
                                                        port_segment_nets);
  if (!roots) return platform::forward_error(roots);
  local_aggregate::AggregateCompileState state(*limits);
  state.source = &sheet.local_aggregate_source;
  state.tolerance = local_scalar::sheet_tolerance(sheet.local_aggregate_source.sheet_unit_class);
  // Must stay equal to the cell size in the scalar options above, since the flag set next relies
  // on both compiles using the same one.
  state.cell_size = 100;
  // The scalar compile above got through with the same tolerance, cell size and ceilings.
  state.ports_indexed_by_scalar_compile = scalar_compile_indexed_wire_ports(sheet);
  state.power_port_names_take_priority = input.options.power_port_names_take_priority;
  state.allow_port_net_names = input.options.allow_port_net_names;
  state.allow_sheet_entry_net_names = input.options.allow_sheet_entry_net_names;
  state.model = input.model;
  // The shared index is borrowed by each document's state through a shared pointer, so it is not
  // rebuilt per sheet. It is null when the input has no model.
  state.model_index = run.model_index;
  if (j < input.hierarchy.documents.size()) state.document_identity = input.hierarchy.documents[j].logical_document_id;
  if (auto begun = state.begin(nets); !begun) return platform::forward_error(begun);
  if (auto compiled = local_aggregate::compile_local_aggregate_stages(
          state, nets, *roles, *roots, sheet.local_scalar_source.port_segments, definitions->definitions);
      !compiled) {
    return platform::forward_error(compiled);
  }
  // The stages may have created nets and endpoints, so the totals are checked again on the new
  // list.
  if (auto checked = check_net_budget(nets, *limits); !checked) return platform::forward_error(checked);
  fill_sheet_entry_parents(nets, items);
  // Labels are placed a second time because the stages work on the net list itself, and nets they
  // made or changed may hold label endpoints that the first call did not see.
  if (auto attached = attach_net_label_locations(nets, items); !attached) return platform::forward_error(attached);

  // Nets of power ports alone whose name is a bus range are isolated: they go last, the others
  // keeping their order. Most sheets have none, and then no net moves.
  std::vector<std::uint8_t> isolated_at;
  if (auto reserved = reserve_items(isolated_at, nets.size(), kLocalCompilePhase, "isolated_power_local_nets");
      !reserved) {
    return platform::forward_error(reserved);
  }
  std::size_t isolated_count = 0;
  for (const LogicalLocalNet& net : nets) {
    // At least one endpoint is required. Without that test a net with no endpoints would pass the
    // loop below, as there would be nothing in it to fail.
    bool power_only = net.terminals.empty() && !net.endpoints.empty();
    for (const local_scalar::LocalEndpoint& item : net.endpoints) power_only = power_only && item.endpoint_role == "power_port";
    // The name is parsed only for nets that passed the endpoint test, so a bus-range error in any
    // other net's name is not raised here.
    if (power_only) {
      auto range = local_aggregate::parse_bus_range(net.name, limits->bus_members_per_expression, kAggregatePhase);
      if (!range) return platform::forward_error(range);
      power_only = range->has_value();
    }
    isolated_at.push_back(power_only ? 1 : 0);
    isolated_count += power_only ? 1 : 0;
  }
  std::vector<LogicalLocalNet> isolated;
  if (isolated_count != 0) {
    if (auto reserved = reserve_items(isolated, isolated_count, kLocalCompilePhase, "isolated_power_local_nets");
        !reserved) {
      return platform::forward_error(reserved);
    }
    std::size_t kept = 0;
    // Compacts the list in place and keeps the order. With flags 0, 1, 0 the first net stays, the
    // second goes to the isolated list, the third moves into slot 1, and the erase below drops
    // everything from slot 2 on.
    for (std::size_t k = 0; k < nets.size(); ++k) {
      if (isolated_at[k] != 0) {
        isolated.push_back(std::move(nets[k]));
      } else {
        // The test avoids moving a net onto itself, which is the case for every net ahead of the
        // first isolated one.
        if (kept != k) nets[kept] = std::move(nets[k]);
        ++kept;
      }
    }
    nets.erase(nets.begin() + static_cast<std::ptrdiff_t>(kept), nets.end());
  }
  if (j < input.hierarchy.documents.size() && input.hierarchy.documents[j].parent_sheet_symbol_ids.empty()) {
    // The isolated nets are out of the list at this point, but they hold only power_port
    // endpoints, so no port they carry is missed.
    auto standalone = standalone_port_nets(nets, sheet, run.top_level_ports, input.options, *limits);
    if (!standalone) return platform::forward_error(standalone);
    // Room is taken at once for the standalone and the isolated nets, so neither of the two append
    // loops has to grow the list.
    if (auto room = reserve_more(nets, standalone->size() + isolated.size(), kLocalCompilePhase,
                                 "isolated_power_local_nets");
        !room) {
      return platform::forward_error(room);
    }
    for (LogicalLocalNet& net : *standalone) nets.push_back(std::move(net));
  }
  connectivity.statistics[rows::kIsolatedPowerPortSyntheticNets] = isolated.size();
  // In a document that is not top-level no room was reserved, yet none is lacking: these nets came
  // out of this same list, and erasing does not reduce its capacity.
  for (LogicalLocalNet& net : isolated) nets.push_back(std::move(net));
  // Nets appended after the scalar compile take the uid of their place until the completion
  // numbers every net.
  for (std::uint64_t k = 0; k < nets.size(); ++k) {
    // Nets from the scalar compile that already have an identity keep it. The uid depends on the
    // position, so this loop must come after the last net has been appended.
    if (!nets[k].identity.empty()) continue;
    auto uid = local_scalar::compiler_parts::local_net_uid(k, kLocalCompilePhase);
    if (!uid) return platform::forward_error(uid);
    nets[k].identity = std::move(*uid);
  }
  // A flag of 1 or 0 for this document: the run must be bridged and the document's interface
  // record must not be empty.
  connectivity.statistics[rows::kEffectiveScopeBridgeDocuments] =
      run.bridged && j < run.bridges.size() && !run.bridges[j].empty() ? 1 : 0;
  connectivity.statistics[rows::kHarnessEntryCandidates] = state.harness_entry_visits;
  connectivity.statistics[rows::kTypedHarnessMemberSyntheticNets] = state.harness_member_nets_created;
  connectivity.statistics[rows::kHarnessWireSyntheticNets] = state.synthetic_harness_wire_nets;
  connectivity.statistics[rows::kSheetEntryWireSyntheticNets] = state.synthetic_sheet_entry_nets;
  return connectivity;
}

}  // namespace

// Gives each net-label endpoint the position of the label it came from. The labels are indexed
// once, then each endpoint is looked up by its occurrence id or, when it has none, by element and
// object id.
DesignResult<void> attach_net_label_locations(std::vector<LogicalLocalNet>& nets,
                                              const std::vector<AggregateItem>& items) {
  if (items.empty()) return {};
  // The first label of each element, object and occurrence identity, viewed in the items.
  FirstIdIndex by_element;
  FirstIdIndex by_object;
  FirstIdIndex by_occurrence;
  bool ambiguous = false;
  // All the allocations are made inside the lambda, so a failure comes back as an error result. A
  // repeated occurrence is noted in a captured flag and turned into an error of its own
  // afterwards.
  if (!platform::try_allocating([&] {
        // Each index is sized once for the labels that carry its identity.
        std::size_t occurrences = 0;
        std::size_t elements = 0;
        std::size_t objects = 0;
        for (const AggregateItem& item : items) {
          if (item.kind != AggregateItemKind::NetLabel) continue;
          occurrences += item.source_occurrence_id.empty() ? 0 : 1;
          elements += item.element_id.empty() ? 0 : 1;
          objects += item.object_id.empty() ? 0 : 1;
        }
        by_occurrence.reserve(occurrences);
        by_element.reserve(elements);
        by_object.reserve(objects);
        for (std::uint64_t i = 0; i < items.size() && !ambiguous; ++i) {
          const AggregateItem& item = items[i];
          if (item.kind != AggregateItemKind::NetLabel) continue;
          if (!item.source_occurrence_id.empty()) {
            const std::uint64_t hash = FirstIdIndex::hash_of(item.source_occurrence_id);
            // A repeated occurrence id is an error, while a repeated element or object id simply
            // keeps its first label. The hash is computed once for both the lookup and the insert.
            ambiguous = by_occurrence.find(item.source_occurrence_id, hash).has_value();
            if (ambiguous) break;
            by_occurrence.insert(item.source_occurrence_id, i, hash);
          }
          if (!item.element_id.empty()) by_element.insert(item.element_id, i);
          if (!item.object_id.empty()) by_object.insert(item.object_id, i);
        }
      })) {
    return std::unexpected(allocation_failed(kLocalCompilePhase, "net_label_element_index", items.size()));
  }
  if (ambiguous) return std::unexpected(invariant_failed(kLocalCompilePhase, "net label source occurrence is ambiguous"));
  for (LogicalLocalNet& net : nets) {
    for (std::size_t i = 0; i < net.endpoints.size(); ++i) {
      local_scalar::LocalEndpoint& endpoint = net.endpoints[i];
      if (endpoint.endpoint_role != "net_label") continue;
      std::optional<std::uint64_t> source;
      // An occurrence id is decisive: if it matches no label, the element and object ids are not
      // tried and the endpoint keeps its place.
      if (i < net.net_items.size() && !net.net_items[i].occurrence_id.empty()) {
        source = by_occurrence.find(net.net_items[i].occurrence_id);
      } else {
        source = by_element.find(endpoint.endpoint_element_id);
        if (const auto found = by_object.find(endpoint.endpoint_object_id)) {
          // When both ids match, the label that comes first in the items wins. With the element at
          // 7 and the object at 3, item 3 is used.
          source = source ? std::min<std::uint64_t>(*source, *found) : *found;
        }
      }
      if (!source || items[*source].points.empty()) continue;
      endpoint.place() = {{0, 0, items[*source].points.front().x}, {0, 0, items[*source].points.front().y}};
    }
  }
  return {};
}

// Chooses how much room to ask for when the net list must grow, by scaling the nets so far to the
// full number of documents. The answer is never below needed. For 1000 needed, capacity 900 and 6
// of 10 documents done, the projection is 1666, which lies between 1500 and 1800 and is returned
// as it is.
std::uint64_t projected_net_room(std::uint64_t needed, std::uint64_t capacity, std::uint64_t documents_done,
                                 std::uint64_t documents) {
  // With the last document no more nets come.
  if (needed <= capacity || documents_done == 0 || documents_done >= documents) return needed;
  // Doubling's room, as the list would otherwise grow: never more than that.
  std::uint64_t most = needed;
  // If doubling would overflow, or still falls short of what is needed, the upper bound is the
  // needed count itself.
  if (capacity <= std::numeric_limits<std::uint64_t>::max() / 2) most = std::max(most, capacity * 2);
  std::uint64_t projected = most;
  // Multiplying before dividing keeps the fraction, so the product is tested for overflow first.
  // If it would overflow, the projection stays at the upper bound.
  if (needed <= std::numeric_limits<std::uint64_t>::max() / documents) {
    projected = needed * documents / documents_done;
  }
  const std::uint64_t half_again =
      needed <= std::numeric_limits<std::uint64_t>::max() - needed / 2 ? needed + needed / 2 : most;
  // Growth of at least half again keeps a low projection from causing many small steps: with 8 of
  // 10 documents done in the example above, 1250 is raised to 1500. Taking the smaller value keeps
  // the lower bound from passing the upper one, which clamp requires.
  const std::uint64_t least = std::min(most, half_again);
  return std::clamp(projected, least, most);
}

// Runs every document in order and returns the combined nets and counts. No partial result comes
// back: any failure returns only the error.
DesignResult<LocalCompileResult> compile_local_nets(const LocalCompileInput& input) {
  auto top_level = count_top_level_ports(input);
  if (!top_level) return platform::forward_error(top_level);
  RunState run{LinkContext(input.limits), {}, false, std::move(*top_level), CompletionCounters(input.limits), {}};
  if (!input.sheet_inputs.empty()) {
    if (auto reserved = reserve_items(run.result.logical_net_counts, input.sheet_inputs.size(), kLocalCompilePhase,
                                      "logical_net_counts");
        !reserved) {
      return platform::forward_error(reserved);
    }
  }
  // Bridges are built only when the mode was left automatic and resolved to a hierarchical one. A
  // mode that is hierarchical by itself reaches the scalar compile through hierarchical_mode
  // instead.
  if (input.options.hierarchy_mode == "AUTOMATIC" && hierarchical(input.options.effective_hierarchy_mode)) {
    auto bridges = build_bridge_interface_documents(input.hierarchy, input.sheet_inputs,
                                                    input.options.effective_hierarchy_mode, input.limits, run.link);
    if (!bridges) return platform::forward_error(bridges);
    run.bridges = std::move(*bridges);
    run.bridged = true;
  } else {
    auto bridges = new_bridge_interface_documents(input.hierarchy.documents.size());
    if (!bridges) return platform::forward_error(bridges);
    run.bridges = std::move(*bridges);
  }
  if (input.model != nullptr) {
    // Built once ahead of the loop, since every document reads the same model. Without a model the
    // pointer stays null.
    auto index = local_aggregate::AggregateModelIndex::build(*input.model);
    if (!index) return platform::forward_error(index);
    if (!platform::try_allocating([&] {
      run.model_index = std::make_shared<const local_aggregate::AggregateModelIndex>(std::move(*index));
    })) {
      return std::unexpected(allocation_failed("local_aggregate", "aggregate_model_index", 1));
    }
  }
  for (std::uint64_t j = 0; j < input.hierarchy.documents.size(); ++j) {
    // Each document needs a sheet at its own position. Sheets beyond the last document are not
    // compiled.
    if (j >= input.sheet_inputs.size()) {
      return std::unexpected(invariant_failed(kLocalCompilePhase, "local compile sheet is absent"));
    }
    auto connectivity = compile_local_connectivity(j, input, run);
    if (!connectivity) return platform::forward_error(connectivity);
    // Room refused here is asked for again, as it always was, when the document's nets are added.
    std::vector<compiled_net::CompiledNet>& nets = run.result.logical_local_nets;
    // The count is j + 1 because this document's nets are already in needed. The reserve only
    // saves later growth, so its failure is ignored here.
    if (const std::uint64_t needed = nets.size() + connectivity->local_nets.size(); needed > nets.capacity()) {
      (void)platform::try_reserve(
          nets, projected_net_room(needed, nets.capacity(), j + 1, input.hierarchy.documents.size()));
    }
    auto linked = collect_linked_sheet_entry_identities(j, input.hierarchy, input.sheet_inputs,
                                                        input.options.effective_hierarchy_mode, input.limits,
                                                        run.link);
    if (!linked) return platform::forward_error(linked);
    // The record points into the input rather than owning its parts, so it must not outlive the
    // input. A document beyond the end of the multipart list gets a null pointer.
    const CompletedDocument document{
        j,
        input.hierarchy.documents[j].logical_document_id,
        input.sheet_inputs[j].local_scalar_source.source_sheet,
        &input.sheet_inputs[j].local_scalar_source,
        j < input.multipart.local_multipart_parts.size() ? &input.multipart.local_multipart_parts[j] : nullptr,
        &input.multipart.project_multipart_parts,
        input.keep_document_nets};
    // The connectivity is given away here, so anything that reads its nets, such as the room
    // estimate above, has to come first.
    if (auto completed = complete_local_nets(document, std::move(*connectivity), *linked, input.limits, run.counters,
                                             run.result);
        !completed) {
      return platform::forward_error(completed);
    }
  }
  // The nets grew document by document, and the list stands until the public rows take it, so
  // its spare room is given back here. A list that cannot be made tight keeps its room.
  (void)platform::try_allocating([&] { run.result.logical_local_nets.shrink_to_fit(); });
  // The explicit move is needed because the result is a member of a local object, which a plain
  // return would copy.
  return std::move(run.result);
}

}  // namespace norvex::design::internal::assembly_parts::local_compile
