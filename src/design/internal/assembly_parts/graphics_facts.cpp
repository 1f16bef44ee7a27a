/*
 * Derives numbering and device sheet facts for each physical page, and joins two diagnostic lists
 * under a count and a byte limit. The page facts come from following an occurrence to its physical
 * document, its logical owner and its room details; indexes are checked before use, and a mismatch
 * is an invariant failure. The diagnostics are measured in full before either list is changed.
 */
#include "design/internal/assembly_parts/graphics_facts.hpp"

#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {
constexpr std::string_view kFactsPhase = "compiler_assembly";

}  // namespace

DesignResult<PreparedPageGraphicsMap> collect_physical_graphics_facts(
    const logical_hierarchy::LogicalHierarchy& logical, const physical_hierarchy::PhysicalHierarchy& physical,
    bool auto_sheet_numbering, bool allow_device_sheet_editing) {
  PreparedPageGraphicsMap facts;
  const auto& documents = physical.rows.documents;
  for (const physical_hierarchy::PhysicalOccurrenceRow& occurrence : physical.occurrences) {
    // The ordinal serves as the position in the document rows, so it is bounded before the row is
    // read.
    if (occurrence.ordinal >= documents.size()) {
      return std::unexpected(compiler_assembly_invariant("physical graphics occurrence unavailable"));
    }
    const physical_hierarchy::PhysicalDocument& document = documents[occurrence.ordinal];
    // The bound is tested first, so the id is compared only for an owner that exists. The
    // comparison catches an occurrence paired with the page of another logical document.
    if (occurrence.logical_document >= logical.documents.size() ||
        logical.documents[occurrence.logical_document].logical_document_id != document.logical_document_id) {
      return std::unexpected(compiler_assembly_invariant("physical graphics logical owner differs"));
    }
    if (occurrence.logical_document >= physical.document_rooms.size() ||
        occurrence.path_index >= physical.document_rooms[occurrence.logical_document].size()) {
      return std::unexpected(compiler_assembly_invariant("physical graphics room facts unavailable"));
    }
    const logical_hierarchy::LogicalDocument& owner = logical.documents[occurrence.logical_document];
    const std::string& number = physical.document_rooms[occurrence.logical_document][occurrence.path_index].sheet_number;
    PreparedPageGraphics page;
    // An empty room number means the page has none, and the optional stays unset.
    if (!number.empty()) page.sheet_number = number;
    // A document without a numbering position is not marked. A device sheet also needs editing to
    // be allowed, while a plain sheet does not.
    page.page_mark = auto_sheet_numbering && owner.numbering_position.has_value() &&
                     (owner.is_device_sheet ? allow_device_sheet_editing : true);
    page.document_mark = owner.is_device_sheet;
    // If two occurrences lead to the same document id, the later one replaces the entry.
    if (!platform::try_allocating([&] {
      facts.insert_or_assign(document.id, std::move(page));
    })) {
      return std::unexpected(allocation_failed(kFactsPhase, "prepared_page_graphics", 1));
    }
  }
  return facts;
}

DesignResult<void> collect_compile_diagnostics(std::vector<DesignDiagnostic>& design,
                                               std::vector<DesignDiagnostic>& graph, std::uint64_t diagnostics_limit,
                                               std::uint64_t bytes_limit) {
  const std::uint64_t count = design.size() + graph.size();
  if (count > diagnostics_limit) {
    return std::unexpected(limit_exceeded(kFactsPhase, "diagnostics", count, diagnostics_limit));
  }
  std::uint64_t bytes = 0;
  for (const std::vector<DesignDiagnostic>* list : {&design, &graph}) {
    for (const DesignDiagnostic& diagnostic : *list) {
      auto total = add_diagnostic_bytes(bytes, diagnostic);
      if (!total) return platform::forward_error(total);
      bytes = *total;
    }
  }
  if (bytes > bytes_limit) return std::unexpected(limit_exceeded(kFactsPhase, "diagnostic_bytes", bytes, bytes_limit));
  if (graph.empty()) return {};
  // The room is made before the first move, so the loop below does not reallocate and cannot stop
  // with the lists half joined.
  if (auto room = reserve_more(design, graph.size(), kFactsPhase, "compiled_graph_diagnostics"); !room) return room;
  for (DesignDiagnostic& diagnostic : graph) design.push_back(std::move(diagnostic));
  graph.clear();
  return {};
}

}  // namespace norvex::design::internal::assembly_parts
