#pragma once

// The bundle's self-validation: before a manifest is published it is held against the root
// compilation, the operation plan, the receipts of the graphics written, the captured boards and
// what is on disk. The first broken rule is the failure; nothing is written here. With no
// compilation it checks the bare initial manifest of a review that has not started.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "design_review/documents/review_manifest.hpp"
#include "design_review/graphics/graphics_artifacts.hpp"
#include "design_review/inventory/review_inventory.hpp"
#include "design_review/pcb_context/pcb_sources.hpp"
#include "design_review/plan/review_plan.hpp"
#include "design_review/publication/review_publication.hpp"

namespace norvex::design_review::validation {

// The case-folded paths one validation has seen; starts with the manifest's own name.
struct SeenPaths {
  publication::ReviewPathSet folded{std::string(publication::kManifestFile)};
};

// The artifact's scope names something of the compilation that fits its kind.
ReviewResult<void> check_artifact_scope(const documents::ReviewArtifact& scope,
                                        const design::CompilationC0& compilation,
                                        const inventory::DefinitionIndex& definitions, std::uint64_t max_hierarchy_levels,
                                        const ReviewOperationPlan* plan);

// A portable path this operation published, not aliasing another of the manifest, reached
// through real folders, a regular file.
ReviewResult<void> check_written_review_path(std::string_view relative, const publication::ReviewOutputRoot& root,
                                             const publication::ReviewPathSet& published, SeenPaths& seen);

ReviewResult<void> check_artifact_reason(std::string_view reason);

// Strict JSON whose value is exactly {"schema": the tagged schema, "document": {"Header": {...},
// "Objects": [objects...]}}.
ReviewResult<void> check_tagged_source_envelope(std::string_view bytes, const design::ContractLimits& limits);
// The same value check of a text that has already passed the strict check under the same limits.
ReviewResult<void> check_tagged_source_shape(std::string_view bytes);

struct ValidationInputs {
  const documents::DesignReviewManifestC1& manifest;
  const design::CompilationC0* compilation = nullptr;
  const publication::ReviewOutputRoot& root;
  const publication::ReviewPathSet& published;
  const design::ContractLimits& limits;
  const ReviewOperationPlan* plan = nullptr;
  std::span<const graphics::GraphicsReceipt> receipts;
  const pcb_context::CapturedPcbSources* pcb_sources = nullptr;
  // The source exports whose texts passed the envelope check under these same limits before they
  // were published, by file: bytes read back that their receipt names have that outcome already
  // and are not read through again; any other bytes are checked whole.
  const std::map<std::string, graphics::FileReceipt, std::less<>>* checked_sources = nullptr;
};

ReviewResult<void> validate_review_bundle(const ValidationInputs& inputs);

}  // namespace norvex::design_review::validation
