/*
 * Keeps two maps in step: entries_ holds the streams by stored spelling, and folded_ leads from a
 * folded path to that spelling. Lookups try the exact spelling first and fold only on a miss,
 * while replace updates both maps together, which is what lets a folded hit be dereferenced
 * unchecked.
 */
#include "sch/storage/library_stream_map.hpp"

#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"

namespace norvex::sch {

const LibraryStreamMap::Entry* LibraryStreamMap::find_entry(std::string_view path) const {
  auto exact = entries_.find(path);
  if (exact != entries_.end()) return &*exact;
  auto folded = folded_.find(core::fold_compound_path(path));
  if (folded == folded_.end()) return nullptr;
  return &*entries_.find(folded->second);
}

const std::string* LibraryStreamMap::find(std::string_view path) const {
  const Entry* entry = find_entry(path);
  return entry == nullptr ? nullptr : &entry->second;
}

void LibraryStreamMap::replace(std::string_view path, std::optional<std::string> bytes) {
  std::string key = core::fold_compound_path(path);
  if (auto folded = folded_.find(key); folded != folded_.end()) {
    // Erased first, since folded->second is the key needed here. path is read again below, so it
    // must not be a view of the stored key.
    entries_.erase(folded->second);
    folded_.erase(folded);
  }
  if (!bytes) return;
  entries_.insert_or_assign(std::string(path), std::move(*bytes));
  folded_.emplace(std::move(key), std::string(path));
}

const std::string* symbol_stream_data(const SymbolStreamAccess& access, std::string_view stream_name) {
  if (access.streams == nullptr) return nullptr;
  std::string path;
  core::reserve_bounded(path, access.storage_name.size() + 1 + stream_name.size());
  path += access.storage_name;
  path += '/';
  path += stream_name;
  return access.streams->find(path);
}

void replace_library_stream(LibraryStreamMap& streams, std::string_view path,
                            std::optional<std::string> bytes) {
  streams.replace(path, std::move(bytes));
}

}  // namespace norvex::sch
