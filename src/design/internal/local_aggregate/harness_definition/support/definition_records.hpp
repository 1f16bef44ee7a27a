#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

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

// The resources the copy of an entry reports for its name, nested type and source identity.
struct EntryTextResources {
  std::string_view name;
  std::string_view nested_type;
  std::string_view source_identity;
};

// An owned copy of an entry, each text made by `copy_text(text, resource)` in the order name,
// nested type (when there is one), source identity; the first failure ends the copy.
template <class CopyText>
DesignResult<HarnessDefinitionEntry> copy_harness_definition_entry(const HarnessDefinitionEntry& entry,
                                                                   const EntryTextResources& resources,
                                                                   CopyText&& copy_text) {
  HarnessDefinitionEntry copy;
  auto name = copy_text(std::string_view(entry.name), resources.name);
  if (!name) return platform::forward_error(name);
  copy.name = std::move(*name);
  if (entry.nested_type) {
    auto nested = copy_text(std::string_view(*entry.nested_type), resources.nested_type);
    if (!nested) return platform::forward_error(nested);
    copy.nested_type = std::move(*nested);
  }
  auto identity = copy_text(std::string_view(entry.source_identity), resources.source_identity);
  if (!identity) return platform::forward_error(identity);
  copy.source_identity = std::move(*identity);
  return copy;
}

// An owned copy of an entry charged to no budget: AllocationFailed {"local_aggregate", the
// text's resource, length}.
DesignResult<HarnessDefinitionEntry> clone_harness_definition_entry(
    const HarnessDefinitionEntry& entry,
    const EntryTextResources& resources = {"harness_definition_entry", "harness_definition_nested_type",
                                           "harness_definition_entry_source_identity"});

// The type groups of the definitions: in the order each type first appears, members in input
// order. Groups are found through a sorted index of their type names, so no hash seed can
// change the result.
DesignResult<std::vector<HarnessDefinitionGroup>> group_harness_definitions(
    const std::vector<HarnessDefinition>& definitions);

}  // namespace norvex::design::internal::local_aggregate
