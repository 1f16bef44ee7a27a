#pragma once

// The progress lines of a multi-board preparation on standard error: a board started and
// finished (with its time), then the connector bindings and the system graph. One formatter for
// every road; what a failed write means is the caller's rule: the compile and the design review
// end the program (status 101), the inspection goes on without the line.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "multiboard/system/preparation_observer.hpp"

namespace norvex::cli {

struct PreparationStarted {
  std::filesystem::path project_path;
};
struct PreparationFinished {
  std::chrono::nanoseconds elapsed{0};
  std::filesystem::path project_path;
  bool succeeded = false;
};
struct ResolvingConnectors {};
struct BuildingSystemGraph {};
struct BoardUnavailable {
  std::filesystem::path project_path;
  std::string cause;
};
struct BoardFinding {
  std::filesystem::path project_path;
  design::FindingLine finding;
};
struct SystemFinding {
  design::FindingLine finding;
};
struct NoPinJoined {
  std::uint64_t pins = 0;
  std::string first_cause;
};
using PreparationProgress = std::variant<PreparationStarted, PreparationFinished, ResolvingConnectors, BuildingSystemGraph,
                                         BoardUnavailable, BoardFinding, SystemFinding, NoPinJoined>;

// The line without its newline: "Preparing board: Power.PrjPcb", "Prepared board: Power.PrjPcb
// (0.12s)", "Failed to prepare board: ...", "Resolving system connector bindings...",
// "Building system graph and source relationships...", "Board project left out of the system:
// /w/Power/Power.PrjPcb: ...", "Warning: /w/Power/Power.PrjPcb: design source was read in part:
// ...", "Error: System/System.MbsDoc: dangling_reference, 2 errors, the first: ...", "System
// connectors joined none of 12 pins to their boards; the first: ...".
std::string preparation_progress_line(const PreparationProgress& progress);

// What a progress line that cannot be written to standard error does.
enum class ProgressWriteFailure {
  EndsProgram,  // an internal failure, status 101
  Ignored,      // the line is lost, the run goes on
};

// Writes the line and a newline to standard error; a failed write is handled by `rule`.
void report_preparation_progress(const PreparationProgress& progress,
                                 ProgressWriteFailure rule = ProgressWriteFailure::EndsProgram);

// The observer of a preparation that reports each point as a line.
class ConsolePreparationObserver final : public multiboard::system::PreparationObserver {
 public:
  // Progress: every point; Findings: only what the preparation finds (the findings other than
  // the boards' losses, and the boards left out), for a command that tells them before it
  // refuses, having told its boards' losses as it admitted them.
  enum class Shown { Progress, Findings };
  explicit ConsolePreparationObserver(ProgressWriteFailure rule = ProgressWriteFailure::EndsProgram,
                                      Shown shown = Shown::Progress)
      : rule_(rule), shown_(shown) {}
  void board_started(const std::filesystem::path& project_path) override;
  void board_finished(std::chrono::nanoseconds elapsed, const std::filesystem::path& project_path,
                      bool succeeded) override;
  void resolving_connectors() override;
  void building_system_graph() override;
  void board_unavailable(const std::filesystem::path& project_path, std::string_view cause) override;
  void board_finding(const std::filesystem::path& project_path, const design::FindingLine& finding) override;
  bool board_losses_told() const override { return progress_shown(); }
  void system_finding(const design::FindingLine& finding) override;
  void no_pin_joined(std::uint64_t pins, std::string_view first_cause) override;

 private:
  bool progress_shown() const { return shown_ == Shown::Progress; }
  ProgressWriteFailure rule_;
  Shown shown_;
};

}  // namespace norvex::cli
