#pragma once

// For fuzz targets that go through the functions opening a file by path: the input is written
// to one file of this process, in a folder of its own, and handed over by its path. The folder
// goes with the process when it ends normally; one that stops on a fault keeps it, and with it
// the input that made the fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/testing_temp_dir.hpp"

namespace norvex::testing {

inline const std::filesystem::path& fuzz_folder() {
  static const ScopedTempDir folder("norvex-fuzz-");
  return folder.path();
}

// Writes the input under `name` in the fuzz folder and gives its path.
inline std::filesystem::path fuzz_input_file(const std::uint8_t* data, std::size_t size, const char* name) {
  const std::filesystem::path path = fuzz_folder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) std::abort();
  return path;
}

}  // namespace norvex::testing
