/*
 * Exercises the view's checks, link tables, source groups, contact scan and mask colours on small
 * pages from TestPage. Slot 0 of such a page is the sheet, and the listed kinds follow from slot
 * 1. Tests that edit the document call rebuild before they read the tables or the view, because
 * both are derived from it.
 */
#include "schematic/source/source_view/source_view.hpp"

#include <gtest/gtest.h>

#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using sch::SchRecordVariant;
using testing::refusal_reason;
using testing::TestPage;

TEST(SourceViewAdmission, RootAndTableLengths) {
  // Three slots: the sheet in 0, the Line in 1 and the Wire in 2.
  auto page = TestPage::make({SchRecordVariant::Line, SchRecordVariant::Wire});
  EXPECT_TRUE(admit_view(page->view));
  EXPECT_TRUE(root_sheet_record(page->view));
  SourceView past = page->view;
  past.root = 3;  // the slot count
  EXPECT_EQ(refusal_reason(admit_view(past).error()), "view admission length or root differs");
  SourceView short_links = page->view;
  // Two links for three slots; the other tables keep their full length.
  short_links.source_links = short_links.source_links.first(2);
  EXPECT_EQ(refusal_reason(admit_view(short_links).error()), "view admission length or root differs");
  EXPECT_EQ(refusal_reason(check_source_link_slot(page->view, 3).error()), "source link slot is outside the view");
  EXPECT_TRUE(check_source_link_slot(page->view, 2));
  SourceView child = page->view;
  // Slot 1 passes admission but holds a Line, so the refusal comes from the record's kind.
  child.root = 1;
  EXPECT_EQ(refusal_reason(root_sheet_record(child).error()), "document root is not a sheet");
}

TEST(SourceViewTables, LinksFromIdentities) {
  auto page = TestPage::make({SchRecordVariant::Line});
  // Without an identity, slot 1 must end up with an empty link rather than a missing entry.
  page->document.identities[1].reset();
  page->document.mask.masked[1] = 1;
  page->rebuild();
  ASSERT_EQ(page->tables.source_links.size(), 2U);
  EXPECT_EQ(page->tables.source_links[0]->source_key, "source:test:0");
  EXPECT_FALSE(page->tables.source_links[1]);
  EXPECT_EQ(page->view.masked[1], 1);
  paint_ir::PersistedUidLocator persisted;
  persisted.unique_id = "CETNAERA";
  page->document.identities[0]->locator = persisted;
  // The link for slot 0 was made from the old locator, so the tables must be made again to pick up
  // the ID.
  page->rebuild();
  EXPECT_EQ(page->tables.source_links[0]->unique_id, "CETNAERA");
  EXPECT_FALSE(page->tables.source_links[1]);
}

TEST(SourceGroups, RootGroupAndItemGroups) {
  auto page = TestPage::make({SchRecordVariant::Line});
  page->document.identities[1].reset();
  page->rebuild();
  PaintSink sink = testing::test_sink();
  // The source groups below nest inside this Root group, which is why three are open after the
  // item's group.
  ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  ASSERT_TRUE(open_root_source_group(page->view, sink));
  EXPECT_EQ(sink.current_group_source()->source_key, "source:test:0");
  // An empty link opens a group without a source.
  ASSERT_TRUE(begin_source_group(1, page->view.source_links, 2, sink));
  EXPECT_EQ(sink.open_group_count(), 3U);
  const auto& group = std::get<paint_ir::BeginGroup>(sink.commands().back().kind);
  EXPECT_EQ(group.role, paint_ir::PaintGroupKind::Source);
  EXPECT_FALSE(group.source);
  // Slot 2 is not below the count of 2.
  EXPECT_EQ(refusal_reason(begin_source_group(2, page->view.source_links, 2, sink).error()),
            "source link slot is outside the view");
  // Here the table does hold slot 1, but the count of 1 alone refuses it.
  EXPECT_EQ(refusal_reason(begin_source_group(1, page->view.source_links, 1, sink).error()),
            "source link slot is outside the view");
  SourceView orphan = page->view;
  // The table has two links, so 2 is the first root outside it.
  orphan.root = 2;
  EXPECT_EQ(refusal_reason(open_root_source_group(orphan, sink).error()), "source link slot is outside the view");
}

TEST(NeedsMixedContacts, StopsBehindTheFirstAdmittedConnector) {
  auto page = TestPage::make({SchRecordVariant::Wire, SchRecordVariant::Bus, SchRecordVariant::Line,
                              SchRecordVariant::HarnessConnector});
  // A copy, so the marks changed further down leave the page as it was.
  std::vector<std::uint8_t> admitted = page->document.admitted;
  // Slots 0 to 4 hold Sheet, Wire, Bus, Line and HarnessConnector; end is exclusive.
  SlotCursor cursor{0, 5};
  EXPECT_TRUE(needs_mixed_contacts(cursor, admitted, page->document.records));
  EXPECT_EQ(cursor.next, 3U);
  EXPECT_TRUE(needs_mixed_contacts(cursor, admitted, page->document.records));
  EXPECT_EQ(cursor.next, 5U);
  EXPECT_FALSE(needs_mixed_contacts(cursor, admitted, page->document.records));
  admitted[2] = 2;  // the lowest bit clear: not admitted
  // 3 has its lowest bit set, so the scan passes the Bus in slot 2 and matches in slot 4.
  admitted[4] = 3;
  SlotCursor again{0, 5};
  EXPECT_TRUE(needs_mixed_contacts(again, admitted, page->document.records));
  EXPECT_EQ(again.next, 5U);
  admitted[4] = 0;
  SlotCursor none{0, 5};
  EXPECT_FALSE(needs_mixed_contacts(none, admitted, page->document.records));
  EXPECT_EQ(none.next, 5U);
}

TEST(CompileMaskColors, MaskedTakesTheDimmedSheetArea) {
  auto page = TestPage::make({SchRecordVariant::CompileMask, SchRecordVariant::CompileMask});
  // No rebuild is needed: compile_mask_colors asks the document's mask directly, not the view's
  // table.
  page->document.mask.masked[2] = 1;
  EXPECT_EQ(compile_mask_colors(0x112233, 0x445566, 0xFF, page->document, 1, 0xFFFFFF),
            (CompileMaskColors{0x112233, 0x445566, 255}));
  EXPECT_EQ(compile_mask_colors(0x112233, 0x445566, 0xFF, page->document, 2, 0xFFFFFF),
            (CompileMaskColors{0xBFBFBF, 0xBFBFBF, 0xBFBFBF}));
  // The inputs 1, 2 and 3 leave no trace in the result, which depends on the sheet area alone.
  EXPECT_EQ(compile_mask_colors(1, 2, 3, page->document, 2, 0x000001),
            (CompileMaskColors{0x404041, 0x404041, 0x404041}));
}

}  // namespace
}  // namespace norvex::schematic
