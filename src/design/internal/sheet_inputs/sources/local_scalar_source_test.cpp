/*
 * Builds small sheets with SheetAuthor, runs the scalar extraction on them and checks the lists
 * that come back. The tests share no state: each makes its own sheet, passes its document through
 * extract, and finds items by name or by their place in the list. Expected points are converted
 * from mils to whole and fraction parts, except virtual anchors, which are raw coordinates.
 */
#include "design/internal/sheet_inputs/sources/local_scalar_source.hpp"

#include <gtest/gtest.h>

#include "core/testing_expected.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"

namespace norvex::design::internal::assembly_parts::sources {
namespace {

using local_aggregate::testing::Mils;
using local_aggregate::testing::SheetAuthor;
using local_scalar::ConnectivityPoint;
using local_scalar::NamedItemKind;

local_scalar::LocalScalarSources extract(const sch::schdoc::SchDocument& document) {
  // The context keeps only the addresses of the document and this ignore set, so both must live
  // until the extraction has returned. Nothing is ignored and the limits are the defaults.
  const source::SourceIgnore ignore;
  const source::SourceExtractionContext context{"sheet.SchDoc", &document, &ignore};
  return norvex::testing::value_or_fail(extract_local_scalar_source(context, {}), "extract the sheet");
}

ConnectivityPoint at_mils(double x, double y) {
  const sch::SchCoord cx = sch::coord_from_mils(x);
  const sch::SchCoord cy = sch::coord_from_mils(y);
  return {cx.whole, cy.whole, cx.fraction, cy.fraction};
}

// The index is a raw whole coordinate, not mils, so it must not go through at_mils.
ConnectivityPoint virtual_at(std::int64_t index) { return {-2000000000, index, 0, 0}; }

// Gives the first item of that name, or null when the extraction left it out. The pointer leads
// into sources and lives no longer than that does.
const local_scalar::NamedItem* item_named(const local_scalar::LocalScalarSources& sources, std::string_view name) {
  for (const local_scalar::NamedItem& item : sources.named_items) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

// Two numberings run side by side. Virtual anchors count only the virtual items, so CLK uses up no
// number and DATA..X gets 2, with the sheet entry going on to 3 after the labels. Occurrences
// count net labels from 0 including the owned one, so D[0..7] is net_label:1.
TEST(LocalScalarSource, MovesBusAndHarnessNamesAwayFromAllGeometry) {
  SheetAuthor sheet;
  const std::size_t part = sheet.component();
  sheet.net_label("OWNED", {0, 0}, "L0", part);
  sheet.net_label("D[0..7]", {100, 100}, "L1");
  sheet.net_label("CLK", {200, 100}, "L2");
  sheet.net_label("DATA..X", {300, 100});
  const std::size_t symbol = sheet.sheet_symbol({1000, 1000}, 400, 400, "S");
  sheet.sheet_entry(symbol, "BUS[0..3]", 0, 1);
  const auto sources = extract(sheet.document());

  struct Expected {
    std::string_view name;
    ConnectivityPoint anchor;
    bool is_virtual;
    std::string_view occurrence;
  };
  for (const Expected& e : std::initializer_list<Expected>{
           {"D[0..7]", virtual_at(1), true, "net_label:1"},
           {"CLK", at_mils(200, 100), false, "net_label:2"},
           {"DATA..X", virtual_at(2), true, "net_label:3"},
           {"BUS[0..3]", virtual_at(3), true, "sheet_symbol:0:entry:0"},
       }) {
    const local_scalar::NamedItem* item = item_named(sources, e.name);
    ASSERT_NE(item, nullptr) << e.name;
    EXPECT_EQ(item->anchor, e.anchor) << e.name;
    EXPECT_EQ(item->virtual_item, e.is_virtual) << e.name;
    EXPECT_EQ(item->source_occurrence, e.occurrence) << e.name;
  }
  // A component's own label names no net.
  EXPECT_EQ(item_named(sources, "OWNED"), nullptr);
}

TEST(LocalScalarSource, LabelsNearAConnectorAttachPointAreHarnessObjectsWithinTheSheetTolerance) {
  // A connector on side 2 at (100, 200) with its primary position 50 mils along attaches at
  // (150, 200).
  for (const std::int64_t unit : {0, 1}) {
    SheetAuthor sheet(unit);
    sheet.harness_connector({100, 200}, 100, 100, 50, 2, std::nullopt);
    // None of these names holds "..", so position alone can make them virtual. ON_HARNESS lies in
    // the middle of its harness line, not at an end.
    sheet.net_label("EXACT", {150, 200});
    sheet.net_label("NEAR", {151.5, 200});
    sheet.net_label("ON_HARNESS", {500, 500});
    sheet.signal_harness({{400, 500}, {600, 500}});
    const auto sources = extract(sheet.document());
    EXPECT_TRUE(item_named(sources, "EXACT")->virtual_item) << unit;
    // NEAR is 1.5 mils from the attach point, which is within the tolerance of a sheet of unit 1
    // but not of unit 0.
    EXPECT_EQ(item_named(sources, "NEAR")->virtual_item, unit == 1) << unit;
    EXPECT_TRUE(item_named(sources, "ON_HARNESS")->virtual_item) << unit;
  }
}

TEST(LocalScalarSource, LeavesOutPowerBusesAndInaccessiblePowerPorts) {
  SheetAuthor sheet;
  // A power port is dropped for "bus" in its name together with an index, or for a range: GNDBUS
  // has no index and GND[0] no "bus", so both stay. All share one point, which shows that the name
  // decides.
  for (std::string_view name : {"GNDBUS[0]", "VccBus[1]", "GNDBUS", "GND[0]", "V[1..2]"}) sheet.power_port(name, {0, 0});
  sheet.power_port("HIDDEN", {0, 0}, std::nullopt, true);
  const auto sources = extract(sheet.document());
  std::vector<std::string> names;
  for (const local_scalar::NamedItem& item : sources.named_items) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"GNDBUS", "GND[0]"}));
}

