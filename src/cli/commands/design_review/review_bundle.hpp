#pragma once

// The bundle of one review: the natural root prepared and its compilation rendered as the
// snapshot, the inventory and plan made, every destination proven before anything is written,
// the boards captured once, then compilation.json, one outcome per request row, README.md and,
// after the self-validation, the final manifest, each through the review publisher. Progress
// and the summary go to standard error.

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "cli/commands/design_review/documents/review_manifest.hpp"
#include "cli/commands/design_review/publication/review_publication.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::cli::design_review {

// Writes a line to standard error; a line that cannot be written ends the program (status 101).
void write_review_progress(std::string_view text);

// What one review spent on holding the root compilation against the published snapshot: the
// check runs once per review, whatever the number of pages.
struct ReviewBundleStatistics {
  std::uint64_t owner_checks = 0;
  std::chrono::nanoseconds owner_check_time{0};
};

// Updates `manifest` and `published` as it goes, so that a failure leaves them describing what
// this run produced.
ReviewResult<void> build_design_review_bundle(const std::filesystem::path& input,
                                              const publication::ReviewOutputRoot& root,
                                              documents::DesignReviewManifestC0& manifest,
                                              publication::ReviewPathSet& published,
                                              const design::project::ContractLimits& limits,
                                              ReviewBundleStatistics* statistics = nullptr);

}  // namespace norvex::cli::design_review
