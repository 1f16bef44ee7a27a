#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_error.hpp"

namespace norvex::design::local_aggregate {

// A harness type is a named bundle of entries: scalar signals, bus ranges (D[0..7]) or nested
// harnesses of another type. A document states its harness types through its harness
// connectors, each connector one definition of its type with the entries it carries.

struct HarnessDefinitionEntry {
  std::string name;  // as written, possibly a bus range expression
  std::string source_identity;
  std::optional<std::string> nested_type;  // present when the entry is itself a harness
};

struct HarnessDefinition {
  std::string type_name;
  std::vector<HarnessDefinitionEntry> entries;
  std::string source_identity;
  // When any definition of a type sets it, only those definitions make the type.
  bool preferred = false;
};

// The definitions of one type (names equal ignoring case), in input order; never empty.
using HarnessDefinitionGroup = std::vector<const HarnessDefinition*>;

// Orders names as compare_ignore_case does, for the sorted indexes of names.
struct IgnoreCaseLess {
  bool operator()(std::string_view a, std::string_view b) const;
};

// An owned copy of an entry; AllocationFailed {"local_aggregate", "harness_definition_entry" /
// "harness_definition_nested_type" / "harness_definition_entry_source_identity", length}.
DesignResult<HarnessDefinitionEntry> clone_harness_definition_entry(const HarnessDefinitionEntry& entry);

// The type groups of the definitions: in the order each type first appears, members in input
// order. Groups are found through a sorted index of their type names, so no hash seed can
// change the result.
DesignResult<std::vector<HarnessDefinitionGroup>> group_harness_definitions(
    const std::vector<HarnessDefinition>& definitions);

}  // namespace norvex::design::local_aggregate
