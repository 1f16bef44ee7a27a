#pragma once

// Test helper: a small flat board project written by our own writers that qualifies for a
// refactor, and the look-ups a test needs of its in-memory compile.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "refactor/input/rename_proposal.hpp"
#include "refactor/input/review_test_support.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/admitted_project.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::refactor::testing {

// A project file listing the documents in order, in the hierarchy mode given.
inline void write_board_project(const std::filesystem::path& path, const std::vector<std::string>& documents,
                                std::string_view hierarchy_mode) {
  std::string text = "[Design]\r\nHierarchyMode=" + std::string(hierarchy_mode) + "\r\n";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    text += "[Document" + std::to_string(i + 1) + "]\r\nDocumentPath=" + documents[i] + "\r\n";
  }
  norvex::testing::write_test_file(path, text);
}

// A sheet of the records after its sheet record (the first record given has owner index 1),
// its header holding the document UniqueID as real sheets do.
inline void write_board_sheet(const std::filesystem::path& path, std::string_view document_id,
                              const std::vector<std::string>& records) {
  namespace t = sch::schdoc::testing;
  std::vector<std::string> all{std::string(t::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  norvex::testing::write_test_file(path, t::compound_file({{"FileHeader", t::warehouse(all, "|UniqueID=" + std::string(document_id))}}));
}

// The records of the flat board's Main.SchDoc: U1 and U2 wired pin to pin under the net label
// CLK (uid LCLK, the eighth record), and the label DATA (uid LDATA) on a wire of its own to U3.
inline std::vector<std::string> flat_board_main_records() {
  return {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=100|X2=300|Y2=100|UniqueID=WCLK",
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
          "|RECORD=25|OwnerIndex=0|Text=DATA|Location.X=200|Location.Y=300|UniqueID=LDATA"};
}

// Board.PrjPcb with Main.SchDoc (U1 and U2 wired pin to pin under the net label CLK, uid LCLK,
// and a second label DATA, uid LDATA, on a wire of its own to U3) and Power.SchDoc (U4 on the
// power port GND, uid PGND).
inline std::filesystem::path write_flat_board(const std::filesystem::path& folder) {
  write_board_project(folder / "Board.PrjPcb", {"Main.SchDoc", "Power.SchDoc"}, "1");
  write_board_sheet(folder / "Main.SchDoc", "MAINDOCID", flat_board_main_records());
  write_board_sheet(folder / "Power.SchDoc", "POWERDOCID",
                    {"|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU4|Location.X=500|Location.Y=100",
                     "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U4",
                     "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=1|Name=A|Location.X=500|Location.Y=100|UniqueID=PU4",
                     "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=500|Location.Y=100|UniqueID=PGND"});
  return folder / "Board.PrjPcb";
}

// Board.PrjPcb with Top.SchDoc placing Child.SchDoc twice (symbols CHA and CHB, each with an
// entry CLK) and the net label TOPNET (uid LTOP) wired to U9, and Child.SchDoc with the port CLK wired to U1 and U2, and the net label DATA (uid
// LDATA) wired to U3.
inline std::filesystem::path write_twice_placed_child(const std::filesystem::path& folder) {
  write_board_project(folder / "Board.PrjPcb", {"Top.SchDoc", "Child.SchDoc"}, "2");
  std::vector<std::string> top;
  for (const auto& [at, id, x] : {std::tuple{1, "A", "100"}, std::tuple{5, "B", "400"}}) {
    const std::string owner = "|OwnerIndex=" + std::to_string(at);
    top.push_back("|RECORD=15|OwnerIndex=0|Location.X=" + std::string(x) + "|Location.Y=500|XSize=100|YSize=80|UniqueID=S" + id);
    top.push_back("|RECORD=32" + owner + "|Text=CH" + id);
    top.push_back("|RECORD=33" + owner + "|Text=Child.SchDoc");
    top.push_back("|RECORD=16" + owner + "|Name=CLK|Side=0|DistanceFromTop=2|UniqueID=E" + id);
  }
  for (const char* record :
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=800|X2=300|Y2=800|UniqueID=WTOP",
        "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU9|Location.X=300|Location.Y=800",
        "|RECORD=34|OwnerIndex=10|Name=Designator|Text=U9",
        "|RECORD=2|OwnerIndex=10|OwnerPartId=1|Designator=1|Name=A|Location.X=300|Location.Y=800|UniqueID=PU9",
        "|RECORD=25|OwnerIndex=0|Text=TOPNET|Location.X=200|Location.Y=800|UniqueID=LTOP"}) {
    top.emplace_back(record);
  }
  write_board_sheet(folder / "Top.SchDoc", "TOPDOCID", top);
  write_board_sheet(folder / "Child.SchDoc", "CHILDDOCID",
                    {"|RECORD=18|OwnerIndex=0|Name=CLK|Location.X=100|Location.Y=100|Width=30|UniqueID=PCLK",
                     "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=100|X2=300|Y2=100|UniqueID=WCLK",
                     "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU1|Location.X=300|Location.Y=100",
                     "|RECORD=34|OwnerIndex=3|Name=Designator|Text=U1",
                     "|RECORD=2|OwnerIndex=3|OwnerPartId=1|Designator=1|Name=CLK|Location.X=300|Location.Y=100|UniqueID=PU1",
                     "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU2|Location.X=200|Location.Y=100",
                     "|RECORD=34|OwnerIndex=6|Name=Designator|Text=U2",
                     "|RECORD=2|OwnerIndex=6|OwnerPartId=1|Designator=1|Name=CLK|Location.X=200|Location.Y=100|UniqueID=PU2",
                     "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=300|X2=300|Y2=300|UniqueID=WDATA",
                     "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU3|Location.X=300|Location.Y=300",
                     "|RECORD=34|OwnerIndex=10|Name=Designator|Text=U3",
                     "|RECORD=2|OwnerIndex=10|OwnerPartId=1|Designator=1|Name=A|Location.X=300|Location.Y=300|UniqueID=PU3",
                     "|RECORD=25|OwnerIndex=0|Text=DATA|Location.X=200|Location.Y=300|UniqueID=LDATA"});
  return folder / "Board.PrjPcb";
}

// The net key of the compiled net named `name`, or "" when there is none.
inline std::string net_key_named(const design::internal::prepared_design::PreparedDesign& compiled, std::string_view name) {
  for (const auto& net : compiled.source_trace.net_rows) {
    if (net.name == name) return net.net_ref;
  }
  return {};
}

// The project admitted and compiled in memory.
inline design::internal::prepared_design::PreparedDesign compile_written(const std::filesystem::path& project) {
  auto admitted = admit_project_sources(project);
  EXPECT_TRUE(admitted.has_value()) << admitted.error().message();
  auto compiled = compile_admitted_design(*admitted);
  EXPECT_TRUE(compiled.has_value()) << compiled.error().message();
  return std::move(*compiled);
}

// The flat board with Main.SchDoc rewritten from `main`, reviewed on the nets given by name (an
// empty name is the one unnamed net), with its proposal read back and the fresh compile of the
// sources as they are when `fresh()` is asked.
struct ReviewedBoard {
  norvex::testing::ScopedTempDir dir;
  std::filesystem::path root = std::filesystem::canonical(dir.path());
  std::filesystem::path project = write_flat_board(root / "Board");
  GeneratedReview review;

  ReviewedBoard(const std::vector<std::string>& main, const std::vector<std::string>& nets) {
    write_board_sheet(root / "Board" / "Main.SchDoc", "MAINDOCID", main);
    auto prepared = fresh();
    std::vector<design::internal::json_output::NetOccurrence> targets;
    for (const std::string& name : nets) targets.push_back({{}, key_of(prepared, name)});
    auto generated = generate_review(prepared.compiled_view, targets);
    EXPECT_TRUE(generated.has_value()) << generated.error().message();
    if (generated) review = std::move(*generated);
  }
  design::internal::prepared_design::PreparedDesign fresh() const {
    auto prepared = design::internal::prepared_design::prepare_project_design(project, "refactor-design", {}, {});
    EXPECT_TRUE(prepared.has_value()) << prepared.error().message();
    return std::move(*prepared);
  }
  static std::string key_of(const design::internal::prepared_design::PreparedDesign& compiled, const std::string& name) {
    for (const auto& net : compiled.source_trace.net_rows) {
      if (name.empty() ? net.name.starts_with("Net") : net.name == name) return net.net_ref;
    }
    ADD_FAILURE() << "no net " << name;
    return {};
  }
  std::filesystem::path write(const std::vector<review_documents::NetDecision>& nets,
                              const std::vector<review_documents::FieldDecision>& fields, const std::string& folder) const {
    std::filesystem::create_directories(root / folder);
    return write_review_files(root / folder, review, nets, fields).proposal;
  }
  CheckedRenameProposal read(const std::vector<review_documents::NetDecision>& nets,
                             const std::vector<review_documents::FieldDecision>& fields,
                             const std::string& folder = "review") const {
    auto proposal = read_rename_proposal(write(nets, fields, folder), design::internal::project::ContractLimits{});
    EXPECT_TRUE(proposal.has_value()) << proposal.error().message();
    return std::move(*proposal);
  }
};

}  // namespace norvex::refactor::testing
