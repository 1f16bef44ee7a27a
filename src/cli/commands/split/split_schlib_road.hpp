#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvex::cli {

struct SplitTally {
  std::uint64_t succeeded = 0;
  std::uint64_t failed = 0;
};

// Opens the library, reports its symbol count and writes one library per selected symbol
// into the folder; the error text when the library cannot be opened or the folder made.
std::expected<SplitTally, std::string> split_schlib_road(const std::filesystem::path& input,
                                                         const std::filesystem::path& output_dir,
                                                         const std::string& pattern,
                                                         const std::optional<std::vector<std::string>>& symbols);

}  // namespace norvex::cli
