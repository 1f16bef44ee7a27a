#pragma once

// Test helper: small projects of the shapes users meet on ordinary designs that the compile road
// once handled badly, written to disk by our own writers: a top sheet that only places its child,
// a sheet copied on disk beside its original, listed sheets that cannot be read, sheets that place
// themselves or each other, and components without a designator.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::cli::unusual_projects {

inline void write_text_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A sheet of the given records after its sheet record (so the first record given has owner index
// 1), with the document UniqueID in its header as real sheets carry it, saved by our writer.
inline void write_sheet(const std::filesystem::path& path, std::string_view document_id,
                        const std::vector<std::string>& records) {
  namespace t = sch::schdoc::testing;
  std::vector<std::string> all{std::string(t::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  const std::string header = document_id.empty() ? std::string() : "|UniqueID=" + std::string(document_id);
  const auto document = sch::schdoc::parse_schdoc_bytes(t::compound_file({{"FileHeader", t::warehouse(all, header)}}));
  ASSERT_TRUE(document.has_value());
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(*document, path).has_value());
}

// A project file listing the documents in order.
inline void write_project(const std::filesystem::path& path, const std::vector<std::string>& documents,
                          std::string_view hierarchy_mode = "2") {
  std::string text = "[Design]\r\nHierarchyMode=" + std::string(hierarchy_mode) + "\r\n";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    text += "[Document" + std::to_string(i + 1) + "]\r\nDocumentPath=" + documents[i] + "\r\n";
  }
  write_text_file(path, text);
}

// A component at (x, y) with its designator (none when `designator` is null) and one pin on the
// power port GND; `first` is the owner index the component record gets.
inline std::vector<std::string> grounded_part(int first, const char* id, const char* designator, int x) {
  const std::string owner = std::to_string(first);
  const std::string at = "|Location.X=" + std::to_string(x) + "|Location.Y=100";
  std::vector<std::string> records{"|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=C" + std::string(id) + at};
  if (designator != nullptr) {
    records.push_back("|RECORD=34|OwnerIndex=" + owner + "|Name=Designator|Text=" + designator);
  } else {
    records.push_back("|RECORD=41|OwnerIndex=" + owner + "|Name=Note|Text=none");
  }
  records.push_back("|RECORD=2|OwnerIndex=" + owner + "|OwnerPartId=1|Designator=1|Name=A" + at + "|UniqueID=P" + id);
  records.push_back("|RECORD=17|OwnerIndex=0|Text=GND" + at + "|UniqueID=G" + id);
  return records;
}

// A sheet symbol at `first` placing `file` under `name` with one entry CLK.
inline std::vector<std::string> placing_symbol(int first, const char* id, const std::string& name,
                                               const std::string& file) {
  const std::string owner = std::to_string(first);
  return {"|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|UniqueID=S" + std::string(id),
          "|RECORD=32|OwnerIndex=" + owner + "|Text=" + name, "|RECORD=33|OwnerIndex=" + owner + "|Text=" + file,
          "|RECORD=16|OwnerIndex=" + owner + "|Name=CLK|Side=0|DistanceFromTop=2|UniqueID=E" + std::string(id)};
}

// The port CLK, wired to pin 1 of U1 and of U2 on the child sheet.
inline std::vector<std::string> child_records() {
  std::vector<std::string> records{
      "|RECORD=18|OwnerIndex=0|Name=CLK|Location.X=100|Location.Y=100|Width=30|UniqueID=PCLK",
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=100|X2=300|Y2=100|UniqueID=WCLK",
      "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU1|Location.X=300|Location.Y=100",
      "|RECORD=34|OwnerIndex=3|Name=Designator|Text=U1",
      "|RECORD=2|OwnerIndex=3|OwnerPartId=1|Designator=1|Name=CLK|Location.X=300|Location.Y=100|UniqueID=PU1",
      "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU2|Location.X=200|Location.Y=100",
      "|RECORD=34|OwnerIndex=6|Name=Designator|Text=U2",
      "|RECORD=2|OwnerIndex=6|OwnerPartId=1|Designator=1|Name=CLK|Location.X=200|Location.Y=100|UniqueID=PU2"};
  return records;
}

// Two levels: Top holds only a sheet symbol placing Child, with its entry CLK, and no component.
inline std::filesystem::path write_component_free_top(const std::filesystem::path& folder) {
  write_project(folder / "Board.PrjPcb", {"Top.SchDoc", "Child.SchDoc"});
  write_sheet(folder / "Top.SchDoc", "TOPDOCID", placing_symbol(1, "CH", "CH", "Child.SchDoc"));
  write_sheet(folder / "Child.SchDoc", "CHILDDOCID", child_records());
  return folder / "Board.PrjPcb";
}

// Two sheets of a flat project carrying one document UniqueID: Power.SchDoc with C1 and C2, and a
// copy of it saved as Power2.SchDoc whose parts were renamed C3 and C4.
inline std::filesystem::path write_shared_document_id(const std::filesystem::path& folder) {
  write_project(folder / "Board.PrjPcb", {"Power.SchDoc", "Power2.SchDoc"}, "1");
  auto sheet = [](const char* a, const char* b) {
    std::vector<std::string> records = grounded_part(1, "1", a, 100);
    for (auto& record : grounded_part(5, "2", b, 300)) records.push_back(record);
    return records;
  };
  write_sheet(folder / "Power.SchDoc", "POWERDOCID", sheet("C1", "C2"));
  write_sheet(folder / "Power2.SchDoc", "POWERDOCID", sheet("C3", "C4"));
  return folder / "Board.PrjPcb";
}

// A flat project listing Good.SchDoc (C1 and C2), Damaged.SchDoc (a sheet cut short) and
// Board.SchDoc (a board's container saved under a sheet's name).
inline std::filesystem::path write_unreadable_sheets(const std::filesystem::path& folder) {
  namespace t = sch::schdoc::testing;
  write_project(folder / "Board.PrjPcb", {"Good.SchDoc", "Damaged.SchDoc", "Board.SchDoc"}, "1");
  std::vector<std::string> records = grounded_part(1, "1", "C1", 100);
  for (auto& record : grounded_part(5, "2", "C2", 300)) records.push_back(record);
  write_sheet(folder / "Good.SchDoc", "GOODDOCID", records);
  const std::string whole =
      t::compound_file({{"FileHeader", t::warehouse({std::string(t::kSheet), records[0], records[1]})}});
  write_text_file(folder / "Damaged.SchDoc", whole.substr(0, whole.size() / 2));
  write_text_file(folder / "Board.SchDoc", t::compound_file({{"Board6/Data", std::string(64, 'x')},
                                                             {"FileHeader", "|KIND=Mivron_Advanced_PCB"}}));
  return folder / "Board.PrjPcb";
}

// Sheets that place themselves or each other, a sheet symbol naming a file that is not there, and
// one naming no file.
enum class PlacingShape { Itself, EachOther, MissingChild, UnnamedChild };

inline std::filesystem::path write_placing_shape(const std::filesystem::path& folder, PlacingShape shape) {
  std::vector<std::string> top = placing_symbol(1, "A", "A", "");
  switch (shape) {
    case PlacingShape::Itself:
      write_project(folder / "Board.PrjPcb", {"Top.SchDoc"});
      top = placing_symbol(1, "A", "SELF", "Top.SchDoc");
      break;
    case PlacingShape::EachOther:
      write_project(folder / "Board.PrjPcb", {"Top.SchDoc", "Other.SchDoc"});
      top = placing_symbol(1, "A", "OTHER", "Other.SchDoc");
      write_sheet(folder / "Other.SchDoc", "OTHERDOCID", placing_symbol(1, "B", "BACK", "Top.SchDoc"));
      break;
    case PlacingShape::MissingChild:
      write_project(folder / "Board.PrjPcb", {"Top.SchDoc"});
      top = placing_symbol(1, "A", "GONE", "Missing.SchDoc");
      break;
    case PlacingShape::UnnamedChild:
      write_project(folder / "Board.PrjPcb", {"Top.SchDoc"});
      top = placing_symbol(1, "A", "NONE", "");
      break;
  }
  for (auto& record : grounded_part(5, "1", "R1", 600)) top.push_back(record);
  write_sheet(folder / "Top.SchDoc", "TOPDOCID", top);
  return folder / "Board.PrjPcb";
}

// One sheet of three parts: R1 with its designator, a logo whose designator text is empty, and a
// mounting hole drawn as a part without any designator record.
inline std::filesystem::path write_undesignated_parts(const std::filesystem::path& folder) {
  std::vector<std::string> records = grounded_part(1, "1", "R1", 100);
  for (auto& record : grounded_part(5, "2", "", 300)) records.push_back(record);
  for (auto& record : grounded_part(9, "3", nullptr, 500)) records.push_back(record);
  write_project(folder / "Board.PrjPcb", {"Parts.SchDoc"}, "1");
  write_sheet(folder / "Parts.SchDoc", "PARTSDOCID", records);
  return folder / "Board.PrjPcb";
}

}  // namespace norvex::cli::unusual_projects
