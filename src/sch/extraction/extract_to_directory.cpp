#include "sch/extraction/extract_to_directory.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "sch/extraction/symbol_extract.hpp"
#include "sch/extraction/symbol_groups.hpp"
#include "sch/schlib/merge.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/rebuild.hpp"
#include "sch/schlib/split.hpp"
#include "sch/schlib/writer.hpp"

namespace norvex::sch::extraction {
namespace {

namespace fs = std::filesystem;

SchError output_dir_error(std::string_view reason) { return schdoc::schdoc_authoring_error("output_dir", reason); }

platform::IoError io_error_of(const std::error_code& ec) { return platform::IoError::from_errno(ec.value()); }

SchResult<fs::path> canonical_or_error(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return std::unexpected(temp_split_io_error(path, io_error_of(ec)));
  return canonical;
}

bool lies_under(const fs::path& path, const fs::path& directory) {
  auto it = path.begin();
  for (const fs::path& part : directory) {
    if (it == path.end() || *it != part) return false;
    ++it;
  }
  return it != path.end();
}

// The symbols of a library by storage name.
using SymbolsByStorage = std::unordered_map<std::string_view, const schlib::SchLibSymbol*>;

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
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return files;
}

SchResult<void> build_combined_library(const SymbolsByStorage& extracted, const std::vector<schlib::SplitRow>& rows,
                                       const fs::path& combined_path) {
  auto combined = schlib::default_schlib_header();
  if (!combined) return std::unexpected(std::move(combined.error()));
  schlib::SchLibMergeState state;
  for (const auto& [path, storage_name] : written_split_files(rows)) {
    auto source = schlib::open_schlib(path);
    if (!source) {
      write_error_line(fmt::format("Cannot merge source {}: {}\n", path.string(), source.error().structured()));
      continue;
    }
    if (const schlib::SchLibSymbol* symbol = symbol_with_storage(extracted, storage_name)) {
      std::string reference = symbol->library_reference;
      if (symbol->header_reference) {
        if (auto checked = schlib::check_header_reference_storage(symbol->storage_name, *symbol->header_reference);
            !checked) {
          return checked;
        }
        reference = *symbol->header_reference;
      }
      for (schlib::SchLibSymbol& opened : source->symbols) {
        if (opened.storage_name != storage_name || opened.library_reference != reference) continue;
        if (auto named = set_extraction_header_reference(opened, reference); !named) return named;
      }
    }
    if (auto merged = schlib::merge_schlib_into(*combined, *source, state); !merged) return merged;
  }
  combined->header_in_sync = false;
  combined->symbols_changed = true;
  return schlib::write_schlib_file(*combined, combined_path);
}

SchResult<void> remove_temp_split_directory(const fs::path& output_dir, const fs::path& temp_dir) {
  if (!platform::status_of_link(temp_dir)) return {};
  auto canonical_temp = canonical_or_error(temp_dir);
  if (!canonical_temp) return std::unexpected(std::move(canonical_temp.error()));
  auto canonical_output = canonical_or_error(output_dir);
  if (!canonical_output) return std::unexpected(std::move(canonical_output.error()));
  if (canonical_temp->parent_path() != *canonical_output) {
    return std::unexpected(output_dir_error("temporary split directory resolves outside its output directory"));
  }
  auto own = platform::status_of_link(temp_dir);
  if (!own) return std::unexpected(temp_split_io_error(temp_dir, own.error()));
  if (own->is_symlink) {
    return std::unexpected(output_dir_error("temporary split directory resolves outside its output directory"));
  }
  if (auto checked = check_temp_split_tree(*canonical_temp); !checked) return checked;
  std::error_code ec;
  fs::remove_all(*canonical_temp, ec);
  if (ec) return std::unexpected(temp_split_io_error(*canonical_temp, io_error_of(ec)));
  return {};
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

SchResult<void> check_temp_split_tree(const fs::path& canonical_directory) {
  std::vector<fs::path> stack{canonical_directory};
  while (!stack.empty()) {
    const fs::path directory = std::move(stack.back());
    stack.pop_back();
    auto names = platform::list_directory(directory);
    if (!names) return std::unexpected(temp_split_io_error(directory, names.error()));
    for (const std::string& name : *names) {
      const fs::path entry = directory / name;
      auto status = platform::status_of_link(entry);
      if (!status) return std::unexpected(temp_split_io_error(entry, status.error()));
      if (status->is_symlink) {
        return std::unexpected(output_dir_error("temporary split directory contains a reparse point"));
      }
      auto canonical = canonical_or_error(entry);
      if (!canonical) return std::unexpected(std::move(canonical.error()));
      if (!lies_under(*canonical, canonical_directory)) {
        return std::unexpected(output_dir_error("temporary split member resolves outside its directory"));
      }
      if (status->is_directory) stack.push_back(std::move(*canonical));
    }
  }
  return {};
}

SchResult<ExtractionResults> extract_schdoc_to_directory(const schdoc::SchDocument& document, const fs::path& output_dir,
                                                         const ExtractionOptions& options) {
  if (auto made = platform::create_directory_tree(output_dir); !made) {
    return std::unexpected(
        SchError{SchError::Io{"create SchLib split directory", output_dir.string(), std::move(made.error())}});
  }
  auto library = extract_schdoc_symbols(document);
  if (!library) return std::unexpected(std::move(library.error()));

  ExtractionResults results;
  for (const SymbolGroup& group : group_components_by_symbol(document)) results.emplace(group.key, false);
  for (const schlib::SchLibSymbol& symbol : library->symbols) results[symbol.library_reference] = true;

  const fs::path temp_dir = output_dir / kTempSplitDirectory;
  const fs::path split_dir = options.split ? output_dir : temp_dir;
  if (options.split || options.combined) {
    auto rows = schlib::split_schlib_default(*library, split_dir);
    if (!rows) return std::unexpected(std::move(rows.error()));
    for (auto& [name, written] : results) written = false;
    const SymbolsByStorage by_storage = index_by_storage(*library);
    for (const schlib::SplitRow& row : *rows) {
      const schlib::SchLibSymbol* symbol = symbol_with_storage(by_storage, row.symbol_name);
      results[symbol ? symbol->library_reference : row.symbol_name] = row.output_path.has_value();
    }

    if (options.combined) {
      const fs::path combined_path = output_dir / combined_library_file_name(document);
      const bool any_written = std::any_of(results.begin(), results.end(), [](const auto& r) { return r.second; });
      if (!any_written) {
        auto empty = schlib::default_schlib_header();
        if (!empty) return std::unexpected(std::move(empty.error()));
        if (auto saved = schlib::write_schlib_file(*empty, combined_path); !saved) {
          return std::unexpected(std::move(saved.error()));
        }
      } else if (auto built = build_combined_library(by_storage, *rows, combined_path); !built) {
        write_error_line(
            fmt::format("Cannot create combined SchLib {}: {}\n", combined_path.string(), built.error().structured()));
      }
    }
  }
  if (!options.split) {
    if (auto cleaned = remove_temp_split_directory(output_dir, temp_dir); !cleaned) {
      return std::unexpected(std::move(cleaned.error()));
    }
  }
  return results;
}

}  // namespace norvex::sch::extraction
