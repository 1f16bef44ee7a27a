#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::logical_hierarchy {

// The records of the logical sheet hierarchy: the documents of a project, the sheet symbols on
// them with the child documents they name, and the links between documents that the physical
// hierarchy multiplies out. Every text here is an owned copy charged to the compile's
// generated-string budget when it was made.

inline constexpr std::string_view kLogicalPhase = "logical_hierarchy";

// The budget of the logical hierarchy, held by the hierarchy extraction for the whole compile:
// the compile's ceilings and the running counters, which start where the extraction left them.
// The counters take their ceilings from the limits they are made with.
struct LogicalCounts {
  explicit LogicalCounts(const project::DesignLimits& ceilings = {});

  // The charge of one generated text: the ceiling on one text, `resource` naming the text in
  // its errors.
  TextCharge text(std::string_view resource) const { return {limits.generated_string_bytes, resource, resource}; }
  // The charge of a second copy of a text whose length has passed the per-text ceiling already.
  static TextCharge copy_of_checked(std::string_view resource) { return {std::nullopt, resource, resource}; }

  project::DesignLimits limits;
  RunningCount generated_string_bytes;
  std::uint64_t diagnostic_bytes = 0;
  RunningCount name_resolution_candidate_tests;
  RunningCount cross_references;
};

// The ArithmeticOverflow of a logical count (resource "logical_counts").
inline constexpr std::string_view kLogicalCountsResource = "logical_counts";
inline DesignError logical_count_overflow() {
  return arithmetic_overflow(kLogicalPhase, kLogicalCountsResource, kCheckedAdd);
}

// One schematic document of the project, in project order. The extraction fills the identity,
// paths and numbering fields; the logical compile appends the identities of the document's own
// sheet symbols and of the sheet symbols that name it.
struct LogicalDocument {
  std::string logical_document_id;
  std::string source_path;
  std::string file_name;
  std::vector<std::string> document_sheet_symbol_ids;
  std::vector<std::string> parent_sheet_symbol_ids;
  bool is_top_level_candidate = false;
  // The components the document's source holds, as the compiled design lists them.
  std::uint64_t component_source_count = 0;

  // Read by the automatic sheet numbering.
  std::optional<std::uint64_t> numbering_position;  // position in the project's document list
  std::uint64_t ordinal = 0;                        // position among the schematic sources
  std::optional<std::string> sheet_number;
  std::optional<std::string> preserved_device_sheet_number;
  std::optional<std::string> document_number;
  bool takes_sheet_number = false;
  bool is_device_sheet = false;
};

// Where a sheet symbol stands: the number of its admitted sheet entries, then the whole-unit
// X and Y of its location on the sheet.
struct SheetSymbolPosition {
  std::uint64_t entry_count = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const SheetSymbolPosition&) const = default;
};

// How a sheet symbol's file-name text found its child document.
inline constexpr std::string_view kMatchSourcePath = "source_path";
inline constexpr std::string_view kMatchFileName = "file_name";
inline constexpr std::string_view kMatchFileStem = "file_stem";
inline constexpr std::string_view kMatchManagedMultiName = "managed_multi_name";
inline constexpr std::string_view kMatchUnresolved = "unresolved";
inline constexpr std::string_view kMatchMissingFilename = "missing_filename";

// One sheet symbol that is not compile-masked, with its identity, REPEAT range and the child
// documents its file-name text designates.
struct LogicalSheetSymbol {
  std::string logical_sheet_symbol_id;
  std::string logical_document_id;
  std::string source_object_id;
  std::string source_occurrence_id;
  std::string designator;
  std::string child_filename;
  std::optional<std::string> child_logical_document_id;
  std::optional<std::string> child_source_path;
  std::string_view child_match_kind = kMatchUnresolved;  // one of the kMatch texts
  std::vector<std::string> child_candidate_logical_document_ids;
  std::vector<std::string> child_logical_document_ids;
  bool is_repeat = false;
  std::optional<std::string> repeat_prefix;
  std::optional<std::uint64_t> repeat_start;
  std::optional<std::uint64_t> repeat_end;
  SheetSymbolPosition source_position;
  std::int32_t index_in_sheet = 0;
  bool cyclic = false;
  std::vector<std::uint64_t> diagnostic_indices;
};

// A half-open range [first, end) of positions in a list.
struct IndexRange {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  bool operator==(const IndexRange&) const = default;
};

// The result of the logical compile: the sheet symbols document by document (each document's
// in record order), their candidate child documents as document indices, and each document's
// range of sheet symbols.
struct LogicalSymbolTable {
  std::vector<LogicalSheetSymbol> logical_sheet_symbols;
  std::vector<std::vector<std::uint64_t>> logical_child_indices;
  std::vector<IndexRange> logical_owner_ranges;
};

// One link from a sheet symbol to one of its candidate child documents, weighted by the
// number of instances it stands for.
struct HierarchyEdge {
  std::uint64_t parent_document = 0;
  std::uint64_t child_document = 0;
  std::uint64_t sheet_symbol = 0;
  std::uint64_t member_count = 0;
  bool cyclic = false;
  bool operator==(const HierarchyEdge&) const = default;
};

// The weighted document graph after the cycle check; cut edges are marked cyclic and their
// weights are out of the counts.
struct HierarchyGraph {
  std::vector<std::uint64_t> hierarchy_parent_counts;
  std::vector<std::uint64_t> hierarchy_child_counts;
  std::vector<HierarchyEdge> hierarchy_edges;
  std::vector<IndexRange> hierarchy_edge_ranges;
};

// The links as the later stages read them: the hierarchy edges, in the same order.
using ManagedHierarchyEdge = HierarchyEdge;

// What the physical hierarchy reads of the logical one: the documents (with the top-level
// candidates flagged), the sheet symbols, the managed links, the documents the top-level
// document does not reach, its identity when one was chosen, and the generated-string bytes
// the logical hierarchy has used.
struct LogicalHierarchy {
  std::vector<LogicalDocument> documents;
  std::vector<LogicalSheetSymbol> sheet_symbols;
  std::vector<ManagedHierarchyEdge> managed_edges;
  std::vector<std::string> no_main_path_document_ids;
  std::optional<std::string> top_level_document_id;
  std::uint64_t generated_string_bytes = 0;
};

}  // namespace norvex::design::internal::logical_hierarchy
