/*
 * Splits a parsed footprint library into one library file per catalog entry. The losses of the
 * reading are gathered first: those without a catalog position are reported at once, the others
 * when the loop reaches their entry. Each entry's name becomes a cleaned stem, unique within the
 * call, and an entry that can be copied is extracted, parsed again and written. A loss is printed
 * and counted while the call goes on, whereas an unusable name or a failed extraction, parse or
 * write ends it.
 */
#include "cli/commands/pcblib_footprint_files.hpp"

#include <fmt/format.h>

#include <set>

#include "cli/commands/path_checks.hpp"
#include "cli/console.hpp"
#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/error_text.hpp"
#include "core/unicode_text.hpp"
#include "pcb/pcblib/footprint_extraction.hpp"
#include "pcb/pcblib/publication.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/published_files.hpp"

namespace norvex::cli {

// Cleans the name in two passes around a trim. Separators become "_" first; control and reserved
// characters follow only after the trim, so that a leading tab is dropped as white space instead
// of turning into "_". For example, a tab followed by "R/C:1" gives "R/C:1" with its slash
// replaced, then "R_C_1". A name of white space alone, "." or ".." is refused, while "/" passes as
// "_".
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

// Gives the stem itself or the first free "{stem}_{n}" from 2 up. `used` holds lower-cased stems,
// so "R1" then "r1" gives "R1" and "r1_2", which cannot collide where file names ignore case. The
// suffixed form is claimed too: a later "R1_2" becomes "R1_2_2".
std::string unique_stem(const std::string& stem, std::set<std::string>& used) {
  if (used.insert(core::full_lowercase_system(stem)).second) return stem;
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = fmt::format("{}_{}", stem, n);
    if (used.insert(core::full_lowercase_system(candidate)).second) return candidate;
  }
}


