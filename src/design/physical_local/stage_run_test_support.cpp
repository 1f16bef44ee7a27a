/*
 * Runs the physical-local stage end to end on inputs held in memory, and builds synthetic inputs
 * for it. The runner checks and binds the inputs, refuses too many nets, prepares the name
 * indexes, and then compiles each logical net once per occurrence of its document while passing
 * running counters along. The builder makes a top document with one child repeated as channels,
 * keeping designators, component keys and harness ids in agreement across the logical and physical
 * sides. The first error ends either function and is returned.
 */
#include "design/physical_local/stage_run_test_support.hpp"

#include <string>

#include "design/compiled_net/adapter.hpp"
#include "design/physical_local/designator_format.hpp"
#include "design/physical_local/net_compiler.hpp"

namespace norvex::design::physical_local::testing {

DesignResult<StageResult> run_physical_local_stage(const StageInputs& inputs, const project::DesignLimits& limits) {
  if (auto owned = check_physical_component_owner(inputs.bindings, inputs.physical); !owned) {
    return std::unexpected(std::move(owned.error()));
  }
  auto bindings = bind_physical_components(inputs.bindings);
  if (!bindings) return std::unexpected(std::move(bindings.error()));
  auto repeats = bind_harness_repeats(inputs.repeats, inputs.physical.rows.documents, limits);
  if (!repeats) return std::unexpected(std::move(repeats.error()));
  auto first_children = project_physical_rows(inputs.logical);
  if (!first_children) return std::unexpected(std::move(first_children.error()));

  // The occurrence rows of each logical document, in row order.
  std::vector<std::vector<const physical_hierarchy::PhysicalOccurrenceRow*>> rows_of(inputs.logical.documents.size());
  for (const auto& row : inputs.physical.occurrences) {
    // Rows are kept as pointers into the inputs, which must stay unchanged during the run. A row
    // naming a document outside the logical list is left out, and so adds nothing to the count
    // below.
    if (row.logical_document < rows_of.size()) rows_of[row.logical_document].push_back(&row);
  }
  std::uint64_t count = 0;
  // Each logical net yields one compiled net per occurrence of its document, so the total is known
  // before anything is compiled: 2 nets in a child placed 3 times count 6.
  for (const std::uint64_t document : inputs.net_documents) count += document < rows_of.size() ? rows_of[document].size() : 0;
  if (count > limits.compiled_nets) {
    return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "compiled_nets", count, limits.compiled_nets));
  }
  auto list = new_physical_local_net_list(count);
  if (!list) return std::unexpected(std::move(list.error()));
  std::vector<PhysicalLocalNetEntry> entries;
  for (std::size_t i = 0; i < inputs.logical_nets.size(); ++i) {
    // The two input lists are parallel: net_documents needs an element for each logical net. The
    // entry points at the net instead of copying it.
    entries.push_back({&inputs.logical_nets[i], inputs.net_documents[i]});
  }
  auto power_names = collect_local_power_names(entries, limits.endpoints);
  if (!power_names) return std::unexpected(std::move(power_names.error()));
  const LocalPowerNameIndex power_index(*power_names);
  const NetNameAnnotationIndex annotations(inputs.options.net_name_annotations);
  // This holds pointers to the physical hierarchy and to the local first_children, so both must
  // outlive the loop below.
  const NameSourceHierarchy hierarchy{inputs.logical.sheet_symbols, &inputs.physical, &*first_children};

  StageResult result{std::move(*list)};
  PhysicalLocalCounters counters;
  for (const PhysicalLocalNetEntry& entry : entries) {
    if (auto checked = check_physical_local_sources(*entry.net, entry.logical_document_index, inputs.logical.documents);
        !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    // Decided once per logical net, before its occurrences, since the answer depends on the net,
    // its document and the scope but not on the channel. The candidate-test count carries on from
    // the nets before.
    auto keep = name_absent_ignore_case(*entry.net, entry.logical_document_index, power_index,
                                        inputs.options.effective_net_identifier_scope,
                                        limits.name_resolution_candidate_tests,
                                        counters.name_resolution_candidate_tests_used);
    if (!keep) return std::unexpected(std::move(keep.error()));
    // Set afresh for each logical net, so that the previous net's decision does not carry over
    // into this one.
    counters.keep_name = *keep;
    for (const auto* row : rows_of[entry.logical_document_index]) {
      auto context = align_physical_occurrences(*row, inputs.physical, *bindings, inputs.options, annotations, limits);
      if (!context) return std::unexpected(std::move(context.error()));
      auto physical = compile_physical_local_nets(*entry.net, *context, hierarchy, *repeats, counters);
      if (!physical) return std::unexpected(std::move(physical.error()));
      // The counters returned for one net are the input for the next. Dropping this assignment
      // would restart the totals at each net, and limits meant for the whole stage would apply to
      // single nets.
      counters = physical->counters;
      result.nets.push_back(std::move(physical->net));
    }
  }
  result.generated_string_bytes = counters.total_generated_string_bytes_used;
  result.candidate_tests = counters.name_resolution_candidate_tests_used;
  return result;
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
  // One list per logical document: index 0 for the top, index 1 for the child. The top gets a
  // single empty path and room, and the child gets one of each per channel in the loop below.
  ph.document_paths.resize(2);
  ph.document_rooms.resize(2);
  ph.document_paths[0].emplace_back();
  ph.document_rooms[0].emplace_back();
  ph.occurrences.push_back({std::nullopt, std::nullopt, 0, 0, 0});
  // Components are shared once there are more than 25 nets, which bounds the bindings per channel.
  // With 30 nets of 2 pins there are 25 * 2 = 50 components, not 60.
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
    // The path and room of channel c are at index c of the child's lists, but its document is at c
    // + 1 in rows.documents, because the top document takes index 0.
    ph.occurrences.push_back({0, c, 1, c, c + 1});
    for (std::uint64_t k = 1; k <= components; ++k) {
      PhysicalComponentBinding binding;
      binding.physical_document_id = document.id;
      // Component 1 becomes R1_1 in the first channel and R1_2 in the second, while its
      // component_key stays 1 in both. That key is the one the logical terminals use.
      binding.physical_designator = "R" + std::to_string(k) + "_" + channel;
      binding.net_name_designator = binding.physical_designator;
      binding.logical_document_index = 1;
      binding.component_key = k;
      in.bindings.push_back(std::move(binding));
    }
    // The id must match the harness entry added to the first net below, and each channel document
    // needs its own binding.
    in.repeats.push_back({document.id, "entry-0", {3, 4}});
  }
  in.options.effective_net_identifier_scope = static_cast<std::uint32_t>(NetIdentifierScope::Hierarchical);
  in.options.channel_designator_format = "$Component_$RoomName";

  compiled_net::CompiledNetTotals totals;
  const project::DesignLimits limits;
  for (std::uint64_t n = 0; n < nets; ++n) {
    compiled_net::LogicalLocalNet local;
    local.name = "N" + std::to_string(n);
    local.identity = "local-" + std::to_string(n);
    for (std::uint64_t p = 0; p < pins; ++p) {
      // Keys run from 1 and start over every 25 nets, staying within the components bound above.
      // With 2 pins, net 26 at p = 1 gives (26 % 25) * 2 + 1 + 1 = 4, the same component as net 1
      // at p = 1.
      const std::uint64_t key = (n % 25) * pins + p + 1;
      local_scalar::LocalTerminal terminal;
      terminal.terminal_designator = "R" + std::to_string(key);
      terminal.terminal_pin = std::to_string(p + 1);
      terminal.component_object_id = key;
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
    // Added after the pins, so the entry's index in the endpoints equals the pin count. The net
    // item carries the same id as the endpoint.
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
    if (!adapted) return std::unexpected(std::move(adapted.error()));
    // The totals of one adapted net are passed in with the next, so the default limits apply to
    // the design as a whole. A large enough design therefore makes this function return an error.
    totals = adapted->totals;
    in.logical_nets.push_back(std::move(adapted->net));
    // Pushed together with the net to keep the two lists parallel; 1 is the index of the child
    // document.
    in.net_documents.push_back(1);
  }
  return in;
}

}  // namespace norvex::design::physical_local::testing
