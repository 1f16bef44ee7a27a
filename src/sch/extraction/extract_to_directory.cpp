/*
 * Turns the symbols placed on a document into library files in a folder. The symbols are first
 * extracted into a library in memory, which is split into one file per symbol; the combined
 * library is then built by reading those files back and merging them. The split rows tie the steps
 * together: they tell which files this run wrote, and so what is merged, reported and removed.
 * When only the combined library is wanted, the split goes to a staging folder, which has to stay
 * until the merge is done.
 */
#include "sch/extraction/extract_to_directory.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "sch/extraction/symbol_extract.hpp"
#include "sch/extraction/symbol_groups.hpp"
#include "sch/schlib/merge.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/rebuild.hpp"
#include "sch/schlib/split.hpp"
#include "sch/schlib/writer.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::extraction {
namespace {

namespace fs = std::filesystem;

// A staging folder of this run under the output folder: a new name, made by this call (an
// existing entry of that name, a link included, is never used), so nothing of the user's and
// nothing of a concurrent run is written into or removed.
SchResult<fs::path> make_staging_directory(const fs::path& output_dir) {
  constexpr int kTries = 64;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const fs::path candidate =
        output_dir / fmt::format("{}-{}-{:016x}", kTempSplitDirectory, platform::process_id(), platform::random_u64());
    auto made = platform::make_directory(candidate);
    if (made) return candidate;
    // Only a name that is already taken is worth another random try; any other error would meet
    // the next name too, so it ends the loop.
    if (!made.error().is(platform::IoErrorKind::AlreadyExists)) {
      return std::unexpected(temp_split_io_error(candidate, std::move(made.error())));
    }
  }
  return std::unexpected(temp_split_io_error(
      output_dir, platform::IoError::simple(platform::IoErrorKind::AlreadyExists, "every temporary name is taken")));
}

// Removes the symbol files this run wrote into its staging folder, then the folder itself.
SchResult<void> remove_staging_directory(const fs::path& staging, const std::vector<schlib::SplitRow>& rows) {
  for (const schlib::SplitRow& row : rows) {
    if (!row.output_path) continue;
    // A file that is already gone counts as removed.
    if (auto removed = platform::remove_file(*row.output_path); !removed && !removed.error().is(platform::IoErrorKind::NotFound)) {
      return std::unexpected(temp_split_io_error(*row.output_path, std::move(removed.error())));
    }
  }
  std::error_code ec;
  // This removes the folder only when it is empty, so a file that is not in the rows makes the
  // call fail instead of being deleted with the folder.
  fs::remove(staging, ec);
  if (ec) return std::unexpected(temp_split_io_error(staging, platform::IoError::from_errno(ec.value())));
  return {};
}

// The symbols of a library by storage name.
using SymbolsByStorage = std::unordered_map<std::string_view, const schlib::SchLibSymbol*>;

// The keys are views into the symbols' own names and the values point at the symbols, so the
// library must outlive the index and its symbol list must not change meanwhile. Of two symbols
// with the same storage name the first is kept.
SymbolsByStorage index_by_storage(const schlib::SchLibrary& library) {
  SymbolsByStorage index;
  for (const schlib::SchLibSymbol& symbol : library.symbols) index.try_emplace(symbol.storage_name, &symbol);
  return index;
}

const schlib::SchLibSymbol* symbol_with_storage(const SymbolsByStorage& index, std::string_view storage_name) {
  const auto it = index.find(storage_name);
  return it == index.end() ? nullptr : it->second;
}

// The symbol files of this run, each with the storage name of the symbol it holds, in path
// order. Files that were in the folder before are not part of the combined library.
std::vector<std::pair<fs::path, std::string>> written_split_files(const std::vector<schlib::SplitRow>& rows) {
  std::vector<std::pair<fs::path, std::string>> files;
  for (const schlib::SplitRow& row : rows) {
    if (row.output_path) files.emplace_back(*row.output_path, row.symbol_name);
  }
  // Sorting by path makes the merge order independent of the order of the rows.
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return files;
}

// Merges the split files into a default library and writes it. The extracted symbols are needed
// besides the files because each opened symbol gets its header reference from the one it was split
// from.
SchResult<void> build_combined_library(const SymbolsByStorage& extracted, const std::vector<schlib::SplitRow>& rows,
                                       const fs::path& combined_path) {
  auto combined = schlib::default_schlib_header();
  if (!combined) return platform::forward_error(combined);
  schlib::SchLibMergeState state;
  for (const auto& [path, storage_name] : written_split_files(rows)) {
    // A symbol file of this run that cannot be read back would leave a combined library
    // short of that symbol: the combined library is not written.
    auto source = schlib::open_schlib(path);
    if (!source) return platform::forward_error(source);
    if (const schlib::SchLibSymbol* symbol = symbol_with_storage(extracted, storage_name)) {
      std::string reference = symbol->library_reference;
      // An explicit header reference takes precedence over the library reference, but only after
      // it has been checked against the storage name.
      if (symbol->header_reference) {
        if (auto checked = schlib::check_header_reference_storage(symbol->storage_name, *symbol->header_reference);
            !checked) {
          return checked;
        }
        reference = *symbol->header_reference;
      }
      for (schlib::SchLibSymbol& opened : source->symbols) {
        // Both names have to match before the reference is set; any other symbol in the file is
        // merged as it was read.
        if (opened.storage_name != storage_name || opened.library_reference != reference) continue;
        if (auto named = set_extraction_header_reference(opened, reference); !named) return named;
      }
    }
    if (auto merged = schlib::merge_schlib_into(*combined, *source, state); !merged) return merged;
  }
  // The library started as a default header and has gained symbols since, so both flags are set
  // before the writer sees it.
  combined->header_in_sync = false;
  combined->symbols_changed = true;
  return schlib::write_schlib_file(*combined, combined_path);
}

}  // namespace

