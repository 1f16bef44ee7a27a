/*
 * Writes each selected symbol into a library file of its own and records the outcome as a row.
 * split_schlib makes the folder, then takes a path for each symbol from output_path_for and hands
 * it to write_one_symbol, which builds a fresh library around copies of the symbol, the fonts and
 * the streams that go with it. One name register serves the whole run, so later names are kept
 * distinct from earlier ones. A symbol that fails is printed and gets a row without a path, and
 * the loop goes on.
 */
#include "sch/schlib/split.hpp"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "core/artifact_name.hpp"
#include "platform/files.hpp"
#include "sch/schlib/model.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "sch/schlib/split_name_pattern.hpp"
#include "sch/schlib/stream_copy.hpp"
#include "sch/schlib/writer.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

// The cast matters where char is signed: bytes of a UTF-8 sequence, 0x80 and up, would otherwise
// compare as negative and count as control characters.
bool has_control_character(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

// What stays the same for every symbol of one split, worked out once. The library is held by
// reference and must outlive this.
struct SplitSource {
  const SchLibrary& library;
  StorageHeads storage_heads;
  std::optional<LibAdditionalStream> lib_additional;
};

// Each step needs the one before it. With the pattern "fixed.SchLib" the expansion is the same for
// every symbol, so three symbols get fixed.SchLib, fixed_2.SchLib and fixed_3.SchLib from the
// register.
std::expected<std::filesystem::path, SchError> output_path_for(const std::string& pattern, const std::string& name,
                                                               const std::filesystem::path& folder,
                                                               core::ArtifactNameRegister& used) {
  // The symbol's name is checked even when the pattern has no field for it, so a name with a tab
  // fails under "fixed.SchLib" too.
  if (has_control_character(pattern) || has_control_character(name)) {
    return std::unexpected(split_name_pattern_error("split names must not contain control characters"));
  }
  auto expansion = expand_split_name_pattern(pattern, name);
  if (!expansion) return std::unexpected(split_name_pattern_error(expansion.error()));
  if (!is_relative_basename(*expansion)) {
    return std::unexpected(split_name_pattern_error("name pattern must produce one relative basename"));
  }
  auto portable = core::portable_artifact_name(*expansion, "symbol.SchLib");
  if (!portable) return std::unexpected(split_name_pattern_error(portable.error().message()));
  // The name is taken from here on, even if writing the file fails afterwards.
  auto unique = core::unique_artifact_name(*portable, used);
  if (!unique) return std::unexpected(split_name_pattern_error(unique.error().message()));
  return folder / *unique;
}

std::expected<void, SchError> write_one_symbol(const SplitSource& source, const SchLibSymbol& symbol,
                                               const std::filesystem::path& path) {
  // A symbol named like its library's file would otherwise replace the whole library.
  if (source.library.source_path && platform::is_same_file(path, *source.library.source_path)) {
    return std::unexpected(schlib_io_error(
        "write split SchLib", path.string(),
        platform::IoError::simple(platform::IoErrorKind::InvalidInput, "output would replace the input file")));
  }
  // The source's header is not copied; the new library starts from the default one.
  auto library = default_schlib_header();
  if (!library) return platform::forward_error(library);
  // Every font of the source, in its order, so that each copied FontID keeps its meaning.
  library->fonts = clone_font_table(source.library.fonts);
  SchLibSymbol copy = clone_schlib_symbol(symbol);
  // Has to happen before the copy is moved into the library below.
  if (auto assigned = copy.records.assign_owner_indices(copy.owner_indices); !assigned) {
    return platform::forward_error(assigned);
  }
  library->symbols.push_back(std::move(copy));
  StorageNameIndex storage_names;
  // The source's streams still lie under the name as read, while the new library needs them under
  // the current one. A symbol read as "ABC" and since renamed "XYZ" is looked up as the first and
  // stored as the second.
  copy_symbol_streams(library->streams, library->storages, storage_names, source.library.streams, source.storage_heads,
                      symbol.storage_name_as_read, symbol.storage_name);
  copy_lib_additional_stream(library->streams, source.lib_additional);
  // The default header knows nothing of the symbol just added. Without this mark its count and
  // references, such as CompCount and LibRef0, would not be brought up to date on writing.
  library->header_in_sync = false;
  library->symbols_changed = true;
  return write_schlib_file(*library, path);
}

}  // namespace

