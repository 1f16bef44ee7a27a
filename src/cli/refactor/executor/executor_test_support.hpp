#pragma once

// Test helper: a small flat board project written by our own writers that qualifies for a
// refactor, and the look-ups a test needs of its in-memory compile.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/refactor/source/admitted_compile.hpp"
#include "cli/refactor/source/admitted_project.hpp"
#include "cli/commands/compile/unusual_projects_test_support.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::cli::refactor::testing {

// Board.PrjPcb with Main.SchDoc (U1 and U2 wired pin to pin under the net label CLK, uid LCLK,
// and a second label DATA, uid LDATA, on a wire of its own to U3) and Power.SchDoc (U4 on the
// power port GND, uid PGND).
inline std::filesystem::path write_flat_board(const std::filesystem::path& folder) {
  using unusual_projects::write_project;
  using unusual_projects::write_sheet;
  write_project(folder / "Board.PrjPcb", {"Main.SchDoc", "Power.SchDoc"}, "1");
  write_sheet(folder / "Main.SchDoc", "MAINDOCID",
              {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=100|X2=300|Y2=100|UniqueID=WCLK",
               "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU1|Location.X=300|Location.Y=100",
               "|RECORD=34|OwnerIndex=2|Name=Designator|Text=U1",
               "|RECORD=2|OwnerIndex=2|OwnerPartId=1|Designator=1|Name=A|Location.X=300|Location.Y=100|UniqueID=PU1",
               "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU2|Location.X=130|Location.Y=100",
               "|RECORD=34|OwnerIndex=5|Name=Designator|Text=U2",
               "|RECORD=2|OwnerIndex=5|OwnerPartId=1|Designator=1|Name=A|Location.X=130|Location.Y=100|UniqueID=PU2",
               "|RECORD=25|OwnerIndex=0|Text=CLK|Location.X=200|Location.Y=100|UniqueID=LCLK",
               "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=300|X2=300|Y2=300|UniqueID=WDATA",
               "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU3|Location.X=300|Location.Y=300",
               "|RECORD=34|OwnerIndex=10|Name=Designator|Text=U3",
               "|RECORD=2|OwnerIndex=10|OwnerPartId=1|Designator=1|Name=A|Location.X=300|Location.Y=300|UniqueID=PU3",
               "|RECORD=25|OwnerIndex=0|Text=DATA|Location.X=200|Location.Y=300|UniqueID=LDATA"});
  write_sheet(folder / "Power.SchDoc", "POWERDOCID", unusual_projects::grounded_part(1, "4", "U4", 500));
  return folder / "Board.PrjPcb";
}

// Board.PrjPcb with Top.SchDoc placing Child.SchDoc twice (symbols CHA and CHB, each with an
// entry CLK) and the net label TOPNET (uid LTOP) wired to U9, and Child.SchDoc with the port CLK wired to U1 and U2, and the net label DATA (uid
// LDATA) wired to U3.
inline std::filesystem::path write_twice_placed_child(const std::filesystem::path& folder) {
  using namespace unusual_projects;
  write_project(folder / "Board.PrjPcb", {"Top.SchDoc", "Child.SchDoc"});
  std::vector<std::string> top = placing_symbol(1, "A", "CHA", "Child.SchDoc");
  for (std::string& record : placing_symbol(5, "B", "CHB", "Child.SchDoc")) {
    if (record.starts_with("|RECORD=15|")) record.replace(record.find("Location.X=100"), 14, "Location.X=400");
    top.push_back(std::move(record));
  }
  for (const char* record :
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=800|X2=300|Y2=800|UniqueID=WTOP",
        "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU9|Location.X=300|Location.Y=800",
        "|RECORD=34|OwnerIndex=10|Name=Designator|Text=U9",
        "|RECORD=2|OwnerIndex=10|OwnerPartId=1|Designator=1|Name=A|Location.X=300|Location.Y=800|UniqueID=PU9",
        "|RECORD=25|OwnerIndex=0|Text=TOPNET|Location.X=200|Location.Y=800|UniqueID=LTOP"}) {
    top.emplace_back(record);
  }
  write_sheet(folder / "Top.SchDoc", "TOPDOCID", top);
  std::vector<std::string> child = child_records();
  for (const char* record :
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=300|X2=300|Y2=300|UniqueID=WDATA",
        "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU3|Location.X=300|Location.Y=300",
        "|RECORD=34|OwnerIndex=10|Name=Designator|Text=U3",
        "|RECORD=2|OwnerIndex=10|OwnerPartId=1|Designator=1|Name=A|Location.X=300|Location.Y=300|UniqueID=PU3",
        "|RECORD=25|OwnerIndex=0|Text=DATA|Location.X=200|Location.Y=300|UniqueID=LDATA"}) {
    child.emplace_back(record);
  }
  write_sheet(folder / "Child.SchDoc", "CHILDDOCID", child);
  return folder / "Board.PrjPcb";
}

// The net key of the compiled net named `name`, or "" when there is none.
inline std::string net_key_named(const design::prepared_design::PreparedDesign& compiled, std::string_view name) {
  for (const auto& net : compiled.source_trace.net_rows) {
    if (net.name == name) return net.net_ref;
  }
  return {};
}

// The project admitted and compiled in memory.
inline design::prepared_design::PreparedDesign compile_written(const std::filesystem::path& project) {
  auto admitted = admit_project_sources(project);
  EXPECT_TRUE(admitted.has_value()) << admitted.error().message();
  auto compiled = compile_admitted_design(*admitted);
  EXPECT_TRUE(compiled.has_value()) << compiled.error().message();
  return std::move(*compiled);
}

}  // namespace norvex::cli::refactor::testing
