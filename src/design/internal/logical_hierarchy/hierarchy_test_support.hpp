/*
 * Turns short specs into the records the logical steps take, then runs those steps and keeps the
 * intermediate results beside the finished hierarchy. The documents, their keys and their symbol
 * lists are three parallel lists tied together by position, so one helper builds each of them with
 * exactly one element per document. Each step reads what the steps before it left in the
 * BuiltHierarchy, including the counters they share.
 */
#pragma once

// Small hierarchies described in code, for the tests and the benchmarks: documents with their
// sheet symbols go through the logical hierarchy steps in the order the hierarchy extraction
// runs them, so that the physical hierarchy can be built from the result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/logical_hierarchy/sheet_symbol_extract.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/compiler.hpp"
#include "design/internal/logical_hierarchy/cycle.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/logical_hierarchy/top_level.hpp"
#include "design/source_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::logical_hierarchy::testing {

// One sheet symbol of a spec. A masked symbol is still handed to the compile, which has to leave
// it out itself.
struct SymbolSpec {
  std::string designator;
  std::string child_filename;
  std::string source_object_id;
  bool masked = false;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int32_t index_in_sheet = 0;
};

// One document of a spec. Its place in the list becomes its ordinal, and the default id contains
// that place, so two specs with the same file name still get different ids.
struct DocumentSpec {
  std::string file_name;
  std::vector<SymbolSpec> symbols;
  std::string id;           // empty: "logical:<index>:<file name>"
  std::string source_path;  // empty: "P:/proj/<file name>"
  std::optional<std::uint64_t> numbering_position;
  std::optional<std::string> sheet_number;
  std::optional<std::string> document_number;
  std::optional<std::string> preserved_device_sheet_number;
  bool takes_sheet_number = true;
  bool is_device_sheet = false;
};

// Everything a run produces. The table, graph and candidates are kept so that a test can look at
// the steps between the specs and the hierarchy.
struct BuiltHierarchy {
  LogicalHierarchy hierarchy;
  LogicalSymbolTable table;
  HierarchyGraph graph;
  std::vector<std::uint64_t> candidates;
  std::optional<std::uint64_t> top_level_document;
  std::vector<DesignDiagnostic> diagnostics;
  LogicalCounts counts;
};

// The symbol id lists, the candidate flag and the component count keep their defaults here. For
// example, the second spec with file name "a.SchDoc" and no id or path gets "logical:1:a.SchDoc"
// and "P:/proj/a.SchDoc".
inline std::vector<LogicalDocument> make_documents(const std::vector<DocumentSpec>& specs) {
  std::vector<LogicalDocument> documents;
  for (std::size_t d = 0; d < specs.size(); ++d) {
    const DocumentSpec& spec = specs[d];
    LogicalDocument document;
    document.logical_document_id = spec.id.empty() ? "logical:" + std::to_string(d) + ":" + spec.file_name : spec.id;
    document.source_path = spec.source_path.empty() ? "P:/proj/" + spec.file_name : spec.source_path;
    document.file_name = spec.file_name;
    document.numbering_position = spec.numbering_position;
    document.ordinal = d;
    document.sheet_number = spec.sheet_number;
    document.document_number = spec.document_number;
    document.preserved_device_sheet_number = spec.preserved_device_sheet_number;
    document.takes_sheet_number = spec.takes_sheet_number;
    document.is_device_sheet = spec.is_device_sheet;
    documents.push_back(std::move(document));
  }
  return documents;
}

// Keys are made from the finished documents, so the default paths filled in by make_documents are
// covered too. The UINT64_MAX limits leave no length ceiling that a test's text could pass.
inline std::vector<LogicalDocumentKeys> make_keys(const std::vector<LogicalDocument>& documents) {
  std::vector<LogicalDocumentKeys> keys;
  for (const auto& document : documents) {
    keys.push_back({*lowercase_with_limit(document.source_path, "logical_hierarchy", "source_path_key", UINT64_MAX),
                    *naming::make_name_key(document.file_name, UINT64_MAX, "file_name_key"),
                    *naming::make_name_key(strip_schematic_extension(document.file_name), UINT64_MAX, "file_stem_key")});
  }
  return keys;
}

