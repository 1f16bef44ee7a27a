#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvex::sch {

// The streams of a library by path ("{storage}/{stream}" for a symbol's streams), in path
// order, with a lookup that ignores letter case. The pin side streams read and write a
// symbol's streams through it; the library container owns it.
class LibraryStreamMap {
 public:
  // The bytes at a path, looked up with the path lower-cased character by character.
  const std::string* find(std::string_view path) const;
  // Removes every entry whose lower-cased path equals the given one lower-cased, then, when
  // bytes are given, puts them under the path as spelled.
  void replace(std::string_view path, std::optional<std::string> bytes);

  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
  // Lower-cased path to the spellings stored under it.
  std::unordered_map<std::string, std::vector<std::string>> folded_;
};

// Lower-cases each character by its simple Unicode mapping.
std::string fold_stream_path(std::string_view path);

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
