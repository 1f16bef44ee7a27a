/*
 * Builds the whole warning as one string before printing, so several findings share one line; the
 * path passes through utf8_lossy because file names need not be UTF-8.
 */
#include "cli/sheet_reading_warning.hpp"

#include "cli/console.hpp"
#include "core/unicode_text.hpp"

namespace norvex::cli {

void warn_sheet_read_in_part(const std::filesystem::path& path, std::span<const std::string> findings) {
  if (findings.empty()) return;
  std::string line = "Warning: " + core::utf8_lossy(path.string()) + " was read in part: ";
  for (std::size_t i = 0; i < findings.size(); ++i) line += (i == 0 ? "" : "; ") + findings[i];
  print_error_line(line);
}

}  // namespace norvex::cli
