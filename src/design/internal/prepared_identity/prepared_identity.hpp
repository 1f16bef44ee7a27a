#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/assembly_parts/evidence/prepared_source_evidence.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::prepared_identity {

// Stable identities of the components, terminals and nets of a compiled board design, built
// only from what the schematic sources carry: the UniqueID of every document and sheet symbol,
// the channel index of every repeated sheet, the source key of every component body and the
// pin key of every terminal. The component and net keys of the compile only group bodies and
// terminals; they never enter an identity, so the same sources give the same identities
// whatever the compile called things. Where a source lacks what an identity needs, or two
// sources would give the same identity, the object gets none and a coverage gap says why.

inline constexpr std::string_view kDocumentIdentityGap = "document source identity unavailable or duplicated";
inline constexpr std::string_view kOccurrenceGap = "document occurrence source unavailable";
inline constexpr std::string_view kComponentBodyGap = "component body source identity unavailable or duplicated";
inline constexpr std::string_view kNetTerminalGap = "net terminal source identity incomplete";

struct PreparedSourceIdentities {
  std::map<std::string, std::string, std::less<>> components;
  std::map<prepared_parent_interface::TerminalKey, std::string> terminals;
  std::map<std::string, std::string, std::less<>> nets;
  // In the order raised: the document gap, occurrence gaps in physical document order,
  // component gaps in component key order, net gaps in net key order.
  std::vector<std::string> coverage_gaps;
  bool operator==(const PreparedSourceIdentities&) const = default;
};

// `views`: one per schematic source, in the compiler's source order (a logical document's
// ordinal is its position here); of the evidence only the channel indices are read. Fails only
// with the error of the sheet-symbol field binding.
DesignResult<PreparedSourceIdentities> build_prepared_source_identities(
    const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
    const assembly_parts::evidence::PreparedSourceEvidence& evidence, const prepared_parent_interface::TerminalPartitions& partition);

// The name the prepared design's compile calls it by.
inline DesignResult<PreparedSourceIdentities> build_document_source_identities(
    const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
    const assembly_parts::evidence::PreparedSourceEvidence& evidence, const prepared_parent_interface::TerminalPartitions& partition) {
  return build_prepared_source_identities(design, views, evidence, partition);
}

}  // namespace norvex::design::internal::prepared_identity
