#include "design_review/bundle/review_run.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "core/unicode_text.hpp"
#include "design_review/documents/review_manifest.hpp"
#include "design_review/publication/review_publication.hpp"
#include "design_review/validation/review_validation.hpp"
#include "platform/interruption.hpp"

namespace norvex::design_review {

namespace pub = publication;

namespace {

ReviewRunEnd failed_before_start(ReviewError error) { return {std::unexpected(std::move(error)), std::nullopt}; }

// The failure manifest names what this run produced and ends with the failure; whether it can be
// published or not, the failure is what the run reports. What the earlier bundle held goes
// first, as a complete run removes it.
void publish_failure_manifest(const pub::ReviewOutputRoot& root, documents::DesignReviewManifestC1& manifest,
                              const pub::ReviewPathSet& earlier, const pub::ReviewPathSet& published,
                              const ReviewError& failure, std::uint64_t output_limit) {
  manifest.complete = false;
  manifest.issues.push_back(failure.text);
  if (auto removed = remove_earlier_bundle_files(root, earlier, published); !removed) {
    manifest.issues.push_back(removed.error().text);
  }
  if (auto text = documents::write_review_manifest(manifest, output_limit)) {
    (void)pub::check_owned_file_set(root, pub::kManifestFile, *text);
  }
}

}  // namespace

ReviewRunEnd run_design_review(const std::filesystem::path& input, const std::filesystem::path& output,
                               const ReviewProgress& progress, const design::ContractLimits& limits) {
  if (auto valid = design::validate_contract_limits(limits); !valid) {
    return failed_before_start(ReviewError::of(valid.error()));
  }
  auto root = pub::ReviewOutputRoot::prepare(output);
  if (!root) return failed_before_start(std::move(root.error()));
  for (std::string_view owned : {pub::kManifestFile, pub::kCompilationFile, pub::kReadmeFile}) {
    if (auto checked = pub::check_owned_regular_file(root->handle(), owned); !checked) {
      return failed_before_start(std::move(checked.error()));
    }
  }
  if (auto bundle = pub::check_bundle_root(*root); !bundle) return failed_before_start(std::move(bundle.error()));

  // What an earlier bundle here listed is read before this run's first manifest replaces it.
  const pub::ReviewPathSet earlier = pub::earlier_bundle_files(*root, limits.max_output_bytes);
  documents::DesignReviewManifestC1 manifest;
  manifest.input = core::utf8_lossy(input.native());
  pub::ReviewPathSet published;
  if (auto valid = validation::validate_review_bundle({manifest, nullptr, *root, published, limits}); !valid) {
    return failed_before_start(std::move(valid.error()));
  }
  auto initial = documents::write_review_manifest(manifest, limits.max_output_bytes);
  if (!initial) return failed_before_start(ReviewError::from_io(std::move(initial.error().io)));
  if (auto written = pub::publish_review_file(*root, pub::kManifestFile, *initial); !written) {
    return failed_before_start(std::move(written.error()));
  }

  // An interruption is recorded, so that the run stops at its next file and its manifest says
  // why, instead of leaving the first manifest to stand for a bundle never made.
  platform::record_interruptions();
  std::shared_ptr<void> made_from;
  auto built = build_design_review_bundle(input, *root, manifest, published, earlier, limits, progress, nullptr,
                                          &made_from);
  if (!built) publish_failure_manifest(*root, manifest, earlier, published, built.error(), limits.max_output_bytes);
  return {std::move(built), platform::interruption(), std::move(made_from)};
}

}  // namespace norvex::design_review
