#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design {
struct DesignDiagnostic;
}

namespace norvex::design::internal::logical_hierarchy {

inline constexpr std::string_view kCyclicChildCode = "cyclic_sheet_symbol_child";
inline constexpr std::string_view kCyclicChildMessage = "Sheet-symbol child graph contains a cycle.";
// A sheet symbol whose file names its own sheet, or no document of the design; the message ends
// with the sheet or the file named; one that names no file at all is unresolved too, with the unnamed
// message.
inline constexpr std::string_view kSelfChildCode = "self_sheet_symbol_child";
inline constexpr std::string_view kSelfChildMessage = "Sheet-symbol child is the sheet that places it: ";
inline constexpr std::string_view kMissingChildCode = "unresolved_sheet_symbol_child";
inline constexpr std::string_view kMissingChildMessage = "Sheet-symbol child document not found: ";
inline constexpr std::string_view kUnnamedChildMessage = "Sheet-symbol names no child document";

// Turns the compiled sheet symbols into a weighted graph of documents and cuts every edge that
// closes a cycle: the edge and its sheet symbol are marked cyclic, the edge's weight leaves the
// parent and child counts, and one error diagnostic is appended to `diagnostics` for it. Of
// every cycle the edges into its first document in the managed order are cut (fewest parents,
// then most children, then the smaller file stem, then the smaller index). Then each sheet
// symbol whose file names only its own sheet, or no document, gets one error diagnostic naming
// that sheet or that file.
DesignResult<HierarchyGraph> check_sheet_symbol_cycles(const std::vector<LogicalDocument>& documents,
                                                       LogicalSymbolTable& table,
                                                       std::vector<DesignDiagnostic>& diagnostics,
                                                       LogicalCounts& counts);

}  // namespace norvex::design::internal::logical_hierarchy
