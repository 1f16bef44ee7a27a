// The real board project's ten sheets through the page driver with the real painter table: every
// sheet paints whole and passes the document checks, and the families these painters draw get
// their source groups in the numbers the sheets hold.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/testing_corpus.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/document/paint_ir/wire_names.hpp"
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/page/source_schdoc/native_item_painters.hpp"
#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"

namespace norvex::schematic {
namespace {

// Builds a paint page from each corpus sheet in turn and keeps one running tally, by record kind,
// of the groups that name a source record. Each page must build, validate and stay within the size
// limit before its commands are counted. A failed ASSERT on one sheet ends the test, so the totals
// are compared only after all ten have been tallied.
TEST(NativePaintersRealProject, EverySheetPaintsAndEachFamilyHasItsGroups) {
  namespace pv = paint_validation;
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(sheets.size(), 10u);
  const NativeItemPainters painters = default_item_painters();
  std::map<std::string, int> groups;
  for (std::size_t n = 0; n < sheets.size(); ++n) {
    SCOPED_TRACE(sheets[n].filename().string());
    const auto source = sch::schdoc::open_schdoc(sheets[n]);
    ASSERT_TRUE(source.has_value());
    PreparedDocumentContext context;
    // A source that carries no path of its own falls back to the path it was opened from; the
    // options below take the same value, so both agree.
    context.document_path = source->source_path.value_or(sheets[n].string());
    context.sheet_number = std::to_string(n + 1);
    context.sheet_total = std::to_string(sheets.size());
    SchDocPaintOptions options;
    options.document_path = context.document_path;
    // The fixed date keeps the result independent of the day the test runs.
    const auto page = build_schdoc_paint_ir(*source, options, context, painters, [] { return CalendarDate{2024, 3, 7}; });
    ASSERT_TRUE(page.has_value()) << page.error().structured();
    const auto valid = pv::validate_paint_ir_document(*page, pv::PaintResourceIndex(page->resources));
    EXPECT_TRUE(valid) << (valid ? std::string() : valid.error().path + ": " + std::string(valid.error().reason));
    // A fresh counter per sheet, so the limit applies to each page and not to their sum.
    pv::CanonicalSizeCounter counter;
    ASSERT_TRUE(pv::account_paint_header(*page, counter));
    EXPECT_LE(counter.utf16_total, 4000000u);
    for (const auto& command : page->commands) {
      const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind);
      // Groups without a source, such as a page's root group, stand for no record and are left
      // out.
      if (group != nullptr && group->source) {
        ++groups[std::string(paint_ir::record_kind_wire_name(group->source->record_kind))];
      }
    }
  }
  // Totals over all ten sheets; a kind that was never drawn reads as 0 here and fails its line.
  EXPECT_EQ(groups["parameter_set"], 74);
  EXPECT_EQ(groups["note"], 38);
  EXPECT_EQ(groups["blanket"], 18);
  EXPECT_EQ(groups["pie_chart"], 1);
  EXPECT_EQ(groups["template"], 10);
  EXPECT_EQ(groups["power_port"], 299);
  EXPECT_EQ(groups["component"], 455);
}

}  // namespace
}  // namespace norvex::schematic
