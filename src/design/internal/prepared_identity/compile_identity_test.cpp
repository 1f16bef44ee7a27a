// The identities of a small written project as the compile leaves it: a top sheet that places
// one sheet three times through a REPEAT symbol and another once through a plain symbol.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/testing_expected.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/prepared_identity/identity_text.hpp"
#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "design/internal/source/native_loader.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::design::internal::prepared_identity {
namespace {

namespace fs = std::filesystem;

// A sheet whose file header carries the document's UniqueID.
void write_sheet(const fs::path& path, std::string_view unique_id, const std::vector<std::string>& records) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  std::string stream = norvex::testing::framed_text_record(
      "|HEADER=Mivron for Windows - Schematic Capture Binary File Version 5.0|Weight=" + std::to_string(all.size()) +
      "|UniqueID=" + std::string(unique_id));
  for (const std::string& record : all) stream += norvex::testing::framed_text_record(record);
  const auto document = norvex::testing::value_or_fail(
      sch::schdoc::parse_schdoc_bytes(sch::schdoc::testing::compound_file({{"FileHeader", stream}})));
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(document, path).has_value());
}

assembly_parts::Compiler written_compiler(const fs::path& root) {
  const fs::path folder = root / "Board";
  norvex::testing::write_test_file(folder / "Board.PrjPcb",
                                   "[Design]\r\nHierarchyMode=2\r\n[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
                                   "[Document2]\r\nDocumentPath=Channel.SchDoc\r\n"
                                   "[Document3]\r\nDocumentPath=Power.SchDoc\r\n");
  write_sheet(folder / "Top.SchDoc", "DOCTOP",
              {"|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMCH",
               "|RECORD=32|OwnerIndex=1|Text=REPEAT(CH,1,3)", "|RECORD=33|OwnerIndex=1|Text=Channel.SchDoc",
               "|RECORD=15|OwnerIndex=0|Location.X=400|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMPW",
               "|RECORD=32|OwnerIndex=4|Text=PWR", "|RECORD=33|OwnerIndex=4|Text=Power.SchDoc"});
  write_sheet(folder / "Channel.SchDoc", "DOCCH",
              {"|RECORD=17|OwnerIndex=0|Text=GND|Location.X=300|Location.Y=100|UniqueID=CHGND"});
  write_sheet(folder / "Power.SchDoc", "DOCPW",
              {"|RECORD=17|OwnerIndex=0|Text=GND|Location.X=300|Location.Y=100|UniqueID=PWGND"});
  const fs::path project_root = norvex::testing::value_or_fail(source::canonicalize_project_root(root));
  return norvex::testing::value_or_fail(assembly_parts::Compiler::from_loader(
      norvex::testing::value_or_fail(source::load_native_project(project_root, "Board/Board.PrjPcb", {}))));
}

// The one place the test knows how a partition lists its bodies.
void add_body(prepared_parent_interface::PreparedTerminalPartition& partition, std::string component,
              std::string occurrence, std::string source) {
  partition.component_sources.push_back({std::move(component), std::move(occurrence), "", std::move(source), {}});
}

// The compile records a channel index for every placed sheet, so every occurrence resolves:
// each channel's step carries its position in the range, the plain symbol's step null.
TEST(PreparedIdentityOfACompile, RepeatedSheetsGetTheirChannelInTheirOccurrence) {
  norvex::testing::ScopedTempDir dir;
  auto compiler = written_compiler(dir.path());
  ASSERT_TRUE(compiler.compile(false, false).has_value());
  const compiled_design::CompiledDesign& design = *compiler.compiled_design();
  assembly_parts::evidence::PreparedSourceEvidence evidence = *compiler.prepared_source_evidence();
  ASSERT_EQ(design.physical_documents.size(), 5u);

  // One body on each physical document.
  prepared_parent_interface::PreparedTerminalPartition partition;
  std::vector<std::optional<std::int64_t>> channel_indices;
  for (const auto& document : design.physical_documents) {
    add_body(partition, "on " + document.id, document.id, "body");
    if (const auto found = evidence.channel_indices.find(document.id); found != evidence.channel_indices.end()) {
      channel_indices.push_back(found->second);
    }
  }
  EXPECT_EQ(evidence.channel_indices.size(), 4u);
  std::sort(channel_indices.begin(), channel_indices.end());
  EXPECT_EQ(channel_indices, (std::vector<std::optional<std::int64_t>>{std::nullopt, 0, 1, 2}));

  const auto views = source::collect_source_views(compiler.loaded_design()->compile_order,
                                                           *compiler.loaded_design());
  const auto identities = norvex::testing::value_or_fail(
      build_prepared_source_identities(design, views, evidence, partition));
  EXPECT_EQ(identities.coverage_gaps, std::vector<std::string>{});
  ASSERT_EQ(identities.components.size(), 5u);
  // The third channel's body: the top's UniqueID, one step through the REPEAT symbol with index
  // 2 into the channel sheet, and its body source.
  const std::string third = R"(["DOCTOP",[["SYMCH",2,"DOCCH"]],"body"])";
  const std::string plain = R"(["DOCTOP",[["SYMPW",null,"DOCPW"]],"body"])";
  std::set<std::string> identities_given;
  for (const auto& entry : identities.components) identities_given.insert(entry.second);
  for (const std::string& text : {third, plain}) {
    DesignIdentityText value;
    value.open_array().string(text).close_array();
    EXPECT_TRUE(identities_given.contains(design_identity_uuid_of_text("component", value.text()))) << text;
  }

  // Without the channel indices, every sheet below the top loses its occurrence.
  evidence.channel_indices.clear();
  const auto bare = norvex::testing::value_or_fail(build_prepared_source_identities(design, views, evidence, partition));
  EXPECT_EQ(std::count(bare.coverage_gaps.begin(), bare.coverage_gaps.end(), "document occurrence source unavailable"),
            4);
  EXPECT_EQ(bare.components.size(), 1u);
}

}  // namespace
}  // namespace norvex::design::internal::prepared_identity
