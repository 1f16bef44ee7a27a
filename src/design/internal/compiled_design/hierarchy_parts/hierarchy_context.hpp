#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/json_output/hierarchy_row_types.hpp"
#include "design/budgets.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

// The shared state and budgeted builders of the schematic hierarchy document: every text of the
// document is checked against the ceiling on one text and the running total before it is made,
// every row is counted once when it is appended, so that the document's compact size is known
// exactly as it grows, and lists of identities count their cross references.

inline constexpr std::string_view kHierarchyPhase = "schematic_hierarchy";
inline constexpr std::string_view kHierarchySchema = json_output::kSchematicHierarchySchema;

template <class Row>
using RowIndex = std::unordered_map<std::string_view, const Row*, core::StringHash, std::equal_to<>>;

// Lookups over the design's rows, built once per document; keys are exact texts or numbers.
struct HierarchyIndexes {
  RowIndex<CompiledLogicalDocumentRow> logical_document_index;
  RowIndex<CompiledPhysicalDocumentRow> physical_document_index;
  std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>> bundle_physical_count_index;
  std::unordered_map<std::int64_t, const CompiledPhysicalDocumentRow*> physical_document_ordinal_index;
  RowIndex<CompiledSheetSymbolRow> sheet_symbol_index;
  RowIndex<CompiledPhysicalSheetSymbolRow> physical_sheet_symbol_index;  // by child physical document
};

// physical document id -> the id of its hierarchy path row
using HierarchyPathIndex = std::unordered_map<std::string_view, std::string, core::StringHash, std::equal_to<>>;

struct HierarchyBuildContext {
  const CompiledDesign& design;
  HierarchyIndexes indexes;
  // The ceilings and the generated texts, cross references, name tests and harness member
  // expansions spent so far.
  StageBudget budget;
  std::uint64_t unresolved_total = 0;
  std::uint64_t output_byte_total = 0;
  // Why the first member the record cannot hold (a null index where an integer is required)
  // would fail to read, in the reader's words; the build goes on, so that every charge and
  // limit is checked before the record is refused.
  std::optional<std::string> unreadable;
};

// An index the record requires: its value, or for a missing one 0 and the reader's refusal of
// a null noted in the context.
std::int64_t required_index(HierarchyBuildContext& context, std::optional<std::int64_t> index);

// How links and the document name a sheet symbol: its source object id, else its own id.
std::string_view symbol_key(const CompiledSheetSymbolRow& symbol);

// Links and unresolved entries exist only where nets are scoped by the sheet hierarchy.
bool is_hierarchical_scope(std::string_view mode);

// A copy of a text the document writes, charged.
DesignResult<std::string> hierarchy_string(HierarchyBuildContext& context, std::string_view text);
// The texts of a row, each copied as by hierarchy_string and charged in the order given.
template <std::size_t N>
DesignResult<std::array<std::string, N>> hierarchy_strings(HierarchyBuildContext& context,
                                                           const std::array<std::string_view, N>& texts) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    auto text = hierarchy_string(context, texts[i]);
    if (!text) return platform::forward_error(text);
    out[i] = std::move(*text);
  }
  return out;
}
// A plain charged copy, for keys and path parts that are not written themselves.
DesignResult<std::string> hierarchy_temporary_string(HierarchyBuildContext& context, std::string_view text);
// prefix + "_" + text, or the text alone for an empty prefix.
DesignResult<std::string> hierarchy_joined_string(HierarchyBuildContext& context, std::string_view prefix,
                                                  std::string_view text);
// prefix and the number, zero-padded to four digits (path-0001; five digits and more in full).
DesignResult<std::string> hierarchy_numbered_string(HierarchyBuildContext& context, std::string_view prefix,
                                                    std::uint64_t number);

// The distinct non-empty texts of the lists in first-seen order, each new one a cross reference.
DesignResult<std::vector<std::string>> unique_hierarchy_strings(
    HierarchyBuildContext& context, std::initializer_list<std::span<const std::string>> lists);
DesignResult<std::vector<std::string>> unique_hierarchy_strings_from_text(HierarchyBuildContext& context,
                                                                          std::string_view text);
// The distinct non-empty texts of given views, in order.
DesignResult<std::vector<std::string>> unique_hierarchy_strings_from_views(HierarchyBuildContext& context,
                                                                          std::span<const std::string_view> texts);
inline DesignResult<std::vector<std::string>> unique_hierarchy_strings_from_views(
    HierarchyBuildContext& context, std::initializer_list<std::string_view> texts) {
  return unique_hierarchy_strings_from_views(context, std::span<const std::string_view>(texts.begin(), texts.size()));
}

// Counts a row's compact text (and the comma before it) into the document's size, then appends it.
template <class Row>
DesignResult<void> push_hierarchy_row(HierarchyBuildContext& context, std::vector<Row>& rows, Row row,
                                      std::string_view resource);

// Whether a physical document is one of several instances of its sheet (a channel).
bool is_channel_instance(const HierarchyIndexes& indexes, const CompiledPhysicalDocumentRow& document);

// The physical documents in path order: by their logical document's ordinal, then their sort
// order, then their own ordinal, stable.
DesignResult<std::vector<const CompiledPhysicalDocumentRow*>> managed_hierarchy_path_order(
    const CompiledDesign& design, const HierarchyIndexes& indexes);

// The name with every character simply upper-cased, charged.
DesignResult<std::string> hierarchy_case_key(HierarchyBuildContext& context, std::string_view text);

// The texts joined by " > ", charged.
DesignResult<std::string> hierarchy_path_text(HierarchyBuildContext& context, const std::vector<std::string>& parts);

// The number of physical documents of each logical document.
DesignResult<std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>>> count_physical_instances(
    const CompiledDesign& design);

// The compact size of the document the record is written as, held to json_output_bytes.
DesignResult<std::uint64_t> measure_schematic_hierarchy(const json_output::SchematicHierarchy& document,
                                                        std::uint64_t limit);

// One more cross reference or candidate test, held to its ceiling.
DesignResult<void> charge_cross_reference(HierarchyBuildContext& context);
DesignResult<void> charge_name_resolution_test(HierarchyBuildContext& context);

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
