/*
 * Checks which relative paths a linked picture name turns into, and in what order, by calling
 * linked_picture_candidates alone; no file needs to exist.
 */
#include "prepared_graphics/linked_pictures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::prepared_graphics {
namespace {

namespace fs = std::filesystem;

// Generic strings use forward slashes on every platform, so the expected texts need only one
// spelling.
std::vector<std::string> texts(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const fs::path& path : paths) out.push_back(path.generic_string());
  return out;
}

TEST(LinkedPictures, ANameIsLookedForInsideTheProjectsFolderOnly) {
  using Texts = std::vector<std::string>;
  const struct {
    const char* name;
    // A std::string with an explicit length, since a row holds a zero byte: built from a bare
    // literal it would stop at "logo" and lose the case.
    std::string file_name;
    fs::path sheet_folder;
    Texts candidates;
  } cases[] = {
      {"beside the sheet", "logo.png", "", {"logo.png"}},
      {"below the sheet's folder", "pictures\\logo.png", "Sheets", {"Sheets/pictures/logo.png"}},
      {"up from the sheet's folder", "..\\pictures\\.\\logo.png", "Sheets", {"pictures/logo.png"}},
      {"up out of the project's folder", "..\\..\\logo.png", "Sheets", {}},
      // An absolute name from the drawing machine: its trail, the longest first.
      {"a drive", "D:\\Work\\Board\\pictures\\logo.png", "Sheets",
       {"Work/Board/pictures/logo.png", "Board/pictures/logo.png", "pictures/logo.png", "logo.png"}},
      {"a share", "\\\\server\\share\\logo.png", "", {"server/share/logo.png", "share/logo.png", "logo.png"}},
      {"parents taken back", "C:\\Work\\..\\..\\Board\\logo.png", "", {"Board/logo.png", "logo.png"}},
      {"empty", "", "", {}},
      {"a folder alone", "C:\\", "", {}},
      {"a zero byte", std::string("logo\0.png", 9), "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(texts(linked_picture_candidates(c.file_name, c.sheet_folder)), c.candidates);
  }
  // However deep the name, only its last 32 parts are looked for.
  std::string deep = "C:";
  // With the file name added below, 100 folders make 101 parts. The first 69 trails are dropped,
  // so the longest one kept starts at d69.
  for (int i = 0; i < 100; ++i) deep += "\\d" + std::to_string(i);
  const auto trail = linked_picture_candidates(deep + "\\logo.png", "");
  // Stops the test on a wrong size, because back() on an empty vector would be undefined.
  ASSERT_EQ(trail.size(), 32u);
  EXPECT_EQ(trail.back().generic_string(), "logo.png");
}

}  // namespace
}  // namespace norvex::prepared_graphics
