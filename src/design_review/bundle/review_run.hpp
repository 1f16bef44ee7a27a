#pragma once

// One review run, as the design command makes it: the limits checked, the bundle root prepared
// and proven the review's own, what an earlier bundle there listed read, a first manifest saying
// the bundle is under way published, interruptions recorded, the bundle built and, should that
// fail, what the earlier bundle held removed and a failure manifest published that ends with
// why. The caller only reads the end: whether it failed, whether a signal stopped it, and what
// a complete bundle was made from, for the caller to let go of when it chooses.

#include <filesystem>
#include <memory>
#include <optional>

#include "design/budgets.hpp"
#include "design_review/bundle/review_bundle.hpp"
#include "design_review/review_error.hpp"

namespace norvex::design_review {

// How a run ended: its failure, if any, and the signal recorded while it ran, if one was (the
// caller ends as that signal would, once it has told the outcome).
struct ReviewRunEnd {
  ReviewResult<void> result;
  std::optional<int> interruption;
  // What a complete bundle was made from, handed over rather than let go: a caller about to end
  // lets the system take it back with the process.
  std::shared_ptr<void> made_from;
};

// Reviews `input` (a SchDoc, PrjPcb or PrjMbd) into the bundle root `output`; progress and the
// summary go to `progress`. A failure before the first manifest leaves the root as it was (save
// for the folders made to reach it); after it, the root holds a manifest that lists what this run
// made and says why it is incomplete.
ReviewRunEnd run_design_review(const std::filesystem::path& input, const std::filesystem::path& output,
                               const ReviewProgress& progress, const design::ContractLimits& limits = {});

}  // namespace norvex::design_review
