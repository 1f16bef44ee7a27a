#include "cli/commands/extract/schdoc_extract.hpp"

#include <fmt/format.h>

#include "cli/commands/extract/path_text.hpp"
#include "cli/commands/path_checks.hpp"
#include "cli/console.hpp"
#include "cli/sheet_reading_warning.hpp"
#include "platform/files.hpp"
#include "platform/published_files.hpp"
#include "platform/staged_publication.hpp"
#include "sch/extraction/extract_to_directory.hpp"
#include "sch/extraction/symbol_groups.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;

struct SymbolTotals {
  std::size_t successes = 0;
  std::size_t failures = 0;
  // Documents whose symbols were counted but whose combined library failed.
  std::size_t failed_documents = 0;
};

// Moves a combined library written into a document's own folder up into the output folder.
// Its bytes are staged in a new file beside the destination and renamed over it: a file
// already there is replaced whole, never written through (a link to a file elsewhere stays
// as it pointed), and the destination is never seen half-written.
std::expected<fs::path, std::string> place_combined_library(const fs::path& expected, const fs::path& output_dir) {
  auto status = platform::status_following_links(expected);
  if (!status || !status->is_regular) return std::unexpected("Combined SchLib was not created: " + expected.string());
  if (!expected.has_filename()) return std::unexpected(std::string("Combined SchLib has no filename"));
  const fs::path destination = output_dir / expected.filename();
  if (destination != expected) {
    auto bytes = platform::read_file(expected);
    if (!bytes) return std::unexpected(bytes.error().display());
    if (auto published = platform::write_file_replacing(destination, *bytes); !published) {
      return std::unexpected(published.error().source.display());
    }
    if (auto removed = platform::remove_file(expected); !removed) return std::unexpected(removed.error().display());
  }
  return destination;
}

// The placed components that name no library symbol (DesignItemId and LibReference empty alike):
// they give no library, and a user who counts the libraries is told why one is missing.
void warn_components_without_symbol(const fs::path& path, const sch::schdoc::SchDocument& document) {
  std::size_t unnamed = 0;
  for (const sch::schdoc::Warehouse w : {sch::schdoc::Warehouse::FileHeader, sch::schdoc::Warehouse::Additional}) {
    for (const sch::SchRecord& record : document.in(w).records) {
      if (record.variant() == sch::SchRecordVariant::Component && sch::extraction::symbol_key(record).empty()) ++unnamed;
    }
  }
  if (unnamed == 0) return;
  print_error_line(fmt::format("Warning: {}: {} component(s) name no library symbol (DesignItemId and LibReference "
                               "are empty) and give no library",
                               path.string(), unnamed));
}

// One document: its libraries written and its symbols counted, or the error that stopped it.
// The symbols are counted whenever their files were written, so that the totals match the
// files even when the combined library fails.
std::expected<void, std::string> extract_one_document(const fs::path& path, const fs::path& folder,
                                                      const fs::path& output_dir, const ExtractOptions& options,
                                                      SymbolTotals& totals) {
  auto document = sch::schdoc::open_schdoc(path);
  if (!document) return std::unexpected(document.error().structured());
  // A sheet read in part gives the symbols of the records read; the user is told what was not.
  warn_sheet_read_in_part(path, document->reading_findings);
  warn_components_without_symbol(path, *document);
  if (!document->source_path) {
    return std::unexpected(sch::schdoc::schdoc_authoring_error("source_path", "extract_symbols requires a file-backed SchDoc")
                               .structured());
  }
  // The document's own folder is reached as the output folder is, never through a link.
  if (options.published != nullptr) options.published->add_missing_folders(folder);
  if (auto made = create_output_directory(folder); !made) return platform::forward_error(made);
  auto results = sch::extraction::extract_schdoc_to_directory(
      *document, folder, sch::extraction::ExtractionOptions{options.split, options.combined});
  if (!results) return std::unexpected(results.error().structured());
  if (options.published != nullptr) {
    for (const fs::path& written : results->written) options.published->add_file(written);
  }
  auto report_symbols = [&] {
    if (options.debug) print_error_line(fmt::format("  {} extraction result(s)", results->symbols.size()));
    for (const auto& [name, written] : results->symbols) {
      print_error_line(fmt::format("  [{}] {}", written ? "OK" : "FAILED", name));
      ++(written ? totals.successes : totals.failures);
    }
  };
  if (options.combined) {
    // Only a library this run wrote is reported as created, never one left by an earlier run;
    // the symbol files written are counted either way.
    const fs::path expected = folder / sch::extraction::combined_library_file_name(*document);
    auto placed = results->combined_written
                      ? place_combined_library(expected, output_dir)
                      : std::expected<fs::path, std::string>(
                            std::unexpected("Combined SchLib was not created: " + expected.string()));
    if (!placed) {
      report_symbols();
      ++totals.failed_documents;
      return platform::forward_error(placed);
    }
    if (options.published != nullptr) options.published->add_file(*placed);
    print_error_line("  Created combined SchLib: " + placed->string());
  }
  report_symbols();
  return {};
}

}  // namespace

std::expected<bool, std::string> extract_schdoc_documents(const std::vector<fs::path>& documents,
                                                          const fs::path& output_dir, const ExtractOptions& options) {
  if (options.published != nullptr) options.published->add_missing_folders(output_dir);
  if (auto made = create_output_directory(output_dir); !made) return platform::forward_error(made);
  const bool folder_per_document = documents.size() > 1 && options.split;
  SymbolTotals totals;
  for (const fs::path& path : documents) {
    print_error_line("Extracting symbols from: " + path.string());
    const fs::path folder = folder_per_document ? output_dir / file_stem_text(path) : output_dir;
    const std::size_t failed_documents = totals.failed_documents;
    if (auto done = extract_one_document(path, folder, output_dir, options, totals); !done) {
      print_error_line(fmt::format("Error processing {}: {}", path.string(), done.error()));
      if (totals.failed_documents == failed_documents) ++totals.failures;
    }
  }
  print_error_line(fmt::format("Total symbols: {} successful, {} failed", totals.successes, totals.failures));
  return totals.failures == 0 && totals.failed_documents == 0;
}

}  // namespace norvex::cli