// Why a footprint the library lists cannot be copied whole, or nothing: its storage was not
// found, a stream it needs could not be read, its Data stream does not read whole, or its
// catalog record was cut short by the end of Library/Data (the lenient reading took what was
// there).
std::optional<std::string> unusable_footprint(const pcb::pcblib::PcbLibrary& library,
                                              const pcb::pcblib::PcbLibFootprint& footprint) {
  // The first fault found is the one told; the storage comes first because the later checks are
  // about what it holds.
  if (!footprint.storage) return "its storage is not in the library";
  if (const auto* unreadable = pcb::pcblib::unreadable_footprint_stream(library, footprint)) {
    return fmt::format("its stream {} could not be read: {}", unreadable->first, unreadable->second);
  }
  if (auto fault = pcb::pcblib::footprint_data_fault(footprint)) return fault;
  const std::string_view record = footprint.catalog_record;
  // The record starts with a four-byte little-endian length that does not count itself: a record
  // of 54 bytes declaring 100 has only 50 left and is refused. The size test keeps the load inside
  // the record.
  if (record.size() >= 4) {
    const std::uint64_t declared = core::load_le<std::uint32_t>(record.data());
    if (declared != record.size() - 4) {
      return fmt::format("its catalog record in Library/Data claims {} bytes, but only {} remain", declared,
                         record.size() - 4);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<FootprintLoss> pcblib_losses(const pcb::pcblib::PcbLibrary& library,
                                         const std::filesystem::path* library_path) {
  std::vector<FootprintLoss> losses;
  // A library read as no footprint library at all is named by its file, where the run knows it.
  const std::string named = library_path != nullptr ? core::utf8_lossy(library_path->native()) : std::string();
  // A lenient read may have lost catalog entries; they are failures, not silence.
  for (const auto& [path, reason] : library.inventory->unreadable) {
    // Other unreadable streams are passed over here; one that a listed footprint needs is told
    // with that footprint below.
    if (path != "Library/Data") continue;
    losses.push_back({"the library's footprints", fmt::format("its catalog Library/Data could not be read: {}", reason)});
  }
  // An entry of the file that no listing gave may be a footprint's or the catalog's.
  for (const core::UnlistedEntryFinding& finding : library.inventory->container_findings) {
    losses.push_back({named.empty() ? std::string("the library") : named, finding.text});
  }
  if (library.foreign_header) {
    losses.push_back({named.empty() ? std::string("the library") : named,
                      "its FileHeader is not framed like a footprint library's, so no footprint was read"});
  }
  // The comparison also keeps the unsigned subtraction from wrapping. With 10 declared and 7 read,
  // this is a single loss whose count is 3, and it has no position because the missing entries
  // have no place in the catalog.
  if (const std::size_t read = library.catalog_entries_read(); read < library.declared_footprint_count) {
    const std::uint64_t lost = library.declared_footprint_count - read;
    losses.push_back({fmt::format("{} footprint(s)", lost),
                      fmt::format("Library/Data declares {} footprint(s) but its records end after {}",
                                  library.declared_footprint_count, read),
                      lost});
  }
  for (std::size_t i = 0; i < library.catalog.size(); ++i) {
    const pcb::pcblib::PcbLibFootprint& footprint = library.catalog[i];
    if (auto unusable = unusable_footprint(library, footprint)) {
      const std::string key = footprint.name.empty() ? std::string("footprint") : footprint.name;
      // The catalog index goes along so that the split can match the loss to its entry; names
      // would not do, as they may repeat or be empty.
      losses.push_back({fmt::format("footprint {}", key), std::move(*unusable), 1, i});
    }
  }
  return losses;
}

// Separators are not among these; the stem function replaces them in its first pass.
bool is_reserved_path_char(char32_t c) {
  return c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

std::expected<FootprintFilesOutcome, std::string> split_pcblib_footprints(const pcb::pcblib::PcbLibrary& library,
                                                                          const std::filesystem::path& folder,
                                                                          const std::filesystem::path* source,
                                                                          platform::PublishedFiles* published) {
  // Must come before the folder is created, since afterwards it would no longer be missing and so
  // would go unrecorded.
  if (published != nullptr) published->add_missing_folders(folder);
  if (auto made = create_output_directory(folder); !made) return platform::forward_error(made);
  FootprintFilesOutcome outcome;
  const auto report_lost = [&outcome](const FootprintLoss& loss) {
    print_error_line(fmt::format("Cannot split {}: {}", loss.what, loss.why));
    // Adds the footprints the loss costs, not one per message: a catalog that ends three entries
    // early adds 3.
    outcome.failed += loss.count;
  };
  const std::vector<FootprintLoss> losses = pcblib_losses(library, source);
  // Holds pointers into `losses`, which is const and lives to the end of the call, so they stay
  // valid.
  std::map<std::size_t, const FootprintLoss*> lost_footprints;
  for (const FootprintLoss& loss : losses) {
    if (loss.position) {
      lost_footprints.emplace(*loss.position, &loss);
    } else {
      report_lost(loss);
    }
  }
  std::set<std::string> used;
  for (std::size_t i = 0; i < library.catalog.size(); ++i) {
    const pcb::pcblib::PcbLibFootprint& footprint = library.catalog[i];
    // Unnamed footprints share the key "footprint": two of them give the files "footprint.PcbLib"
    // and "footprint_2.PcbLib", but `written` keeps only the second path.
    const std::string key = footprint.name.empty() ? std::string("footprint") : footprint.name;
    auto stem = footprint_file_stem(key);
    if (!stem) return platform::forward_error(stem);
    // The stem is claimed before the loss is looked up, so a lost entry still uses up its name: if
    // "R1" is lost, a following "r1" is written as "r1_2.PcbLib" all the same.
    const std::filesystem::path path = folder / (unique_stem(*stem, used) + ".PcbLib");
    if (const auto lost = lost_footprints.find(i); lost != lost_footprints.end()) {
      report_lost(*lost->second);
      continue;
    }
    // A footprint named like its library, split into the library's own folder, would replace it.
    if (source != nullptr && platform::is_same_file(path, *source)) {
      return std::unexpected(fmt::format("Cannot write {}: output would replace the input file", path.string()));
    }
    auto extracted = pcb::pcblib::extract_pcblib_footprint(library, i);
    if (!extracted) return std::unexpected(extracted.error().message());
    // Extraction gives an inventory while the writer takes a parsed library, hence the second
    // parse; if it fails, the call ends before this footprint's file is written.
    auto parsed = pcb::pcblib::parse_pcblib(extracted->inventory);
    if (!parsed) return std::unexpected(parsed.error().message());
    if (auto written = pcb::pcblib::write_pcblib_file(*parsed, path); !written) {
      return std::unexpected(fmt::format("Cannot write {}: {}", path.string(), written.error().message()));
    }
    if (published != nullptr) published->add_file(path);
    print_to_stdout(fmt::format("  Wrote {}\n", path.string()));
    outcome.written.insert_or_assign(key, path);
  }
  return outcome;
}

}  // namespace norvex::cli
