#pragma once

// The rows of a review's plan, served: each row made into its product away from the order of the
// rows (notes, source exports and pages side by side on the program's worker pool, the pages
// started first, held to the memory the rows' sources suggest), its files staged as it is made,
// and published in row order, each staged file placed in its turn (the PCB contexts and the
// rows only listed, in their turn), the snapshot's file before them all. What is published, the
// manifest's rows, the progress lines and the first failure are those of the rows served one by
// one after the snapshot's file; the root compilation is held against the snapshot once, before
// the first page is drawn.

#include <map>
#include <string>
#include <vector>

#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design_review/bundle/review_bundle.hpp"
#include "design_review/documents/review_manifest.hpp"
#include "design_review/graphics/graphics_artifacts.hpp"
#include "design_review/graphics/sheet_pictures.hpp"
#include "design_review/inventory/review_inventory.hpp"
#include "design_review/natural_root.hpp"
#include "design_review/pcb_context/pcb_sources.hpp"
#include "design_review/plan/review_plan.hpp"
#include "design_review/publication/review_publication.hpp"

namespace norvex::design_review {

// What serving the rows reads.
struct ReviewRowsContext {
  NaturalRoot& natural_root;
  const design::CompilationC0& snapshot;
  const inventory::DefinitionIndex& definitions;
  const ReviewOperationPlan& plan;
  const publication::ReviewOutputRoot& root;
  const publication::ReviewPathSet& destinations;
  const pcb_context::CapturedPcbSources& boards;
  const design::ContractLimits& limits;
  const ReviewProgress& progress;
  // The pictures the run decodes ahead of the pages, into its one cache: a picture shown on
  // several pages is decoded and encoded once for the whole bundle.
  graphics::SheetPictures& pictures;
  ReviewBundleStatistics* statistics = nullptr;
  // The snapshot's text, to be written as compilation.json before any row is published: written
  // while the first pages are drawn rather than before them, and let go once written. None when
  // it is written already.
  std::string* snapshot_text = nullptr;
  // The Design's compilation whose text, at the length its validation proved and within the
  // output ceiling with its newline, is written into `snapshot_text` then, beside the first
  // pages; none when the text is there already.
  const design::ValidatedCompilation* snapshot_written_later = nullptr;
};

// What the bundle's self-validation holds the published pages and source exports to.
struct PublishedRows {
  std::vector<graphics::GraphicsReceipt> receipts;
  std::map<std::string, graphics::FileReceipt, std::less<>> checked_sources;
};

// Serves every row of the plan, adding each row's outcome to `manifest` and each file it
// publishes to `published` as it goes, so that a failure leaves them describing what was
// published before it.
ReviewResult<void> publish_review_rows(const ReviewRowsContext& context, documents::DesignReviewManifestC1& manifest,
                                       publication::ReviewPathSet& published, PublishedRows& rows);

}  // namespace norvex::design_review
