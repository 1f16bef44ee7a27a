#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/compound_file_error.hpp"
#include "core/compound_file_format.hpp"
#include "platform/files.hpp"

namespace norvex::core {

// Storages and streams by '/'-separated path, turned into the bytes of a compound file
// (version 3, 512-byte sectors, 64-byte mini sectors, mini-stream cutoff 4096).
struct CompoundFileTree {
  std::array<std::uint8_t, 16> root_class_id{};
  // Both ordered by byte-wise comparison of the paths. A stream's bytes are shared, so that
  // a writer holding them already (a document's stored streams) lays out the file without
  // another copy of every stream.
  std::map<std::string, std::shared_ptr<const std::string>> streams;
  std::set<std::string> storages;

  // Inserts or replaces a stream; '\' reads as '/', and every proper prefix of the path is
  // entered as a storage.
  void add_stream(std::string_view path, std::string bytes);
  void add_stream(std::string_view path, std::shared_ptr<const std::string> bytes);
  // The whole file, laid out in memory before a byte is produced.
  CfbResult<std::string> serialize() const;
};

// The path check of writers that fill a tree themselves: no backslash, and no component
// with a NUL or longer than 31 UTF-16 code units.
CfbResult<void> validate_compound_path(std::string_view path);

// The sibling order of directory entries: fewer characters first, then the full uppercase
// forms byte by byte. True when a sorts before b.
bool compare_entry_names(std::string_view a, std::string_view b);

// A balanced binary tree over a sorted list, as positions in that list: the middle element
// ((n - 1) / 2) is the root and each half forms its subtree. kNoEntry marks a missing link.
struct SiblingTree {
  std::uint32_t root;
  std::vector<std::uint32_t> left;
  std::vector<std::uint32_t> right;
};
SiblingTree build_sibling_tree(std::size_t count);

}  // namespace norvex::core
