/*
 * Builds one filled-in net by value for tests that copy, compare or edit nets, so a test can reset
 * or replace fields on the net it receives. The sizes of the texts and lists matter as much as
 * their contents. The copy tests refuse a reservation by field and size and check the number
 * reported, so a changed length here also changes what they must expect.
 */
#pragma once

#include <string>

#include "design/internal/compiled_net/compiled_net.hpp"

namespace norvex::design::internal::compiled_net::testing {

// A logical net with something in every list and text, for tests that copy or project nets.
inline CompiledNet sample_compiled_net() {
  CompiledNet net;
  net.net_id = "D:local_net:0:DATA";
  net.source_local_net_uid = "local-000000000000";
  net.net_name = "DATA";
  net.original_name = "DATA";
  net.logical_document_id = "D";
  net.mutable_rare_members().port_bus_members = {"DATA0", "DATA1"};
  net.mutable_rare_members().hidden_pin_names = {"VCC"};
  net.scalar_merge_name_sources = {{"DATA", local_scalar::MergeKind::NetLabel}};
  CompiledNameSource source;
  source.name_source_raw = "DATA";
  source.name_source_base = "DATA";
  source.name_source_hierarchy_path = {"S1"};
  // Present but empty, so a copy that turned it into an absent prefix would be noticed.
  source.name_source_bus_prefix = "";
  source.position = 7;
  source.source_kind = 2;
  net.name_source = source;
  HarnessNameCandidate candidate;
  candidate.harness_candidate_value = "DATA";
  candidate.harness_candidate_source_value = "Data";
  candidate.name_source = source;
  candidate.harness_candidate_path = {"H1"};
  candidate.carried_value = {1, 2};
  net.mutable_rare_members().harness_name_candidates = {candidate};
  net.aliases = {"D0"};
  for (int i = 0; i < 4; ++i) {
    CompiledTerminal terminal;
    terminal.terminal_id = net.net_id + ":terminal:" + std::to_string(i) + ":R1:" + std::to_string(i + 1);
    terminal.terminal_designator = "R1";
    terminal.terminal_pin = std::to_string(i + 1);
    // The last name has 12 bytes and the others one, so a gate set to refuse 12 bytes lets the
    // short names through and stops at this one.
    terminal.terminal_pin_name = i == 3 ? "twelve_bytes" : "P";
    terminal.component_key = 3;
    terminal.part_index = i;
    terminal.carried_code = 4;
    net.terminals.push_back(terminal);
  }
  CompiledEndpoint endpoint;
  endpoint.endpoint_id = net.net_id + ":endpoint:0:E1";
  endpoint.endpoint_role = "net_label";
  endpoint.endpoint_name = "DATA";
  endpoint.set_endpoint_path({"H1", "H2"});
  // One coordinate holds a value (tag 0, value 100) and the other a flag (tag 1, flag 1), so both
  // forms are exercised.
  endpoint.set_location(EndpointLocation{{0, 0, 100}, {1, 1, 0}});
  endpoint.carried_value = {9, 8, 7, 6};
  endpoint.set_bus_member_index(2);
  net.endpoints = {endpoint};
  CompiledNetItem item;
  item.item_id = endpoint.endpoint_id;
  item.item_kind = "net_label";
  item.item_name = "DATA";
  item.set_location(endpoint.location());
  item.set_removed_key(5);
  net.active_items = {item};
  net.removed_items = {item};
  net.mutable_rare_members().removed_harness_entries = {item};
  net.lines = {item};
  net.mutable_rare_members().graphical_artifacts = {item};
  net.visited_objects = {{"D", 7, kPortInterface}};
  net.mutable_rare_members().bus_range = {8, 0};
  net.auto_named = true;
  return net;
}

}  // namespace norvex::design::internal::compiled_net::testing
