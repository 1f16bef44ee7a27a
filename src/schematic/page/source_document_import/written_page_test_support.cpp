/*
 * Turns record strings into a parsed document, imports it and prints owners for comparison. The
 * tests call written first, then page_of on its result.
 */
#include "schematic/page/source_document_import/written_page_test_support.hpp"

#include <gtest/gtest.h>

#include "core/testing_expected.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::schematic::source_document_import::testing {

// The sheet record goes in front, so records[i] gets slot i + 1. The document is written to bytes
// and parsed again, so what the tests import has passed through the file format.
sch::schdoc::SchDocument written(const std::string& sheet_fields, const std::vector<std::string>& records) {
  std::vector<std::string> file_header{std::string(sch::schdoc::testing::kSheet) + sheet_fields};
  file_header.insert(file_header.end(), records.begin(), records.end());
  const auto read = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(file_header)}});
  const std::string bytes = norvex::testing::value_or_fail(sch::schdoc::build_schdoc_bytes(read));
  return norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(bytes));
}

// A failed import is recorded and yields an empty page, so the caller keeps running and must
// assert its optionals.
ImportedPage page_of(const sch::schdoc::SchDocument& document) {
  auto page = import_native_page(document, {});
  EXPECT_TRUE(page.has_value()) << (page ? std::string() : page.error().structured());
  if (!page) return {};
  EXPECT_TRUE(page->contacts.check_document(page->document).has_value());
  return std::move(*page);
}

std::string owner_text(const source_contacts::ContactOwner& o) {
  using source_contacts::ContactOwner;
  // None, pair and isolated are tested before the plain form, which reads only kind and slot:
  // "8:3".
  if (o.is_none()) return "none";
  if (o.is_pair()) return "pair " + std::to_string(o.first.slot) + "+" + std::to_string(o.second.slot);
  if (o.kind == ContactOwner::kIsolated) return "isolated " + std::to_string(o.first.slot);
  return std::to_string(o.kind) + ":" + std::to_string(o.slot);
}

}  // namespace norvex::schematic::source_document_import::testing
