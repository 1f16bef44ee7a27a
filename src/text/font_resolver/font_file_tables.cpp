/*
 * Turns constant rows of family and file names into two hash tables keyed by font_name_key, so
 * that a lookup with the same key ignores case, spacing and outer quotes. The first table yields
 * bare file names that must still be found in some folder; the second yields paths under the
 * test-asset root, so building it settles that root first. The tables and the root are
 * function-local statics, initialized on first use even when threads race, and handed out by const
 * reference. Whether the listed files exist is not checked here.
 */
#include "text/font_resolver/font_file_tables.hpp"

#include <array>
#include <optional>

#include "platform/files.hpp"
#include "text/font_resolver/font_names.hpp"
#include "text/font_resolver/font_settings.hpp"

#ifndef NORVEX_SOURCE_ROOT
#define NORVEX_SOURCE_ROOT ""
#endif

namespace norvex::text::font_resolver {

namespace fs = std::filesystem;

namespace {

// One family with up to four style files. The position in the array is the style, so its order has
// to match kSuffixes in font_file_table.
struct FamilyFiles {
  const char* family;
  std::array<const char*, 4> files;  // regular, Bold, Italic, Bold Italic; null for no row
};

// A null leaves that style without a key: "Tahoma Italic" is not found in this table, while
// "Tahoma Bold" gives tahomabd.ttf. Just the keys are lower-cased; file names keep the case
// written here, as in GOTHIC.TTF.
constexpr FamilyFiles kFamilyFiles[] = {
    {"Arial", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"Arial Narrow", {"arialn.ttf", "arialnb.ttf", "arialni.ttf", "arialnbi.ttf"}},
    {"Times New Roman", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
    {"Courier New", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"Verdana", {"verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}},
    {"Tahoma", {"tahoma.ttf", "tahomabd.ttf", nullptr, nullptr}},
    {"Georgia", {"georgia.ttf", "georgiab.ttf", "georgiai.ttf", "georgiaz.ttf"}},
    {"Trebuchet MS", {"trebuc.ttf", "trebucbd.ttf", "trebucit.ttf", "trebucbi.ttf"}},
    {"Segoe UI", {"segoeui.ttf", "segoeuib.ttf", "segoeuii.ttf", "segoeuiz.ttf"}},
    {"Calibri", {"calibri.ttf", "calibrib.ttf", "calibrii.ttf", "calibriz.ttf"}},
    {"Calibri Light", {"calibril.ttf", nullptr, "calibrili.ttf", nullptr}},
    {"Century Gothic", {"GOTHIC.TTF", "GOTHICB.TTF", "GOTHICI.TTF", "GOTHICBI.TTF"}},
    {"Consolas", {"consola.ttf", "consolab.ttf", "consolai.ttf", "consolaz.ttf"}},
    {"Comic Sans MS", {"comic.ttf", "comicbd.ttf", nullptr, nullptr}},
    {"Arimo", {"Arimo-Regular.ttf", "Arimo-Bold.ttf", "Arimo-Italic.ttf", "Arimo-BoldItalic.ttf"}},
    {"Tinos", {"Tinos-Regular.ttf", "Tinos-Bold.ttf", "Tinos-Italic.ttf", "Tinos-BoldItalic.ttf"}},
    {"Cousine", {"Cousine-Regular.ttf", "Cousine-Bold.ttf", "Cousine-Italic.ttf", "Cousine-BoldItalic.ttf"}},
    {"Carlito", {"Carlito-Regular.ttf", "Carlito-Bold.ttf", "Carlito-Italic.ttf", "Carlito-BoldItalic.ttf"}},
    {"Liberation Sans",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"}},
    {"Liberation Serif",
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
      "LiberationSerif-BoldItalic.ttf"}},
    {"Liberation Mono",
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
      "LiberationMono-BoldItalic.ttf"}},
    {"DejaVu Sans", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}},
    {"DejaVu Serif",
     {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"}},
    {"DejaVu Sans Mono",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-BoldOblique.ttf"}},
};

// Names that lead to one file without style variants; several names may share a file. A style word
// can be part of the name itself, so a bold request for "Arial Rounded MT" finds its row through
// the styled name. These rows are stored after the family rows and would replace one with the same
// key.
constexpr std::pair<const char*, const char*> kSingleFiles[] = {
    {"Arial Black", "ariblk.ttf"},
    {"Archivo Black", "archivoblack-regular.ttf"},
    {"Arial Rounded MT Bold", "ARLRDBD.TTF"},
    {"Bahnschrift", "bahnschrift.ttf"},
    {"Bahnschrift SemiBold", "bahnschrift.ttf"},
    {"Bahnschrift Light", "bahnschrift.ttf"},
    {"Bahnschrift Light Condensed", "bahnschrift.ttf"},
    {"Impact", "impact.ttf"},
    {"Lucida Sans Unicode", "l_10646.ttf"},
    {"Microsoft Sans Serif", "micross.ttf"},
    {"Symbol", "symbol.ttf"},
};

// A font kept with the test suites, found at root / folder / file.
struct TestFont {
  const char* name;
  const char* folder;  // null when the file sits in the root itself
  const char* file;
};

// Several spellings lead to one file because the key keeps word breaks: "berkeley mono" and
// "berkeleymono" are different keys.
constexpr TestFont kTestFonts[] = {
    {"Berkeley Mono", "BerkeleyMono", "BerkeleyMono-Regular.ttf"},
    {"BerkeleyMono", "BerkeleyMono", "BerkeleyMono-Regular.ttf"},
    {"Berkeley Mono Regular", "BerkeleyMono", "BerkeleyMono-Regular.ttf"},
    {"BerkeleyMono Regular", "BerkeleyMono", "BerkeleyMono-Regular.ttf"},
    {"Berkeley Mono Bold", "BerkeleyMono", "BerkeleyMono-Bold.ttf"},
    {"BerkeleyMono Bold", "BerkeleyMono", "BerkeleyMono-Bold.ttf"},
    {"Mooretronics", nullptr, "ElectronicSymbols.ttf"},
    {"ElectronicSymbols", nullptr, "ElectronicSymbols.ttf"},
    {"Old Stamper", nullptr, "old_stamper.ttf"},
};

// Links are followed, so a link to an existing folder counts as existing.
bool path_exists(const fs::path& path) { return platform::status_following_links(path).has_value(); }

// Tries the source tree first, then the folder named by the environment variable. When neither
// exists the source tree path is returned all the same, so callers get a path whose existence they
// must not assume.
fs::path compute_test_asset_font_root() {
  // The source root is the project's absolute source folder: an empty root would make the
  // candidate relative to whatever folder the program runs in.
  const fs::path candidate = fs::path(NORVEX_SOURCE_ROOT) / "tests" / "common" / "assets" / "fonts";
  if (path_exists(candidate)) return candidate;
  // An unset and an empty variable both skip this step, since an empty root would give a path
  // relative to the current folder.
  if (const std::optional<std::string> root = read_env_text("KV_TEST_SUITES_ROOT", nullptr); root && !root->empty()) {
    const fs::path suites = expand_tilde(fs::path(*root)) / "suites" / "norvex_tembly" / "tests" / "common" /
                            "assets" / "fonts";
    if (path_exists(suites)) return suites;
  }
  return candidate;
}

}  // namespace

const std::unordered_map<std::string, std::string>& font_file_table() {
  // The lambda runs on the first call alone. The table is const from then on, so threads can read
  // it without a lock.
  static const auto table = [] {
    std::unordered_map<std::string, std::string> built;
    static constexpr const char* kSuffixes[] = {"", " Bold", " Italic", " Bold Italic"};
    for (const FamilyFiles& row : kFamilyFiles) {
      // Adds a suffix for each style: Arial at position 3 becomes "Arial Bold Italic", whose key
      // "arial bold italic" maps to arialbi.ttf.
      for (std::size_t style = 0; style < 4; ++style) {
        if (row.files[style] == nullptr) continue;
        built[font_name_key(std::string(row.family) + kSuffixes[style])] = row.files[style];
      }
    }
    for (const auto& [name, file] : kSingleFiles) built[font_name_key(name)] = file;
    return built;
  }();
  return table;
}

// The first call fixes the root for the whole process; a later change of KV_TEST_SUITES_ROOT has
// no effect.
const fs::path& test_asset_font_root() {
  static const fs::path root = compute_test_asset_font_root();
  return root;
}

const std::unordered_map<std::string, fs::path>& test_font_file_table() {
  static const auto table = [] {
    std::unordered_map<std::string, fs::path> built;
    for (const TestFont& row : kTestFonts) {
      // A copy, because the folder is appended to it. "Berkeley Mono" gives root / BerkeleyMono /
      // BerkeleyMono-Regular.ttf; "Old Stamper" has a null folder, which must not reach the
      // append, and gives root / old_stamper.ttf.
      fs::path path = test_asset_font_root();
      if (row.folder != nullptr) path /= row.folder;
      built[font_name_key(row.name)] = path / row.file;
    }
    return built;
  }();
  return table;
}

}  // namespace norvex::text::font_resolver
