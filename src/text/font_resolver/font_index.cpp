#include "text/font_resolver/font_index.hpp"

#include <algorithm>
#include <list>
#include <optional>
#include <utility>

#include "core/lowercase_text.hpp"
#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "platform/readable_file.hpp"
#include "text/font_resolver/face_names.hpp"
#include "text/font_resolver/font_names.hpp"
#include "text/font_resolver/font_settings.hpp"
#include "text/sfnt/byte_source.hpp"

namespace norvex::text::font_resolver {

namespace fs = std::filesystem;

namespace {

using CacheEntry = std::pair<std::vector<std::string>, FontIndex>;

std::list<CacheEntry>& index_cache() {
  static std::list<CacheEntry> cache;
  return cache;
}

// A folder's entries in the order of their name bytes, so that which of two files sharing a key
// wins never depends on the order the file system happens to list them in.
std::vector<std::string> sorted_listing(const fs::path& dir) {
  auto listed = platform::list_directory(dir);
  if (!listed) return {};
  std::sort(listed->begin(), listed->end());
  return std::move(*listed);
}

void insert_key(FontIndex& index, std::string key, const fs::path& path) { index.try_emplace(std::move(key), path); }

// Reads only the offset tables and name tables of the file: a folder of large fonts is indexed
// without holding any of them whole.
void index_face_names(FontIndex& index, const fs::path& path) {
  auto file = platform::open_regular_file(path);
  if (!file) return;
  sfnt::FileByteSource source(*file);
  for (std::uint32_t offset : collection_face_offsets(source)) {
    for (const std::string& name : read_face_names(source, offset)) insert_key(index, font_name_key(name), path);
  }
}

void index_tree(FontIndex& index, const fs::path& root) {
  std::vector<fs::path> font_files;
  std::vector<fs::path> stack{root};
  while (!stack.empty()) {
    const fs::path dir = std::move(stack.back());
    stack.pop_back();
    std::vector<fs::path> sub_dirs;
    for (const std::string& name : sorted_listing(dir)) {
      const fs::path entry = dir / name;
      const auto status = platform::status_following_links(entry);
      if (status && status->is_directory) {
        const auto own = platform::status_of_link(entry);
        if (own && !own->is_symlink) sub_dirs.push_back(entry);
        continue;
      }
      if (has_font_extension(name)) font_files.push_back(entry);
    }
    // Pushed in reverse so that the first sub-folder is walked next: a pre-order walk.
    for (auto it = sub_dirs.rbegin(); it != sub_dirs.rend(); ++it) stack.push_back(std::move(*it));
  }
  for (const fs::path& path : font_files) {
    const std::string name = path.filename().native();
    const std::string stem = name.substr(0, name.rfind('.'));
    // The stem key is registered before the file is read: it names the file even when the file
    // proves unreadable.
    if (core::is_valid_utf8(stem)) insert_key(index, font_name_key(stem), path);
    index_face_names(index, path);
  }
}

FontIndex walk_font_dirs(const std::vector<std::string>& dirs) {
  FontIndex index;
  for (const std::string& dir : dirs) {
    const fs::path root = expand_tilde(fs::path(dir));
    if (!platform::status_following_links(root)) continue;
    index_tree(index, root);
  }
  return index;
}

}  // namespace

std::mutex& font_resolver_lock() {
  static std::mutex lock;
  return lock;
}

bool has_font_extension(std::string_view file_name) {
  if (file_name == "..") return false;
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = file_name.substr(dot + 1);
  if (!core::is_valid_utf8(extension)) return false;
  const std::string lower = core::full_lowercase_text_16_0(extension);
  return lower == "ttf" || lower == "otf" || lower == "ttc";
}

FontIndex build_font_index(const std::vector<std::string>& dirs) {
  {
    std::lock_guard guard(font_resolver_lock());
    auto& cache = index_cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->first == dirs) {
        cache.splice(cache.end(), cache, it);
        return cache.back().second;
      }
    }
  }
  FontIndex index = walk_font_dirs(dirs);
  std::lock_guard guard(font_resolver_lock());
  auto& cache = index_cache();
  if (cache.size() >= kFontIndexCacheEntries) cache.pop_front();
  cache.emplace_back(dirs, index);
  return index;
}

}  // namespace norvex::text::font_resolver
