/*
 * Tests the order in which a sheet symbol's children are painted and the points at which its
 * markers and junction dots are drawn. SymbolSheet builds one document by hand, with the side
 * tables that the checks read, and each refusal test spoils one part of it before asking for the
 * outcome text. run_schedule paints into a scratch sink and sorts the resulting commands back into
 * markers and dots by their colour and shape. Slots are handed out in the order of the add calls,
 * so the slot numbers in the expected refusals depend on that order.
 */
#include "schematic/contact_painters/source_sheet_schedule/sheet_symbol_schedule.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_parameter_context/hotspot_marker.hpp"

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::render_outcome;
using source_document::OptionalSlot;
using source_document::SheetEntryAnchor;
using source_document::SourceItemRole;

// A sheet symbol whose children list holds its SheetName first, then two entries and the
// FileName, each prepared as the import prepares them.
struct SymbolSheet {
  // Slots follow the add calls: the symbol is 1, its name 2, the left entry 3, the right entry 4
  // and the file name 5. Slot 0 is the sheet record that run_schedule reads for its colour.
  testing::SourceDocumentFixture fixture;
  Slot symbol = 0, name = 0, left = 0, right = 0, file = 0;

  // The default SheetName is hidden and placed automatically, so it gives no point. Tests that
  // need one pass their own fields with NotAutoPosition and a location.
  explicit SymbolSheet(const char* name_fields = "|RECORD=32|Text=S|IsHidden=T") {
    symbol = fixture.add("|RECORD=15");
    name = fixture.add(name_fields, symbol);
    left = fixture.add("|RECORD=16|Side=0|DistanceFromTop=3", symbol);
    right = fixture.add("|RECORD=16|Side=1|DistanceFromTop=2", symbol);
    file = fixture.add("|RECORD=33|Text=s.SchDoc|NotAutoPosition=T|Location.X=10|Location.Y=20", symbol);
    auto& d = fixture.document();
    // The side tables are indexed by slot, so they are sized only after the last record has been
    // added. A test that adds more records has to resize the ones it relies on.
    const std::size_t n = d.records.size();
    d.sheet_name.resize(n);
    d.file_name.resize(n);
    d.entry_anchors.resize(n);
    d.sheet_name[symbol] = OptionalSlot::of(name);
    d.file_name[symbol] = OptionalSlot::of(file);
    d.role[name] = SourceItemRole::SheetName;
    d.role[file] = SourceItemRole::FileName;
    // Coordinates are 10,000 to the mil and y falls towards the bottom: DistanceFromTop=3 becomes
    // y = -3000000, which is 300 mil below the symbol's top. The side stored here has to match the
    // record's Side field.
    d.entry_anchors[left] = SheetEntryAnchor{true, left, symbol, 0, -3000000, 0, 3000000};
    d.entry_anchors[right] = SheetEntryAnchor{true, right, symbol, 4000000, -2000000, 1, 2000000};
  }
  // Gives the outcome text, empty on success, and appends each child handed to the painter. After
  // a refusal the vector still shows how far the pass came.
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
  // The SheetName is the first child by slot, yet it is drawn after both entries.
  EXPECT_EQ(order, (std::vector<Slot>{sheet.left, sheet.right, sheet.name, sheet.file}));
}

TEST(SheetSymbolSchedule, RefusesChildrenThatAreNotAsTheImportLeftThem) {
  {
    SymbolSheet sheet;
    // The binding is missing, not the record, so the refusal names the symbol's slot 1. It comes
    // only after the entries and the SheetName have been handed over.
    sheet.fixture.document().file_name[sheet.symbol] = OptionalSlot{};
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "appearance 1 unqualified_native_sheet_schedule_factory_field");
    EXPECT_EQ(order, (std::vector<Slot>{sheet.left, sheet.right, sheet.name}));
  }
  {
    SymbolSheet sheet;
    // The stray label takes slot 6, and the refusal names that child instead of the symbol.
    sheet.fixture.add("|RECORD=4|Text=stray", sheet.symbol);  // a Label under the symbol
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "appearance 6 unqualified_native_sheet_schedule_spatial_child");
  }
  {
    SymbolSheet sheet;
    // The record still says Side=1, so the anchor and the record now disagree.
    sheet.fixture.document().entry_anchors[sheet.right].side = 0;  // the Side changed after sizing
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "source native sized entry hotspot state differs");
  }
  {
    SymbolSheet sheet;
    sheet.fixture.document().entry_anchors[sheet.left].present = false;
    std::vector<Slot> order;
    EXPECT_EQ(sheet.schedule(order), "source native sheet entry is not sizing-prepared");
  }
  SymbolSheet sheet;
  std::vector<Slot> order;
  // The slot passed as the symbol is an entry.
  EXPECT_EQ(render_outcome(paint_sheet_symbol_children([](Slot) { return SourceRenderResult<void>{}; },
                                                       sheet.fixture.document(), sheet.left)),
            "source native sheet schedule owner differs");
  EXPECT_EQ(render_outcome(check_bound_sheet_field(sheet.fixture.document(), sheet.file)), "");
  // The record is still a FileName; only its role has changed, so the membership check refuses it.
  // An entry fails earlier, on its record family.
  sheet.fixture.document().role[sheet.file] = SourceItemRole::Ordinary;
  EXPECT_EQ(render_outcome(check_bound_sheet_field(sheet.fixture.document(), sheet.file)),
            "source native bound sheet field membership differs");
  EXPECT_EQ(render_outcome(check_bound_sheet_field(sheet.fixture.document(), sheet.left)),
            "source native bound field hotspot family differs");
}

