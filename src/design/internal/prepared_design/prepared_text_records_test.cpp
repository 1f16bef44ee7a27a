/*
 * Checks the export of text records on a written project that has gone through the file
 * preparation. The tests change the limits or the capture of the prepared design between calls, so
 * the order of their steps matters, and they pin which refusal comes first when several apply.
 */
#include "design/internal/prepared_design/prepared_text_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design/internal/prepared_design/prepared_design_test_support.hpp"

namespace norvex::design::internal::prepared_design {
namespace {

using testing::WrittenProject;

template <class T>
std::string failure_of(const source_document_export::SourceExportResult<T>& result) {
  return result ? std::string("(exported)") : result.error().message();
}

// Moves the compiler out of `written`, so a project can be prepared once; the caller keeps
// `written` for its paths.
PreparedDesign file_prepared(WrittenProject& written) {
  return file_prepare_design(testing::compiled_result(), std::move(written.compiler), written.project, {}).value();
}

TEST(PreparedTextRecords, TheLabelOfAKeptSheetUnderTheNarrowerOfTwoLimits) {
  WrittenProject written;
  PreparedDesign prepared = file_prepared(written);
  const std::string sheet = written.sheet_a.string();

  auto records = export_prepared_text_records(prepared, sheet, {});
  ASSERT_TRUE(records.has_value()) << records.error().message();
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ(records->front().text, "LONGTEXT");
  EXPECT_EQ(records->front().unique_id, "LA");
  // The preparation replaced the project's relative names by canonical paths, so the name written
  // in the project file no longer selects the sheet.
  EXPECT_EQ(failure_of(export_prepared_text_records(prepared, "a.SchDoc", {})),
            "schematic source document is not registered: a.SchDoc");

  // A caller asking for more than the design was prepared under gets no more.
  prepared.compiled_view.limits.max_graphical_links = 0;
  EXPECT_EQ(failure_of(export_prepared_text_records(prepared, sheet, {})),
            "collection_limit at /text_records: schematic text record count exceeds limit");
  prepared.compiled_view.limits = {};
  // The view is back at its defaults, so the caller's 4 bytes are now the narrower limit, and the
  // full path of the sheet exceeds them.
  EXPECT_EQ(failure_of(export_prepared_text_records(prepared, sheet, {.max_string_bytes = 4})),
            "string_limit at /document_path: source document selector exceeds string limit");
}

// Limits beyond the defaults are refused first; then a design kept without its files has
// nothing to export, whatever the path.
TEST(PreparedTextRecords, RefusesLooseLimitsThenADesignWithoutItsFiles) {
  WrittenProject written;
  PreparedDesign prepared = file_prepared(written);
  project::ContractLimits loose;
  // One above the default is enough to be refused.
  loose.max_nets += 1;
  EXPECT_EQ(failure_of(export_prepared_text_records(prepared, written.sheet_a.string(), loose)),
            "invalid_limits at /max_nets: limit exceeds default");
  prepared.graphics_capture.reset();
  // The capture is gone, yet the message is unchanged: the limits are checked before the
  // ownership.
  EXPECT_EQ(failure_of(export_prepared_text_records(prepared, written.sheet_a.string(), loose)),
            "invalid_limits at /max_nets: limit exceeds default");
  // The limits are valid now, and the selector of 100 bytes exceeds the 4 allowed. The missing
  // capture is still what is reported, so it is checked before the selector.
  EXPECT_EQ(failure_of(export_prepared_text_records(prepared, std::string(100, 'x'), {.max_string_bytes = 4})),
            "schematic source export requires an owned file preparation");
}

}  // namespace
}  // namespace norvex::design::internal::prepared_design
