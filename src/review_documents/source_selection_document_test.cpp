/*
 * Checks how strictly the text of a source selection is read back, and what makes two selections
 * equal. The test builds a full document from a few fixed pieces and then alters it: a null, an
 * order, a missing, repeated or unknown member, the schema word. Accepted texts are compared as
 * read objects, refused ones by their message.
 */
#include "review_documents/source_selection_document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "review_documents/review_reading_test_support.hpp"

namespace norvex::review_documents {
namespace {

namespace cv = design::internal::compiled_view;
using testing::expect_refused;
using testing::read_text_as;

const std::string kSelected = R"({"instance_path":[],"source_key":{"kind":"schematic","document_path":"a.SchDoc",)"
                              R"("locator":{"kind":"persisted_uid","owner_source_key":null,"record_kind":"port","unique_id":"P1"}}})";
// Both nets carry the reference N1 and differ only in their instance path, so swapping them
// changes nothing but the order of the list.
const std::string kNet1 = R"({"instance_path":[],"net_ref":"N1"})";
const std::string kNet2 = R"({"instance_path":["S1"],"net_ref":"N1"})";

// page_ref is passed as JSON text, so that null and "" can both be given. extra goes in before the
// closing brace and brings its own leading comma.
std::string selection(const std::string& page_ref, const std::string& nets, const std::string& extra = "") {
  return R"({"schema":"norvex_tembly.source_selection.c0","selected":)" + kSelected + R"(,"page_ref":)" + page_ref +
         R"(,"expansion_complete":true,"pins":[],"links":[],"fields":[],"nets":[)" + nets + R"(],"issues":[])" + extra + "}";
}

TEST(SourceSelectionDocument, ReadsStrictlyAndComparesExactly) {
  const auto null_page = read_text_as<cv::SourceSelection>(selection("null", kNet1 + "," + kNet2));
  ASSERT_TRUE(null_page.has_value()) << null_page.error().text();
  EXPECT_FALSE(null_page->page_ref.has_value());
  const auto empty_page = read_text_as<cv::SourceSelection>(selection(R"("")", kNet1 + "," + kNet2));
  ASSERT_TRUE(empty_page.has_value()) << empty_page.error().text();
  EXPECT_NE(*null_page, *empty_page);
  const auto reversed = read_text_as<cv::SourceSelection>(selection("null", kNet2 + "," + kNet1));
  ASSERT_TRUE(reversed.has_value());
  EXPECT_NE(*null_page, *reversed);
  // Another member order and white space read to the same selection.
  const auto reordered = read_text_as<cv::SourceSelection>(
      R"({ "issues" : [], "nets":[)" + kNet1 + "," + kNet2 +
      R"(],"fields":[],"links":[],"pins":[],"expansion_complete":true,"page_ref":null,"selected":)" + kSelected +
      R"(,"schema":"norvex_tembly.source_selection.c0"})");
  ASSERT_TRUE(reordered.has_value()) << reordered.error().text();
  EXPECT_EQ(*reordered, *null_page);

  std::string without_issues = selection("null", "");
  // The 12 characters are the last member with the comma before it. page_ref below is cut with the
  // comma after it, 16 characters, so both texts stay well-formed and only the member is missing.
  without_issues.replace(without_issues.find(R"(,"issues":[])"), 12, "");
  std::string without_page = selection("null", "");
  without_page.replace(without_page.find(R"("page_ref":null,)"), 16, "");
  expect_refused<cv::SourceSelection>({
      {without_issues, "missing field `issues`"},
      {without_page, "missing field `page_ref`"},
      {selection("null", "", R"(,"pins":[])"), "duplicate field `pins`"},
      {selection("null", "", R"(,"comment":1)"),
       "unknown field `comment`, expected one of `schema`, `selected`, `page_ref`, `expansion_complete`, `pins`, `links`, "
       "`fields`, `nets`, `issues`"},
      {R"({"page_ref":null})", "missing field `schema`"},
      {"null", "invalid type: null, expected struct SourceSelectionC0"},
  });
  // Position 10 is just after {"schema": and 35 is the length of the word with both quotes. Only
  // the case of the final c differs, which shows that the word is matched exactly.
  const auto wrong_schema = read_text_as<cv::SourceSelection>(
      selection("null", "").replace(10, 35, R"("norvex_tembly.source_selection.C0")"));
  ASSERT_FALSE(wrong_schema.has_value());
  EXPECT_TRUE(wrong_schema.error().message.starts_with("unknown variant `norvex_tembly.source_selection.C0`"))
      << wrong_schema.error().message;
}

}  // namespace
}  // namespace norvex::review_documents
