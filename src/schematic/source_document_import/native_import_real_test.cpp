/*
 * Imports every corpus sheet twice from one parsed document and expects equal identities, root
 * order and admission from both runs. It then compares a one-line summary of the first run with a
 * pinned text, so a change in what the import admits or identifies shows up as a changed count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/source_document_import/native_import.hpp"

namespace norvex::schematic::source_document_import {
namespace {

using source_document::SourceDocument;

std::vector<std::filesystem::path> real_sheets() {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(norvex::testing::corpus_project_folder() / "Schematics")) {
    if (entry.path().extension() == ".SchDoc") out.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting makes the test visit the sheets in the same
  // order on each run.
  std::sort(out.begin(), out.end());
  return out;
}

// The figures of one imported sheet, as one line.
std::string figures(const SourceDocument& m) {
  std::uint64_t admitted = 0, persisted = 0, ordinal = 0;
  for (std::uint64_t s = 0; s < m.slot_count(); ++s) {
    admitted += m.is_admitted(s) ? 1 : 0;
    // A slot without an identity adds to neither count, and any locator other than a persisted one
    // counts as ordinal.
    if (const auto* id = m.identity(s)) {
      (std::holds_alternative<paint_ir::PersistedUidLocator>(id->locator) ? persisted : ordinal) += 1;
    }
  }
  // The "none" figure is an unsigned difference, so it makes sense only while identities sit on
  // admitted slots. For 08_FPGA it is 1239 - 597 - 641 = 1.
  return "slots " + std::to_string(m.slot_count()) + " roots " + std::to_string(m.native_root_order.size()) +
         " admitted " + std::to_string(admitted) + " persisted " + std::to_string(persisted) + " ordinal " +
         std::to_string(ordinal) + " none " + std::to_string(admitted - persisted - ordinal);
}

TEST(NativeImportRealSheets, EveryRealSheetImportsTheSameTwice) {
  // What each sheet imports as: its slots, roots, drawn slots and their identities. The
  // template sheets 01 to 04 hold the same title block and one picture each.
  const std::map<std::string, std::string> expected{
      {"01_Block_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"02_Power_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"03_Clock_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"04_RF_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"05_LMS7002M_Misc.SchDoc", "slots 2353 roots 299 admitted 716 persisted 323 ordinal 393 none 0"},
      {"06_LMS7002M_RF.SchDoc", "slots 4698 roots 506 admitted 1356 persisted 505 ordinal 851 none 0"},
      {"07_LMS7002M_Power.SchDoc", "slots 6524 roots 427 admitted 1769 persisted 692 ordinal 1077 none 0"},
      {"08_FPGA.SchDoc", "slots 8045 roots 521 admitted 1239 persisted 597 ordinal 641 none 1"},
      {"09_USB3_0_FIFO.SchDoc", "slots 2650 roots 342 admitted 821 persisted 390 ordinal 431 none 0"},
      {"10_Misc.SchDoc", "slots 5559 roots 563 admitted 1741 persisted 772 ordinal 969 none 0"},
  };
  const auto sheets = real_sheets();
  // The count guards against a missing corpus, where the loop would pass without testing a sheet.
  // A renamed sheet makes expected.at throw instead.
  ASSERT_EQ(sheets.size(), 10u);
  for (const auto& path : sheets) {
    SCOPED_TRACE(path.filename().string());
    auto document = sch::schdoc::open_schdoc(path);
    // These must be assertions that stop the test, because the next lines dereference the results.
    ASSERT_TRUE(document.has_value());
    // Both runs use default options and the same document, so a difference between them comes from
    // the import and not from parsing.
    auto first = import_native_document(*document, {});
    ASSERT_TRUE(first.has_value()) << first.error().structured();
    auto second = import_native_document(*document, {});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->identities, second->identities);
    EXPECT_EQ(first->native_root_order, second->native_root_order);
    EXPECT_EQ(first->admitted, second->admitted);
    EXPECT_EQ(figures(*first), expected.at(path.filename().string()));
  }
}

}  // namespace
}  // namespace norvex::schematic::source_document_import
