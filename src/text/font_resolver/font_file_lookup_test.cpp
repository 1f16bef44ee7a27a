/*
 * Runs the font file search against throw-away folders: a case writes small files, builds settings
 * that list just those folders, then checks which path, source and tried names come back. Files
 * found by name hold a single byte, because such a match needs no readable font; the index case
 * writes a real name table. The search appends to the list of tried names, so a case that checks
 * that list after an earlier call clears it first. The last case checks the path helpers and
 * writes no files.
 */
#include "text/font_resolver/font_file_lookup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/testing_temp_dir.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::font_resolver {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

// Settings that search only the given folders; the first list is the configured one.
FontResolverSettings folders(std::vector<fs::path> configured, std::vector<fs::path> system = {},
                             std::vector<fs::path> assets = {}) {
  // The folders go in twice: into their own lists, from which the reported source follows, and
  // joined into font_dirs in the order configured, system, assets, on which the precedence case
  // relies.
  FontResolverOverride o;
  o.configured_dirs = configured;
  o.system_dirs = system;
  o.asset_dirs = assets;
  std::vector<fs::path> all = configured;
  all.insert(all.end(), system.begin(), system.end());
  all.insert(all.end(), assets.begin(), assets.end());
  o.font_dirs = all;
  // An empty map takes the place of the process environment, so variables set on the machine that
  // runs the tests cannot add folders.
  EnvironmentMap env;
  return font_resolver_settings(&o, &env, std::nullopt);
}

// A font with a single name table holding one family record, which is enough for the index to read
// a face name from it.
std::string font_named(std::string_view family) {
  return sfnt::testing::sfnt_face({{"name", sfnt::testing::name_table({sfnt::testing::family_name(family)})}});
}

// With just arial.ttf present, the bold italic request misses on "Arial Bold Italic" and settles
// for "Arial"; style_in_name is then false, which tells the caller that the file was not found
// under the styled name.
TEST(FindFontFile, StyledCandidateFirstThenPlainFamily) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "arial.ttf", "x");
  std::vector<std::string> tried;
  const auto match = find_font_file("Arial", true, true, folders({dir.path()}), tried);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->path, dir.path() / "arial.ttf");
  EXPECT_FALSE(match->style_in_name);
  EXPECT_EQ(match->matched_name, "Arial");
  EXPECT_EQ(match->source, FontSource::configured_dir);
  EXPECT_EQ(tried, (std::vector<std::string>{"Arial Bold Italic", "Arial"}));

  // Once arialbi.ttf exists the first candidate matches, so the plain name is not tried and one
  // name is recorded.
  write_test_file(dir.path() / "arialbi.ttf", "x");
  tried.clear();
  const auto styled = find_font_file("Arial", true, true, folders({dir.path()}), tried);
  EXPECT_EQ(styled->path, dir.path() / "arialbi.ttf");
  EXPECT_TRUE(styled->style_in_name);
  EXPECT_EQ(tried.size(), 1u);

  // A miss still records both names, so a caller can report what was looked for.
  tried.clear();
  EXPECT_FALSE(find_font_file("Nowhere", true, false, folders({dir.path()}), tried));
  EXPECT_EQ(tried, (std::vector<std::string>{"Nowhere Bold", "Nowhere"}));
}

// The rows reach their files by different ways: "arial  bold" has the key "arial bold", which the
// table maps to arialbd.ttf; Arial with the bold flag comes to the same key; ARIAL.TTF matches the
// table's arial.ttf despite its case; Odd Family has no table row, so its file name comes from the
// family itself.
TEST(FindFontFile, FileNamesFromTheTableAndTheFamilyInAnyCase) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "arialbd.ttf", "x");
  write_test_file(dir.path() / "ARIAL.TTF", "x");
  write_test_file(dir.path() / "Odd Family.OTF", "x");
  struct Case { const char* family; bool bold; const char* file; };
  for (const Case& c : std::initializer_list<Case>{
           {"arial  bold", false, "arialbd.ttf"},
           {"Arial", true, "arialbd.ttf"},
           {"Arial", false, "ARIAL.TTF"},
           {"odd family", false, "Odd Family.OTF"},
       }) {
    std::vector<std::string> tried;
    const auto match = find_font_file(c.family, c.bold, false, folders({dir.path()}), tried);
    ASSERT_TRUE(match) << c.family;
    EXPECT_EQ(match->path.filename(), c.file) << c.family;
  }
}

