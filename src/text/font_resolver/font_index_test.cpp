/*
 * Checks which keys a folder walk yields and which file wins a key that several files claim. One
 * case lays out two folders with nested, linked, unreadable and collection files, indexes both in
 * a single call and probes the result by key. The other passes bare names to the extension check
 * and touches no disk.
 */
#include "text/font_resolver/font_index.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::font_resolver {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;
using namespace sfnt::testing;

// The first name gets id 1 and later ones id 4, the family and full-name records of a name table:
// {"Arial", "Arial Bold"} stores Arial under 1 and Arial Bold under 4.
std::string face_named(std::initializer_list<const char*> names) {
  std::vector<NameRecord> records;
  std::uint16_t id = 1;
  for (const char* name : names) records.push_back(family_name(name, id++ == 1 ? 1 : 4));
  return sfnt_face({{"name", name_table(records)}});
}

TEST(FontIndex, KeysFromStemsAndFaceNames) {
  ScopedTempDir a, b;
  write_test_file(a.path() / "arialbd.ttf", face_named({"Arial", "Arial Bold"}));
  // Not a readable font, so its stem is the sole source of a key.
  write_test_file(a.path() / "UPPER.TTF", "tiny");
  write_test_file(a.path() / ".ttf", "x");
  write_test_file(a.path() / "old.ttf.bak", "x");
  write_test_file(a.path() / "deep" / "er" / "nested.otf", face_named({"Nested Family"}));
  write_test_file(b.path() / "other.ttf", face_named({"Arial"}));
  write_test_file(b.path() / "pair.ttc",
                  collection({{{"name", name_table({family_name("First")})}},
                              {{"name", name_table({family_name("Second")})}}}));
  // A collection header that announces 257 faces, followed by 257 zero offsets. Whatever becomes
  // of the faces, the key "many" from the stem must remain.
  std::string many = "ttcf" + be32(0x10000) + be32(257);
  write_test_file(b.path() / "many.ttc", many + std::string(257 * 4, '\0'));
  // The walk does not enter a linked folder, so the second folder's files appear under its own
  // root and not under "linked". A linked file is indexed under the path of the link.
  fs::create_directory_symlink(b.path(), a.path() / "linked");
  fs::create_symlink(b.path() / "other.ttf", a.path() / "alias.ttf");
  fs::create_symlink(a.path() / "nothing", a.path() / "dangling.ttf");

  // Folders are walked in the given order and the first file to claim a key keeps it, so the Arial
  // in the second folder cannot displace the one in the first.
  const FontIndex index = build_font_index({a.path().native(), b.path().native()});
  const auto at = [&](const char* key) -> std::string {
    const auto found = index.find(key);
    return found == index.end() ? "" : found->second.native();
  };
  // alias.ttf sorts before arialbd.ttf, and the face behind the link is named Arial too.
  EXPECT_EQ(at("arial"), (a.path() / "alias.ttf").native());
  EXPECT_EQ(at("arial bold"), (a.path() / "arialbd.ttf").native());
  EXPECT_EQ(at("arialbd"), (a.path() / "arialbd.ttf").native());
  EXPECT_EQ(at("upper"), (a.path() / "UPPER.TTF").native());
  EXPECT_EQ(at("nested family"), (a.path() / "deep" / "er" / "nested.otf").native());
  EXPECT_EQ(at("alias"), (a.path() / "alias.ttf").native());
  EXPECT_EQ(at("dangling"), (a.path() / "dangling.ttf").native());
  EXPECT_EQ(at("first"), (b.path() / "pair.ttc").native());
  EXPECT_EQ(at("second"), (b.path() / "pair.ttc").native());
  EXPECT_EQ(at("many"), (b.path() / "many.ttc").native());
  EXPECT_EQ(at("other"), (b.path() / "other.ttf").native());
  EXPECT_EQ(at(""), "");
  EXPECT_EQ(at("old.ttf"), "");
  for (const auto& [key, path] : index) {
    EXPECT_EQ(path.native().find("/linked/"), std::string::npos) << key;
  }
}

// The last dot decides: "a.ttf.bak" fails, and ".ttf" fails because nothing stands before the dot,
// while ".hidden.ttf" has the stem ".hidden" and passes.
TEST(FontIndex, ExtensionsComparedWithoutCase) {
  struct Case { const char* name; bool font; };
  for (const Case& c : std::initializer_list<Case>{
           {"a.ttf", true}, {"A.TTF", true}, {"x.Otf", true}, {"c.ttc", true}, {".ttf", false},
           {"a.ttf.bak", false}, {"..", false}, {"noext", false}, {".hidden.ttf", true}}) {
    EXPECT_EQ(has_font_extension(c.name), c.font) << c.name;
  }
}

}  // namespace
}  // namespace norvex::text::font_resolver
