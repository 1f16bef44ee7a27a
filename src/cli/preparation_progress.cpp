/*
 * Turns the events of a preparation into single lines on standard error. Each observer callback
 * packs its arguments into one alternative of PreparationProgress, and report_preparation_progress
 * formats it, writes it and applies the failure rule given to the observer. Callbacks that test
 * progress_shown are silent when only findings are wanted; boards left out and findings are
 * written under either setting.
 */
#include "cli/preparation_progress.hpp"

#include <fmt/format.h>

#include "cli/console.hpp"
#include "core/unicode_text.hpp"
#include "platform/invariant.hpp"

namespace norvex::cli {

namespace {

// Keeps the last component only: /w/Power/Power.PrjPcb gives Power.PrjPcb. The started and
// finished lines use it, while the lines about a left-out board or a board finding give the whole
// path.
std::string file_name_of(const std::filesystem::path& path) { return core::utf8_lossy(path.filename().native()); }

}  // namespace

std::string preparation_progress_line(const PreparationProgress& progress) {
  if (const auto* started = std::get_if<PreparationStarted>(&progress)) {
    return "Preparing board: " + file_name_of(started->project_path);
  }
  if (const auto* finished = std::get_if<PreparationFinished>(&progress)) {
    // Nanoseconds to seconds: a count of 120000000 becomes 0.12 and prints as "(0.12s)".
    const double seconds = static_cast<double>(finished->elapsed.count()) / 1e9;
    return fmt::format("{} board: {} ({:.2f}s)", finished->succeeded ? "Prepared" : "Failed to prepare",
                       file_name_of(finished->project_path), seconds);
  }
  if (const auto* left_out = std::get_if<BoardUnavailable>(&progress)) {
    return "Board project left out of the system: " + core::utf8_lossy(left_out->project_path.native()) + ": " +
           left_out->cause;
  }
  if (const auto* found = std::get_if<BoardFinding>(&progress)) {
    // The path is put before the finding's text and the severity is passed apart, so the line
    // opens with its label and then names the board.
    return design::console_finding_line(found->finding.severity, core::utf8_lossy(found->project_path.native()) +
                                                                              ": " + found->finding.text);
  }
  if (const auto* found = std::get_if<SystemFinding>(&progress)) return design::console_finding_line(found->finding);
  if (const auto* unjoined = std::get_if<NoPinJoined>(&progress)) {
    return fmt::format("System connectors joined none of {} pins to their boards; the first: {}", unjoined->pins,
                       unjoined->first_cause);
  }
  if (std::holds_alternative<ResolvingConnectors>(progress)) return "Resolving system connector bindings...";
  // Only BuildingSystemGraph is left at this point. An alternative added to the variant without a
  // branch above would be printed with this text too.
  return "Building system graph and source relationships...";
}

void report_preparation_progress(const PreparationProgress& progress, ProgressWriteFailure rule) {
  // The newline is joined to the line so that both go out in one write. There is no flush, as
  // standard error is unbuffered and the write itself shows the failure.
  const bool written = write_stream(StreamId::Stderr, preparation_progress_line(progress) + "\n").has_value();
  if (!written && rule == ProgressWriteFailure::EndsProgram) {
    platform::invariant_failure("standard error is not writable");
  }
}

void ConsolePreparationObserver::board_started(const std::filesystem::path& project_path) {
  if (progress_shown()) report_preparation_progress(PreparationStarted{project_path}, rule_);
}
void ConsolePreparationObserver::board_finished(std::chrono::nanoseconds elapsed, const std::filesystem::path& project_path,
                                                bool succeeded) {
  if (progress_shown()) report_preparation_progress(PreparationFinished{elapsed, project_path, succeeded}, rule_);
}
void ConsolePreparationObserver::resolving_connectors() {
  if (progress_shown()) report_preparation_progress(ResolvingConnectors{}, rule_);
}
void ConsolePreparationObserver::building_system_graph() {
  if (progress_shown()) report_preparation_progress(BuildingSystemGraph{}, rule_);
}
void ConsolePreparationObserver::board_unavailable(const std::filesystem::path& project_path, std::string_view cause) {
  // The cause arrives as a view, so the event takes its own copy.
  report_preparation_progress(BoardUnavailable{project_path, std::string(cause)}, rule_);
}
void ConsolePreparationObserver::board_finding(const std::filesystem::path& project_path,
                                               const design::FindingLine& finding) {
  report_preparation_progress(BoardFinding{project_path, finding}, rule_);
}
void ConsolePreparationObserver::system_finding(const design::FindingLine& finding) {
  report_preparation_progress(SystemFinding{finding}, rule_);
}
void ConsolePreparationObserver::no_pin_joined(std::uint64_t pins, std::string_view first_cause) {
  if (progress_shown()) report_preparation_progress(NoPinJoined{pins, std::string(first_cause)}, rule_);
}

}  // namespace norvex::cli
