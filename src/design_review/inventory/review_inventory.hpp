#pragma once

// The ordered list of what a review bundle should hold, derived from the root compilation
// alone: per Design definition its schematic source documents (a source-document and a notes
// row each) and its board documents (source, routing-context and board-graphics rows), then one
// schematic-graphics row per realized page of every occurrence, in preorder. Every row starts
// unavailable with the reason why nothing is produced for it yet. The occurrence walk is bounded
// before any row is emitted: a definition's totals are counted once and reused for each further
// placement.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design_review/documents/review_manifest.hpp"
#include "design_review/review_error.hpp"

namespace norvex::design_review::inventory {

using design::CompilationDefinition;
using documents::ReviewArtifact;
using documents::ReviewArtifactKind;

inline constexpr std::string_view kSchematicSourceReason = "Owned schematic source-document export is not yet supported.";
inline constexpr std::string_view kBoardSourceReason = "Owned PCB source and placement context export is not yet supported.";
inline constexpr std::string_view kGraphicsReason =
    "Prepared schematic Paint IR and bindings production is not yet supported.";
inline constexpr std::string_view kSystemDrawingIssue =
    "System drawing inventory is not yet exposed by the retained public API; System schematic and assembly graphics "
    "are not included.";

struct ReviewInventory {
  std::vector<ReviewArtifact> rows;
  std::vector<std::string> issues;
};

struct OccurrenceTotals {
  std::uint64_t occurrences = 0;
  std::uint64_t page_outcomes = 0;
};

// Definitions by id, and each definition's instances and realized pages by id, built once per
// compilation: the first of each id, as a scan in order finds it, without a scan per lookup.
class DefinitionIndex {
 public:
  explicit DefinitionIndex(const design::CompilationC0& compilation);
  // The definition, or "Review definition is unresolved: {id}".
  ReviewResult<const CompilationDefinition*> find(std::string_view id) const;
  const design::CompilationInstance* find_instance(const CompilationDefinition& definition,
                                                                std::string_view id) const;
  // None also when the definition has no schematic.
  const design::SchematicPage* find_page(const CompilationDefinition& definition,
                                                      std::string_view id) const;
  // schematic_source_document_paths and board_document_paths of an indexed definition, made once.
  const std::set<std::string, std::less<>>& schematic_documents(const CompilationDefinition& definition) const;
  const std::set<std::string, std::less<>>& board_documents(const CompilationDefinition& definition) const;

 private:
  struct Documents {
    std::set<std::string, std::less<>> schematic;
    std::set<std::string, std::less<>> boards;
  };
  std::map<const CompilationDefinition*, Documents> documents_;
  using Key = std::pair<const CompilationDefinition*, std::string_view>;
  std::vector<std::pair<std::string_view, const CompilationDefinition*>> sorted_;
  std::map<Key, const design::CompilationInstance*> instances_;
  std::map<Key, const design::SchematicPage*> pages_;
};

// The source document paths of a definition's realized pages, and its boards' document paths:
// ordered, each once.
std::set<std::string, std::less<>> schematic_source_document_paths(const CompilationDefinition& definition);
std::set<std::string, std::less<>> board_document_paths(const CompilationDefinition& definition);

// The entry path of the root's Design source or the project path of its System source.
ReviewResult<std::string> root_source_entry_path(const design::CompilationC0& compilation,
                                                 const DefinitionIndex& definitions);

ReviewResult<OccurrenceTotals> expand_review_occurrences(const design::CompilationC0& compilation,
                                                         const DefinitionIndex& definitions,
                                                         const design::ContractLimits& limits);

ReviewResult<ReviewInventory> plan_review_inventory(const design::CompilationC0& compilation,
                                                    const DefinitionIndex& definitions,
                                                    const design::ContractLimits& limits);

ReviewArtifact unavailable_row(ReviewArtifactKind kind, std::string_view definition_ref,
                               std::optional<std::vector<std::string>> instance_path,
                               std::optional<std::string> realized_page_ref, std::optional<std::string> document_path,
                               std::string_view reason);

}  // namespace norvex::design_review::inventory
