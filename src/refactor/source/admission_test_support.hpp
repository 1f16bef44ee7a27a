#pragma once

// Test helper: a small board project written into a temporary folder by our own writers, whose
// project file each test rewrites with the document sections it needs.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"

namespace norvex::refactor::testing {

// A folder root/proj with the sheets a.SchDoc (a net label N1) and sub/b.SchDoc (a port P1),
// a project file Board.PrjPcb listing them and the extra document paths given.
struct SmallProject {
  norvex::testing::ScopedTempDir dir;
  std::filesystem::path root = std::filesystem::canonical(dir.path());
  std::filesystem::path folder = root / "proj";
  std::filesystem::path project = folder / "Board.PrjPcb";

  SmallProject() {
    design::internal::assembly_parts::write_project_sheet(
        folder / "a.SchDoc",
        {"|RECORD=25|OwnerIndex=0|Text=N1|Location.X=10|Location.Y=10|UniqueID=LABEL1"});
    std::filesystem::create_directories(folder / "sub");
    design::internal::assembly_parts::write_project_sheet(
        folder / "sub" / "b.SchDoc",
        {"|RECORD=18|OwnerIndex=0|Name=P1|Location.X=10|Location.Y=10|UniqueID=PORT1"});
    write_documents({});
  }

  // The project file with a.SchDoc, sub\b.SchDoc, then `paths`, one section each.
  void write_documents(const std::vector<std::string>& paths, std::string_view extra_sections = "") {
    std::string text = "[Design]\r\n[Document1]\r\nDocumentPath=a.SchDoc\r\n[Document2]\r\nDocumentPath=sub\\b.SchDoc\r\n";
    int n = 3;
    for (const std::string& path : paths) {
      text += "[Document" + std::to_string(n++) + "]\r\nDocumentPath=" + path + "\r\n";
    }
    text += extra_sections;
    design::internal::assembly_parts::write_project_file(project, text);
  }
};

}  // namespace norvex::refactor::testing
