#pragma once

// The bundle of one review: the natural root prepared and its compilation rendered as the
// snapshot, the inventory and plan made, every destination proven before anything is written,
// the boards captured once, then compilation.json, one outcome per request row, README.md and,
// after the self-validation, the final manifest, each through the review publisher. Progress
// and the summary go to the caller's progress sink.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "design_review/documents/review_manifest.hpp"
#include "design_review/publication/review_publication.hpp"
#include "multiboard/system/preparation_observer.hpp"

namespace norvex::design_review {

// Where a review's progress goes: its own lines (each ending in a newline) and the boards'
// preparation when the input is a System. The tool writes both to standard error.
struct ReviewProgress {
  std::function<void(std::string_view)> line;
  multiboard::system::PreparationObserver* preparation = nullptr;
};

// What one review spent on holding the root compilation against the published snapshot: the
// check runs once per review, whatever the number of pages.
struct ReviewBundleStatistics {
  std::uint64_t owner_checks = 0;
  std::chrono::nanoseconds owner_check_time{0};
};

// Updates `manifest` and `published` as it goes, so that a failure leaves them describing what
// this run produced. `earlier` holds the files the manifest of an earlier bundle in the root
// listed (`publication::earlier_bundle_files`): once the bundle has validated itself, those of
// them that this run did not write again are removed, before the final manifest says the bundle
// is complete, so that a complete bundle holds no other review's pages. Where `made_from` is
// given, a complete bundle hands it what it was made from (the natural root and the boards)
// instead of letting it go: a caller about to end lets the system take it back.
ReviewResult<void> build_design_review_bundle(const std::filesystem::path& input,
                                              const publication::ReviewOutputRoot& root,
                                              documents::DesignReviewManifestC1& manifest,
                                              publication::ReviewPathSet& published,
                                              const publication::ReviewPathSet& earlier,
                                              const design::ContractLimits& limits,
                                              const ReviewProgress& progress,
                                              ReviewBundleStatistics* statistics = nullptr,
                                              std::shared_ptr<void>* made_from = nullptr);

// Removes what the earlier bundle held (`earlier`, as above: its listed artifacts, and its
// compilation and README) that this run has not written (`published`). A complete run does it
// before its last manifest; a run that fails or is interrupted does it before its failure
// manifest, so that no file of another review stays beside a manifest that does not list it.
ReviewResult<void> remove_earlier_bundle_files(const publication::ReviewOutputRoot& root,
                                               const publication::ReviewPathSet& earlier,
                                               const publication::ReviewPathSet& published);

// The console's lines on the schematic pages of `artifacts`: one per page the bundle lacks or
// draws approximately, naming its sheet (and the page of it, for a sheet placed more than once)
// and why; under a page drawn approximately one indented line per object, named as a reader of
// the page knows it, with its reason in words. A reader of the console knows what the bundle
// leaves out without opening the manifest, whose rows hold the same objects in the same order.
std::string page_outcome_lines(const std::vector<documents::ReviewArtifact>& artifacts);

}  // namespace norvex::design_review
