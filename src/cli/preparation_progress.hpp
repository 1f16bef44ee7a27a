#pragma once

// The progress lines of a multi-board preparation on standard error: a board started and
// finished (with its time), then the connector bindings and the system graph. The compile and
// the design review require every line to reach the stream; the inspection ignores a failed
// write.

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "multiboard/system/preparation.hpp"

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
using PreparationProgress = std::variant<PreparationStarted, PreparationFinished, ResolvingConnectors, BuildingSystemGraph>;

// The line without its newline: "Preparing board: Power.PrjPcb", "Prepared board: Power.PrjPcb
// (0.12s)", "Failed to prepare board: ...", "Resolving system connector bindings...",
// "Building system graph and source relationships...".
std::string preparation_progress_line(const PreparationProgress& progress);

// Writes the line and a newline to standard error; a failed write ends the program.
void report_preparation_progress(const PreparationProgress& progress);

// The observer of a preparation that reports each point as a line.
class ConsolePreparationObserver final : public multiboard::system::PreparationObserver {
 public:
  // `must_reach`: a failed write ends the program (compile, design review) or is ignored.
  explicit ConsolePreparationObserver(bool must_reach = true) : must_reach_(must_reach) {}
  void board_started(const std::filesystem::path& project_path) override;
  void board_finished(std::chrono::nanoseconds elapsed, const std::filesystem::path& project_path,
                      bool succeeded) override;
  void resolving_connectors() override;
  void building_system_graph() override;

 private:
  void report(const PreparationProgress& progress) const;
  bool must_reach_;
};

}  // namespace norvex::cli
