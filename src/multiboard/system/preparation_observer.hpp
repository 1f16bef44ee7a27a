#pragma once

// What a system's preparation reports as it goes: the four points a command shows progress at.

#include <chrono>
#include <filesystem>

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
};

}  // namespace norvex::multiboard::system
