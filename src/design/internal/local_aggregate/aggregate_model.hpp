#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/special_members.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// What the hierarchy extraction learns about the buses and harnesses that cross sheet
// boundaries, before any net exists: which sheet entries carry a bus or a harness into which
// child ports, the harness types of the whole project, the types that sheet entries impose on
// child ports, the definitions that stand in for a type no project definition provides, and
// the channels a REPEAT harness entry is bound to. Every text is an owned copy; nothing here
// borrows from the sheets it was built from.

// One child port whose name matched a bus sheet entry.
struct BusPortOccurrence {
  std::string object_id;
  std::string element_id;
  std::string source_occurrence_id;
  std::string name;
  bool operator==(const BusPortOccurrence&) const = default;
};

// A sheet entry whose name is a bus range, with the ports of one child sheet that carry it.
struct BusRelation {
  std::string symbol_id;          // the logical sheet symbol
  std::string child_document_id;  // the child's logical document
  std::string object_id;          // of the sheet entry, and the three texts after it
  std::string element_id;
  std::string source_occurrence_id;
  std::string name;
  std::vector<BusPortOccurrence> ports;  // possibly empty
  bool operator==(const BusRelation&) const = default;
};

// One child port that a harness relation reaches; the port's occurrence identity is its
// identity.
struct HarnessInterfaceOccurrence {
  std::string harness_type;  // may be empty
  std::string source_occurrence_id;
  std::string name;
  std::string object_id;
  bool operator==(const HarnessInterfaceOccurrence&) const = default;
};

// One leaf signal of a harness, seen through one sheet entry, with the child ports it reaches.
// A relation is identified by its symbol, child document, entry occurrence, leaf index and
// entries path, all compared byte for byte.
struct HarnessRelation {
  std::optional<std::uint64_t> leaf_index;  // present on a member of a bus range entry
  std::string symbol_id;
  std::string child_document_id;
  std::string entry_name;  // as written, REPEAT form included
  std::string entry_source_occurrence_id;
  std::vector<HarnessInterfaceOccurrence> occurrences;  // in order of arrival
  std::vector<std::string> entries_path;                // innermost entry first
  std::vector<std::string> type_path;                   // in the order of entries_path
  std::string leaf_name;
  bool operator==(const HarnessRelation&) const = default;
};

// A harness type a sheet entry imposes on a port of a child sheet.
struct PortHarnessTypeRecord {
  std::string document;      // the child's logical document
  std::string port;          // the port's occurrence identity
  std::string harness_type;  // spelled as on the sheet entry
  bool operator==(const PortHarnessTypeRecord&) const = default;
};

// The leaves of a child sheet's own definition that a typed sheet entry reaches when no
// project definition provides its type.
struct FallbackSheetEntryDefinition {
  std::string document_id;  // the parent's logical document
  std::string entry_source_occurrence_id;
  local_aggregate::ResolvedHarnessDefinition definition;
};

// The channels a REPEAT harness entry of a repeated sheet symbol is bound to in one parent
// occurrence.
struct HarnessRepeatBinding {
  std::string parent_occurrence_id;          // the owner physical document
  std::string entry_occurrence_id;           // the sheet entry's occurrence identity
  std::vector<std::uint64_t> repeat_values;  // strictly ascending channel indexes
  bool operator==(const HarnessRepeatBinding&) const = default;
};

struct InterSheetAggregateModel {
  std::vector<BusRelation> bus_relations;
  std::vector<HarnessRelation> harness_relations;
  std::vector<local_aggregate::ResolvedHarnessDefinition> project_harness_definitions;
  std::vector<PortHarnessTypeRecord> inferred_port_harness_types;
  std::vector<PortHarnessTypeRecord> traced_typed_port_occurrences;
  std::vector<FallbackSheetEntryDefinition> fallback_sheet_entry_definitions;
  std::vector<HarnessRepeatBinding> harness_repeat_bindings;
  std::uint64_t name_resolution_candidate_tests = 0;
  std::uint64_t generated_string_bytes = 0;

  // Defined once in aggregate_builder.cpp: the model is destroyed, copied and moved in many sources.
  InterSheetAggregateModel() = default;
  NORVEX_DECLARE_COPY_MOVE(InterSheetAggregateModel);
};

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