TEST(LocalScalarSource, APortWithAWidthGivesASegment) {
  SheetAuthor sheet;
  sheet.port("NARROW", {0, 0}, 0, false);
  sheet.port("WIDE", {100, 0}, 50, false);
  sheet.port("TYPED", {200, 0}, 50, false, "Bundle");
  const auto sources = extract(sheet.document());
  ASSERT_EQ(sources.named_items.size(), 2u);
  EXPECT_EQ(sources.named_items[0].points.size(), 1u);
  ASSERT_EQ(sources.port_segments.size(), 1u);
  // The segment refers to its port by index in named_items, here 1 for WIDE after NARROW at 0.
  // TYPED yields neither an item nor a segment, although it has a width.
  EXPECT_EQ(sources.port_segments[0].named_item, 1u);
  EXPECT_EQ(sources.port_segments[0].segment.start, at_mils(100, 0));
}

TEST(LocalScalarSource, SheetEntriesGetUniqueElementKeysAndMasksHideThem) {
  SheetAuthor sheet;
  const std::size_t symbol = sheet.sheet_symbol({1000, 1000}, 400, 400, "S");
  // Three entries of one name on one symbol: the first keeps the plain key and the next ones get a
  // counted suffix.
  for (int i = 0; i < 3; ++i) sheet.sheet_entry(symbol, "A", 0, 1 + i);
  const std::size_t unnamed = sheet.sheet_symbol({3000, 1000}, 400, 400, std::nullopt);
  // With its own id E1 the entry uses that as object id, while its element key is still built from
  // the symbol and the name. The symbol has no id, so its ordinal from 0 stands in.
  sheet.sheet_entry(unnamed, "B", 0, 1, {}, "E1");
  // The left side at x 1000: an entry 100 mils down lies on the mask's edge, one 200 mils down
  // inside it.
  const std::size_t masked = sheet.sheet_symbol({5000, 1000}, 400, 400, "M");
  sheet.sheet_entry(masked, "EDGE", 0, 1);
  sheet.sheet_entry(masked, "INSIDE", 0, 2);
  // The mask covers x 4900 to 5100 and y 700 to 900. EDGE at y 900 is kept, INSIDE at y 800 is
  // hidden.
  sheet.compile_mask({5100, 900}, {4900, 700});
  const auto sources = extract(sheet.document());

  std::vector<std::pair<std::string, std::string>> keys;
  for (const local_scalar::NamedItem& item : sources.named_items) keys.emplace_back(item.element_id, item.object_id);
  EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{{"S_A", "S_A"},
                                                                    {"S_A:duplicate:1", "S_A:duplicate:1"},
                                                                    {"S_A:duplicate:2", "S_A:duplicate:2"},
                                                                    {"sheet_symbol:1_B", "E1"},
                                                                    {"M_EDGE", "M_EDGE"}}));
  EXPECT_EQ(sources.named_items[3].parent_sheet_symbol, "sheet_symbol:1");
  EXPECT_EQ(sources.named_items[4].source_occurrence, "sheet_symbol:2:entry:0");
}

TEST(LocalScalarSource, KeepsWiresJunctionsAndUnlabelledIdentities) {
  SheetAuthor sheet;
  sheet.wire({{0, 0}, {100, 0}}, "W1");
  sheet.wire({{0, 10}, {100, 10}});
  // The junction sits on the end of W1 and changes neither wire: points and junctions come out as
  // drawn, and a wire without an id gets none made up.
  sheet.junction({100, 0});
  const auto sources = extract(sheet.document());
  ASSERT_EQ(sources.wires.size(), 2u);
  EXPECT_EQ(sources.wires[0].wire_uid, std::optional<std::string>("W1"));
  EXPECT_EQ(sources.wires[0].points, (std::vector<ConnectivityPoint>{at_mils(0, 0), at_mils(100, 0)}));
  EXPECT_EQ(sources.wires[1].wire_uid, std::nullopt);
  EXPECT_EQ(sources.junctions, (std::vector<ConnectivityPoint>{at_mils(100, 0)}));
  EXPECT_EQ(sources.source_sheet, "sheet.SchDoc");
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::sources
