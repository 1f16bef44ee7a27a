#pragma once

#include <span>
#include <string_view>

#include "design/internal/assembly_parts/evidence/prepared_source_evidence.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::prepared_parent_interface {

inline constexpr std::string_view kComponentSourceUnavailable = "component source unavailable";
inline constexpr std::string_view kTerminalFreePartition = "terminal-free partition needs source-island identity";
inline constexpr std::string_view kTerminalOccurrenceUnavailable = "terminal physical occurrence unavailable";
inline constexpr std::string_view kIncompleteTerminalSource = "incomplete terminal source membership";
inline constexpr std::string_view kTerminalSourceAmbiguous = "terminal source ambiguous";
inline constexpr std::string_view kHardwareDesignationUnavailable = "hardware designation unavailable";

// Traces every terminal of every flat net back through the compile's evidence to one component
// record and one pin record of the sources (`views`: one per schematic source, a logical
// document's ordinal being its position there). A net whose terminals all resolve gets the set
// of their hardware pins; what does not resolve is reported in the issues and never fails the
// call. Nets that are only a sheet symbol's parent-side interface, and label nets that
// flattening recovered into another net, have no pins of their own and are passed over. Fails
// only with the errors of binding the sources' fields.
DesignResult<TerminalPartitions> build_terminal_partitions(const compiled_design::CompiledDesign& design,
                                                           std::span<const source::SourceView> views,
                                                           const assembly_parts::evidence::PreparedSourceEvidence& evidence);

}  // namespace norvex::design::internal::prepared_parent_interface
