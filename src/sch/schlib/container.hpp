#pragma once

// The compound-file level of a SchLib: every stream read whole into the library's stream
// map, every storage listed, each symbol's Data stream keyed under "{storage}/Data", and the
// checks that no two entries differ only in letter case.

#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "sch/storage/library_stream_map.hpp"

namespace norvex::sch::schlib {

struct ContainerStreams {
  LibraryStreamMap streams;
  std::vector<std::string> storages;  // directory order
  // What the file holds that neither list gave (`core::unlisted_entry_texts`).
  std::vector<std::string> container_findings;

  // The bytes of the stream whose folded path equals the folded name; nullptr when none.
  const std::string* find_ignoring_case(std::string_view name) const { return streams.find(name); }
};

// Reads every stream and storage of the file, refusing paths that collide after folding.
std::expected<ContainerStreams, SchError> read_schlib_streams(const core::CompoundFile& file);

// The writer's collision check: storages first in list order, then streams in path order;
// the first path whose folded form repeats one of its kind fails.
std::expected<void, SchError> check_tree_path_collisions(const std::map<std::string, std::string, std::less<>>& streams,
                                                         std::span<const std::string> storages);

// A top-level storage (no "/" in its path).
bool is_top_level(std::string_view path);

}  // namespace norvex::sch::schlib
