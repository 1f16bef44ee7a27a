#pragma once

// What a system's preparation reports as it goes: the four points a command shows progress at,
// each board project it could not prepare, what the compile of a board or the system's own files
// found (a sheet read in part or not at all among it), and a system whose connectors joined no
// board pin.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "design/sources.hpp"

namespace norvex::multiboard::system {

class PreparationObserver {
 public:
  virtual ~PreparationObserver() = default;
  virtual void board_started(const std::filesystem::path& project_path) = 0;
  virtual void board_finished(std::chrono::nanoseconds elapsed, const std::filesystem::path& project_path,
                              bool succeeded) = 0;
  // Before the net graph is built.
  virtual void resolving_connectors() = 0;
  // Before the composition.
  virtual void building_system_graph() = 0;
  // A board project left out of the system: it could not be found, resolved or prepared.
  virtual void board_unavailable(const std::filesystem::path& project_path, std::string_view cause) = 0;
  // A finding of a prepared board's compile (a sheet read in part, or not at all, among them): the
  // board's line for it.
  virtual void board_finding(const std::filesystem::path& project_path, const design::FindingLine& finding) = 0;
  // Whether board_finding receives a board's losses beside its other findings: not for a command
  // that tells what its boards' sheets lost as it admits them.
  virtual bool board_losses_told() const { return true; }
  // A finding of the system's own project, system document or net graph: its line.
  virtual void system_finding(const design::FindingLine& finding) = 0;
  // The system has pins and not one of them joined a pin of its board.
  virtual void no_pin_joined(std::uint64_t pins, std::string_view first_cause) = 0;
};

}  // namespace norvex::multiboard::system
