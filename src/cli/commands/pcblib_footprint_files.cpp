#include "cli/commands/pcblib_footprint_files.hpp"

#include <fmt/format.h>

#include <set>

#include "cli/console.hpp"
#include "core/error_text.hpp"
#include "core/unicode_text.hpp"
#include "pcb/pcblib/footprint_extraction.hpp"
#include "pcb/pcblib/publication.hpp"
#include "platform/files.hpp"

namespace norvex::cli {

std::expected<std::string, std::string> footprint_file_stem(const std::string& name) {
  std::string stem;
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c = core::next_code_point(name, pos);
    if (c == '/' || c == '\\') c = '_';
    core::append_utf8(stem, c);
  }
  std::string cleaned;
  const std::string_view trimmed = core::trim_unicode_white_space(stem);
  for (std::size_t pos = 0; pos < trimmed.size();) {
    char32_t c = core::next_code_point(trimmed, pos);
    if (c < 0x20 || is_reserved_path_char(c)) c = '_';
    core::append_utf8(cleaned, c);
  }
  std::string result(core::trim_unicode_white_space(cleaned));
  if (result.empty() || result == "." || result == "..") {
    return std::unexpected("Output path component is not usable: " + core::quote_text(name));
  }
  return result;
}

namespace {

std::string unique_stem(const std::string& stem, std::set<std::string>& used) {
  if (used.insert(core::to_lower_full(stem)).second) return stem;
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = fmt::format("{}_{}", stem, n);
    if (used.insert(core::to_lower_full(candidate)).second) return candidate;
  }
}

void report_lost(std::string_view what, std::string_view why) {
  print_error_line(fmt::format("Cannot split {}: {}", what, why));
}

}  // namespace

bool is_reserved_path_char(char32_t c) {
  return c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

std::expected<FootprintFilesOutcome, std::string> split_pcblib_footprints(const pcb::pcblib::PcbLibrary& library,
                                                                          const std::filesystem::path& folder) {
  if (auto made = platform::create_directory_tree(folder); !made) return std::unexpected(made.error().display());
  FootprintFilesOutcome outcome;
  // A lenient read may have lost catalog entries; they are failures, not silence.
  if (library.foreign_header) {
    report_lost("the library", "its FileHeader is not framed like a footprint library's, so no footprint was read");
    ++outcome.failed;
  }
  if (const std::size_t read = library.catalog_entries_read(); read < library.declared_footprint_count) {
    const std::uint64_t lost = library.declared_footprint_count - read;
    report_lost(fmt::format("{} footprint(s)", lost),
                fmt::format("Library/Data declares {} footprint(s) but its records end after {}",
                            library.declared_footprint_count, read));
    outcome.failed += lost;
  }
  std::set<std::string> used;
  for (std::size_t i = 0; i < library.catalog.size(); ++i) {
    const pcb::pcblib::PcbLibFootprint& footprint = library.catalog[i];
    const std::string key = footprint.name.empty() ? std::string("footprint") : footprint.name;
    auto stem = footprint_file_stem(key);
    if (!stem) return std::unexpected(stem.error());
    const std::filesystem::path path = folder / (unique_stem(*stem, used) + ".PcbLib");
    if (!footprint.storage) {
      report_lost(fmt::format("footprint {}", key), "its storage is not in the library");
      ++outcome.failed;
      continue;
    }
    auto extracted = pcb::pcblib::extract_pcblib_footprint(library, i);
    if (!extracted) return std::unexpected(extracted.error().message());
    auto parsed = pcb::pcblib::parse_pcblib(extracted->inventory);
    if (!parsed) return std::unexpected(parsed.error().message());
    if (auto written = pcb::pcblib::write_pcblib_file(*parsed, path); !written) {
      return std::unexpected(written.error().message());
    }
    print_to_stdout(fmt::format("  Wrote {}\n", path.string()));
    outcome.written.insert_or_assign(key, path);
  }
  return outcome;
}

}  // namespace norvex::cli
