/*
 * Runs the resolver on temporary folders whose files hold one byte, so a hit can only come from
 * the file name. Settings go in as an override plus a private environment map, which keeps the
 * machine's own font folders out of the results. The last test leaves folders aside and searches
 * font collections built in memory for the face that carries a name.
 */
#include "text/font_resolver/font_resolution.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::font_resolver {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

// A call lends its own settings and map by pointer, so both live as long as the call needs them.
// Since the map is not null, font variables set in the process do not reach the result.
struct Resolver {
  FontResolverOverride settings;
  EnvironmentMap env;
  FontResolution operator()(std::string family, bool bold = false, bool italic = false) const {
    return resolve_font_request(FontRequest{std::move(family), bold, italic}, {&settings, &env, std::nullopt});
  }
};

Resolver searching(const fs::path& dir) {
  Resolver r;
  // Setting font_dirs is what makes the override's folder groups count; configured_dirs alone
  // would be dropped in the merge.
  r.settings.font_dirs = std::vector<fs::path>{dir};
  r.settings.configured_dirs = {dir};
  return r;
}

TEST(ResolveFontRequest, KindsInOrder) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "Tinos-Regular.ttf", "x");
  write_test_file(dir.path() / "Cousine-Bold.ttf", "x");
  write_test_file(dir.path() / "Arimo-Regular.ttf", "x");
  write_test_file(dir.path() / "Plain.ttf", "x");
  Resolver resolve = searching(dir.path());

  const FontResolution plain = resolve(" Plain ", false, false);
  EXPECT_EQ(plain.kind, FontResolutionKind::exact);
  EXPECT_EQ(plain.requested_family, " Plain ");
  EXPECT_EQ(plain.resolved_family, "Plain");
  EXPECT_EQ(plain.source, FontSource::configured_dir);

  // Only a regular Plain file exists, so the italic request has to settle for it.
  const FontResolution fallback = resolve("Plain", false, true);
  EXPECT_EQ(fallback.kind, FontResolutionKind::style_fallback);
  EXPECT_EQ(fallback.matched_name, "Plain");

  const FontResolution substituted = resolve("Times New Roman");
  EXPECT_EQ(substituted.kind, FontResolutionKind::substituted);
  EXPECT_EQ(substituted.resolved_family, "Tinos");

  // No class word: the sans list; "code" makes a monospace family.
  EXPECT_EQ(resolve("Unknown Sans").resolved_family, "Arimo");
  EXPECT_EQ(resolve("Unknown Sans").kind, FontResolutionKind::generic_fallback);
  EXPECT_EQ(resolve("Barcode Font").resolved_family, "Arimo");
  // Cousine is here only as a bold file. The regular request above passes over it and reaches
  // Arimo, the last of the monospace fallbacks, while the bold one takes Cousine.
  const FontResolution mono = resolve("Barcode Font", true);
  EXPECT_EQ(mono.resolved_family, "Cousine");
  EXPECT_TRUE(mono.bold);

  // A bold word in the family makes the substitute lookups bold; the request stays as asked.
  const FontResolution widened = resolve("Courier New Bold");
  EXPECT_EQ(widened.resolved_family, "Cousine");
  EXPECT_FALSE(widened.bold);

  // Any unknown family still finds the sans fallback.
  EXPECT_EQ(resolve("Missing Family").kind, FontResolutionKind::generic_fallback);
  // This folder is never created, and a missing folder must read as one without fonts.
  Resolver empty = searching(dir.path() / "none");
  const FontResolution gone = empty("Missing Family");
  EXPECT_EQ(gone.kind, FontResolutionKind::missing);
  EXPECT_EQ(gone.source, FontSource::missing);
  EXPECT_FALSE(gone.path);
  EXPECT_FALSE(gone.resolved_family);
}

TEST(ResolveFontRequest, StrictTriesOnlyTheFamilyItself) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "Tinos-Regular.ttf", "x");
  Resolver resolve = searching(dir.path());
  // The override leaves the mode unset, so this word decides, after trimming and lowercasing.
  // Tinos would otherwise stand in for the family.
  resolve.env["NORVEX_FONT_MODE"] = " STRICT ";
  const FontResolution strict = resolve("Times New Roman", true);
  EXPECT_EQ(strict.kind, FontResolutionKind::missing);
  EXPECT_EQ(strict.tried_names, (std::vector<std::string>{"Times New Roman Bold", "Times New Roman"}));
}

TEST(ResolveFontRequest, EachNameOfAListIsTriedOnce) {
  ScopedTempDir dir;
  Resolver resolve = searching(dir.path());
  // The repeated and padded Alpha count as one name, and Beta Sans was already tried as the family
  // itself. The folder is empty, so the search runs through every list.
  resolve.settings.sans_fallbacks = std::vector<std::string>{"Alpha", "Alpha", " Alpha", "Beta Sans"};
  resolve.settings.family_substitutes = {{"beta sans", {"Gamma", "Gamma"}}};
  const FontResolution r = resolve("Beta  Sans");
  EXPECT_EQ(r.tried_names, (std::vector<std::string>{"Beta Sans", "Gamma", "Alpha"}));
}

TEST(FindFamilyFace, PicksTheFaceCarryingTheFamily) {
  using namespace sfnt::testing;
  const auto face = [](const char* family, const char* full) {
    return std::vector<Table>{{"name", name_table({family_name(family), family_name(full, 4)})}};
  };
  const std::string two = collection({face("One", "One Regular"), face("Two", "Two Bold")});
  EXPECT_EQ(find_family_face(two, "two"), 1u);
  EXPECT_EQ(find_family_face(two, "Two Bold"), 1u);
  // A miss gives 0, the same number as the first face, so the index alone cannot tell the two
  // apart.
  EXPECT_EQ(find_family_face(two, "Three"), 0u);
  EXPECT_EQ(family_face_offset(two, "Two"), collection_face_offsets(two)[1]);
  EXPECT_EQ(find_family_face("short", "Two"), 0u);
  EXPECT_FALSE(family_face_offset("short", "Two"));
}

}  // namespace
}  // namespace norvex::text::font_resolver
