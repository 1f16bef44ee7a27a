#pragma once

// The font index: name keys (file stems and face names) to font files, built by walking font
// folders, and kept per folder list in a small process-wide cache.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvex::text::font_resolver {

using FontIndex = std::unordered_map<std::string, std::filesystem::path>;

// How many folder lists the cache keeps; the least recently used leaves first.
inline constexpr std::size_t kFontIndexCacheEntries = 16;

// The index of the fonts under the folders, from the cache when this exact list was indexed
// before. Never fails: whatever cannot be read is skipped.
FontIndex build_font_index(const std::vector<std::string>& dirs);

// Whether a file name has one of the font extensions (.ttf, .otf, .ttc in any case) after a
// stem that is not empty.
bool has_font_extension(std::string_view file_name);

// The one lock of the resolver's process-wide state (the index and resolution caches). Held
// only to look up or store, never while a folder is walked or a resolution runs.
std::mutex& font_resolver_lock();

}  // namespace norvex::text::font_resolver
