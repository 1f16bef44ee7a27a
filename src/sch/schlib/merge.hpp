#pragma once

// Merging the symbols of several libraries into one target library: fonts renumbered into the
// target's font table, names and library references made unique, and each symbol's streams
// copied along.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "sch/kind_fields/font_table.hpp"
#include "sch/schlib/library.hpp"
#include "sch/schlib/stream_copy.hpp"

namespace norvex::sch::schlib {

// What one combined library remembers from source to source. Names and references are kept
// case-folded one character for one (`simple_case_fold_system`).
struct SchLibMergeState {
  bool fonts_initialised = false;
  std::unordered_set<std::string> merged_names;
  std::unordered_set<std::string> used_references;
  // The target's storage entries, lower-cased, so that each copied symbol is checked against
  // them without walking every storage merged before.
  StorageNameIndex target_storage_names;
};

// How a library carries Additional streams: announced by a root LibAdditional stream, only as
// symbols' own "{storage}/Additional" streams, or not at all.
enum class AdditionalStreamState : std::uint8_t { Announced, Unannounced, Absent };
AdditionalStreamState additional_stream_state(const SchLibrary& library);

// The SchLib files directly inside the folder (extension in any ASCII case), in path order.
std::expected<std::vector<std::filesystem::path>, SchError> list_schlib_merge_directory(
    const std::filesystem::path& folder);

// The target FontID of a FontID stored in the source: read through the source's font table,
// then through the map; an ID naming no font of the source is refused.
SchResult<std::int64_t> resolve_merged_font_id(std::int64_t stored_id, const FontTable& source_fonts,
                                               const FontIdMap& font_map);

// Adds the source's symbols to the target. The source is only read. On an error the target
// keeps the fonts and symbols merged before it; the symbol being merged is not added.
SchResult<void> merge_schlib_into(SchLibrary& target, const SchLibrary& source, SchLibMergeState& state);

}  // namespace norvex::sch::schlib
