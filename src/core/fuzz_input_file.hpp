#pragma once

// For fuzz targets that go through the functions opening a file by path: the input is written
// to one file of this process, in a folder of its own, and handed over by its path.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace norvex::testing {

inline const std::filesystem::path& fuzz_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvex-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Writes the input under `name` in the fuzz folder and gives its path.
inline std::filesystem::path fuzz_input_file(const std::uint8_t* data, std::size_t size, const char* name) {
  const std::filesystem::path path = fuzz_folder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) ::abort();
  return path;
}

}  // namespace norvex::testing
