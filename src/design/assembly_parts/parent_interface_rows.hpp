#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "design/compiled_net/compiled_net.hpp"
#include "design/design_error.hpp"
#include "design/flattened/publication_parts/publication_records.hpp"
#include "design/inter_sheet_aggregate/builder_parts/aggregate_model.hpp"
#include "design/logical_hierarchy/logical_records.hpp"
#include "design/physical_hierarchy/physical_records.hpp"
#include "design/source/loaded_design.hpp"

namespace norvex::design::assembly_parts {

// One harness member that the hierarchy expects to pass through one sheet entry of a logical
// sheet symbol into its child document.
struct HarnessChildEntry {
  std::string name;
  std::string occurrence;
  std::string object_id;
  bool operator==(const HarnessChildEntry&) const = default;
};
struct HarnessInterfaceOccurrence {
  std::optional<std::uint64_t> member_index;
  std::string logical_sheet_symbol_id;
  std::string child_logical_document_id;
  std::string occurrence;  // the sheet entry's occurrence, "sheet_symbol:{}:entry:{}"
  std::vector<HarnessChildEntry> child_entries;
  std::vector<std::string> harness_entries_path;
  std::vector<std::string> harness_type_path;
  bool operator==(const HarnessInterfaceOccurrence&) const = default;
};

struct ParentInterfaceExpectedMember {
  std::optional<std::uint64_t> member_index;
  std::vector<std::string> member_path;
  std::vector<std::string> type_path;
  bool operator==(const ParentInterfaceExpectedMember&) const = default;
};
struct ParentInterfaceSourceMember {
  std::vector<std::string> source_path;
  std::optional<std::uint64_t> member_index;
  bool operator==(const ParentInterfaceSourceMember&) const = default;
};
struct ParentInterfaceProjection {
  std::optional<std::uint64_t> member_index;
  std::vector<std::string> member_path;
  std::vector<std::string> type_path;
  std::string parent_net;
  std::string child_net;
  std::string link;
  std::string child_uid;
  bool operator==(const ParentInterfaceProjection&) const = default;
};

// The harness a sheet entry of a placed sheet symbol carries into its child: who the symbol and
// entry are, which members the hierarchy expects, which the parent-side nets hold, the one
// parent net that holds the entry, and how each expected member reaches a child net.
struct ParentInterfaceRow {
  std::string logical;
  std::string logical_symbol;
  std::string physical;
  std::string child;
  std::optional<std::uint64_t> child_channel_key;
  std::string owner;
  std::string uid;
  std::string occurrence;
  std::string value;
  std::string whole_net;
  std::array<std::uint64_t, 2> symbol_record_key{};
  std::array<std::uint64_t, 2> entry_record_key{};
  std::vector<ParentInterfaceExpectedMember> expected;
  std::vector<ParentInterfaceSourceMember> source_members;
  std::vector<ParentInterfaceProjection> projections;
  bool operator==(const ParentInterfaceRow&) const = default;
};

// What the stage reads of the compile.
struct ParentInterfaceInput {
  const source::LoadedDesign* design = nullptr;
  std::span<const logical_hierarchy::LogicalDocument> logical_documents;
  std::span<const physical_hierarchy::PhysicalDocument> physical_documents;
  std::span<const physical_hierarchy::PhysicalSheetSymbol> physical_sheet_symbols;
  std::span<const HarnessInterfaceOccurrence> harness_occurrences;
  std::span<const compiled_net::CompiledNet> physical_nets;
  std::span<const compiled_net::CompiledNet> link_nets;
  const flattened::HarnessLinkMembers* harness_link_members = nullptr;
  project::DesignLimits limits;
};

// The compile's record the stage appends to.
struct ParentInterfaceTotals {
  std::vector<ParentInterfaceRow> parent_interfaces;
  std::uint64_t cross_references = 0;
  std::uint64_t generated_string_bytes = 0;
};

// The harness occurrences the parent interfaces look up: one per harness relation of the
// aggregate model, in relation order, each naming the sheet entry's occurrence and the child
// ports the relation reached.
DesignResult<std::vector<HarnessInterfaceOccurrence>> collect_harness_interface_occurrences(
    std::span<const inter_sheet_aggregate::builder_parts::HarnessRelation> relations);

DesignResult<void> build_parent_interface_rows(const ParentInterfaceInput& input, ParentInterfaceTotals& totals);

}  // namespace norvex::design::assembly_parts
