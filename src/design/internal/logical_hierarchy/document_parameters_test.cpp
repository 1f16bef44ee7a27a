/*
 * Checks the parameter lookup against a small document built from record text. The single-name
 * calls fix the expected answers, and the many-name call is then held to the same answers name by
 * name.
 */
#include "design/internal/logical_hierarchy/document_parameters.hpp"

#include <gtest/gtest.h>

#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::logical_hierarchy {
namespace {

namespace schdoc = sch::schdoc;

TEST(DocumentParameterText, LastDocumentLevelParameterThatTakesPart) {
  const std::string sheet(schdoc::testing::kSheet);
  auto document = schdoc::parse_schdoc_bytes(schdoc::testing::compound_file(
      {{"FileHeader", schdoc::testing::warehouse({sheet,
                                                  "|RECORD=41|OwnerIndex=0|Name=SheetNumber|Text=3",
                                                  "|RECORD=1|OwnerIndex=0",
                                                  "|RECORD=41|OwnerIndex=2|Name=SheetNumber|Text=9",
                                                  "|RECORD=41|OwnerIndex=0|Name=sheetNUMBER|Text=4",
                                                  "|RECORD=41|OwnerIndex=0|Name=SheetNumber|Text=5|IgnoreOnLoad=T",
                                                  "|RECORD=41|OwnerIndex=0|Name=DocumentNumber|Text="})}}));
  ASSERT_TRUE(document) << document.error().structured();
  auto ignore = source::prepare_source_ignore(*document, {});
  ASSERT_TRUE(ignore) << ignore.error().structured();
  // The candidates are 3, 9, 4 and 5. The 9 hangs on the record at index 2, the 5 is marked
  // IgnoreOnLoad, and of the remaining two the 4 comes later and matches although its name is
  // written in another case.
  EXPECT_EQ(find_document_parameter_text(*document, *ignore, "SheetNumber"), "4");
  // A parameter whose text is empty still counts as found, unlike Title below, which gives
  // nullopt.
  EXPECT_EQ(find_document_parameter_text(*document, *ignore, "DocumentNumber"), "");
  EXPECT_EQ(find_document_parameter_text(*document, *ignore, "Title"), std::nullopt);
  // Several names in one walk find what each finds alone, a name asked twice included.
  constexpr std::string_view kNames[] = {"DocumentNumber", "Title", "SHEETNUMBER", "DocumentNumber"};
  // Filled beforehand so that Title, which has no match, shows that old contents are cleared.
  std::optional<std::string_view> found[std::size(kNames)] = {"stale", "stale", "stale", "stale"};
  find_document_parameter_texts(*document, *ignore, kNames, found);
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    EXPECT_EQ(found[i], find_document_parameter_text(*document, *ignore, kNames[i])) << kNames[i];
  }
}

}  // namespace
}  // namespace norvex::design::internal::logical_hierarchy
