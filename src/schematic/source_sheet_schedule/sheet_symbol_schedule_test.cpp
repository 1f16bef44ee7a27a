/*
 * Checks the order in which a sheet symbol's children are painted, the refusals raised when the
 * prepared tables disagree with the records, and the cap on hotspot marks. Each scenario builds
 * its own SymbolSheet, whose constructor fills the name, file, role and anchor tables by hand. A
 * refusal case then disturbs one entry, role or argument and compares the exact message, so
 * rewording a message in the painter breaks these tests.
 */
#include "schematic/source_sheet_schedule/sheet_symbol_schedule.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "schematic/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source_parameter_context/source_document_test_support.hpp"
#include "schematic/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::render_outcome;
using source_document::OptionalSlot;
using source_document::SheetEntryAnchor;
using source_document::SourceItemRole;

// A sheet symbol whose children list holds its SheetName first, then two entries and the
// FileName, each prepared as the import prepares them.
struct SymbolSheet {
  testing::SourceDocumentFixture fixture;
  Slot symbol = 0, name = 0, left = 0, right = 0, file = 0;

  SymbolSheet() {
    symbol = fixture.add("|RECORD=15");
    name = fixture.add("|RECORD=32|Text=S|IsHidden=T", symbol);
    left = fixture.add("|RECORD=16|Side=0|DistanceFromTop=3", symbol);
    right = fixture.add("|RECORD=16|Side=1|DistanceFromTop=2", symbol);
    file = fixture.add("|RECORD=33|Text=s.SchDoc|NotAutoPosition=T|Location.X=10|Location.Y=20", symbol);
    auto& d = fixture.document();
    // Counted after the last add, so the three tables resized here reach each slot indexed below.
    const std::size_t n = d.records.size();
    d.sheet_name.resize(n);
    d.file_name.resize(n);
    d.entry_anchors.resize(n);
    d.sheet_name[symbol] = OptionalSlot::of(name);
    d.file_name[symbol] = OptionalSlot::of(file);
    d.role[name] = SourceItemRole::SheetName;
    d.role[file] = SourceItemRole::FileName;
    // The last two values repeat the record's Side and its DistanceFromTop times 1,000,000, so 3
    // becomes 3000000, and the value before them is that distance negated. The painter compares
    // anchors with records, so change both together.
    d.entry_anchors[left] = SheetEntryAnchor{true, left, symbol, 0, -3000000, 0, 3000000};
    d.entry_anchors[right] = SheetEntryAnchor{true, right, symbol, 4000000, -2000000, 1, 2000000};
  }
  // The callback only notes the slot and reports success. Because order is filled as the schedule
  // runs, it also shows how far painting got before a refusal.
  std::string schedule(std::vector<Slot>& order) {
    return render_outcome(paint_sheet_symbol_children(
        [&](Slot child) -> SourceRenderResult<void> {
          order.push_back(child);
          return {};
        },
        fixture.document(), symbol));
  }
};

TEST(SheetSymbolSchedule, DrawsEntriesThenTheSheetNameThenTheFileName) {
  SymbolSheet sheet;
  std::vector<Slot> order;
  ASSERT_EQ(sheet.schedule(order), "");
  // The records were added as name, left, right, file, so a plain walk over the children would not
  // give this order.
  EXPECT_EQ(order, (std::vector<Slot>{sheet.left, sheet.right, sheet.name, sheet.file}));
}

