#pragma once

// Copying a symbol's streams and storages from one library into another, as the split and
// the merge do when they put a symbol into a new library.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sch/storage/library_stream_map.hpp"

namespace norvex::sch::schlib {

// The storage entries of a library grouped by their top-level name, built once so that each
// symbol's entries are found without walking every storage.
class StorageHeads {
 public:
  explicit StorageHeads(const std::vector<std::string>& storages);
  // The entries equal to the storage or below it, in list order.
  const std::vector<std::string>* entries_of(std::string_view storage) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> heads_;
};

// The lower-cased names of a target library's storage entries, so that each copied entry is
// checked against them without walking the whole list. It follows the list as entries are
// appended to it and indexes it anew when the list got shorter.
class StorageNameIndex {
 public:
  // Brings the index up to the list; returns true when `entry` (lower-cased) is new to it, and
  // then counts it as appended.
  bool add_if_new(const std::vector<std::string>& storages, const std::string& entry);

 private:
  std::unordered_set<std::string> lowered_;
  std::size_t indexed_ = 0;
};

// Copies every stream under "{source_storage}/" into the target under "{new_storage}/", and
// the storage entries of that storage under the new name (an entry equal to one the target
// holds after lower-casing is not added again).
void copy_symbol_streams(LibraryStreamMap& target_streams, std::vector<std::string>& target_storages,
                         StorageNameIndex& target_storage_names, const LibraryStreamMap& source_streams,
                         const StorageHeads& source_storages, std::string_view source_storage,
                         std::string_view new_storage);

// The source's root LibAdditional stream (the first path, in path order, equal to it
// ignoring ASCII case): its path and bytes, or none.
struct LibAdditionalStream {
  std::string path;
  const std::string* bytes = nullptr;
};
std::optional<LibAdditionalStream> find_lib_additional_stream(const LibraryStreamMap& streams);
void copy_lib_additional_stream(LibraryStreamMap& target_streams, const std::optional<LibAdditionalStream>& source);

}  // namespace norvex::sch::schlib
