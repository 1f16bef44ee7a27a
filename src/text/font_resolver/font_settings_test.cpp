/*
 * Checks how variables, platform names and overrides become settings. Most tests pass their own
 * environment map, so they need no change to the process. The tilde test must set the real
 * USERPROFILE, because expansion reads only that, and it puts the old value back at its end.
 */
#include "text/font_resolver/font_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace norvex::text::font_resolver {
namespace {

namespace fs = std::filesystem;

// Compares folders by their exact text; path equality goes by components and would hide a doubled
// separator.
std::vector<std::string> texts(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.native());
  return out;
}

TEST(FontResolverSettings, ModeWords) {
  struct Case { std::optional<std::string> value; FontResolverMode mode; };
  for (const Case& c : std::initializer_list<Case>{
           {" STRICT ", FontResolverMode::strict},
           {"BEST_EFFORT", FontResolverMode::best_effort},
           {"compatible", FontResolverMode::compatible},
           {"", FontResolverMode::compatible},
           {"lenient", FontResolverMode::compatible},
           {std::nullopt, FontResolverMode::compatible},
       }) {
    // Each case gets a new map, so the last one tests a variable that is absent, as opposed to the
    // empty one before it.
    EnvironmentMap env;
    if (c.value) env["NORVEX_FONT_MODE"] = *c.value;
    EXPECT_EQ(font_resolver_mode(&env), c.mode) << c.value.value_or("(unset)");
  }
}

TEST(FontResolverSettings, ConfiguredFoldersAreSplitTrimmedAndUnique) {
  // In the third case the empty piece and the second "/x" are dropped, while " /y" keeps its
  // leading space because only the ends of the whole value are trimmed.
  struct Case { const char* value; std::vector<std::string> dirs; };
  for (const Case& c : std::initializer_list<Case>{
           {"a; ;a", {"a"}},
           {"  ", {}},
           {"/x;; /y;/x", {"/x", " /y"}},
           {";", {}},
       }) {
    EnvironmentMap env{{"NORVEX_FONT_DIRS", c.value}};
    EXPECT_EQ(texts(configured_font_dirs(&env)), c.dirs) << c.value;
  }
}

TEST(FontResolverSettings, SystemFoldersPerPlatform) {
  EnvironmentMap home{{"HOME", "/home/u"}};
  EXPECT_EQ(texts(system_font_dirs(std::nullopt, &home)),
            (std::vector<std::string>{"/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.local/share/fonts",
                                      "/home/u/.fonts"}));
  EnvironmentMap none;
  // The map has no home folder, so the "~" is left in place; this holds while the process has no
  // usable USERPROFILE either.
  EXPECT_EQ(texts(system_font_dirs("Darwin", &none)).back(), "~/Library/Fonts");
  // The empty HOME must be passed over in favour of USERPROFILE, or the folder would begin at
  // "/.local".
  EnvironmentMap profile{{"USERPROFILE", "/p"}, {"HOME", ""}};
  EXPECT_EQ(texts(system_font_dirs("Linux", &profile))[2], "/p/.local/share/fonts");
  EXPECT_EQ(texts(system_font_dirs("Windows", &none)), std::vector<std::string>{"C:/Windows/Fonts"});
  EnvironmentMap local{{"LOCALAPPDATA", "L"}};
  EXPECT_EQ(texts(system_font_dirs("Windows", &local)),
            (std::vector<std::string>{"C:/Windows/Fonts", "L/Microsoft/Windows/Fonts", "L/Fonts"}));
  for (const char* off : {"yes", "YES", " true ", "1", "On"}) {
    EnvironmentMap env{{"NORVEX_FONT_DISABLE_SYSTEM", off}};
    EXPECT_TRUE(system_font_dirs(std::nullopt, &env).empty()) << off;
  }
  // Only the four listed words switch the folders off, so an empty value keeps all four Linux
  // folders.
  for (const char* on : {"0", "no", "false", ""}) {
    EnvironmentMap env{{"NORVEX_FONT_DISABLE_SYSTEM", on}};
    EXPECT_EQ(system_font_dirs(std::nullopt, &env).size(), 4u) << on;
  }
}

TEST(FontResolverSettings, AssetFoldersSitUnderTheBuildsRoot) {
  const auto dirs = asset_font_dirs();
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], asset_font_root() / "croscore" / "arimo");
  EXPECT_EQ(dirs[2], asset_font_root() / "croscore" / "cousine");
  // This holds only if the build sets the asset root to an absolute path.
  EXPECT_TRUE(asset_font_root().is_absolute());
}

