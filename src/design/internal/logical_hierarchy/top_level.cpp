/*
 * Picks the document at the top of the design and lists the documents it does not reach. Parent
 * counts give the candidates, child counts and file stems choose among them, and a walk along the
 * uncut edges marks what the choice reaches. The counts and edges must come from the same cycle
 * check and use document indices. Each list gets its full room before it is filled, so a failed
 * reservation comes back as an error before any element is added.
 */
#include "design/internal/logical_hierarchy/top_level.hpp"

#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/logical_hierarchy/compiler.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::logical_hierarchy {
DesignResult<std::vector<std::uint64_t>> collect_top_level_candidates(
    const std::optional<std::string>& saved_top_level_identity, std::vector<LogicalDocument>& documents,
    const std::vector<std::uint64_t>& hierarchy_parent_counts, LogicalCounts& counts) {
  std::vector<std::uint64_t> candidates;
  if (auto room = reserve_items(candidates, documents.size(), kLogicalPhase, "top_level_candidates"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t d = 0; d < documents.size() && d < hierarchy_parent_counts.size(); ++d) {
    if (hierarchy_parent_counts[d] == 0) candidates.push_back(d);
  }
  if (saved_top_level_identity && !documents.empty()) {
    std::optional<std::uint64_t> match;
    bool several = false;
    for (std::uint64_t d = 0; d < documents.size(); ++d) {
      // Each comparison is charged, matching or not. With matches at positions 1 and 3 the search
      // stops after four charges.
      if (auto charged = counts.name_resolution_candidate_tests.charge(); !charged)
        return platform::forward_error(charged);
      if (!project::identities_equal(*saved_top_level_identity, documents[d].source_path)) continue;
      if (match) {
        // A second match makes the saved identity ambiguous, so it is dropped and the parentless
        // documents stay the candidates.
        several = true;
        break;
      }
      match = d;
    }
    // A single match replaces the whole list, even if that document has parents.
    if (match && !several) candidates.assign(1, *match);
  }
  // Flagged only once the list is final; otherwise parentless documents displaced by the saved
  // identity would keep the flag.
  for (const std::uint64_t d : candidates) documents[d].is_top_level_candidate = true;
  return candidates;
}

// Every candidate must be a valid position in both `documents` and `hierarchy_child_counts`.
DesignResult<std::optional<std::uint64_t>> choose_top_level_document(
    const std::vector<LogicalDocument>& documents, const std::vector<std::uint64_t>& candidates,
    const std::vector<std::uint64_t>& hierarchy_child_counts, LogicalCounts& counts) {
  // Having no candidate is a success with an empty value, not an error.
  if (candidates.empty()) return std::nullopt;
  std::uint64_t best = candidates.front();
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const std::uint64_t c = candidates[i];
    if (auto charged = counts.name_resolution_candidate_tests.charge(); !charged)
      return platform::forward_error(charged);
    // The stems matter only when the counts are equal. With counts 2, 5, 5 and stems "b",
    // "sheet10", "sheet2", the second candidate wins on count, then the third replaces it because
    // 2 sorts before 10.
    if (hierarchy_child_counts[c] != hierarchy_child_counts[best]) {
      if (hierarchy_child_counts[c] > hierarchy_child_counts[best]) best = c;
      continue;
    }
    auto stems = naming::compare_alpha_numeric(strip_schematic_extension(documents[c].file_name),
                                       strip_schematic_extension(documents[best].file_name));
    if (!stems) return platform::forward_error(stems);
    // The strict test keeps the earlier candidate when the stems compare equal.
    if (*stems < 0) best = c;
  }
  return best;
}

DesignResult<std::vector<std::string>> find_main_path_documents(std::optional<std::uint64_t> top_level_document,
                                                                const std::vector<LogicalDocument>& documents,
                                                                const std::vector<HierarchyEdge>& hierarchy_edges,
                                                                const std::vector<IndexRange>& hierarchy_edge_ranges,
                                                                LogicalCounts& counts) {
  const std::uint64_t document_count = documents.size();
  std::vector<std::uint8_t> reached;
  if (auto zeroed = assign_zeroed(reached, document_count, kLogicalPhase, "main_path_reached"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  std::vector<std::uint64_t> pending;
  if (auto room = reserve_items(pending, document_count, kLogicalPhase, "main_path_pending"); !room) {
    return platform::forward_error(room);
  }
  // An index outside the documents is treated here like no top-level document: nothing is marked
  // and every id is listed.
  if (top_level_document && *top_level_document < document_count) {
    reached[*top_level_document] = 1;
    pending.push_back(*top_level_document);
    while (!pending.empty()) {
      const std::uint64_t x = pending.back();
      pending.pop_back();
      if (x >= hierarchy_edge_ranges.size()) continue;
      for (std::uint64_t e = hierarchy_edge_ranges[x].first; e < hierarchy_edge_ranges[x].end; ++e) {
        const HierarchyEdge& edge = hierarchy_edges[e];
        // Cut edges are not followed, so a document linked only through one stays off the main
        // path.
        if (edge.cyclic || edge.child_document >= document_count || reached[edge.child_document]) continue;
        // Marked when pushed, not when popped, so each document enters `pending` at most once.
        // This ends the walk, and the room reserved for one entry per document is enough even if
        // several parents share a child.
        reached[edge.child_document] = 1;
        pending.push_back(edge.child_document);
      }
    }
  }
  // Counted first so that the id list reserves exactly as many places as it will fill.
  std::uint64_t unreached = 0;
  for (const auto flag : reached) unreached += flag == 0;
  std::vector<std::string> ids;
  if (auto room = reserve_items(ids, unreached, kLogicalPhase, "no_main_path_document_ids"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t d = 0; d < document_count; ++d) {
    if (reached[d]) continue;
    // The ids are owned copies, each charged to the generated-string total; a refused charge ends
    // the step without a partial list.
    auto id = copy_charged_text(counts.generated_string_bytes, documents[d].logical_document_id,
                                counts.text("no_main_path_document_id"));
    if (!id) return platform::forward_error(id);
    ids.push_back(std::move(*id));
  }
  return ids;
}

DesignResult<std::string> top_level_document_id(LogicalCounts& counts, const std::vector<LogicalDocument>& documents,
                                                std::uint64_t top_level_document) {
  // Unlike the walk above, an index out of range is an error here, since there is no id to copy.
  if (top_level_document >= documents.size()) {
    return std::unexpected(invariant_failed(kLogicalPhase, "top-level document is not a logical document"));
  }
  return copy_charged_text(counts.generated_string_bytes, documents[top_level_document].logical_document_id,
                           counts.text("top_level_document_id"));
}

DesignResult<std::vector<ManagedHierarchyEdge>> build_managed_hierarchy_edges(std::uint64_t edge_count) {
  std::vector<ManagedHierarchyEdge> edges;
  if (auto room = reserve_items(edges, edge_count, kLogicalPhase, "managed_hierarchy_edges"); !room) {
    return platform::forward_error(room);
  }
  // The size is still 0 here; the caller appends the edges itself.
  return edges;
}

}  // namespace norvex::design::internal::logical_hierarchy
