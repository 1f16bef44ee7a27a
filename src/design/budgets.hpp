#pragma once

// The front door of design's limits and budgets, for the libraries above design and for every
// stage inside it: the ceilings and the allocation helpers are defined here, and this door
// includes nothing of design's stages.
//
// Takes: the ceilings a caller sets. Gives:
// - `DesignLimits`, the ceilings of a compile and of every product made from it, which every
//   road checks once before it uses them;
// - `ContractLimits`, the ceilings of the JSON documents the program reads in its own
//   formats, `validate_contract_limits`, and `validate_strict_json`, the one strict reader's
//   check;
// - the allocation helpers every step that builds design rows reserves through
//   (`reserve_items`, `reserve_more`, `push_item`, `reserve_text`, `try_copy_string`), which turn
//   a refused allocation into AllocationFailed {phase, resource, requested}.
// A road's own narrowed limits stay with that road's door; the budgets a compile's stages count
// their work against are the stages' own.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/errors.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::project {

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

// The ceilings of the JSON documents the program reads in its own formats. Each member's
// default is its ceiling; the strict reader uses the input size, the nesting depth, the value,
// element and member counts and the two string sizes, the consumers of a document the rest.
struct ContractLimits {
  std::uint64_t max_input_bytes = 1073741824;
  std::uint64_t max_output_bytes = 1073741824;
  std::uint64_t max_recursion_depth = 128;
  std::uint64_t max_components = 1000000;
  std::uint64_t max_nets = 1000000;
  std::uint64_t max_terminals = 4000000;
  std::uint64_t max_endpoints = 4000000;
  std::uint64_t max_graphical_links = 4000000;
  std::uint64_t max_source_pages = 8000000;
  std::uint64_t max_aliases = 8000000;
  std::uint64_t max_hierarchy_paths = 8000000;
  std::uint64_t max_hierarchy_levels = 8000000;
  std::uint64_t max_parameter_pairs = 32000000;
  std::uint64_t max_json_values = 32000000;
  std::uint64_t max_array_elements = 32000000;
  std::uint64_t max_object_members = 32000000;
  std::uint64_t max_string_bytes = 16777215;
  std::uint64_t max_total_string_bytes = 8589934592;

  bool operator==(const ContractLimits&) const = default;
};

// The record unchanged when every member is at most its ceiling; otherwise "invalid_limits"
// at "/" and the first offending member's name.
ContractResult<ContractLimits> validate_contract_limits(const ContractLimits& limits);

// Accepts the bytes when they are exactly one JSON value within the limits (UTF-8 without a
// byte-order mark, finite numbers, 64-bit integers, no duplicate keys), else gives the first
// fault. It only checks: one pass, no document tree.
ContractResult<void> validate_strict_json(std::string_view bytes, const ContractLimits& limits);

}  // namespace norvex::design::internal::project

namespace norvex::design {

// An empty text with room for `length` bytes, or AllocationFailed {phase, resource, length}.
DesignResult<std::string> reserve_text(std::uint64_t length, std::string_view phase, std::string_view resource);

// An owned copy of a text, charged to no budget, or AllocationFailed {phase, resource, its
// length}; an empty text asks for no memory.
DesignResult<std::string> try_copy_string(std::string_view text, std::string_view phase, std::string_view resource);
// An owned copy of a list of texts: the list reserved at its length, then each text, all under
// one resource (the list's request is its element count, a text's its length).
DesignResult<std::vector<std::string>> try_copy_strings(std::span<const std::string> texts, std::string_view phase,
                                                        std::string_view resource);

// Room for `count` elements in a container, or AllocationFailed {phase, resource, requested}.
template <class Container>
DesignResult<void> reserve_items(Container& container, std::uint64_t count, std::string_view phase,
                                 std::string_view resource, std::uint64_t requested) {
  return core::reserve_or(container, count, [&] { return allocation_failed(phase, resource, requested); });
}
template <class Container>
DesignResult<void> reserve_items(Container& container, std::uint64_t count, std::string_view phase,
                                 std::string_view resource) {
  return reserve_items(container, count, phase, resource, count);
}

// `count` zeroed elements in place of a container's own, or AllocationFailed {phase, resource,
// count}.
template <class Container>
DesignResult<void> assign_zeroed(Container& container, std::uint64_t count, std::string_view phase,
                                 std::string_view resource) {
  if (auto room = reserve_items(container, count, phase, resource); !room) return room;
  container.assign(count, typename Container::value_type{});
  return {};
}

// Room for `count` more elements; the request reported is the length that would be needed.
template <class Container>
DesignResult<void> reserve_more(Container& container, std::uint64_t count, std::string_view phase,
                                std::string_view resource) {
  const std::uint64_t needed = static_cast<std::uint64_t>(container.size()) + count;
  if (needed < count) return std::unexpected(allocation_failed(phase, resource, count));
  if (needed <= container.capacity()) return {};
  // Growth is geometric so that many small requests cost linear copying in total.
  const std::uint64_t doubled = static_cast<std::uint64_t>(container.capacity()) * 2;
  if (doubled > needed && platform::try_reserve(container, doubled)) return {};
  return reserve_items(container, needed, phase, resource);
}

// Appends one element, or AllocationFailed {phase, resource, requested}.
template <class Container, class Value>
DesignResult<void> push_item(Container& container, Value&& value, std::string_view phase, std::string_view resource,
                             std::uint64_t requested = 1) {
  if (!platform::try_emplace_back(container, std::forward<Value>(value))) {
    return std::unexpected(allocation_failed(phase, resource, requested));
  }
  return {};
}

}  // namespace norvex::design

namespace norvex::design {

using internal::project::ContractLimits;
using internal::project::DesignLimits;
using internal::project::validate_contract_limits;
using internal::project::validate_strict_json;

}  // namespace norvex::design