TEST(FontResolverSettings, EnvironmentSettingsAndOverrideMerge) {
  EnvironmentMap env{{"NORVEX_FONT_DIRS", "/c"}, {"NORVEX_FONT_DISABLE_SYSTEM", "1"}};
  const FontResolverSettings base = font_resolver_settings(nullptr, &env, std::nullopt);
  EXPECT_EQ(base.mode, FontResolverMode::compatible);
  ASSERT_TRUE(base.font_dirs);
  EXPECT_EQ(texts(*base.font_dirs).front(), "/c");
  // One configured folder, no system folders since they are switched off, and three asset folders.
  EXPECT_EQ(base.font_dirs->size(), 4u);
  EXPECT_EQ(base.family_substitutes.size(), 10u);
  EXPECT_EQ(base.family_substitutes[1].second.front(), "Archivo Black");
  EXPECT_EQ(base.serif_fallbacks->front(), "Tinos");

  FontResolverOverride o;
  o.font_dirs = std::vector<fs::path>{"/o", "/o"};
  o.mode = FontResolverMode::strict;
  o.family_substitutes = {{"Arial", {"Mine"}}, {"New", {"X"}}};
  o.file_aliases = {{"Logo", "/f.ttf"}};
  // An empty list that is present differs from an absent one: it must clear the monospace
  // fallbacks, while the sans list, left unset, keeps the built-in names.
  o.mono_fallbacks = std::vector<std::string>{};
  const FontResolverSettings merged = font_resolver_settings(&o, &env, std::nullopt);
  EXPECT_EQ(merged.mode, FontResolverMode::strict);
  EXPECT_EQ(texts(*merged.font_dirs), std::vector<std::string>{"/o"});
  EXPECT_TRUE(merged.configured_dirs.empty());  // the override's, whatever the variable says
  // Arial replaces its built-in entry in place and New is appended, so ten entries become eleven
  // and Arial stays at index 0.
  EXPECT_EQ(merged.family_substitutes.size(), 11u);
  EXPECT_EQ(merged.family_substitutes[0].second, std::vector<std::string>{"Mine"});
  EXPECT_EQ(merged.family_substitutes.back().first, "New");
  EXPECT_EQ(merged.file_aliases.size(), 1u);
  EXPECT_TRUE(merged.mono_fallbacks->empty());
  EXPECT_EQ(merged.sans_fallbacks->front(), "Arimo");
}

TEST(FontResolverSettings, TildeExpandsOnlyWithAProfileFolder) {
  // The value is saved first, since the steps below change the environment of the whole test
  // process. They use EXPECT, which carries on after a failure, so the restore at the end is still
  // reached.
  const std::optional<std::string> saved = read_env_text("USERPROFILE", nullptr);
  ::unsetenv("USERPROFILE");
  for (const char* path : {"~/fonts", "~", "~x"}) EXPECT_EQ(expand_tilde(path).native(), path);
  ::setenv("USERPROFILE", "", 1);
  // An empty profile counts as none; joining onto it would turn the path into a relative "fonts".
  EXPECT_EQ(expand_tilde("~/fonts").native(), "~/fonts");
  ::setenv("USERPROFILE", "/profile", 1);
  struct Case { const char* in; const char* out; };
  // Both separators are accepted after the tilde, and a tilde that does not start the path is left
  // alone.
  for (const Case& c : std::initializer_list<Case>{
           {"~/fonts", "/profile/fonts"}, {"~", "/profile"}, {"~\\f", "/profile/f"}, {"~x", "~x"}, {"a/~", "a/~"}}) {
    EXPECT_EQ(expand_tilde(c.in).native(), c.out) << c.in;
  }
  // The first path expands to the text of the second, so only one of them remains.
  EXPECT_EQ(texts(dedupe_font_dirs({"~/a", "/profile/a", "/b"})), (std::vector<std::string>{"/profile/a", "/b"}));
  // A variable that was unset before must be removed again, not left empty or at "/profile",
  // because other tests in the process may expand "~".
  if (saved) ::setenv("USERPROFILE", saved->c_str(), 1);
  else ::unsetenv("USERPROFILE");
}

}  // namespace
}  // namespace norvex::text::font_resolver
