#pragma once

// The bundle tests' fixtures: a review folder's files by their relative paths, and a written
// project with notes, a text frame, labels and two boards, one of them missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"
#include "platform/files.hpp"

namespace norvex::design_review::testing {

inline std::string slurp(const std::filesystem::path& path) {
  return platform::read_file(path).value_or(std::string());
}

inline std::map<std::string, std::string> files_below(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[std::filesystem::relative(entry.path(), folder).string()] = slurp(entry.path());
  }
  return files;
}

using BundleFiles = std::map<std::string, std::string>;

// The written project with annotations on Top (a note with an author and one without, a text
// frame, a free label and a label owned by R1, left out) and two boards: one missing, one
// written with a net and a class.
inline std::filesystem::path write_review_project(const std::filesystem::path& root) {
  design::internal::assembly_parts::WrittenProjectExtras extras;
  extras.project_sections = "[Document4]\r\nDocumentPath=Missing.PcbDoc\r\n[Document5]\r\nDocumentPath=Routed.PcbDoc\r\n";
  extras.top = {
      "|RECORD=209|OwnerIndex=0|Text=Check R1|Author=Ann|UniqueID= NOTE1 |Location.X=10|Location.Y=20|Corner.X=5|"
      "Corner.Y=40",
      "|RECORD=209|OwnerIndex=0|Text=Unsigned|Location.X=1|Location.Y=2|Corner.X=3|Corner.Y=4",
      "|RECORD=28|OwnerIndex=0|Text=Frame|Location.X=50|Location.Y=50|Corner.X=60|Corner.Y=70|UniqueID=FRAME1",
      "|RECORD=4|OwnerIndex=0|Text=Free label|Location.X=80|Location.Y=90",
      "|RECORD=4|OwnerIndex=7|Text=Owned label|Location.X=0|Location.Y=0",
  };
  const std::filesystem::path folder = design::internal::assembly_parts::write_hierarchical_project(root, extras);
  pcb::testing::BoardDescription board;
  board.extra_streams = {{"Nets6/Header", norvex::testing::u32(1)},
                         {"Nets6/Data", norvex::testing::framed_text_record("|NAME=GND|UNIQUEID=N1")},
                         {"Classes6/Header", norvex::testing::u32(1)},
                         {"Classes6/Data", norvex::testing::framed_text_record("|NAME=Power|KIND=0|M0=GND")}};
  auto bytes = pcb::testing::write_board(board);
  EXPECT_TRUE(bytes.has_value());
  norvex::testing::write_test_file(folder / "Routed.PcbDoc", bytes ? *bytes : std::string());
  return folder;
}

}  // namespace norvex::design_review::testing
