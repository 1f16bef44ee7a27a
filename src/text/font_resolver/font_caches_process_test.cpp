// State kept once per process: the font index and resolution caches, and the test-asset font
// folder worked out on first use. These tests run in a process of
// their own, so that nothing before them has filled the caches or fixed the folder.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/testing_temp_dir.hpp"
#include "text/font_resolver/font_file_tables.hpp"
#include "text/font_resolver/font_index.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::font_resolver {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

// Runs first (tests run in the order they are written): KV_TEST_SUITES_ROOT names the folder
// before anything asks for it, and a later change is not seen.
TEST(TestAssetFontRoot, TakenFromTheSuitesRootOnceAndKept) {
  static ScopedTempDir suites;  // lives to the end of the process, as the folder it names does
  const fs::path fonts = suites.path() / "suites" / "norvex_tembly" / "tests" / "common" / "assets" / "fonts";
  write_test_file(fonts / "old_stamper.ttf", "x");
  write_test_file(fonts / "BerkeleyMono" / "BerkeleyMono-Bold.ttf", "x");
  ::setenv("KV_TEST_SUITES_ROOT", suites.path().c_str(), 1);
  EXPECT_EQ(test_asset_font_root(), fonts);
  ::setenv("KV_TEST_SUITES_ROOT", "/elsewhere", 1);
  EXPECT_EQ(test_asset_font_root(), fonts);
  ::unsetenv("KV_TEST_SUITES_ROOT");

  FontResolverOverride none;
  none.font_dirs = std::vector<fs::path>{};
  EnvironmentMap env;
  std::vector<std::string> tried;
  const FontResolverSettings settings = font_resolver_settings(&none, &env, std::nullopt);
  const auto stamper = find_font_file("Old Stamper", false, false, settings, tried);
  ASSERT_TRUE(stamper);
  EXPECT_EQ(stamper->source, FontSource::test_asset);
  EXPECT_EQ(find_font_file("BerkeleyMono", true, false, settings, tried)->path,
            fonts / "BerkeleyMono" / "BerkeleyMono-Bold.ttf");
  EXPECT_FALSE(find_font_file("Berkeley Mono", false, false, settings, tried));  // the file is not there
}

TEST(FontIndexCache, SeventeenthListEvictsTheLeastRecentlyUsed) {
  ScopedTempDir dir;
  std::vector<ScopedTempDir> others(16);
  write_test_file(dir.path() / "first.ttf", "x");
  const std::vector<std::string> list{dir.path().native()};
  EXPECT_TRUE(build_font_index(list).contains("first"));
  write_test_file(dir.path() / "later.ttf", "x");
  for (std::size_t i = 0; i < 15; ++i) build_font_index({others[i].path().native()});
  EXPECT_FALSE(build_font_index(list).contains("later"));  // cached, and now the most recent
  build_font_index({others[15].path().native()});          // a 17th list evicts the oldest other one
  EXPECT_FALSE(build_font_index(list).contains("later"));
  for (std::size_t i = 0; i < 16; ++i) build_font_index({others[i].path().native(), "again"});
  EXPECT_TRUE(build_font_index(list).contains("later"));  // walked again
}

TEST(ResolutionCache, KeyedByTheRequestAndTheFontVariables) {
  ScopedTempDir a, b;
  write_test_file(a.path() / "Cached.ttf", "x");
  write_test_file(b.path() / "Cached.ttf", "x");
  ::setenv("NORVEX_FONT_DIRS", a.path().c_str(), 1);
  const FontRequest request{"Cached", false, false};
  EXPECT_EQ(resolve_font_request_cached(request).path, a.path() / "Cached.ttf");
  fs::remove(a.path() / "Cached.ttf");
  EXPECT_EQ(resolve_font_request_cached(request).path, a.path() / "Cached.ttf");  // from the cache
  EXPECT_EQ(resolve_font_request_cached({" Cached", false, false}).kind, FontResolutionKind::generic_fallback);
  ::setenv("NORVEX_FONT_DIRS", b.path().c_str(), 1);
  EXPECT_EQ(resolve_font_request_cached(request).path, b.path() / "Cached.ttf");
  ::setenv("NORVEX_FONT_DIRS", a.path().c_str(), 1);
  EXPECT_EQ(resolve_font_request_cached(request).path, a.path() / "Cached.ttf");
  // With settings inputs given, the cache is neither read nor written.
  EnvironmentMap env{{"NORVEX_FONT_DIRS", a.path().native()}};
  EXPECT_NE(resolve_font_request_cached(request, {nullptr, &env, std::nullopt}).path, a.path() / "Cached.ttf");
  ::unsetenv("NORVEX_FONT_DIRS");
}

}  // namespace
}  // namespace norvex::text::font_resolver
