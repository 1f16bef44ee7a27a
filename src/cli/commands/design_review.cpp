/*
 * Turns the arguments of a design review into one run of it and an exit status. Help is answered
 * first, then the input is taken from the arguments or discovered from the current folder, checked
 * for its kind and handed to the review with a preparation observer. Bad arguments, a failed
 * discovery or an input of the wrong kind return 2, and a review that fails returns 1.
 */
#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/commands/commands.hpp"
#include "cli/commands/design_review/review_arguments.hpp"
#include "cli/console.hpp"
#include "cli/preparation_progress.hpp"
#include "cli/project_discovery.hpp"
#include "core/unicode_text.hpp"
#include "design_review/bundle/review_run.hpp"
#include "design_review/natural_root.hpp"
#include "platform/interruption.hpp"

namespace norvex::cli {

namespace {

namespace dr = design_review;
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
    // With current "/work", "/work/a/B.PrjPcb" has '/' at index 5, so start is 6 and "a/B.PrjPcb"
    // is shown. "/workshop/B.PrjPcb" shares the prefix but has 's' there: start stays 0 and the
    // whole path is shown. A prefix that already ends in '/', as the root does, needs no separator
    // skipped.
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
    // Must come before the move below, which gives up the path that is shown here.
    dr::write_review_progress(fmt::format("Auto-detected project: {}\n", shown_relative(*found, current)));
    input = std::move(*found);
  }
  if (!dr::is_review_input(input)) {
    dr::write_review_progress(fmt::format("Review input must be a .SchDoc, .PrjPcb or .PrjMbd\n{}\n", dr::kReviewUsage));
    return 2;
  }

  ConsolePreparationObserver preparation(ProgressWriteFailure::EndsProgram);
  dr::ReviewRunEnd end = dr::run_design_review(input, parsed->output, {dr::write_review_progress, &preparation});
  // What the review was made from goes with the process, as the program's own objects do, rather
  // than being freed first; the next review run in the same process lets the last one go.
  static std::shared_ptr<void> made_from;
  made_from = std::move(end.made_from);
  // The failure is written before an interruption ends the process, so an interrupted review still
  // tells why it stopped.
  const int status = end.result ? 0 : review_failed(end.result.error());
  if (end.interruption) platform::end_as_interrupted(*end.interruption);
  return status;
}

}  // namespace norvex::cli
