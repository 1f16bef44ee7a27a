#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
  std::sort(out.begin(), out.end());
  return out;
}

// The figures of one imported sheet, as one line.
std::string figures(const SourceDocument& m) {
  std::uint64_t admitted = 0, persisted = 0, ordinal = 0;
  for (std::uint64_t s = 0; s < m.slot_count(); ++s) {
    admitted += m.is_admitted(s) ? 1 : 0;
    if (const auto* id = m.identity(s)) {
      (std::holds_alternative<paint_ir::PersistedUidLocator>(id->locator) ? persisted : ordinal) += 1;
    }
  }
  return "slots " + std::to_string(m.slot_count()) + " roots " + std::to_string(m.native_root_order.size()) +
         " admitted " + std::to_string(admitted) + " persisted " + std::to_string(persisted) + " ordinal " +
         std::to_string(ordinal) + " none " + std::to_string(admitted - persisted - ordinal);
}

TEST(NativeImportRealSheets, EveryRealSheetImportsTheSameTwice) {
  const auto sheets = real_sheets();
  ASSERT_EQ(sheets.size(), 10u);
  for (const auto& path : sheets) {
    SCOPED_TRACE(path.filename().string());
    auto document = sch::schdoc::open_schdoc(path);
    ASSERT_TRUE(document.has_value());
    auto first = import_native_document(*document, {});
    ASSERT_TRUE(first.has_value()) << first.error().structured();
    auto second = import_native_document(*document, {});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->identities, second->identities);
    EXPECT_EQ(first->native_root_order, second->native_root_order);
    EXPECT_EQ(first->admitted, second->admitted);
    std::cout << path.filename().string() << ": " << figures(*first) << "\n";
  }
}

}  // namespace
}  // namespace norvex::schematic::source_document_import
