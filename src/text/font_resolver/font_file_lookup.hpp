#pragma once

// Which font file serves a family with a bold and italic request: the styled name first, the
// plain family second, each through ever more expensive searches (explicit path, aliases, test
// assets, likely file names in the font folders, the font index).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_resolver/font_settings.hpp"

namespace norvex::text::font_resolver {

enum class FontSource {
  explicit_path = 0,
  alias = 1,
  test_asset = 2,
  configured_dir = 3,
  system_font = 4,
  bundled_font = 5,
  search_dir = 6,
  missing = 7,
};
std::string_view font_source_text(FontSource source);

struct FontFileMatch {
  std::filesystem::path path;
  std::string matched_name;
  bool style_in_name = true;
  FontSource source = FontSource::missing;
};

// The folder listings of one resolution: each font folder is listed at most once however many
// file names and families reach it.
class FolderListings {
 public:
  const std::vector<std::string>& of(const std::filesystem::path& dir);

 private:
  std::map<std::string, std::vector<std::string>> listed_;
};

// Appends every candidate name it tries to `tried_names`. Only regular files match (a FIFO or
// device is never opened), and a family given as a path only with a font extension.
std::optional<FontFileMatch> find_font_file(std::string_view family, bool bold, bool italic,
                                            const FontResolverSettings& settings,
                                            std::vector<std::string>& tried_names, FolderListings& listings);
std::optional<FontFileMatch> find_font_file(std::string_view family, bool bold, bool italic,
                                            const FontResolverSettings& settings,
                                            std::vector<std::string>& tried_names);

// "~" expanded, made absolute against the current folder, "." and ".." resolved lexically.
std::filesystem::path absolute_normalized_path(const std::filesystem::path& path);
// Whether the path lies under one of the roots, component by component.
bool path_is_under_any(const std::filesystem::path& path, const std::vector<std::filesystem::path>& roots);

}  // namespace norvex::text::font_resolver
