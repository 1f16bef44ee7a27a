/*
 * Keeps library streams under their original spelling while finding them regardless of letter
 * case. A second index leads from the folded path to the stored spellings, and replacing a stream
 * updates both maps together, because lookups rely on every indexed spelling having an entry.
 */
#include "sch/pins/library_stream_map.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "core/unicode_text.hpp"

namespace norvex::sch {

std::string fold_stream_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t pos = 0; pos < path.size();) {
    const char32_t c = core::next_code_point(path, pos);
    core::append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return out;
}

const std::string* LibraryStreamMap::find(std::string_view path) const {
  // The exact spelling wins and spares the folding.
  auto exact = entries_.find(path);
  if (exact != entries_.end()) return &exact->second;
  auto folded = folded_.find(fold_stream_path(path));
  if (folded == folded_.end() || folded->second.empty()) return nullptr;
  // Dereferenced unchecked, so a spelling left in the index after its entry is erased would break
  // this.
  return &entries_.find(folded->second.front())->second;
}

void LibraryStreamMap::replace(std::string_view path, std::optional<std::string> bytes) {
  std::string key = fold_stream_path(path);
  auto folded = folded_.find(key);
  if (folded != folded_.end()) {
    for (const std::string& spelling : folded->second) entries_.erase(spelling);
    folded->second.clear();
  }
  if (!bytes) {
    // Dropping the emptied list keeps removed paths from piling up in the index.
    if (folded != folded_.end()) folded_.erase(folded);
    return;
  }
  entries_.insert_or_assign(std::string(path), std::move(*bytes));
  // Reuses the emptied list or creates one; either way, exactly one spelling remains for the
  // folded path.
  folded_[std::move(key)].assign(1, std::string(path));
}

const std::string* symbol_stream_data(const SymbolStreamAccess& access, std::string_view stream_name) {
  if (access.streams == nullptr) return nullptr;
  std::string path;
  path.reserve(access.storage_name.size() + 1 + stream_name.size());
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
