#pragma once

// Test helper: a hierarchical project written to disk by our own writers (the project file,
// its sheets through the SchDoc writer, its annotation file), for the tests that compile a
// project end to end, from the sequencer's stages up to the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::design::internal::assembly_parts {

inline void write_project_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A sheet of the given records after its sheet record (record 0, so the first record given has
// owner index 1), read back and saved through the SchDoc writer. `sheet_fields` are added to the
// sheet record, `header_fields` (the document's UniqueID, say) to the stream's header.
inline void write_project_sheet(const std::filesystem::path& path, const std::vector<std::string>& records,
                                std::string_view sheet_fields = {}, std::string_view header_fields = {}) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet) + std::string(sheet_fields)};
  all.insert(all.end(), records.begin(), records.end());
  const std::string bytes = sch::schdoc::testing::compound_file(
      {{"FileHeader", sch::schdoc::testing::warehouse(all, header_fields)}});
  const auto document = sch::schdoc::parse_schdoc_bytes(bytes).value();
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(document, path).has_value());
}

// The object records of a small board's sheet, from object record index 1 (after the sheet
// record): a wire joining R1's pin 2 to R2's pin 1, VCC on R1's pin 1 and GND on R2's pin 2;
// three nets, four terminals.
inline std::vector<std::string> small_board_records() {
  return {
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=20|Y1=10|X2=30|Y2=10|UniqueID=WIREONE",
      "|RECORD=17|OwnerIndex=0|Text=VCC|Location.X=10|Location.Y=10|UniqueID=PORTVCC",
      "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=40|Location.Y=10|UniqueID=PORTGND",
      "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|LibReference=RES|UniqueID=RONE|Location.X=10|Location.Y=10",
      "|RECORD=34|OwnerIndex=4|Name=Designator|Text=R1",
      "|RECORD=2|OwnerIndex=4|OwnerPartId=1|Designator=1|Name=A|Location.X=10|Location.Y=10|UniqueID=RONEPA",
      "|RECORD=2|OwnerIndex=4|OwnerPartId=1|Designator=2|Name=B|Location.X=20|Location.Y=10|UniqueID=RONEPB",
      "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|LibReference=RES|UniqueID=RTWO|Location.X=30|Location.Y=10",
      "|RECORD=34|OwnerIndex=8|Name=Designator|Text=R2",
      "|RECORD=2|OwnerIndex=8|OwnerPartId=1|Designator=1|Name=A|Location.X=30|Location.Y=10|UniqueID=RTWOPA",
      "|RECORD=2|OwnerIndex=8|OwnerPartId=1|Designator=2|Name=B|Location.X=40|Location.Y=10|UniqueID=RTWOPB",
  };
}

// A record with `key` set to `value` in place; false when the record holds no such key.
inline bool set_record_field(std::string& record, std::string_view key, std::string_view value) {
  const std::size_t at = record.find("|" + std::string(key) + "=");
  if (at == std::string::npos) return false;
  const std::size_t from = at + key.size() + 2;
  const std::size_t end = record.find('|', from);
  record.replace(from, end == std::string::npos ? std::string::npos : end - from, value);
  return true;
}

// What a test adds to the written project: sections after the project file's own, and records
// after each sheet's own (so the owner indices of the sheet's records stay as they are: the
// first record added to Top has owner index 27, to Channel 8, to Leaf 2).
struct WrittenProjectExtras {
  std::string project_sections;
  std::vector<std::string> top;
  std::vector<std::string> channel;
  std::vector<std::string> leaf;
};

