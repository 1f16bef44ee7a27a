#pragma once

// Test helper: where the real board project used as a test input lives, inside the repository
// (testdata/real/). A test that needs it and cannot find it fails rather than skips, so that a
// missing project is never mistaken for a passing run.

#include <algorithm>
#include <filesystem>
#include <vector>

namespace norvex::testing {

inline std::filesystem::path corpus_project_folder() {
  return std::filesystem::path(NORVEX_SOURCE_DIR) / "testdata" / "real" / "limesdr-mini-2v4";
}

// The project's schematic sheets, in name order.
inline std::vector<std::filesystem::path> corpus_schematic_sheets() {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_project_folder() / "Schematics")) {
    if (entry.path().extension() == ".SchDoc") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline constexpr const char* kCorpusProjectFile = "LimeSDR-Mini_2v4.PrjPcb";

}  // namespace norvex::testing
