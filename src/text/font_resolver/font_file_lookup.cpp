/*
 * Looks for the file that provides a font family in a given style. The request becomes one or two
 * candidate names, and each passes through a fixed series of sources, from a literal path to the
 * index of the font folders, until one yields an existing regular file. The result carries the
 * source it came from, which for folder hits is worked out by comparing normalized paths. Folder
 * listings are kept between candidates, so a folder is not listed again for each file name.
 */
#include "text/font_resolver/font_file_lookup.hpp"

#include <algorithm>

#include "core/lowercase_text.hpp"
#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "text/font_resolver/font_file_tables.hpp"
#include "text/font_resolver/font_index.hpp"
#include "text/font_resolver/font_names.hpp"

namespace norvex::text::font_resolver {

namespace fs = std::filesystem;

namespace {

// A failed status query counts as no file, so the search moves on instead of reporting an error.
bool names_regular_file(const fs::path& path) {
  const auto status = platform::status_following_links(path);
  return status && status->is_regular;
}

std::string lower_text(std::string_view text) { return core::full_lowercase_text_16_0(text); }

std::optional<fs::path> in_font_dirs(const std::string& file_name, const std::vector<fs::path>& dirs,
                                     FolderListings& listings) {
  const std::string wanted = lower_text(file_name);
  // Folder order outranks spelling: a match that differs in case in an earlier folder beats an
  // exact one in a later folder.
  for (const fs::path& dir : dirs) {
    const fs::path direct = dir / file_name;
    if (names_regular_file(direct)) return direct;
    for (const std::string& entry : listings.of(dir)) {
      // Names that are not valid UTF-8 are passed over before lowercasing, so they can be found
      // only through the exact path above.
      if (!core::is_valid_utf8(entry) || lower_text(entry) != wanted) continue;
      if (names_regular_file(dir / entry)) return dir / entry;
    }
  }
  return std::nullopt;
}

std::vector<std::string> likely_file_names(std::string_view candidate) {
  std::vector<std::string> names;
  const auto& table = font_file_table();
  // The table's file name goes first and is therefore looked for in all folders before the names
  // built from the candidate.
  if (const auto row = table.find(font_name_key(candidate)); row != table.end()) names.push_back(row->second);
  const std::string normalized = normalize_font_name(candidate);
  for (const char* extension : {".ttf", ".otf", ".ttc", ".TTF", ".OTF", ".TTC"}) {
    names.push_back(normalized + extension);
  }
  std::vector<std::string> unique;
  std::vector<std::string> lowered;
  for (std::string& name : names) {
    std::string lower = lower_text(name);
    // Lookup in the folders ignores case, so a second spelling would repeat the same search. Of
    // "x.ttf" and "x.TTF" the first stays.
    if (std::find(lowered.begin(), lowered.end(), lower) != lowered.end()) continue;
    lowered.push_back(std::move(lower));
    unique.push_back(std::move(name));
  }
  return unique;
}

// The order settles overlaps: a file under both an asset folder and a system folder is reported as
// bundled.
FontSource directory_source(const fs::path& path, const FontResolverSettings& settings) {
  if (path_is_under_any(path, settings.asset_dirs)) return FontSource::bundled_font;
  if (path_is_under_any(path, settings.configured_dirs)) return FontSource::configured_dir;
  if (path_is_under_any(path, settings.system_dirs)) return FontSource::system_font;
  return FontSource::search_dir;
}

struct Found {
  fs::path path;
  FontSource source;
};

std::optional<Found> find_candidate(const std::string& candidate, const FontResolverSettings& settings,
                                    FolderListings& listings) {
  const fs::path as_path = expand_tilde(fs::path(candidate));
  // A candidate that fails one of these tests is not rejected; it goes on as a family name.
  if (as_path.is_absolute() && has_font_extension(as_path.filename().native()) && names_regular_file(as_path)) {
    return Found{as_path, FontSource::explicit_path};
  }
  const std::string key = font_name_key(candidate);
  for (const auto& [family, path] : settings.file_aliases) {
    // Both sides go through `font_name_key`, so the alias needs the same key, not the same
    // spelling. An alias whose file does not exist leaves the later ones and the other sources in
    // play.
    if (font_name_key(family) != key) continue;
    const fs::path expanded = expand_tilde(path);
    if (names_regular_file(expanded)) return Found{expanded, FontSource::alias};
  }
  const auto& assets = test_font_file_table();
  if (const auto asset = assets.find(key); asset != assets.end() && names_regular_file(asset->second)) {
    return Found{asset->second, FontSource::test_asset};
  }
  if (!settings.font_dirs || settings.font_dirs->empty()) return std::nullopt;
  for (const std::string& file_name : likely_file_names(candidate)) {
    if (auto path = in_font_dirs(file_name, *settings.font_dirs, listings)) {
      return Found{*path, directory_source(*path, settings)};
    }
  }
  std::vector<std::string> dirs;
  for (const fs::path& dir : *settings.font_dirs) dirs.push_back(expand_tilde(dir).native());
  const FontIndex index = build_font_index(dirs);
  // The index is cached per folder list, so a file it names may have been removed since; the check
  // keeps such an entry from being returned.
  if (const auto hit = index.find(key); hit != index.end() && names_regular_file(hit->second)) {
    return Found{hit->second, directory_source(hit->second, settings)};
  }
  return std::nullopt;
}

}  // namespace

std::string_view font_source_text(FontSource source) {
  switch (source) {
    case FontSource::explicit_path: return "explicit_path";
    case FontSource::alias: return "alias";
    case FontSource::test_asset: return "test_asset";
    case FontSource::configured_dir: return "configured_dir";
    case FontSource::system_font: return "system_font";
    case FontSource::bundled_font: return "bundled_font";
    case FontSource::search_dir: return "search_dir";
    case FontSource::missing: return "missing";
  }
  return "missing";
}

const std::vector<std::string>& FolderListings::of(const fs::path& dir) {
  // The entry is made before listing. A folder that cannot be listed keeps an empty list and is
  // not tried again by this object.
  auto [it, inserted] = listed_.try_emplace(dir.native());
  if (inserted) {
    if (auto listed = platform::list_directory(dir)) {
      // In name-byte order: which of two spellings of one name matches never depends on the
      // order the file system lists them in.
      std::sort(listed->begin(), listed->end());
      it->second = std::move(*listed);
    }
  }
  return it->second;
}

std::optional<FontFileMatch> find_font_file(std::string_view family, bool bold, bool italic,
                                            const FontResolverSettings& settings,
                                            std::vector<std::string>& tried_names, FolderListings& listings) {
  const std::string plain = normalize_font_name(family);
  const char* suffix = bold && italic ? " Bold Italic" : bold ? " Bold" : italic ? " Italic" : "";
  const std::string styled = plain + suffix;
  std::vector<std::pair<std::string, bool>> candidates{{styled, true}};
  // With no style asked for, both names are equal and the single candidate counts as having its
  // style in the name. Bold "Power" gives "Power Bold", then "Power" marked as lacking it.
  if (styled != plain) candidates.emplace_back(plain, false);
  for (const auto& [candidate, style_in_name] : candidates) {
    std::optional<Found> found = find_candidate(candidate, settings, listings);
    // Recorded before the result is tested, so the name that succeeds is listed too.
    tried_names.push_back(candidate);
    if (found) return FontFileMatch{std::move(found->path), candidate, style_in_name, found->source};
  }
  return std::nullopt;
}

std::optional<FontFileMatch> find_font_file(std::string_view family, bool bold, bool italic,
                                            const FontResolverSettings& settings,
                                            std::vector<std::string>& tried_names) {
  // These listings last for one call; passing a `FolderListings` to the other overload reuses them
  // across calls.
  FolderListings listings;
  return find_font_file(family, bold, italic, settings, tried_names, listings);
}

// Works on the text of the path alone and does not resolve links: "/a/./b/../c" becomes "/a/c". If
// the current directory cannot be read, a relative path stays relative.
fs::path absolute_normalized_path(const fs::path& path) {
  fs::path full = expand_tilde(path);
  if (full.is_relative()) {
    if (auto here = platform::current_directory()) full = *here / full;
  }
  fs::path out;
  std::vector<fs::path> kept;
  for (const fs::path& part : full) {
    // The root is held apart from `kept`, so ".." cannot remove it and "/../a" gives "/a".
    if (part == "/" ) {
      out = "/";
      continue;
    }
    // A trailing slash yields an empty last part; keeping it would spoil the comparison of a root
    // written "/fonts/".
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  for (const fs::path& part : kept) out /= part;
  return out;
}

bool path_is_under_any(const fs::path& path, const std::vector<fs::path>& roots) {
  if (roots.empty()) return false;
  const fs::path full = absolute_normalized_path(path);
  for (const fs::path& root : roots) {
    const fs::path base = absolute_normalized_path(root);
    auto p = full.begin();
    bool under = true;
    for (auto r = base.begin(); r != base.end(); ++r, ++p) {
      // Whole components are compared, so "/fonts" covers "/fonts/a.ttf" but not "/fonts2/a.ttf".
      // The end test comes first because the path may be shorter than the root. A path equal to a
      // root counts as under it.
      if (p == full.end() || p->native() != r->native()) {
        under = false;
        break;
      }
    }
    if (under) return true;
  }
  return false;
}

}  // namespace norvex::text::font_resolver
