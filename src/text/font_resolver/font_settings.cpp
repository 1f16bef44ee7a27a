/*
 * Turns environment variables and built-in lists into the settings a resolution works with: the
 * mode, the folders, the substitutes and the fallbacks. Variables are read through one function,
 * where a caller's map takes the place of the process environment; expanding "~" is the exception
 * and asks the process in every case. The environment's settings are built first and a caller's
 * override is then laid over them. Folders are handled as text, without a check that they exist,
 * and nothing is kept between calls.
 */
#include "text/font_resolver/font_settings.hpp"

#include "core/lowercase_text.hpp"
#include "core/unicode_text.hpp"
#include "platform/process.hpp"

#ifndef NORVEX_FONT_ASSET_ROOT
#define NORVEX_FONT_ASSET_ROOT ""
#endif

namespace norvex::text::font_resolver {

namespace fs = std::filesystem;

namespace {

std::string trimmed_lower(std::string_view text) {
  return core::full_lowercase_text_16_0(core::trim_unicode_white_space(text));
}

// Makes a variable that is set but empty count as unset, so the next choice gets its turn: an
// empty HOME falls through to USERPROFILE.
std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::vector<std::string> built_in(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// The family texts double as merge keys and are compared exactly: an override for "Arial" replaces
// the first entry, while one for "arial" is added at the end.
std::vector<std::pair<std::string, std::vector<std::string>>> built_in_substitutes() {
  const auto sans = built_in({"Arimo", "Liberation Sans", "DejaVu Sans"});
  return {
      {"Arial", sans},
      {"Arial Black", built_in({"Archivo Black", "Arimo", "Liberation Sans", "DejaVu Sans"})},
      {"Arial Bold", sans},
      {"Arial Italic", sans},
      {"Arial Bold Italic", sans},
      {"Times New Roman", built_in({"Tinos", "Liberation Serif", "DejaVu Serif"})},
      {"Courier New", built_in({"Cousine", "Liberation Mono", "DejaVu Sans Mono"})},
      {"Microsoft Sans Serif", sans},
      {"Calibri", built_in({"Carlito", "Arimo", "Liberation Sans"})},
      {"Calibri Light", built_in({"Carlito", "Arimo", "Liberation Sans"})},
  };
}

// Entries of `from` replace the value of an entry with the same family text in place; others
// are appended.
template <class Value>
void merge_by_family(std::vector<std::pair<std::string, Value>>& into,
                     const std::vector<std::pair<std::string, Value>>& from) {
  // The whole value is replaced, not joined to the old one. Entries already appended are searched
  // too, so when `from` names a new family twice, the later value wins.
  for (const auto& entry : from) {
    bool replaced = false;
    for (auto& existing : into) {
      if (existing.first == entry.first) {
        existing.second = entry.second;
        replaced = true;
        break;
      }
    }
    if (!replaced) into.push_back(entry);
  }
}

}  // namespace

std::optional<std::string> read_env_text(std::string_view name, const EnvironmentMap* env) {
  // A given map is the whole environment: a name it lacks is unset even if the process has it, and
  // its values are returned without the UTF-8 check made below.
  if (env != nullptr) {
    const auto found = env->find(name);
    if (found == env->end()) return std::nullopt;
    return found->second;
  }
  // A string_view need not end in a null character, so the name is copied before c_str() is taken.
  std::optional<std::string> value = platform::get_env(std::string(name).c_str());
  if (value && !core::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

fs::path expand_tilde(const fs::path& path) {
  const std::string& text = path.native();
  if (!core::is_valid_utf8(text)) return path;
  const bool lone = text == "~";
  // Only "~" followed by a separator is expanded; a form such as "~x" stays as it is.
  if (!lone && !(text.starts_with("~/") || text.starts_with("~\\"))) return path;
  const std::optional<std::string> profile = non_empty(read_env_text("USERPROFILE", nullptr));
  if (!profile) return path;
  if (lone) return fs::path(*profile);
  // Both the tilde and its separator are cut off. With "/profile" and "~/fonts" this joins
  // "fonts"; a leftover "/fonts" would be absolute and would replace the profile folder
  // altogether.
  return fs::path(*profile) / text.substr(2);
}

std::vector<fs::path> dedupe_font_dirs(const std::vector<fs::path>& dirs) {
  std::vector<fs::path> out;
  for (const fs::path& dir : dirs) {
    // Expansion comes before the comparison, so "~/a" and "/profile/a" count as one folder when
    // the profile is "/profile".
    fs::path expanded = expand_tilde(dir);
    bool seen = false;
    // This compares text, not folders on disk: "/a" and "/a/" are both kept.
    for (const fs::path& kept : out) seen = seen || kept.native() == expanded.native();
    if (!seen) out.push_back(std::move(expanded));
  }
  return out;
}

FontResolverMode font_resolver_mode(const EnvironmentMap* env) {
  const std::optional<std::string> value = read_env_text("NORVEX_FONT_MODE", env);
  if (!value) return FontResolverMode::compatible;
  const std::string word = trimmed_lower(*value);
  if (word == "strict") return FontResolverMode::strict;
  if (word == "best_effort") return FontResolverMode::best_effort;
  // An unknown or empty word gets the same mode as an unset variable.
  return FontResolverMode::compatible;
}

std::vector<fs::path> configured_font_dirs(const EnvironmentMap* env) {
  const std::optional<std::string> value = read_env_text("NORVEX_FONT_DIRS", env);
  if (!value) return {};
  // Only the ends of the whole value are trimmed here; `whole` points into `value`, which must
  // outlive the loop.
  const std::string_view whole = core::trim_unicode_white_space(*value);
  std::vector<fs::path> kept;
  std::size_t start = 0;
  // For "a; ;a", of size 5, the pieces start at 0, 2 and 4. The last one has no separator, so end
  // becomes 5 and start 6, which ends the loop. Without the "+ 1" below, the search would find the
  // same separator again.
  while (start <= whole.size()) {
    std::size_t end = whole.find(';', start);
    if (end == std::string_view::npos) end = whole.size();
    const std::string_view piece = whole.substr(start, end - start);
    // Trimming only decides whether the piece is blank; the piece itself is kept as written, so
    // "/x; /y" gives "/x" and " /y".
    if (!core::trim_unicode_white_space(piece).empty()) kept.emplace_back(std::string(piece));
    start = end + 1;
  }
  return dedupe_font_dirs(kept);
}

std::vector<fs::path> system_font_dirs(std::optional<std::string_view> platform_name, const EnvironmentMap* env) {
  // The switch is tested before the platform, so it empties the list on all of them. Other words,
  // such as "0" or "no", leave the system folders on.
  if (const auto off = read_env_text("NORVEX_FONT_DISABLE_SYSTEM", env)) {
    const std::string word = trimmed_lower(*off);
    if (word == "1" || word == "on" || word == "yes" || word == "true") return {};
  }
  // The name is compared with exact case, and one that is neither "Windows" nor "Darwin" gets the
  // Linux folders.
  const std::string_view name = platform_name.value_or(kDefaultPlatformName);
  std::vector<fs::path> dirs;
  if (name == "Windows") {
    dirs.emplace_back("C:/Windows/Fonts");
    if (const auto local = non_empty(read_env_text("LOCALAPPDATA", env))) {
      dirs.push_back(fs::path(*local) / "Microsoft" / "Windows" / "Fonts");
      dirs.push_back(fs::path(*local) / "Fonts");
    }
    return dedupe_font_dirs(dirs);
  }
  std::optional<std::string> home = non_empty(read_env_text("HOME", env));
  if (!home) home = non_empty(read_env_text("USERPROFILE", env));
  // With neither variable set, "~" is expanded from the process's USERPROFILE, even when a map was
  // given. If that fails as well, the "~" stays in the folder text.
  const fs::path home_dir = expand_tilde(fs::path(home.value_or("~")));
  if (name == "Darwin") {
    dirs = {"/System/Library/Fonts", "/System/Library/Fonts/Supplemental", "/Library/Fonts",
            home_dir / "Library" / "Fonts"};
  } else {
    dirs = {"/usr/share/fonts", "/usr/local/share/fonts", home_dir / ".local" / "share" / "fonts",
            home_dir / ".fonts"};
  }
  return dedupe_font_dirs(dirs);
}

fs::path asset_font_root() { return fs::path(NORVEX_FONT_ASSET_ROOT); }

std::vector<fs::path> asset_font_dirs() {
  const fs::path croscore = asset_font_root() / "croscore";
  return dedupe_font_dirs({croscore / "arimo", croscore / "tinos", croscore / "cousine"});
}

FontResolverSettings font_resolver_settings_from_env(const EnvironmentMap* env,
                                                     std::optional<std::string_view> platform_name) {
  FontResolverSettings settings;
  settings.mode = font_resolver_mode(env);
  settings.configured_dirs = configured_font_dirs(env);
  settings.system_dirs = system_font_dirs(platform_name, env);
  settings.asset_dirs = asset_font_dirs();
  settings.family_substitutes = built_in_substitutes();
  // The groups are joined in the order configured, system, asset. Each has been freed of
  // duplicates on its own, so a folder found in two groups appears twice here.
  std::vector<fs::path> all = settings.configured_dirs;
  all.insert(all.end(), settings.system_dirs.begin(), settings.system_dirs.end());
  all.insert(all.end(), settings.asset_dirs.begin(), settings.asset_dirs.end());
  settings.font_dirs = std::move(all);
  settings.sans_fallbacks = built_in({"Arimo", "Liberation Sans", "DejaVu Sans", "Arial", "Microsoft Sans Serif"});
  // The serif and monospace lists both end in Arimo, so these classes can still find a sans font
  // when their own are missing.
  settings.serif_fallbacks = built_in({"Tinos", "Liberation Serif", "DejaVu Serif", "Times New Roman", "Arimo"});
  settings.mono_fallbacks = built_in({"Cousine", "Liberation Mono", "DejaVu Sans Mono", "Courier New", "Arimo"});
  return settings;
}

FontResolverSettings font_resolver_settings(const FontResolverOverride* o, const EnvironmentMap* env,
                                            std::optional<std::string_view> platform_name) {
  FontResolverSettings settings = font_resolver_settings_from_env(env, platform_name);
  if (o == nullptr) return settings;
  if (o->mode) settings.mode = *o->mode;
  // font_dirs switches all four folder lists together. When it is set, even to an empty list, the
  // environment's groups give way to the override's; when it is absent, the override's groups are
  // ignored.
  if (o->font_dirs) {
    settings.font_dirs = dedupe_font_dirs(*o->font_dirs);
    settings.configured_dirs = o->configured_dirs;
    settings.system_dirs = o->system_dirs;
    settings.asset_dirs = o->asset_dirs;
  }
  merge_by_family(settings.file_aliases, o->file_aliases);
  merge_by_family(settings.family_substitutes, o->family_substitutes);
  // A fallback list is replaced whole, and an empty one counts as given: it leaves that class with
  // no fallbacks.
  if (o->sans_fallbacks) settings.sans_fallbacks = o->sans_fallbacks;
  if (o->serif_fallbacks) settings.serif_fallbacks = o->serif_fallbacks;
  if (o->mono_fallbacks) settings.mono_fallbacks = o->mono_fallbacks;
  return settings;
}

}  // namespace norvex::text::font_resolver