SchError temp_split_io_error(const fs::path& path, platform::IoError error) {
  return SchError{SchError::Io{"clean temporary symbol split directory", path.string(), std::move(error)}};
}

std::string combined_library_file_name(const schdoc::SchDocument& document) {
  std::string stem;
  if (document.source_path) stem = fs::path(*document.source_path).stem().string();
  if (stem.empty() || core::utf8_lossy(stem) != stem) stem = "extracted";
  return fmt::format("{}.SchLib", stem);
}

SchResult<Extraction> extract_schdoc_to_directory(const schdoc::SchDocument& document, const fs::path& output_dir,
                                                         const ExtractionOptions& options) {
  if (auto made = platform::create_directory_tree(output_dir); !made) {
    return std::unexpected(
        SchError{SchError::Io{"create SchLib split directory", output_dir.string(), std::move(made.error())}});
  }
  auto library = extract_schdoc_symbols(document);
  if (!library) return platform::forward_error(library);

  ExtractionResults results;
  // Every placed symbol starts as failed and the extracted ones are then switched to true, so a
  // component that yields no symbol still appears in the results.
  for (const SymbolGroup& group : group_components_by_symbol(document)) results.emplace(group.key, false);
  for (const schlib::SchLibSymbol& symbol : library->symbols) results[symbol.library_reference] = true;

  // With neither output asked for, the flags tell which symbols could be extracted, and no library
  // file is written.
  if (!options.split && !options.combined) return Extraction{std::move(results), false, {}};
  std::optional<fs::path> staging;
  if (!options.split) {
    auto made = make_staging_directory(output_dir);
    if (!made) return platform::forward_error(made);
    staging = std::move(*made);
  }
  auto rows = schlib::split_schlib_default(*library, staging ? *staging : output_dir);
  if (!rows) {
    // The error of the split is the one returned, whatever comes of removing the folder.
    if (staging) (void)remove_staging_directory(*staging, {});
    return platform::forward_error(rows);
  }
  // From here on true means that the symbol's file was written, so the extraction marks are
  // cleared and set again from the rows.
  for (auto& [name, written] : results) written = false;
  std::vector<fs::path> written_files;
  const SymbolsByStorage by_storage = index_by_storage(*library);
  for (const schlib::SplitRow& row : *rows) {
    // Rows carry storage names while the results are keyed by library reference, so the symbol is
    // looked up to get from one to the other.
    const schlib::SchLibSymbol* symbol = symbol_with_storage(by_storage, row.symbol_name);
    results[symbol ? symbol->library_reference : row.symbol_name] = row.output_path.has_value();
    // Staged files are removed before the function returns, so they are not listed as written.
    if (row.output_path && !staging) written_files.emplace_back(*row.output_path);
  }

  SchResult<void> combined_written;
  if (options.combined) {
    const fs::path combined_path = output_dir / combined_library_file_name(document);
    const bool any_written = std::any_of(results.begin(), results.end(), [](const auto& r) { return r.second; });
    if (!any_written) {
      auto empty = schlib::default_schlib_header();
      if (!empty) {
        combined_written = platform::forward_error(empty);
      } else {
        combined_written = schlib::write_schlib_file(*empty, combined_path);
      }
    } else {
      combined_written = build_combined_library(by_storage, *rows, combined_path);
    }
    // A failed combined library does not end the run: the symbol files are still reported and the
    // staging folder is still removed below.
    if (!combined_written) {
      write_error_line(fmt::format("Cannot create combined SchLib {}: {}\n", combined_path.string(),
                                   combined_written.error().structured()));
    } else {
      written_files.push_back(combined_path);
    }
  }
  if (staging) {
    // This has to follow the combined build, which reads the staged files. A failure here fails
    // the whole call, even when the combined library has been written.
    if (auto cleaned = remove_staging_directory(*staging, *rows); !cleaned) return platform::forward_error(cleaned);
  }
  return Extraction{std::move(results), options.combined && combined_written.has_value(), std::move(written_files)};
}

}  // namespace norvex::sch::extraction