inline std::vector<std::vector<SheetSymbolExtract>> make_extracts(
    const std::vector<DocumentSpec>& specs) {
  std::vector<std::vector<SheetSymbolExtract>> extracts;
  for (const auto& spec : specs) {
    // A document without symbols still gets its empty list; skipping it would shift the lists of
    // the documents after it.
    auto& list = extracts.emplace_back();
    for (const auto& symbol : spec.symbols) {
      // The spec has one id per symbol, so it serves as both object id and occurrence id. The
      // entry count is 0 throughout, which leaves only x and y to tell positions apart.
      list.push_back({symbol.source_object_id, symbol.source_object_id, symbol.designator, symbol.child_filename,
                      SheetSymbolPosition{0, symbol.x, symbol.y}, symbol.index_in_sheet, symbol.masked});
    }
  }
  return extracts;
}

// Runs the logical steps on the documents; the first error is returned.
inline DesignResult<BuiltHierarchy> build_logical(const std::vector<DocumentSpec>& specs,
                                                  const project::DesignLimits& limits = {},
                                                  const std::optional<std::string>& saved_top_level = std::nullopt) {
  BuiltHierarchy built;
  // The counters get their ceilings on construction, so the whole object is replaced before the
  // first step charges anything.
  built.counts = LogicalCounts(limits);
  auto& hierarchy = built.hierarchy;
  hierarchy.documents = make_documents(specs);
  const auto keys = make_keys(hierarchy.documents);
  const auto extracts = make_extracts(specs);
  auto table = compile_logical_hierarchy(extracts, hierarchy.documents, keys, built.counts);
  if (!table) return platform::forward_error(table);
  built.table = std::move(*table);
  auto graph = check_sheet_symbol_cycles(hierarchy.documents, built.table, built.diagnostics, built.counts);
  if (!graph) return platform::forward_error(graph);
  built.graph = std::move(*graph);
  // The parent counts have to come from the cycle check. If two documents name each other, both
  // have a parent until one edge is cut, and neither would be a candidate.
  auto candidates = collect_top_level_candidates(saved_top_level, hierarchy.documents,
                                                 built.graph.hierarchy_parent_counts, built.counts);
  if (!candidates) return platform::forward_error(candidates);
  built.candidates = std::move(*candidates);
  auto top = choose_top_level_document(hierarchy.documents, built.candidates, built.graph.hierarchy_child_counts,
                                       built.counts);
  if (!top) return platform::forward_error(top);
  built.top_level_document = *top;
  // Without a top-level document this still runs, and then lists every document as off the main
  // path.
  auto off_path = find_main_path_documents(*top, hierarchy.documents, built.graph.hierarchy_edges,
                                           built.graph.hierarchy_edge_ranges, built.counts);
  if (!off_path) return platform::forward_error(off_path);
  hierarchy.no_main_path_document_ids = std::move(*off_path);
  if (*top) {
    // The outer star opens the result, the inner one the optional document index.
    auto id = top_level_document_id(built.counts, hierarchy.documents, **top);
    if (!id) return platform::forward_error(id);
    hierarchy.top_level_document_id = std::move(*id);
  }
  auto edges = build_managed_hierarchy_edges(built.graph.hierarchy_edges.size());
  if (!edges) return platform::forward_error(edges);
  hierarchy.managed_edges = std::move(*edges);
  hierarchy.managed_edges.insert(hierarchy.managed_edges.end(), built.graph.hierarchy_edges.begin(),
                                 built.graph.hierarchy_edges.end());
  // Copied rather than moved, because the table stays readable in the result, and taken after the
  // last step that is given the table.
  hierarchy.sheet_symbols = built.table.logical_sheet_symbols;
  // Read at the end, since the off-path ids and the top-level id are charged to this counter too.
  hierarchy.generated_string_bytes = built.counts.generated_string_bytes.used;
  return built;
}

}  // namespace norvex::design::internal::logical_hierarchy::testing
