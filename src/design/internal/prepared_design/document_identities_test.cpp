/*
 * Checks where a document's unique id comes from: the project's own list, the header of the view
 * at the row's ordinal, or nowhere. One test loads a project written to a temporary folder so that
 * list and headers compete; the other passes a compiler without a project, which leaves the
 * headers alone. Both read the same three headers, and the expected maps are keyed by the paths as
 * the rows spell them.
 */
#include "design/internal/prepared_design/document_identities.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/prepared_design/prepared_design_test_support.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::prepared_design {
namespace {

namespace fs = std::filesystem;
using testing::document_row;

// Three documents whose headers carry HA, HB and nothing.
struct HeaderViews {
  std::array<sch::schdoc::SchDocument, 3> documents;
  std::array<std::string, 3> names{"a.SchDoc", "b.SchDoc", "c.SchDoc"};
  std::array<source::SourceIgnore, 3> ignores;
  std::vector<source::SourceView> views;
  // The views point into this object's own arrays, so they hold only while it lives, and a copy's
  // views would still point into the original.
  HeaderViews() {
    documents[0].header.set("UniqueID", "HA");
    documents[1].header.set("UniqueID", "HB");
    for (std::size_t i = 0; i < 3; ++i) views.push_back({&names[i], &documents[i], &ignores[i]});
  }
};

TEST(DocumentIdentities, TheProjectsIdWinsOverTheHeaderUnlessItIsEmpty) {
  norvex::testing::ScopedTempDir dir;
  const fs::path folder = dir.path() / "Board";
  // The entry for b.SchDoc matches its row but has an empty id, so that row must fall through to
  // its header.
  testing::write_text(folder / "Board.PrjPcb",
                      "[Document1]\r\nDocumentPath=a.SchDoc\r\nDocumentUniqueId=PA\r\n"
                      "[Document2]\r\nDocumentPath=b.SchDoc\r\nDocumentUniqueId=\r\n");
  // The header ids are read from the views handed in, not from these files, so neither GA nor GB
  // turns up in the result.
  testing::write_sheet(folder / "a.SchDoc", "GA");
  testing::write_sheet(folder / "b.SchDoc", "GB");
  auto loaded = source::load_native_project(source::canonicalize_project_root(dir.path()).value(), "Board/Board.PrjPcb", {});
  ASSERT_TRUE(loaded.has_value()) << loaded.error().structured();
  const auto compiler = assembly_parts::Compiler::from_loader(std::move(*loaded)).value();
  const HeaderViews headers;

  // The project's paths lie under its folder "Board"; the rows spell them in another case.
  const std::vector<compiled_design::CompiledLogicalDocumentRow> rows{
      document_row("L0", "BOARD/A.SCHDOC", 0), document_row("L1", "Board/b.SchDoc", 1),
      document_row("L2", "Board/c.SchDoc", 2), document_row("L3", "Board/d.SchDoc", 7)};
  // "BOARD/A.SCHDOC" and the project's a.SchDoc under "Board" both become "board/a.schdoc", which
  // gives PA. The project does not list c.SchDoc and its header has no id; ordinal 7 lies past the
  // three views, so d.SchDoc gets none without a view being read.
  EXPECT_EQ(collect_document_identities(rows, compiler, headers.views).value(),
            (DocumentIdentities{{"BOARD/A.SCHDOC", "PA"},
                                {"Board/b.SchDoc", "HB"},
                                {"Board/c.SchDoc", std::nullopt},
                                {"Board/d.SchDoc", std::nullopt}}));
}

TEST(DocumentIdentities, WithoutAProjectEveryIdComesFromTheHeadersAndALaterRowWins) {
  const HeaderViews headers;
  const std::vector<compiled_design::CompiledLogicalDocumentRow> rows{
      document_row("L0", "a.SchDoc", 0), document_row("L1", "b.SchDoc", 1), document_row("L2", "a.SchDoc", 2)};
  // The second a.SchDoc row has ordinal 2, whose header has no id, and it replaces HA: the last
  // row wins even when it brings nothing.
  EXPECT_EQ(collect_document_identities(rows, assembly_parts::Compiler{}, headers.views).value(),
            (DocumentIdentities{{"a.SchDoc", std::nullopt}, {"b.SchDoc", "HB"}}));
}

}  // namespace
}  // namespace norvex::design::internal::prepared_design