// Top places Channel four times (REPEAT(CH,1,4)) through one symbol with the entries CLK and
// DATA, and the two parts of R1, each with the common pin 1 on a GND power port; Channel has the
// ports CLK and DATA, power ports GND and VCC, a bus label and a part of a three-part component.
// Top also places Leaf twice through two plain symbols, each with an entry LINK of harness type
// Cable, and defines Cable by a harness connector of two entries whose signal harness runs to
// the first symbol's entry; Leaf's one port LINK is of type Cable. The annotation renames the
// net CLK. Returns the project's folder, `root`/Board.
inline std::filesystem::path write_hierarchical_project(const std::filesystem::path& root,
                                                        const WrittenProjectExtras& extras = {}) {
  const std::filesystem::path folder = root / "Board";
  write_project_file(folder / "Board.PrjPcb",
             "[Design]\r\nHierarchyMode=2\r\n[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
             "[Document2]\r\nDocumentPath=Channel.SchDoc\r\n[Document3]\r\nDocumentPath=Leaf.SchDoc\r\n"
             "[DiffPairSuffix1]\r\nPositive=_P\r\nNegative=_N\r\n" +
                 extras.project_sections);
  std::vector<std::string> top{
      "|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMCH",
      "|RECORD=32|OwnerIndex=1|Text=REPEAT(CH,1,4)",
      "|RECORD=33|OwnerIndex=1|Text=Channel.SchDoc",
      "|RECORD=16|OwnerIndex=1|Name=CLK|Side=0|DistanceFromTop=2|UniqueID=ENCLK",
      "|RECORD=16|OwnerIndex=1|Name=DATA|Side=0|DistanceFromTop=4|UniqueID=ENDATA",
      "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=10|Location.Y=10|UniqueID=TOPGND",
      "|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=1|UniqueID=CR1|Location.X=0|Location.Y=0",
      "|RECORD=34|OwnerIndex=7|Name=Designator|Text=R1",
      "|RECORD=2|OwnerIndex=7|OwnerPartId=0|Designator=1|Name=A|Location.X=10|Location.Y=10|UniqueID=PIN1",
      "|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=2|UniqueID=CR2|Location.X=40|Location.Y=0",
      "|RECORD=34|OwnerIndex=10|Name=Designator|Text=R1",
      "|RECORD=2|OwnerIndex=10|OwnerPartId=0|Designator=1|Name=A|Location.X=50|Location.Y=10|UniqueID=PIN2",
      "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=50|Location.Y=10|UniqueID=TOPGND2",
      "|RECORD=15|OwnerIndex=0|Location.X=600|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMLA",
      "|RECORD=32|OwnerIndex=14|Text=LA",
      "|RECORD=33|OwnerIndex=14|Text=Leaf.SchDoc",
      "|RECORD=16|OwnerIndex=14|Name=LINK|Side=1|DistanceFromTop=2|HarnessType=Cable|UniqueID=ENLA",
      "|RECORD=15|OwnerIndex=0|Location.X=600|Location.Y=300|XSize=100|YSize=80|UniqueID=SYMLB",
      "|RECORD=32|OwnerIndex=18|Text=LB",
      "|RECORD=33|OwnerIndex=18|Text=Leaf.SchDoc",
      "|RECORD=16|OwnerIndex=18|Name=LINK|Side=1|DistanceFromTop=2|HarnessType=Cable|UniqueID=ENLB",
      "|RECORD=215|OwnerIndex=0|Location.X=900|Location.Y=500|XSize=10|YSize=30|PrimaryConnectionPosition=5|"
      "HarnessConnectorSide=0|UniqueID=HCABLE",
      "|RECORD=217|OwnerIndex=22|Text=Cable",
      "|RECORD=216|OwnerIndex=22|Name=SIG|DistanceFromTop=1|UniqueID=HESIG",
      "|RECORD=216|OwnerIndex=22|Name=PWR|DistanceFromTop=2|UniqueID=HEPWR",
      "|RECORD=218|OwnerIndex=0|LocationCount=4|X1=900|Y1=495|X2=800|Y2=495|X3=800|Y3=480|X4=700|Y4=480|"
      "UniqueID=SHLA"};
  std::vector<std::string> channel{
      "|RECORD=18|OwnerIndex=0|Name=CLK|Location.X=100|Location.Y=100|Width=30|UniqueID=PCLK",
      "|RECORD=18|OwnerIndex=0|Name=DATA|Location.X=100|Location.Y=200|Width=30|UniqueID=PDATA",
      "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=300|Location.Y=100|UniqueID=CHGND",
      "|RECORD=17|OwnerIndex=0|Text=VCC|Location.X=300|Location.Y=300|UniqueID=CHVCC",
      "|RECORD=25|OwnerIndex=0|Text=D[0..3]|Location.X=400|Location.Y=400|UniqueID=BUSL",
      "|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=2|UniqueID=CU1|Location.X=500|Location.Y=500",
      "|RECORD=34|OwnerIndex=6|Name=Designator|Text=U1"};
  std::vector<std::string> leaf{
      "|RECORD=18|OwnerIndex=0|Name=LINK|HarnessType=Cable|Location.X=100|Location.Y=100|Width=30|UniqueID=PLINK"};
  top.insert(top.end(), extras.top.begin(), extras.top.end());
  channel.insert(channel.end(), extras.channel.begin(), extras.channel.end());
  leaf.insert(leaf.end(), extras.leaf.begin(), extras.leaf.end());
  write_project_sheet(folder / "Top.SchDoc", top);
  write_project_sheet(folder / "Channel.SchDoc", channel);
  write_project_sheet(folder / "Leaf.SchDoc", leaf);
  write_project_file(folder / "Board.Annotation",
                     "[NetNameManager]\r\nOriginalNetName1=CLK\r\nOverrideNetName1=SYS_CLK\r\n");
  return folder;
}

}  // namespace norvex::design::internal::assembly_parts
