#include "design/internal/prepared_design/identified_nets.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>

#include "core/checked_reserve.hpp"
#include "design/internal/prepared_compiled_view/prepared_compiled_view.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "design/internal/prepared_identity/terminal_identity_index.hpp"
#include "platform/invariant.hpp"

namespace norvex::design::internal::prepared_design {

std::vector<json_output::CompilationNet> next_identified_net(
    const std::vector<compiled_design::CompiledNetRow>& nets, const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_parent_interface::TerminalPartitions& partition) {
  std::vector<json_output::CompilationNet> result;
  const prepared_identity::TerminalIdentityIndex terminal_identities(identities);
  for (const compiled_design::CompiledNetRow& net : nets) {
    const auto identity = identities.nets.find(net.id);
    if (identity == identities.nets.end()) continue;
    const auto terminals = partition.partitions.find(net.id);
    platform::check_invariant(terminals != partition.partitions.end(), "identified net has no terminal partition");
    json_output::CompilationNet row;
    row.id = identity->second;
    row.name = net.name;
    core::reserve_bounded(row.members, terminals->second.size());
    for (const prepared_parent_interface::TerminalKey& key : terminals->second) {
      const std::string* terminal = terminal_identities.find(key);
      platform::check_invariant(terminal != nullptr, "identified net terminal has no identity");
      row.members.push_back(json_output::StructuralTerminalMember{*terminal});
    }
    result.push_back(std::move(row));
  }
  return result;
}

std::vector<json_output::DesignNetNaming> retain_selected_naming_provider(
    const std::vector<compiled_design::CompiledNetRow>& nets, const prepared_identity::PreparedSourceIdentities& identities) {
  std::vector<json_output::DesignNetNaming> rows;
  for (const compiled_design::CompiledNetRow& net : nets) {
    const auto identity = identities.nets.find(net.id);
    if (identity == identities.nets.end()) continue;
    rows.push_back(json_output::DesignNetNaming{identity->second, net.auto_named, net.aliases, net.original_name,
                                                net.override_name,
                                                json_output::UnavailableNamingOrigin{std::string(prepared_compiled_view::kNamingProviderNotRetained)}});
  }
  return rows;
}

compiled_graph::StructuralGraphC0 build_prepared_structural_graph(
    std::string_view label, const std::vector<compiled_design::CompiledNetRow>& nets,
    const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_parent_interface::TerminalPartitions& partitions, prepared_source_trace::PreparedSourceTrace& trace) {
  const prepared_identity::TerminalIdentityIndex terminal_identities(identities);
  return build_prepared_structural_graph(label, nets, identities, terminal_identities, partitions, trace);
}

compiled_graph::StructuralGraphC0 build_prepared_structural_graph(
    std::string_view label, const std::vector<compiled_design::CompiledNetRow>& nets,
    const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_identity::TerminalIdentityIndex& terminal_identities,
    const prepared_parent_interface::TerminalPartitions& partitions, prepared_source_trace::PreparedSourceTrace& trace,
    bool net_rows,
    const prepared_identity::KeyedEntryIndex<decltype(prepared_identity::PreparedSourceIdentities::nets)>*
        net_identities,
    const std::vector<std::size_t>* identified) {
  compiled_graph::StructuralDefinition definition;
  definition.id = std::string(label);
  // The preparation runs this as a checked step, which reports a refusal of the graph's growth.
  core::reserve_bounded(definition.instances, identities.components.size());
  for (const auto& [component, identity] : identities.components) {
    definition.instances.push_back(json_output::StructuralInstance{identity, std::nullopt});
  }
  core::reserve_bounded(definition.terminals, identities.terminals.size());
  // The terminals stand in order of their component, as the components do in theirs: one walk
  // through both finds every terminal's component.
  auto instance = identities.components.begin();
  for (const auto& [key, identity] : identities.terminals) {
    while (instance != identities.components.end() && instance->first < key.component_key.view()) ++instance;
    platform::check_invariant(instance != identities.components.end() && instance->first == key.component_key.view(),
                              "identified terminal has no instance");
    definition.terminals.push_back(json_output::StructuralTerminal{identity, instance->second});
  }
  std::optional<prepared_identity::KeyedEntryIndex<decltype(identities.nets)>> own_net_identities;
  if (net_identities == nullptr) net_identities = &own_net_identities.emplace(identities.nets);
  // The identified nets and the partitions are both in net id order, and every identified net
  // is one of the partitions' nets: one walk through both gives each identified net its
  // partition, in the identities' order, where a hashed index over all the partitions would be
  // built here and probed once more for every compiled net. The walk keeps each net's identity
  // too, read here in order rather than through the index for each net.
  struct IdentifiedPartition {
    const std::string* identity;
    const std::set<prepared_parent_interface::TerminalKey>* keys;
  };
  std::vector<IdentifiedPartition> partition_of;
  core::reserve_bounded(partition_of, identities.nets.size());
  auto partition = partitions.partitions.begin();
  for (const auto& [id, identity] : identities.nets) {
    while (partition != partitions.partitions.end() && partition->first < id) ++partition;
    const bool found = partition != partitions.partitions.end() && partition->first == id;
    partition_of.push_back({&identity, found ? &partition->second : nullptr});
  }
  // Each identified net's id is read here, as it is looked up, and so is in cache for the readers
  // after this step: only the rows of the nets without an identity are passed over.
  const std::size_t walked = identified != nullptr ? identified->size() : nets.size();
  for (std::size_t at = 0; at < walked; ++at) {
    const compiled_design::CompiledNetRow& net = nets[identified != nullptr ? (*identified)[at] : at];
    const auto position = net_identities->position(net.id);
    if (!position) continue;
    const std::string& identity = *partition_of[*position].identity;
    const std::set<prepared_parent_interface::TerminalKey>* keys = partition_of[*position].keys;
    platform::check_invariant(keys != nullptr, "identified net has no terminal partition");
    json_output::StructuralNet row{identity, net.name, {}};
    std::optional<prepared_source_trace::NetTraceRow> trace_row;
    if (net_rows) trace_row.emplace(prepared_source_trace::NetTraceRow{identity, {}, net.name});
    core::reserve_bounded(row.members, keys->size());
    if (trace_row) core::reserve_bounded(trace_row->terminal_refs, keys->size());
    for (const prepared_parent_interface::TerminalKey& key : *keys) {
      const std::string* terminal = terminal_identities.find(key);
      platform::check_invariant(terminal != nullptr, "identified net terminal has no identity");
      row.members.push_back(json_output::StructuralTerminalMember{*terminal});
      if (trace_row) trace_row->terminal_refs.push_back(*terminal);
    }
    definition.nets.push_back(std::move(row));
    if (!trace_row) continue;
    // Equal texts are alike in every byte, so a plain sort orders them as a stable one would.
    std::sort(trace_row->terminal_refs.begin(), trace_row->terminal_refs.end());
    trace.net_rows.push_back(std::move(*trace_row));
  }

  std::vector<std::string> gaps;
  std::set<std::string_view> seen;
  const std::array<const std::vector<std::string>*, 3> lists{&trace.gap_texts, &partitions.issues,
                                                             &identities.coverage_gaps};
  for (const std::vector<std::string>* list : lists) {
    for (const std::string& text : *list) {
      if (seen.insert(text).second) gaps.push_back(text);
    }
  }
  trace.gap_texts = gaps;

  compiled_graph::StructuralGraphC0 graph;
  graph.root_definition_ref = std::string(label);
  graph.definitions.push_back(std::move(definition));
  graph.gaps = std::move(gaps);
  return graph;
}

}  // namespace norvex::design::internal::prepared_design
