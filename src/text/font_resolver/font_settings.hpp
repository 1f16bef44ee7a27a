#pragma once

// Where font files may lie, which families stand in for which, and how hard the resolver may
// try: built afresh from the environment on every resolution; there is no configuration file.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::text::font_resolver {

enum class FontResolverMode { strict = 0, compatible = 1, best_effort = 2 };

// Variables looked up in this map alone when a caller gives one; a missing name is unset.
using EnvironmentMap = std::map<std::string, std::string, std::less<>>;

struct FontResolverSettings {
  std::vector<std::filesystem::path> configured_dirs;
  std::vector<std::filesystem::path> system_dirs;
  std::vector<std::filesystem::path> asset_dirs;
  std::vector<std::pair<std::string, std::filesystem::path>> file_aliases;
  std::vector<std::pair<std::string, std::vector<std::string>>> family_substitutes;
  std::optional<std::vector<std::filesystem::path>> font_dirs;
  std::optional<std::vector<std::string>> sans_fallbacks;
  std::optional<std::vector<std::string>> serif_fallbacks;
  std::optional<std::vector<std::string>> mono_fallbacks;
  FontResolverMode mode = FontResolverMode::compatible;
};

// Settings a caller merges over those of the environment; an unset mode keeps the
// environment's.
struct FontResolverOverride {
  std::vector<std::filesystem::path> configured_dirs;
  std::vector<std::filesystem::path> system_dirs;
  std::vector<std::filesystem::path> asset_dirs;
  std::vector<std::pair<std::string, std::filesystem::path>> file_aliases;
  std::vector<std::pair<std::string, std::vector<std::string>>> family_substitutes;
  std::optional<std::vector<std::filesystem::path>> font_dirs;
  std::optional<std::vector<std::string>> sans_fallbacks;
  std::optional<std::vector<std::string>> serif_fallbacks;
  std::optional<std::vector<std::string>> mono_fallbacks;
  std::optional<FontResolverMode> mode;
};

// The platform this build names when none is given.
inline constexpr std::string_view kDefaultPlatformName = "Linux";

// With a map, its value alone; without, the process environment's value when it is valid text.
std::optional<std::string> read_env_text(std::string_view name, const EnvironmentMap* env);
// "~", "~/..." and "~\..." joined onto USERPROFILE (process environment) when that is set,
// valid and not empty; every other path unchanged.
std::filesystem::path expand_tilde(const std::filesystem::path& path);
// "~" expanded, later duplicates (by display text) dropped, first occurrences in order.
std::vector<std::filesystem::path> dedupe_font_dirs(const std::vector<std::filesystem::path>& dirs);

FontResolverMode font_resolver_mode(const EnvironmentMap* env);
std::vector<std::filesystem::path> configured_font_dirs(const EnvironmentMap* env);
std::vector<std::filesystem::path> system_font_dirs(std::optional<std::string_view> platform,
                                                    const EnvironmentMap* env);
std::vector<std::filesystem::path> asset_font_dirs();
// The folder the build made from the metric-compatible font package (a build setting).
std::filesystem::path asset_font_root();

FontResolverSettings font_resolver_settings_from_env(const EnvironmentMap* env,
                                                     std::optional<std::string_view> platform);
FontResolverSettings font_resolver_settings(const FontResolverOverride* override_settings, const EnvironmentMap* env,
                                            std::optional<std::string_view> platform);

}  // namespace norvex::text::font_resolver
