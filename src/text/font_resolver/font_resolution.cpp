/*
 * Resolves a family request to a font file in stages and stops at the first hit: the requested
 * family, then, unless the mode is strict, its configured substitutes, then the fallbacks of its
 * class. One list of tried names and one set of folder listings pass through the stages, so the
 * result shows what was looked for and folders are not listed again. The cached entry point keeps
 * results in a process-wide map under the resolver lock. The last two functions take the bytes of
 * a font file and pick a face by family name.
 */
#include "text/font_resolver/font_resolution.hpp"

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "text/font_resolver/face_names.hpp"
#include "text/font_resolver/font_index.hpp"
#include "text/font_resolver/font_names.hpp"

namespace norvex::text::font_resolver {

namespace {

enum class FamilyClass { sans, serif, mono };

// Looks for parts of the key, not whole words: "Cascadia Code" is mono through "code". Mono words
// are tested first, so a name with both a mono and a serif word is mono; one with neither, such as
// Verdana, is sans.
FamilyClass family_class(std::string_view normalized) {
  const std::string key = font_name_key(normalized);
  for (std::string_view word : {"courier", "mono", "consolas", "code"}) {
    if (key.find(word) != std::string::npos) return FamilyClass::mono;
  }
  for (std::string_view word : {"times", "serif", "georgia", "roman"}) {
    if (key.find(word) != std::string::npos) return FamilyClass::serif;
  }
  return FamilyClass::sans;
}

// Without a match the resolved name, path and source keep their defaults and the kind becomes
// missing, whatever the caller passed. The tried names are kept either way.
FontResolution finish(const FontRequest& request, std::vector<std::string> tried,
                      const std::optional<FontFileMatch>& match, std::string resolved, FontResolutionKind kind) {
  FontResolution resolution;
  resolution.requested_family = request.family;
  resolution.bold = request.bold;
  resolution.italic = request.italic;
  resolution.tried_names = std::move(tried);
  if (match) {
    resolution.resolved_family = std::move(resolved);
    resolution.matched_name = match->matched_name;
    resolution.path = match->path;
    resolution.source = match->source;
  }
  resolution.kind = match ? kind : FontResolutionKind::missing;
  return finish_font_resolution(std::move(resolution));
}

using EnvKey = std::array<std::optional<std::string>, 6>;
using CacheKey = std::tuple<std::string, bool, bool, EnvKey>;

// Hold font_resolver_lock() while using the map, which has no locking of its own.
std::map<CacheKey, FontResolution>& resolution_cache() {
  static std::map<CacheKey, FontResolution> cache;
  return cache;
}

}  // namespace

FontRequest font_style_request(std::string_view family, bool bold, bool italic) {
  return FontRequest{std::string(family), bold, italic};
}

std::string_view font_resolution_kind_text(FontResolutionKind kind) {
  switch (kind) {
    case FontResolutionKind::exact: return "exact";
    case FontResolutionKind::style_fallback: return "style_fallback";
    case FontResolutionKind::substituted: return "substituted";
    case FontResolutionKind::generic_fallback: return "generic_fallback";
    case FontResolutionKind::missing: return "missing";
  }
  // Reached just for a value outside the enum.
  return "missing";
}

FontResolution finish_font_resolution(FontResolution resolution) { return resolution; }

FontResolution resolve_font_request(const FontRequest& request, const FontSettingsInputs& inputs) {
  const FontResolverSettings settings = font_resolver_settings(inputs.override_settings, inputs.env, inputs.platform);
  const std::string plain = normalize_font_name(request.family);
  std::vector<std::string> tried;
  FolderListings listings;
  if (auto match = find_font_file(plain, request.bold, request.italic, settings, tried, listings)) {
    // If a bold Arial request finds nothing but arial.ttf, the plain name matched and the kind is
    // style_fallback.
    const auto kind = match->style_in_name ? FontResolutionKind::exact : FontResolutionKind::style_fallback;
    return finish(request, std::move(tried), match, plain, kind);
  }
  if (settings.mode == FontResolverMode::strict) {
    return finish(request, std::move(tried), std::nullopt, {}, FontResolutionKind::missing);
  }
  // Other families are searched from here on, so a style written into the name has to be carried
  // over: "Foo Bold" without flags looks for bold substitutes. The result still reports the flags
  // as requested.
  const StyleWords words = font_style_words(plain);
  const bool bold = request.bold || words.bold;
  const bool italic = request.italic || words.italic;

  const std::string key = font_name_key(request.family);
  const std::vector<std::string>* substitutes = nullptr;
  // Walked backwards so that the last of several entries with the same key wins: "ARIAL" listed
  // after "Arial" takes its place.
  for (auto it = settings.family_substitutes.rbegin(); it != settings.family_substitutes.rend(); ++it) {
    if (font_name_key(it->first) == key) {
      substitutes = &it->second;
      break;
    }
  }
  if (substitutes != nullptr) {
    // Repeats are skipped after normalizing, which keeps case, so "Arial" and "ARIAL" would both
    // be tried.
    std::set<std::string> seen;
    for (const std::string& name : *substitutes) {
      std::string normalized = normalize_font_name(name);
      if (!seen.insert(normalized).second) continue;
      if (auto match = find_font_file(normalized, bold, italic, settings, tried, listings)) {
        return finish(request, std::move(tried), match, normalized, FontResolutionKind::substituted);
      }
    }
  }
  const std::optional<std::vector<std::string>>* fallbacks = nullptr;
  switch (family_class(plain)) {
    case FamilyClass::mono: fallbacks = &settings.mono_fallbacks; break;
    case FamilyClass::serif: fallbacks = &settings.serif_fallbacks; break;
    case FamilyClass::sans: fallbacks = &settings.sans_fallbacks; break;
  }
  // A class without a list has no fallbacks, and the request ends as missing.
  if (*fallbacks) {
    std::set<std::string> seen;
    for (const std::string& name : **fallbacks) {
      std::string normalized = normalize_font_name(name);
      // The requested name already had its turn in the first search.
      if (normalized == plain || !seen.insert(normalized).second) continue;
      if (auto match = find_font_file(normalized, bold, italic, settings, tried, listings)) {
        return finish(request, std::move(tried), match, normalized, FontResolutionKind::generic_fallback);
      }
    }
  }
  return finish(request, std::move(tried), std::nullopt, {}, FontResolutionKind::missing);
}

FontResolution resolve_font_request_cached(const FontRequest& request, const FontSettingsInputs& inputs) {
  // Explicit inputs are not part of the cache key, so storing such a result would hand it to calls
  // with other settings.
  if (inputs.any()) return resolve_font_request(request, inputs);
  // The environment is part of the key, so a changed HOME leads to a new resolution instead of an
  // outdated one. The array size must keep up with the list of names below, or the loop writes
  // past its end.
  EnvKey env;
  std::size_t i = 0;
  for (const char* name :
       {"NORVEX_FONT_MODE", "NORVEX_FONT_DIRS", "NORVEX_FONT_DISABLE_SYSTEM", "LOCALAPPDATA", "HOME", "USERPROFILE"}) {
    env[i++] = read_env_text(name, nullptr);
  }
  CacheKey key{request.family, request.bold, request.italic, std::move(env)};
  {
    // This lock ends with the block, before resolving: the index search takes the same
    // non-recursive mutex and would deadlock.
    std::lock_guard guard(font_resolver_lock());
    if (const auto hit = resolution_cache().find(key); hit != resolution_cache().end()) {
      return finish_font_resolution(hit->second);
    }
  }
  FontResolution resolution = resolve_font_request(request, {});
  std::lock_guard guard(font_resolver_lock());
  // Two threads that miss at the same time both resolve, and the later store replaces the earlier
  // one.
  resolution_cache().insert_or_assign(std::move(key), resolution);
  return resolution;
}

// Returns the index of the first face that carries a name with the same key: in a collection of
// First and Second, "second" gives 1. The result is 0 when no name matches or there are no faces,
// so 0 alone does not prove a match.
std::uint64_t find_family_face(std::string_view file, std::string_view family) {
  const std::string key = font_name_key(family);
  const std::vector<std::uint32_t> offsets = collection_face_offsets(file);
  for (std::size_t face = 0; face < offsets.size(); ++face) {
    for (const std::string& name : read_face_names(file, offsets[face])) {
      if (font_name_key(name) == key) return face;
    }
  }
  return 0;
}

std::optional<std::uint32_t> family_face_offset(std::string_view file, std::string_view family) {
  const std::vector<std::uint32_t> offsets = collection_face_offsets(file);
  // Needed before the indexing below, since find_family_face returns 0 for an empty list too. With
  // at least one face its result stays within the list, as both read the offsets from the same
  // bytes.
  if (offsets.empty()) return std::nullopt;
  return offsets[find_family_face(file, family)];
}

}  // namespace norvex::text::font_resolver
