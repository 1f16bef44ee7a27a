#pragma once

// A document font request (family, bold, italic) resolved to the file that stands for it: the
// family itself, then (unless strict) its substitutes, then the fallbacks of its class.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_resolver/font_file_lookup.hpp"
#include "text/font_resolver/font_settings.hpp"

namespace norvex::text::font_resolver {

struct FontRequest {
  std::string family;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const FontRequest&, const FontRequest&) = default;
};
FontRequest font_style_request(std::string_view family, bool bold, bool italic);

enum class FontResolutionKind { exact = 0, style_fallback = 1, substituted = 2, generic_fallback = 3, missing = 4 };
std::string_view font_resolution_kind_text(FontResolutionKind kind);

struct FontResolution {
  std::string requested_family;
  bool bold = false;
  bool italic = false;
  std::vector<std::string> tried_names;
  std::optional<std::string> resolved_family;
  std::optional<std::string> matched_name;
  std::optional<std::filesystem::path> path;
  FontResolutionKind kind = FontResolutionKind::missing;
  FontSource source = FontSource::missing;
};

// What the caller passes to build the settings; all absent means "from the process
// environment", the only inputs the cached entry caches.
struct FontSettingsInputs {
  const FontResolverOverride* override_settings = nullptr;
  const EnvironmentMap* env = nullptr;
  std::optional<std::string_view> platform;
  bool any() const { return override_settings != nullptr || env != nullptr || platform.has_value(); }
};

FontResolution resolve_font_request(const FontRequest& request, const FontSettingsInputs& inputs = {});
// Every resolution ends here; the result is the one the caller sees.
FontResolution finish_font_resolution(FontResolution resolution);
// Through a process-wide cache keyed by the request and the six font variables of the process
// environment; with any settings input given, resolved directly and not cached.
FontResolution resolve_font_request_cached(const FontRequest& request, const FontSettingsInputs& inputs = {});

// The face of a font file or collection whose names carry the family; 0 when none does.
std::uint64_t find_family_face(std::string_view file, std::string_view family);
// That face's table directory offset; nothing only when the file has no face.
std::optional<std::uint32_t> family_face_offset(std::string_view file, std::string_view family);

}  // namespace norvex::text::font_resolver
