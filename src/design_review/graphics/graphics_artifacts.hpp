#pragma once

// The three files of one drawn page (SVG, Paint IR and paint bindings): the bindings checked
// against the page and the exact Paint IR bytes, the files published, and a receipt of what was
// written (each file's length and digest) that the bundle's self-validation holds against the
// files on disk. A page that fails on its own (refused, undecodable, over a budget) is recorded
// as unavailable, not written.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design_review/documents/review_manifest.hpp"
#include "design_review/plan/review_plan.hpp"
#include "design_review/publication/review_publication.hpp"
#include "design_review/review_graphics_error.hpp"
#include "prepared_graphics/page_graphics.hpp"

namespace norvex::design_review::graphics {

struct FileReceipt {
  std::string sha256;
  std::uint64_t bytes = 0;
  bool operator==(const FileReceipt&) const = default;
};

// The receipt of these bytes, and whether a receipt names exactly these bytes (the length
// compared first, so that bytes of another length are not hashed).
FileReceipt file_receipt_of(std::string_view bytes);
bool receipt_names(const FileReceipt& receipt, std::string_view bytes);

// The receipt of a published file as it now lies on disk, digested as it is read and never held
// whole; `exceeded` instead when it is longer than `limit`.
struct PublishedReceipt {
  FileReceipt receipt;
  bool exceeded = false;
};
ReviewResult<PublishedReceipt> published_file_receipt(const publication::ReviewOutputRoot& root,
                                                      std::string_view relative, std::uint64_t limit);

// The receipts of published files as they now lie on disk, taken side by side on the worker
// pool, then handed out by path as each check comes to it: what a check is handed is what it
// would have read itself, only digested earlier. A path not taken under that limit is read when
// it is asked for.
class PublishedReceipts {
 public:
  PublishedReceipts() = default;
  // Each path with the length its receipt names, which is what its turn on the pool is judged by.
  static PublishedReceipts take(const publication::ReviewOutputRoot& root,
                                std::vector<std::pair<std::string, std::uint64_t>> files, std::uint64_t limit);
  ReviewResult<PublishedReceipt> of(const publication::ReviewOutputRoot& root, std::string_view relative,
                                    std::uint64_t limit) const;

 private:
  std::uint64_t limit_ = 0;
  std::map<std::string, ReviewResult<PublishedReceipt>, std::less<>> taken_;
};

struct GraphicsReceipt {
  GraphicsRequest request;
  std::optional<std::vector<FileReceipt>> files;  // SVG, Paint IR, bindings; only when written
  documents::ReviewArtifact artifact;
  // The limits under which the Paint IR and bindings bytes these receipts name passed
  // read_checked_paint_bindings before they were published. Bytes read back with the same
  // digests under the same limits have that outcome already and are not read through again.
  std::optional<design::ContractLimits> texts_checked_under;
};

// A published file that a receipt's check takes by its digest alone, with the receipt it must match.
struct DigestedFile {
  const std::string* path;
  const FileReceipt* expected;
};
// The files of a receipt whose texts passed the read-back under `limits` before publication, in the
// order its check meets them (Paint IR, bindings, SVG); none for any other receipt, whose files
// are read through again.
std::optional<std::array<DigestedFile, 3>> files_checked_by_digest(const GraphicsReceipt& receipt,
                                                                   const design::ContractLimits& limits);

inline constexpr std::string_view kBindingsContradict =
    "Graphics bindings contradict their exact occurrence/document/physical page or paint bytes";

// Both texts strict JSON, the bindings read whole, and their scope and digest those of the page.
ReviewResult<void> read_checked_paint_bindings(std::string_view paint_ir, std::string_view bindings,
                                               const GraphicsRequest& request,
                                               const design::ContractLimits& limits);

using PreparedPage =
    ReviewGraphicsResult<prepared_graphics::PreparedSchematicGraphics>;

ReviewResult<GraphicsReceipt> write_graphics_artifacts(PreparedPage prepared, const GraphicsRequest& request,
                                                       const publication::ReviewOutputRoot& root,
                                                       const publication::ReviewPathSet& destinations,
                                                       publication::ReviewPathSet& published,
                                                       const design::ContractLimits& limits);

// The same in two steps, for a page made away from its turn: its files checked, receipted and
// staged in their order now, up to the first that fails; placed in its turn, each path added to
// `published` as it is placed, then that failure, if any, returned. The page's texts are let go
// once staged.
struct StagedGraphics {
  GraphicsReceipt receipt;  // the page's outcome, written once every file is placed
  std::vector<std::pair<const std::string*, publication::StagedReviewFile>> files;
  std::optional<ReviewError> failure;
  std::vector<documents::ApproximatedObjectRow> approximated;
};
ReviewResult<StagedGraphics> stage_graphics_artifacts(PreparedPage prepared, const GraphicsRequest& request,
                                                      const publication::ReviewOutputRoot& root,
                                                      const publication::ReviewPathSet& destinations,
                                                      const design::ContractLimits& limits);
ReviewResult<GraphicsReceipt> place_graphics_artifacts(StagedGraphics staged, const GraphicsRequest& request,
                                                       publication::ReviewPathSet& published);

// The manifest's artifact against its receipt, then each written file on disk against the
// receipt's length and digest (Paint IR, bindings, SVG), the pair read back once more.
ReviewResult<void> check_graphics_receipts(const GraphicsReceipt& receipt, const GraphicsRequest& request,
                                           const documents::ReviewArtifact& artifact,
                                           const publication::ReviewOutputRoot& root,
                                           const design::ContractLimits& limits,
                                           const PublishedReceipts& on_disk = {});

}  // namespace norvex::design_review::graphics