// A present but empty selection gives no rows, though the folder is still made. Entries matching
// no symbol are passed over silently, and duplicates collapse in the set: "C", "nope", "C" gives
// one row, for C.
std::expected<std::vector<SplitRow>, SchError> split_schlib(const SchLibrary& library,
                                                            const std::filesystem::path& output_folder,
                                                            const SplitOptions& options) {
  if (auto made = platform::create_directory_tree(output_folder); !made) {
    return std::unexpected(schlib_io_error("create SchLib split directory", output_folder.string(), made.error()));
  }
  std::unordered_set<std::string> selected;
  if (options.symbols) selected.insert(options.symbols->begin(), options.symbols->end());

  const SplitSource source{library, StorageHeads(library.storages), find_lib_additional_stream(library.streams)};
  const auto refuse = [](std::string_view name, std::string_view reason) {
    const std::string line = fmt::format("Cannot split symbol {}: {}\n", name, reason);
    std::fwrite(line.data(), 1, line.size(), stderr);
  };
  // A symbol read in part is no symbol to write a library of; one passed over is still one the
  // library has lost. Both are failures of the split.
  std::unordered_map<std::string_view, std::string_view> read_in_part;
  // Keys and reasons are views into library.unread_symbols, which outlives the map. When a name
  // occurs twice, try_emplace keeps the first reason.
  for (const UnreadSymbol& unread : library.unread_symbols) {
    if (unread.read_in_part) read_in_part.try_emplace(unread.name, unread.reason);
  }
  core::ArtifactNameRegister used;
  std::vector<SplitRow> rows;
  for (const SchLibSymbol& symbol : library.symbols) {
    if (options.symbols && !selected.contains(symbol.storage_name)) continue;
    // The selection goes by the current name but this lookup by the name as read, so a renamed
    // symbol is still found here. Leaving the loop at this point also means that it uses up no
    // file name.
    if (auto cut = read_in_part.find(symbol.storage_name_as_read); cut != read_in_part.end()) {
      refuse(symbol.storage_name, cut->second);
      rows.push_back(SplitRow{symbol.storage_name, std::nullopt});
      continue;
    }
    auto path = output_path_for(options.pattern, symbol.storage_name, output_folder, used);
    // A path that could not be made becomes a failed write, so both kinds of failure are reported
    // in one place below.
    std::expected<void, SchError> written = path ? write_one_symbol(source, symbol, *path)
                                                 : std::expected<void, SchError>(platform::forward_error(path));
    if (!written) {
      refuse(symbol.storage_name, written.error().structured());
      rows.push_back(SplitRow{symbol.storage_name, std::nullopt});
      continue;
    }
    rows.push_back(SplitRow{symbol.storage_name, std::move(*path)});
  }
  for (const UnreadSymbol& unread : library.unread_symbols) {
    // Symbols read in part had their turn in the loop above; a second row here would count them
    // twice.
    if (unread.read_in_part || (options.symbols && !selected.contains(unread.name))) continue;
    refuse(unread.name, unread.reason);
    rows.push_back(SplitRow{unread.name, std::nullopt});
  }
  return rows;
}

// With three entries in symbols, one of them read in part, and one more symbol passed over, the
// count is 3 + 1 = 4. A selection plays no role here.
std::size_t split_symbol_count(const SchLibrary& library) {
  std::size_t count = library.symbols.size();
  for (const UnreadSymbol& unread : library.unread_symbols) count += unread.read_in_part ? 0 : 1;
  return count;
}

std::expected<std::vector<SplitRow>, SchError> split_schlib_default(const SchLibrary& library,
                                                                    const std::filesystem::path& output_folder) {
  return split_schlib(library, output_folder, SplitOptions{});
}

}  // namespace norvex::sch::schlib
