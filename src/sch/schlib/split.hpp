#pragma once

// Splitting a library into one library file per symbol, named by a pattern.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

struct SplitOptions {
  std::string pattern = "{symbol_name}.SchLib";
  // Absent: every symbol; present: the symbols whose name equals an entry byte for byte.
  std::optional<std::vector<std::string>> symbols;
};

// One row per selected symbol, in library order, then one per selected symbol the reading
// passed over; no path when that symbol failed.
struct SplitRow {
  std::string symbol_name;
  std::optional<std::filesystem::path> output_path;
};

// Fails as a whole only when the output folder cannot be made; each symbol that cannot be
// named or written, or that the reading passed over or read in part, is reported on standard
// error and gets a row without a path.
std::expected<std::vector<SplitRow>, SchError> split_schlib(const SchLibrary& library,
                                                            const std::filesystem::path& output_folder,
                                                            const SplitOptions& options);
// The symbols of the library a split accounts for: those read and those the reading passed over.
std::size_t split_symbol_count(const SchLibrary& library);

std::expected<std::vector<SplitRow>, SchError> split_schlib_default(const SchLibrary& library,
                                                                    const std::filesystem::path& output_folder);

}  // namespace norvex::sch::schlib
