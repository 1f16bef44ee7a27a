#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace norvex::design::project {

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

// A refused JSON input: a fixed snake_case code, a JSON pointer to the value concerned (empty
// for the document root) and a description.
struct SchematicContractError {
  std::string_view code;
  std::string path;
  std::string detail;

  static SchematicContractError make(std::string_view code, std::string_view path, std::string_view detail);
  // "{code} at {path}: {detail}", the path shown as "<root>" when empty.
  std::string message() const;
  std::string structured() const;
  bool operator==(const SchematicContractError&) const = default;
};

template <class T>
using ContractResult = std::expected<T, SchematicContractError>;

// The record unchanged when every member is at most its ceiling; otherwise "invalid_limits"
// at "/" and the first offending member's name.
ContractResult<ContractLimits> validate_contract_limits(const ContractLimits& limits);

// Accepts the bytes when they are exactly one JSON value within the limits (UTF-8 without a
// byte-order mark, finite numbers, 64-bit integers, no duplicate keys), else gives the first
// fault. It only checks: one pass, no document tree.
ContractResult<void> validate_strict_json(std::string_view bytes, const ContractLimits& limits);

// The pointer of a member or element below `parent`: "/" and the name with "~" written "~0"
// and "/" written "~1". Array positions are passed as decimal indexes.
std::string json_pointer_child(std::string_view parent, std::string_view name);

}  // namespace norvex::design::project
