#pragma once

#include <cstdint>

// The ceilings of a compile stand below every folder of the compiler, the budgets among them;
// the project reader fills them and project/design_limits.hpp validates them.

namespace norvex::design::project {

// The budget under which the design loaders and every compile stage run: one ceiling for each
// resource that grows with the size of a design. Each member's default is its hard ceiling;
// a record may hold lower values, never higher ones. A stage that counts one of these
// resources reports an excess as LimitExceeded with the member's name as the resource.
struct DesignLimits {
  std::uint64_t bundle_entries = 8192;
  std::uint64_t schematic_documents = 4096;
  std::uint64_t project_bytes = 67108864;
  std::uint64_t source_identity_bytes = 4096;
  std::uint64_t total_source_identity_bytes = 16777216;
  std::uint64_t project_sections = 262144;
  std::uint64_t project_entries = 1000000;
  std::uint64_t total_source_records = 8000000;
  std::uint64_t total_source_field_pairs = 32000000;
  std::uint64_t hierarchy_depth = 1024;
  std::uint64_t sheet_symbols = 1000000;
  std::uint64_t physical_documents = 262144;
  std::uint64_t physical_sheet_symbols = 262144;
  std::uint64_t repeat_members_per_symbol = 65536;
  std::uint64_t total_channel_expansions = 262144;
  std::uint64_t components = 1000000;
  std::uint64_t component_body_evidence = 2000000;
  std::uint64_t bus_members_per_expression = 65536;
  std::uint64_t total_bus_member_expansions = 1000000;
  std::uint64_t harness_members_per_bundle = 65536;
  std::uint64_t total_harness_member_expansions = 1000000;
  std::uint64_t compiled_nets = 1000000;
  std::uint64_t terminals = 4000000;
  std::uint64_t endpoints = 4000000;
  std::uint64_t net_items = 4000000;
  std::uint64_t graphical_artifact_links = 4000000;
  std::uint64_t total_cross_references = 8000000;
  std::uint64_t diagnostics = 262144;
  std::uint64_t diagnostic_bytes = 67108864;
  std::uint64_t generated_string_bytes = 16777215;
  std::uint64_t total_generated_string_bytes = 8589934592;
  std::uint64_t geometric_candidate_tests = 100000000;
  std::uint64_t name_resolution_candidate_tests = 16000000;
  std::uint64_t json_input_bytes = 1073741824;
  std::uint64_t json_output_bytes = 1073741824;
  std::uint64_t json_recursion_depth = 128;

  bool operator==(const DesignLimits&) const = default;
};

}  // namespace norvex::design::project
