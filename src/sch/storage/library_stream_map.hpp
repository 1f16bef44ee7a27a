#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>


namespace norvex::sch {

// The streams of a library by path ("{storage}/{stream}" for a symbol's streams), in path
// order, with a lookup that ignores letter case the way compound-file entry paths do
// (core::fold_compound_path), so that the map and the file it is read from or written to agree
// on which paths are one. No two paths of the map fold alike. The pin side streams read and
// write a symbol's streams through it; the library container owns it.
class LibraryStreamMap {
 public:
  using Entry = std::pair<const std::string, std::string>;

  // The entry whose path equals the given one, exactly or else after folding; nullptr when none.
  const Entry* find_entry(std::string_view path) const;
  const std::string* find(std::string_view path) const;
  // Removes the entry whose folded path equals the given one folded, then, when bytes are
  // given, puts them under the path as spelled.
  void replace(std::string_view path, std::optional<std::string> bytes);

  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
  // Folded path to the path as stored.
  std::unordered_map<std::string, std::string> folded_;
};

// A symbol's view of the library's streams: its storage name and the map.
struct SymbolStreamAccess {
  std::string_view storage_name;
  const LibraryStreamMap* streams = nullptr;
};

// The stream "{storage}/{stream_name}" of the symbol, or none.
const std::string* symbol_stream_data(const SymbolStreamAccess& access, std::string_view stream_name);
void replace_library_stream(LibraryStreamMap& streams, std::string_view path,
                            std::optional<std::string> bytes);

}  // namespace norvex::sch