TEST(FindFontFile, EarlierFolderWinsAndSourcesFollowTheLists) {
  ScopedTempDir configured, system, assets;
  write_test_file(system.path() / "times.ttf", "x");
  write_test_file(assets.path() / "times.ttf", "x");
  write_test_file(assets.path() / "cour.ttf", "x");
  std::vector<std::string> tried;
  // The configured folder is still empty, so the system copy is taken, ahead of the one in the
  // assets folder.
  EXPECT_EQ(find_font_file("Times New Roman", false, false, folders({configured.path()}, {system.path()}, {assets.path()}),
                           tried)
                ->source,
            FontSource::system_font);
  // A user's own times.ttf in an earlier folder wins over the bundled one.
  write_test_file(configured.path() / "times.ttf", "x");
  const auto mine = find_font_file("Times New Roman", false, false,
                                   folders({configured.path()}, {system.path()}, {assets.path()}), tried);
  EXPECT_EQ(mine->path, configured.path() / "times.ttf");
  EXPECT_EQ(mine->source, FontSource::configured_dir);
  // A folder listed both as configured and as bundled counts as bundled.
  EXPECT_EQ(find_font_file("Courier New", false, false, folders({assets.path()}, {}, {assets.path()}), tried)->source,
            FontSource::bundled_font);
}

TEST(FindFontFile, ExplicitPathsAliasesAndTheIndex) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "logo.ttf", "x");
  write_test_file(dir.path() / "logo.bin", "x");
  write_test_file(dir.path() / "sub" / "anything.ttf", font_named("Indexed Family"));
  std::vector<std::string> tried;
  const std::string quoted = "\"" + (dir.path() / "logo.ttf").native() + "\"";
  const auto plain = find_font_file(quoted, false, false, folders({}), tried);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->source, FontSource::explicit_path);
  tried.clear();
  // The styled candidate adds the style to the path text and no longer names a font file, so the
  // plain path serves on the second try: two tried names, and style_in_name false.
  const auto styled = find_font_file(quoted, true, false, folders({}), tried);
  ASSERT_TRUE(styled);
  EXPECT_FALSE(styled->style_in_name);
  EXPECT_EQ(tried.size(), 2u);
  // Only a font file is taken as an explicit path.
  EXPECT_FALSE(find_font_file((dir.path() / "logo.bin").native(), false, false, folders({}), tried));

  FontResolverOverride o;
  // Both names have the key "logo". The first leads to a file that does not exist and the second
  // to a real one, and the lookup must end at the real one.
  o.file_aliases = {{"Logo", dir.path() / "missing.ttf"}, {"LOGO ", dir.path() / "logo.ttf"}};
  o.font_dirs = std::vector<fs::path>{};
  EnvironmentMap env;
  const auto alias = find_font_file("logo", false, false, font_resolver_settings(&o, &env, std::nullopt), tried);
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->source, FontSource::alias);
  EXPECT_EQ(alias->path, dir.path() / "logo.ttf");

  // The file name has nothing in common with the family and lies in a sub-folder, so the match has
  // to come from the index, which walks the tree and reads the name tables.
  const auto indexed = find_font_file("indexed family", false, false, folders({}, {}, {dir.path()}), tried);
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->path, dir.path() / "sub" / "anything.ttf");
  EXPECT_EQ(indexed->source, FontSource::bundled_font);
}

TEST(FindFontFile, OnlyRegularFilesAreTaken) {
  ScopedTempDir dir;
  // The FIFO has no writer, so a plain open for reading would hang the test: the file type has to
  // be checked first. The folder named Arial.otf shows that a fitting name alone is not enough.
  ASSERT_EQ(::mkfifo((dir.path() / "arial.ttf").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "Arial.otf");
  std::vector<std::string> tried;
  EXPECT_FALSE(find_font_file("Arial", false, false, folders({dir.path()}), tried));
  EXPECT_FALSE(find_font_file((dir.path() / "arial.ttf").native(), false, false, folders({}), tried));
}

// A ".." at the root stays at the root. Roots are compared by whole components, so /a/bc is not
// under /a/b although the text begins alike, and a trailing slash on the root or a ".." inside the
// path makes no difference.
TEST(FontPaths, AbsoluteNormalizedAndUnder) {
  EXPECT_EQ(absolute_normalized_path("/a/./b/../c").native(), "/a/c");
  EXPECT_EQ(absolute_normalized_path("/../x").native(), "/x");
  EXPECT_TRUE(absolute_normalized_path("rel").is_absolute());
  EXPECT_TRUE(path_is_under_any("/a/b/c.ttf", {"/z", "/a/b"}));
  EXPECT_FALSE(path_is_under_any("/a/bc/c.ttf", {"/a/b"}));
  EXPECT_FALSE(path_is_under_any("/a/b", {}));
  EXPECT_TRUE(path_is_under_any("/a/x/../b/f.ttf", {"/a/b/"}));
}

}  // namespace
}  // namespace norvex::text::font_resolver
