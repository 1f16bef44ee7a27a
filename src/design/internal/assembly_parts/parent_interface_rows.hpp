#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "design/internal/assembly_parts/evidence/parent_interface_row.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/flattened/publication_parts/publication_records.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::assembly_parts {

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

using evidence::ParentInterfaceExpectedMember;
using evidence::ParentInterfaceProjection;
using evidence::ParentInterfaceRow;
using evidence::ParentInterfaceSourceMember;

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

}  // namespace norvex::design::internal::assembly_parts
