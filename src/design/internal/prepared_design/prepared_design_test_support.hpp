#pragma once

// A written project of two sheets and a compiled result built by hand for it, for the stages
// after the compile while the compile itself does not reach its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/internal/prepared_design/prepared_rows.hpp"
#include "design/loaded_sources.hpp"
#include "design/internal/source/native_loader.hpp"
#include "design/views.hpp"
#include "platform/files.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::design::internal::prepared_design::testing {

namespace fs = std::filesystem;
namespace jo = json_output;

inline void write_text(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_sheet(const fs::path& path, std::string_view unique_id, const std::vector<std::string>& more = {}) {
  std::vector<std::string> records{std::string(sch::schdoc::testing::kSheet),
                                   "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=10|Location.Y=10|UniqueID=" +
                                       std::string(unique_id)};
  records.insert(records.end(), more.begin(), more.end());
  const std::string bytes =
      sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
  const auto document = sch::schdoc::parse_schdoc_bytes(bytes).value();
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(document, path).has_value());
}

// A project of two sheets with one parameter, loaded; its compiler and canonical paths.
struct WrittenProject {
  norvex::testing::ScopedTempDir dir;
  fs::path project;
  fs::path sheet_a;
  fs::path sheet_b;
  assembly_parts::Compiler compiler;

  // `sources_reversed`: the sheets are loaded second first, so the compile order (the project's
  // listing) is not the order of the loaded sources.
  explicit WrittenProject(bool sources_reversed = false) {
    const fs::path folder = dir.path() / "Board";
    const std::string project_text =
        "[Document1]\r\nDocumentPath=a.SchDoc\r\n[Document2]\r\nDocumentPath=b.SchDoc\r\n"
        "[Parameter1]\r\nName=Revision\r\nValue=2v4\r\n";
    write_text(folder / "Board.PrjPcb", project_text);
    write_sheet(folder / "a.SchDoc", "GA", {"|RECORD=4|OwnerIndex=0|Text=LONGTEXT|Location.X=20|Location.Y=30|UniqueID=LA"});
    write_sheet(folder / "b.SchDoc", "GB");
    project = platform::canonical_path(folder / "Board.PrjPcb").value();
    sheet_a = project.parent_path() / "a.SchDoc";
    sheet_b = project.parent_path() / "b.SchDoc";
    auto loaded = sources_reversed
                      ? source::load_project_source(
                            source::DesignSourceBundle{{{"b.SchDoc", read_bytes(sheet_b)}, {"a.SchDoc", read_bytes(sheet_a)}},
                                                       "Board.PrjPcb", project_text, std::nullopt, std::nullopt},
                            {})
                      : source::load_native_project(project.parent_path(), "Board.PrjPcb", {});
    EXPECT_TRUE(loaded.has_value()) << loaded.error().structured();
    compiler = assembly_parts::Compiler::from_loader(std::move(*loaded)).value();
  }
};

inline compiled_design::CompiledLogicalDocumentRow document_row(std::string id, std::string path, std::int64_t ordinal) {
  compiled_design::CompiledLogicalDocumentRow row;
  row.id = std::move(id);
  row.source_path = std::move(path);
  row.ordinal = ordinal;
  return row;
}

// What a compile of the project leaves: both sheets as documents, the view naming a.SchDoc on
// its page, its field and its binding, one traced field on b.SchDoc.
inline PreparedDesign compiled_result() {
  PreparedDesign design;
  // Empty, as the assembly of a design without partitioned terminals leaves them.
  design.source_details.emplace();
  design.compiled_design.logical_documents = {document_row("L0", "a.SchDoc", 0), document_row("L1", "b.SchDoc", 1)};
  design.source_documents = {{"L0", "a.SchDoc"}, {"L1", "b.SchDoc"}};
  prepared_source_trace::TracedCarrierField field;
  field.document_path = "b.SchDoc";
  field.record_kind = "power_port";
  field.unique_id = "GB";
  field.field = "Text";
  field.raw_value = "GND";
  design.source_trace.carrier_fields = {field};
  auto view = compilation::testing::small_view();
  compilation::testing::design_source(view).schematic_graph.naming_gaps = {
      {std::nullopt, compilation::testing::uid_key(jo::SchematicObjectKind::Port, "GB", "b.SchDoc"), "gap"}};
  design.compiled_view = compilation::render_compiled_view_c0_json(std::move(view), {}).value();
  return design;
}

}  // namespace norvex::design::internal::prepared_design::testing