// What the schedule of one position draws: the marker centres' x (mil) and the dots' count.
struct Scheduled {
  std::string outcome;
  std::vector<long> marker_x;
  std::size_t dots = 0;
};

// Junction sites at every point the fixture's records could give, so a drawn point shows.
Scheduled run_schedule(SymbolSheet& sheet, Slot slot, bool hotspots) {
  auto& d = sheet.fixture.document();
  // Filled only when empty, so that flags a test has set or shortened itself stay as they are.
  if (d.admitted.empty()) d.admitted.assign(d.records.size(), 1);
  SourceViewTables tables = source_view_tables(d);
  SourceView view = document_view(d, nullptr, tables, NativeShapeFrame::standard());
  source_contacts::SourceContacts contacts;
  for (Slot s = 0; s < d.records.size(); ++s) {
    if (s < d.entry_anchors.size() && d.entry_anchors[s].present) {
      // Sites are keyed by the exact connection point; entries that share a point share a site.
      contacts.junction_sites[{d.entry_anchors[s].x, d.entry_anchors[s].y}] = {1, 3, false};
    }
  }
  // The hidden name's default place, the FileName's and the hand-placed name's.
  for (const auto& [x, y] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {1000000, 2000000}, {3000000, 4000000}}) {
    contacts.junction_sites[{x, y}] = {1, 3, false};
  }
  view.contacts = &contacts;
  PaintSink sink = testing::test_sink();
  // The schedule opens no group of its own, so one has to be open already. Its BeginGroup command
  // is left out of the count below.
  EXPECT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  PageJunctionSettings settings = page_junction_settings(d);
  settings.draw_hotspots = hotspots;
  Scheduled out;
  std::vector<long> marker_commands;
  std::size_t dot_commands = 0;
  out.outcome = render_outcome(paint_sheet_schedule(d, slot, view, settings, sink));
  // The marker colour is derived from the sheet's area colour, and it is what tells a marker's
  // filled rectangles from a dot's commands.
  const std::string marker_color = source_parameter_context::hotspot_marker_color(
      static_cast<std::uint32_t>(d.records[0]->get_if<sch::SchRecordVariant::Sheet>()->area_color.value));
  for (const auto& command : sink.commands()) {
    const auto* rect = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind);
    const auto* fill = rect == nullptr ? nullptr : std::get_if<paint_ir::FillPaint>(&rect->paint);
    if (fill != nullptr && std::get<paint_ir::SolidBrush>(fill->brush).color == marker_color) {
      marker_commands.push_back(std::lround((rect->rect_mil.at(0) + rect->rect_mil.at(2)) / 2));
    } else if (!std::holds_alternative<paint_ir::BeginGroup>(command.kind)) {
      ++dot_commands;
    }
  }
  // A marker is four commands at one centre, a dot two.
  EXPECT_EQ(marker_commands.size() % 4, 0u);
  EXPECT_EQ(dot_commands % 2, 0u);
  // Takes the first centre of every four commands, which relies on one marker's commands standing
  // next to each other.
  for (std::size_t i = 0; i < marker_commands.size(); i += 4) out.marker_x.push_back(marker_commands[i]);
  out.dots = dot_commands / 2;
  return out;
}

