/*
 * Builds a small design by hand and runs the stage on it. One top document links through a single
 * sheet symbol to a child document that occurs once per channel, and all nets belong to the child.
 * Hierarchy, bindings, options and nets refer to each other by position, key or id, so a change to
 * one list has to be matched in those that refer to it.
 */
#include "design/internal/physical_local/stage_run_test_support.hpp"

#include <string>

#include "design/internal/compiled_net/adapter.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local::testing {

DesignResult<PhysicalLocalStageResult> run_stage(const StageInputs& inputs, const project::DesignLimits& limits) {
  std::vector<PhysicalLocalNetEntry> entries;
  // The nets and their document indexes are parallel lists. The entries point into `inputs`, so no
  // net is copied here and `inputs` has to outlive the call.
  for (std::size_t i = 0; i < inputs.logical_nets.size(); ++i) {
    entries.push_back({&inputs.logical_nets[i], inputs.net_documents[i]});
  }
  return run_physical_local_stage({inputs.logical, inputs.physical, inputs.bindings, inputs.options, entries}, limits);
}

DesignResult<StageInputs> channel_design(std::uint64_t channels, std::uint64_t nets, std::uint64_t pins) {
  StageInputs in;
  in.logical.documents.resize(2);
  in.logical.documents[0].logical_document_id = "TOP";
  in.logical.documents[1].logical_document_id = "CHILD";
  in.logical.documents[1].ordinal = 1;
  in.logical.sheet_symbols.resize(1);
  in.logical.sheet_symbols[0].source_object_id = "SYM";
  in.logical.managed_edges = {{0, 1, 0, channels, false}};

  physical_hierarchy::PhysicalHierarchy& ph = in.physical;
  physical_hierarchy::PhysicalDocument top;
  top.id = "P0";
  top.logical_document_id = "TOP";
  ph.rows.documents.push_back(top);
  // Paths and rooms have one outer slot per logical document and, inside it, one element per
  // occurrence: one for the top, one per channel for the child.
  ph.document_paths.resize(2);
  ph.document_rooms.resize(2);
  ph.document_paths[0].emplace_back();
  ph.document_rooms[0].emplace_back();
  ph.occurrences.push_back({std::nullopt, std::nullopt, 0, 0, 0});
  // Component keys repeat after 25 nets, which bounds the bindings: 30 nets with 2 pins need keys
  // 1 to 50, not 60.
  const std::uint64_t components = std::min<std::uint64_t>(nets, 25) * pins;
  for (std::uint64_t c = 0; c < channels; ++c) {
    const std::string channel = std::to_string(c + 1);
    ph.entries.push_back({"CH" + channel, 0, 1, 0, static_cast<std::int64_t>(c), static_cast<std::int64_t>(c + 1)});
    physical_hierarchy::PhysicalDocument document;
    document.id = "P" + channel;
    document.logical_document_id = "CHILD";
    ph.rows.documents.push_back(document);
    physical_hierarchy::PathLevel level;
    level.entry = c;
    ph.document_paths[1].push_back({level});
    physical_hierarchy::RoomDetails room;
    room.room_name = "CH" + channel;
    room.channel_index = channel;
    room.sheet_number = channel;
    ph.document_rooms[1].push_back(room);
    // The last value is the slot in rows.documents; the top document takes slot 0, so channel c is
    // at c + 1. The stage's check of the component bindings relies on it.
    ph.occurrences.push_back({0, c, 1, c, c + 1});
    for (std::uint64_t k = 1; k <= components; ++k) {
      PhysicalComponentBinding binding;
      binding.physical_document_id = document.id;
      binding.physical_designator = "R" + std::to_string(k) + "_" + channel;
      binding.net_name_designator = binding.physical_designator;
      binding.logical_document_index = 1;
      binding.component_key = k;
      in.bindings.push_back(std::move(binding));
    }
    in.options.harness_repeat_bindings.push_back({document.id, "entry-0", {3, 4}});
  }
  in.options.effective_net_identifier_scope = static_cast<std::uint32_t>(EffectiveNetScope::Hierarchical);
  in.options.channel_designator_format = "$Component_$RoomName";

  compiled_net::CompiledNetTotals totals;
  const project::DesignLimits limits;
  for (std::uint64_t n = 0; n < nets; ++n) {
    compiled_net::LogicalLocalNet local;
    local.name = "N" + std::to_string(n);
    local.identity = "local-" + std::to_string(n);
    for (std::uint64_t p = 0; p < pins; ++p) {
      // With 2 pins, net 1 takes keys 3 and 4, and net 25 starts again at key 1, so it shares the
      // components of net 0.
      const std::uint64_t key = (n % 25) * pins + p + 1;
      local_scalar::LocalTerminal terminal;
      terminal.terminal_designator = "R" + std::to_string(key);
      terminal.terminal_pin = std::to_string(p + 1);
      terminal.component_key = key;
      local.terminals.push_back(terminal);
      local_scalar::LocalEndpoint endpoint;
      endpoint.endpoint_id = "pin-" + std::to_string(key) + "-" + std::to_string(p + 1);
      endpoint.endpoint_role = "pin";
      endpoint.endpoint_designator = terminal.terminal_designator;
      endpoint.endpoint_pin = terminal.terminal_pin;
      local.endpoints.push_back(endpoint);
      local_scalar::LocalNetItem occurrence;
      occurrence.component_object_id = key;
      local.net_items.push_back(occurrence);
    }
    // Only N0 gets a harness entry. It comes after the pins, so its endpoint index equals `pins`,
    // and its occurrence id is the one the repeat bindings name.
    if (n == 0) {
      local_scalar::LocalEndpoint entry;
      entry.endpoint_id = "entry-0";
      entry.endpoint_role = "harness_entry";
      entry.endpoint_element_id = "H0";
      entry.endpoint_name = "Bundle.N0";
      local.endpoints.push_back(entry);
      local_scalar::LocalNetItem occurrence;
      occurrence.occurrence_id = "entry-0";
      local.net_items.push_back(occurrence);
    }
    local.name_source.emplace();
    local.name_source->name_source_raw = local.name;
    local.name_source->name_source_base = local.name;
    local.wire_uids = {"W" + std::to_string(n)};
    auto adapted = compiled_net::adapt_logical_compiled_nets({"CHILD", "CHILD", local, {}, {}, {}, n, totals}, limits);
    if (!adapted) return platform::forward_error(adapted);
    // The running totals go back into the adapter with the next net.
    totals = adapted->totals;
    in.logical_nets.push_back(std::move(adapted->net));
    in.net_documents.push_back(1);
  }
  return in;
}

}  // namespace norvex::design::internal::physical_local::testing
