#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "cli/commands/commands.hpp"
#include "cli/commands/design_review/review_arguments.hpp"
#include "cli/console.hpp"
#include "cli/preparation_progress.hpp"
#include "cli/project_discovery.hpp"
#include "core/unicode_text.hpp"
#include "design_review/bundle/review_bundle.hpp"
#include "design_review/documents/review_manifest.hpp"
#include "design_review/natural_root.hpp"
#include "design_review/publication/review_publication.hpp"
#include "design_review/validation/review_validation.hpp"
#include "platform/interruption.hpp"

namespace norvex::cli {

namespace {

namespace dr = design_review;
namespace pub = design_review::publication;
namespace fs = std::filesystem;

int review_failed(const dr::ReviewError& error) {
  dr::write_review_progress(fmt::format("Design review failed: {}\n", error.text));
  return 1;
}

// Shown relative to the current folder when it lies below it.
std::string shown_relative(const fs::path& found, const fs::path& current) {
  const std::string& text = found.native();
  const std::string& prefix = current.native();
  if (!prefix.empty() && text.starts_with(prefix) && text.size() > prefix.size()) {
    const std::size_t start = prefix.back() == '/' ? prefix.size() : (text[prefix.size()] == '/' ? prefix.size() + 1 : 0);
    if (start != 0) return core::utf8_lossy(std::string_view(text).substr(start));
  }
  return core::utf8_lossy(text);
}

}  // namespace

int run_design_review_command(const ArgumentList& args) {
  if (dr::asks_for_review_help(args)) return print_to_stdout(dr::kReviewUsage);
  auto parsed = dr::parse_review_arguments(args);
  if (!parsed) {
    dr::write_review_progress(fmt::format("{}\n{}\n", parsed.error(), dr::kReviewUsage));
    return 2;
  }
  fs::path input;
  if (parsed->input) {
    input = *parsed->input;
  } else {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error) {
      dr::write_review_progress(fmt::format("Review input discovery failed: {}\n", error.message()));
      return 2;
    }
    auto found = discover_project_file(current);
    if (!found) {
      dr::write_review_progress(fmt::format("Review input discovery failed: {}\n", found.error()));
      return 2;
    }
    dr::write_review_progress(fmt::format("Auto-detected project: {}\n", shown_relative(*found, current)));
    input = std::move(*found);
  }
  if (!dr::is_review_input(input)) {
    dr::write_review_progress(fmt::format("Review input must be a .SchDoc, .PrjPcb or .PrjMbd\n{}\n", dr::kReviewUsage));
    return 2;
  }

  const design::ContractLimits limits;
  if (auto valid = design::validate_contract_limits(limits); !valid) {
    return review_failed(dr::ReviewError::of(valid.error()));
  }
  auto root = pub::ReviewOutputRoot::prepare(parsed->output);
  if (!root) return review_failed(root.error());
  for (std::string_view owned : {pub::kManifestFile, pub::kCompilationFile, pub::kReadmeFile}) {
    if (auto checked = pub::check_owned_regular_file(root->handle(), owned); !checked) return review_failed(checked.error());
  }
  if (auto bundle = pub::check_bundle_root(*root); !bundle) {
    return review_failed(bundle.error());
  }

  // What an earlier bundle here listed is read before this run's first manifest replaces it.
  const pub::ReviewPathSet earlier = pub::earlier_bundle_files(*root, limits.max_output_bytes);
  dr::documents::DesignReviewManifestC1 manifest;
  manifest.input = core::utf8_lossy(input.native());
  pub::ReviewPathSet published;
  if (auto valid = dr::validation::validate_review_bundle({manifest, nullptr, *root, published, limits}); !valid) {
    return review_failed(valid.error());
  }
  auto initial = dr::documents::write_review_manifest(manifest, limits.max_output_bytes);
  if (!initial) return review_failed(dr::ReviewError::from_io(std::move(initial.error().io)));
  if (auto written = pub::publish_review_file(*root, pub::kManifestFile, *initial); !written) {
    return review_failed(written.error());
  }

  // An interruption is recorded, so that the run stops at its next file and its manifest says
  // why, instead of leaving the first manifest to stand for a bundle never made.
  platform::record_interruptions();
  ConsolePreparationObserver preparation(ProgressWriteFailure::EndsProgram);
  auto built = dr::build_design_review_bundle(input, *root, manifest, published, earlier, limits,
                                              {dr::write_review_progress, &preparation});
  if (built) {
    if (auto signal = platform::interruption()) platform::end_as_interrupted(*signal);
    return 0;
  }
  // The failure manifest names what this run produced and ends with the failure; whether it
  // can be published or not, the failure is what the run reports. What the earlier bundle held
  // goes first, as a complete run removes it.
  manifest.complete = false;
  manifest.issues.push_back(built.error().text);
  if (auto removed = dr::remove_earlier_bundle_files(*root, earlier, published); !removed) {
    manifest.issues.push_back(removed.error().text);
  }
  if (auto text = dr::documents::write_review_manifest(manifest, limits.max_output_bytes)) {
    (void)pub::check_owned_file_set(*root, pub::kManifestFile, *text);
  }
  const int status = review_failed(built.error());
  if (auto signal = platform::interruption()) platform::end_as_interrupted(*signal);
  return status;
}

}  // namespace norvex::cli