TEST(SheetSchedule, MarksAndDotsTheEntriesInChildOrderThenTheShownFields) {
  SymbolSheet sheet;
  // The hidden SheetName has no point; the FileName placed by hand has one.
  const Scheduled on = run_schedule(sheet, sheet.symbol, true);
  EXPECT_EQ(on.outcome, "");
  // The left entry is at x = 0, the right one at 4000000 / 10000 = 400 mil, and the FileName at
  // Location.X=10, which is 100 mil.
  EXPECT_EQ(on.marker_x, (std::vector<long>{0, 400, 100}));
  EXPECT_EQ(on.dots, 3u);
  // Without hotspots only the dots.
  const Scheduled off = run_schedule(sheet, sheet.symbol, false);
  EXPECT_EQ(off.outcome, "");
  EXPECT_TRUE(off.marker_x.empty());
  EXPECT_EQ(off.dots, 3u);
  // An entry at its own position: its own point.
  EXPECT_EQ(run_schedule(sheet, sheet.right, true).marker_x, (std::vector<long>{400}));
  // A symbol that is no hotspot source gets nothing, and that is no failure.
  sheet.fixture.document().admitted.assign(sheet.fixture.document().records.size(), 1);
  // Clears the flag of the symbol alone; its entries and FileName keep theirs and still draw
  // nothing in the symbol's pass.
  sheet.fixture.document().admitted[sheet.symbol] = 0;
  const Scheduled cleared = run_schedule(sheet, sheet.symbol, true);
  EXPECT_EQ(cleared.outcome, "");
  EXPECT_TRUE(cleared.marker_x.empty());
  EXPECT_EQ(cleared.dots, 0u);
}

TEST(SheetSchedule, AHiddenHandPlacedNameHasAPointOnlyAtItsOwnPosition) {
  SymbolSheet sheet("|RECORD=32|Text=S|IsHidden=T|NotAutoPosition=T|Location.X=30|Location.Y=40");
  // The name now has a location, but being hidden it is still left out of the symbol's own pass.
  EXPECT_EQ(run_schedule(sheet, sheet.symbol, true).marker_x, (std::vector<long>{0, 400, 100}));
  const Scheduled own = run_schedule(sheet, sheet.name, true);
  EXPECT_EQ(own.outcome, "");
  // Asked for by its own slot, the hidden name does give its point: Location.X=30 is 300 mil.
  EXPECT_EQ(own.marker_x, (std::vector<long>{300}));
  EXPECT_EQ(own.dots, 1u);
  // An automatically placed field has no point even at its own position.
  SymbolSheet automatic;
  EXPECT_TRUE(run_schedule(automatic, automatic.name, true).marker_x.empty());
}

TEST(SheetSchedule, RefusesWhatTheImportDidNotPrepare) {
  {
    // Without a bound SheetName: refused by the marker pass, and by the dots without markers.
    SymbolSheet sheet;
    sheet.fixture.document().sheet_name[sheet.symbol] = OptionalSlot{};
    EXPECT_EQ(run_schedule(sheet, sheet.symbol, true).outcome,
              "appearance 1 unqualified_native_sheet_schedule_factory_field");
    EXPECT_EQ(run_schedule(sheet, sheet.symbol, false).outcome,
              "appearance 1 unqualified_native_sheet_schedule_factory_field");
  }
  SymbolSheet sheet;
  const Slot label = sheet.fixture.add("|RECORD=4|Text=stray");
  // With hotspots on, the marker pass meets the label first and refuses its family; with them off,
  // the dot pass refuses it with a different message.
  EXPECT_EQ(run_schedule(sheet, label, true).outcome, "source native sheet DrawHotSpots family differs");
  EXPECT_EQ(run_schedule(sheet, label, false).outcome, "source native sheet hotspot source differs");
  // A position beyond the hotspot flags.
  sheet.fixture.document().admitted.resize(label);
  // The label is the last slot, so cutting the flags to that length leaves exactly this slot
  // without one.
  EXPECT_EQ(run_schedule(sheet, label, false).outcome, "source native sheet hotspot source slot is absent");
}

TEST(SheetSchedule, StopsEachPassAtItsSixteenThousandthPoint) {
  SymbolSheet sheet;
  auto& d = sheet.fixture.document();
  // With the two original entries and the FileName this makes 20,003 points, well past the limit.
  // The new entries all share one point, so a single junction site serves them.
  for (int i = 0; i < 20000; ++i) {
    const Slot entry = sheet.fixture.add("|RECORD=16|Side=0|DistanceFromTop=1", sheet.symbol);
    // The anchor table has to grow before the new slot is written.
    d.entry_anchors.resize(d.records.size());
    d.entry_anchors[entry] = SheetEntryAnchor{true, entry, sheet.symbol, 0, -1000000, 0, 1000000};
  }
  d.sheet_name.resize(d.records.size());
  d.file_name.resize(d.records.size());
  d.role.resize(d.records.size());
  // Dots only: 16,000 markers of four commands each would not fit a page.
  const Scheduled drawn = run_schedule(sheet, sheet.symbol, false);
  // Reaching the limit ends the pass quietly: the outcome is success, with 16,000 dots and not
  // 20,003.
  EXPECT_EQ(drawn.outcome, "");
  EXPECT_EQ(drawn.dots, 16000u);
}

}  // namespace
}  // namespace norvex::schematic