TEST(SheetSymbolSchedule, RefusesChildrenThatAreNotAsTheImportLeftThem) {
  {
    SymbolSheet sheet;
    // Only the FileName link is emptied. The refusal comes when that field's turn arrives, by
    // which time the entries and the SheetName have already been handed to the callback.
    sheet.fixture.document().file_name[sheet.symbol] = OptionalSlot{};
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "appearance 1 unqualified_native_sheet_schedule_factory_field");
    EXPECT_EQ(order, (std::vector<Slot>{sheet.left, sheet.right, sheet.name}));
  }
  {
    SymbolSheet sheet;
    sheet.fixture.add("|RECORD=4|Text=stray", sheet.symbol);  // a Label under the symbol
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "appearance 6 unqualified_native_sheet_schedule_spatial_child");
  }
  {
    SymbolSheet sheet;
    // The record still says Side=1, so it is the difference between anchor and record that is
    // refused.
    sheet.fixture.document().entry_anchors[sheet.right].side = 0;  // the Side changed after sizing
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "source native sized entry hotspot state differs");
  }
  {
    SymbolSheet sheet;
    // The anchor's other values still match the record; clearing the flag alone is enough for a
    // refusal.
    sheet.fixture.document().entry_anchors[sheet.left].present = false;
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "source native sheet entry is not sizing-prepared");
  }
  SymbolSheet sheet;
  std::vector<Slot> order;
  // An entry's slot is passed where the symbol belongs, so the owner itself is refused.
  EXPECT_EQ(render_outcome(paint_sheet_symbol_children([](Slot) { return SourceRenderResult<void>{}; },
                                                       sheet.fixture.document(), sheet.left)),
            "source native sheet schedule owner differs");
  EXPECT_EQ(render_outcome(check_bound_sheet_field(sheet.fixture.document(), sheet.file)), "");
  // Neither the record nor the symbol's file_name link changes here. The role alone decides that
  // the same slot, accepted just above, is now refused.
  sheet.fixture.document().role[sheet.file] = SourceItemRole::Ordinary;
  EXPECT_EQ(render_outcome(check_bound_sheet_field(sheet.fixture.document(), sheet.file)),
            "source native bound sheet field membership differs");
  EXPECT_EQ(render_outcome(check_bound_sheet_field(sheet.fixture.document(), sheet.left)),
            "source native bound field hotspot family differs");
}

TEST(SheetSymbolHotspots, MarksStopAfterTheLastOfOneRun) {
  // The fixture's symbol, entries and fields drawn through a view of their own.
  SymbolSheet sheet;
  SourceViewTables tables = source_view_tables(sheet.fixture.document());
  SourceView view = document_view(sheet.fixture.document(), nullptr, tables, NativeShapeFrame::standard());
  PaintSink sink = testing::test_sink();
  ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  HotspotCounter counter;
  // Starting at kLastMark reaches the cap without drawing the earlier marks: the next visible mark
  // moves the counter to kLastMark + 1, and the one after it is dropped.
  counter.marks = HotspotCounter::kLastMark;
  HotspotMarkerContext context{sheet.symbol, &counter, &view, &sink};
  // Taken after the root group is opened, so the differences below count only what the marker
  // adds.
  const std::size_t before = sink.commands().size();
  // A hidden SheetName and an auto-placed field get no mark and no failure.
  ASSERT_EQ(render_outcome(child_hotspot_marker(sheet.fixture.document(), context, sheet.name)), "");
  EXPECT_EQ(counter.marks, HotspotCounter::kLastMark);
  ASSERT_EQ(render_outcome(child_hotspot_marker(sheet.fixture.document(), context, sheet.left)), "");
  EXPECT_EQ(counter.marks, HotspotCounter::kLastMark + 1);
  // Kept as a measured size, so the test does not depend on how many commands one mark takes.
  const std::size_t one_mark = sink.commands().size() - before;
  EXPECT_GT(one_mark, 0u);
  // The 16,001st mark is skipped silently.
  ASSERT_EQ(render_outcome(child_hotspot_marker(sheet.fixture.document(), context, sheet.right)), "");
  EXPECT_EQ(sink.commands().size() - before, one_mark);
  // Slot 0 is none of the symbol's children. That is an error even with the counter past its cap,
  // whereas a mark over the cap is dropped without one.
  EXPECT_EQ(render_outcome(child_hotspot_marker(sheet.fixture.document(), context, 0)),
            "source native sheet hotspot child differs");
}

}  // namespace
}  // namespace norvex::schematic
