#include "platform/published_files.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace norvex::platform {
namespace {

namespace fs = std::filesystem;

// What the run made goes, deepest folder first; what was there before it, or what another hand
// put into a folder it made, stays.
TEST(PublishedFiles, TakingBackRemovesOnlyWhatTheRunMade) {
  char name[] = "/tmp/norvex-published-XXXXXX";
  const fs::path root = ::mkdtemp(name);
  fs::create_directories(root / "out");
  std::ofstream(root / "out" / "earlier.SchLib") << "kept";
  PublishedFiles published;
  published.add_missing_folders(root / "out" / "schlib" / "Main");
  published.add_missing_folders(root / "out" / "pcblib");
  fs::create_directories(root / "out" / "schlib" / "Main");
  fs::create_directories(root / "out" / "pcblib");
  for (const fs::path& file : {root / "out" / "schlib" / "Main" / "R.SchLib", root / "out" / "pcblib" / "B.PcbLib"}) {
    std::ofstream(file) << "made";
    published.add_file(file);
  }
  std::ofstream(root / "out" / "pcblib" / "other.txt") << "not the run's";
  published.add_file(root / "out" / "gone.SchLib");  // never written: nothing to remove

  published.take_back();
  EXPECT_FALSE(fs::exists(root / "out" / "schlib"));
  EXPECT_TRUE(fs::exists(root / "out" / "earlier.SchLib"));
  EXPECT_TRUE(fs::exists(root / "out" / "pcblib" / "other.txt"));
  EXPECT_FALSE(fs::exists(root / "out" / "pcblib" / "B.PcbLib"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace norvex::platform
