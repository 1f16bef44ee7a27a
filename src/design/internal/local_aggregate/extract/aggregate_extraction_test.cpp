/*
 * Checks aggregate extraction on small sheets, most of them drawn with SheetAuthor and a few
 * written as raw records. The tests turn the extracted source into short text rows and compare
 * whole lists, so a change in order, identity or position shows up as well as a missing row.
 * Coordinates are authored in mils and printed in mils, while the line and mask tests look at the
 * stored units directly. The harness file text, which is derived from the same kind of sheet, is
 * checked first.
 */
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "design/internal/local_aggregate/extract/aggregate_lines.hpp"
#include "design/internal/local_aggregate/extract/sheet_masks.hpp"
#include "design/loaded_sources.hpp"
#include "design/internal/source/source_ignore.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using testing::Mils;
using testing::SheetAuthor;

// The ignore data and the context live only for this call, so the returned source must own its
// texts. A failed extraction is recorded as a test failure and gives an empty source, which lets
// the caller go on without reading an absent value.
AggregateSource extracted(const sch::schdoc::SchDocument& document, std::uint64_t document_index = 0) {
  const source::SourceIgnore ignore = source::prepare_source_ignore(document, {}).value();
  const source::SourceExtractionContext context{"sheet.SchDoc", &document, &ignore};
  auto source = extract_aggregate_source(context, document_index, 100000000);
  EXPECT_TRUE(source.has_value()) << source.error().structured();
  return source.value_or(AggregateSource{});
}

// A point in mils, as "(x,y)".
std::string mils(const ConnectivityPoint& p) {
  // One whole unit is 10 mils and 10000 fraction units are one mil, so whole 1 with fraction 25000
  // gives 12.5. The text "12.500000" loses its trailing zeros and becomes "12.5"; "100.000000" is
  // cut back to "100." and then loses the point. The zeros before the point survive because the
  // cut stops at the point.
  const auto axis = [](std::int64_t whole, std::int64_t fraction) {
    const double value = static_cast<double>(whole) * 10 + static_cast<double>(fraction) / 10000;
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  };
  return "(" + axis(p.x, p.x_frac) + "," + axis(p.y, p.y_frac) + ")";
}

// Points are joined without a separator, as the brackets already part them; an empty list gives an
// empty text.
std::string points(const std::vector<ConnectivityPoint>& list) {
  std::string out;
  for (const auto& p : list) out += mils(p);
  return out;
}

TEST(HarnessFile, OneLinePerTypeSortedIgnoringCase) {
  SheetAuthor two_types;
  const auto power = two_types.harness_connector({1000, 1000}, 100, 300, 50, 0, "Power");
  two_types.harness_entry(power, "A", 1);
  two_types.harness_entry(power, "B", 2);
  const auto audio = two_types.harness_connector({3000, 1000}, 100, 300, 50, 0, "audio");
  two_types.harness_entry(audio, "L", 1);
  two_types.harness_entry(audio, "R", 2);
  // The order ignores case: by plain byte values "Power" would come before "audio". Lines end in a
  // carriage return and a line feed, the last one included.
  EXPECT_EQ(analyse_schdoc_harnesses(two_types.document()).value(), "audio=L,R\r\nPower=A,B\r\n");

  SheetAuthor nested;
  const auto t = nested.harness_connector({1000, 1000}, 100, 300, 50, 0, "T");
  nested.harness_entry(t, "x", 1, "Sub");
  nested.harness_entry(t, "", 2, "Sub");
  // An entry with a nested type is written as {name:type}. The second entry has a type but no
  // name, and it is left out.
  EXPECT_EQ(analyse_schdoc_harnesses(nested.document()).value(), "T={x:Sub}\r\n");

  SheetAuthor unnamed;
  unnamed.harness_entry(unnamed.harness_connector({1000, 1000}, 100, 300, 50, 0, "Only"), "", 1);
  // A type whose entries are all nameless still gets its line, with nothing after the equals sign.
  EXPECT_EQ(analyse_schdoc_harnesses(unnamed.document()).value(), "Only=\r\n");

  SheetAuthor none;
  none.net_label("A", {0, 0});
  none.harness_connector({1000, 1000}, 100, 300, 50, 0, std::nullopt);
  // The connector has no type, so it defines nothing, and the result is an absent file rather than
  // an empty text.
  EXPECT_EQ(analyse_schdoc_harnesses(none.document()).value(), std::nullopt);
}

// One sheet combines the cases that keep, drop or rename an item, so the expected lists depend on
// the authoring order below. Adding a record in the middle shifts the ordinals of the later
// records of its kind.
TEST(AggregateExtraction, NamedItemsPortsAndConnectorsOfASheet) {
  SheetAuthor sheet;
  sheet.compile_mask({5000, 5000}, {6000, 6000});
  sheet.compile_mask({7000, 7000}, {7500, 7500}, true);  // collapsed: masks nothing
  sheet.net_label("L1", {100, 100}, "NL1");
  sheet.net_label("Masked", {5500, 5500}, "NL2");
  // Its x of 5000 lies on the mask's edge; containment is strict, so the label stays.
  sheet.net_label("Border", {5000, 5500});
  sheet.net_label("Twin", {100, 100}, "NL1");
  // A label owned by a component gives no item but still uses ordinal 4, which is why "After" is
  // net_label:5.
  sheet.net_label("Owned", {700, 700}, "NL5", sheet.component());
  sheet.net_label("After", {800, 800});
  sheet.power_port("GND", {300, 300});
  sheet.port("P0", {400, 400}, 0, false, {}, "PU0");
  sheet.port("P1", {1000, 400}, 500, false, "Cable", "PU1");
  sheet.port("P2", {2000, 400}, 200, true);
  // A port without a name gives a row in the port list but no named item.
  sheet.port("", {2500, 400}, 0, false, {}, "PU3");
  // This port runs from 5100 to 5200, wholly inside the mask, and is dropped; the next one starts
  // inside at 5900 but ends at 6400, beyond the edge at 6000, and is kept.
  sheet.port("Inside", {5100, 5100}, 100, false);
  sheet.port("Out", {5900, 5900}, 500, false);
  const auto abc = sheet.sheet_symbol({3000, 3000}, 1000, 500, "ABC", "child.SchDoc");
  sheet.sheet_entry(abc, "D", 0, 1);
  sheet.sheet_entry(abc, "D", 1, 1, "Cable", "E2");
  // The authored name equals the suffix form given to the second "D", so its element id
  // ABC_D:duplicate:1 is already taken and gets a further ":duplicate:1".
  sheet.sheet_entry(abc, "D:duplicate:1", 0, 2);
  sheet.sheet_entry(abc, "", 0, 3);
  // Without a unique id of its own the symbol is identified as sheet_symbol:1, and the authored
  // parent of its entries stays empty.
  const auto plain = sheet.sheet_symbol({4000, 3000}, 500, 500, std::nullopt);
  sheet.sheet_entry(plain, "E", 2, 1);
  // Connectors on the four sides, one masked and one without a type.
  const auto left = sheet.harness_connector({1000, 2000}, 100, 200, 50, 0, "Left", "C0");
  sheet.harness_entry(left, "a", 1, {}, "U1");
  sheet.harness_entry(left, "b", 1);
  const auto right = sheet.harness_connector({1500, 2000}, 100, 200, 50, 1, "Right");
  sheet.harness_entry(right, "c", 1);
  const auto top = sheet.harness_connector({2000, 2000}, 200, 100, 50, 2, std::nullopt);
  sheet.harness_entry(top, "d", 1);
  const auto bottom = sheet.harness_connector({2500, 2000}, 200, 100, 50, 3, "Bottom");
  sheet.harness_entry(bottom, "e", 1);
  // This entry is authored after "e" but sits at distance 0, before e's distance 1.
  sheet.harness_entry(bottom, "inside", 0);
  const auto masked = sheet.harness_connector({5500, 5500}, 100, 200, 50, 0, "Masked");
  sheet.harness_entry(masked, "z", 1);

  const AggregateSource source = extracted(sheet.document(), 2);
  EXPECT_EQ(source.sheet, "sheet.SchDoc");
  EXPECT_EQ(source.compile_masks.size(), 1u);

  std::vector<std::string> items;
  for (const AggregateItem& item : source.items) {
    // The leading number is the item kind: 0 net label, 1 power port, 2 port and 3 sheet entry.
    // The rows therefore pin both the values of the enumeration and the order in which the kinds
    // are extracted.
    items.push_back(std::to_string(static_cast<int>(item.kind)) + " " + item.name + " " + points(item.points) + " [" +
                    item.harness_type + "] " + item.element_id + "|" + item.object_id + "|" + item.parent + "|" +
                    item.authored_parent + "|" + item.parent_document_name + "|" + item.source_occurrence_id);
  }
  EXPECT_EQ(items, (std::vector<std::string>{
                       "0 L1 (100,100) [] NL1|NL1||||net_label:0",
                       "0 Border (5000,5500) [] |||||net_label:2",
                       "0 Twin (100,100) [] NL1|NL1||||net_label:3",
                       "0 After (800,800) [] |||||net_label:5",
                       "1 GND (300,300) [] |||||",
                       "2 P0 (400,400) [] PU0|PU0||||port:0",
                       "2 P1 (1000,400)(1500,400) [Cable] PU1|PU1||||port:1",
                       "2 P2 (2000,400)(2000,600) [] |||||port:2",
                       "2 Out (5900,5900)(6400,5900) [] |||||port:5",
                       "3 D (3000,2900) [] ABC_D||ABC|ABC|child.SchDoc|sheet_symbol:0:entry:0",
                       "3 D (4000,2900) [Cable] ABC_D:duplicate:1|E2|ABC|ABC|child.SchDoc|sheet_symbol:0:entry:1",
                       "3 D:duplicate:1 (3000,2800) [] ABC_D:duplicate:1:duplicate:1||ABC|ABC|child.SchDoc|"
                       "sheet_symbol:0:entry:2",
                       "3 E (4100,3000) [] sheet_symbol:1_E||sheet_symbol:1|||sheet_symbol:1:entry:0",
                   }));
  std::vector<std::string> ports;
  for (const AggregateSourcePort& port : source.ports) ports.push_back(port.name + "|" + port.uid + "|" + std::to_string(port.ordinal));
  // "Inside" had ordinal 4, so the list goes from 3 to 5: a masked port leaves a gap and does not
  // renumber the ones after it.
  EXPECT_EQ(ports, (std::vector<std::string>{"P0|PU0|0", "P1|PU1|1", "P2||2", "|PU3|3", "Out||5"}));

  std::vector<std::string> connectors;
  for (const AggregateConnector& connector : source.connectors) {
    std::string row = connector.uid + "|" + connector.harness_type + "|" + mils(connector.point);
    for (const auto& entry : connector.entries) row += " " + entry.name + mils(entry.point) + entry.uid;
    connectors.push_back(row);
  }
  // The connection point lies on the connector's side and the entries on the opposite one. For
  // "Left", at x 1000 and 100 wide, the point is at (1000,1950), 50 below the top, and entry "a"
  // at (1100,1900), 100 below it. The masked connector is absent, while the one without a type is
  // kept.
  EXPECT_EQ(connectors, (std::vector<std::string>{
                            "C0|Left|(1000,1950) a(1100,1900)U1 b(1100,1900)",
                            "|Right|(1600,1950) c(1500,1900)",
                            "||(2050,2000) d(2100,1900)",
                            "|Bottom|(2550,1900) e(2600,2000) inside(2500,2000)",
                        }));
  std::vector<std::string> definitions;
  for (const HarnessDefinition& definition : source.harness_definitions) {
    std::string row = definition.type_name + "@" + definition.source_identity;
    for (const auto& entry : definition.entries) row += " " + entry.name + "@" + entry.source_identity;
    definitions.push_back(row);
  }
  // The untyped connector gives no definition but uses ordinal 2, so "Bottom" is connector 3. Its
  // entries are listed by position, yet their identities keep the authored ordinals: "inside"
  // comes first as entry 1. An entry with a unique id, such as U1, is identified by that id; the
  // connector's own C0 is not used for the definition.
  EXPECT_EQ(definitions, (std::vector<std::string>{
                             "Left@document:2:connector:0 a@U1 b@document:2:connector:0:entry:1",
                             "Right@document:2:connector:1 c@document:2:connector:1:entry:0",
                             "Bottom@document:2:connector:3 inside@document:2:connector:3:entry:1 "
                             "e@document:2:connector:3:entry:0",
                         }));
}

// Ordinals in identities count every record of their kind, those set aside by the ignore
// preparation included, so that an identity does not move when a record before it is excluded.
TEST(AggregateExtraction, OrdinalsCountTheRecordsSetAside) {
  // The numbers at the line ends are the record indexes that OwnerIndex refers to, with the sheet
  // record at 0. Inserting a record therefore means renumbering the owners after it.
  const auto document = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse({
      std::string(sch::schdoc::testing::kSheet),
      "|RECORD=15|UniqueID=SZERO",                                                            // 1
      "|RECORD=15|IgnoreOnLoad=T",                                                            // 2
      "|RECORD=15|UniqueID=STWO",                                                             // 3
      "|RECORD=15|Location.X=100|Location.Y=500|XSize=80|YSize=60",                           // 4
      "|RECORD=16|OwnerIndex=4|Name=A|Side=0|DistanceFromTop=2",                              // 5
      "|RECORD=16|OwnerIndex=4|Name=B|Side=1|DistanceFromTop=2|IgnoreOnLoad=T",               // 6
      "|RECORD=16|OwnerIndex=4|Name=C|Side=2|DistanceFromTop=2",                              // 7
      "|RECORD=215|IgnoreOnLoad=T",                                                           // 8
      "|RECORD=215", "|RECORD=215", "|RECORD=215", "|RECORD=215",                             // 9 to 12
      "|RECORD=215|Location.X=200|Location.Y=300|XSize=10|YSize=30|HarnessConnectorSide=0",  // 13
      "|RECORD=217|OwnerIndex=13|Text=Bundle",                                                // 14
      "|RECORD=216|OwnerIndex=13|Name=x|DistanceFromTop=1|UniqueID=EX",                       // 15
      "|RECORD=216|OwnerIndex=13|Name=y|DistanceFromTop=2",                                   // 16
  })}});
  const AggregateSource source = extracted(document, 2);
  std::vector<std::string> entries;
  for (const AggregateItem& item : source.items) {
    entries.push_back(item.name + " " + points(item.points) + " " + item.element_id + "|" + item.parent + "|" +
                      item.authored_parent + "|" + item.source_occurrence_id);
  }
  // The symbol at index 4 is the fourth of its kind, hence ordinal 3, although the second was set
  // aside. In the same way C stays entry 2 after B is ignored. Both entries lie 200 mils from the
  // symbol's corner: A down the left side, C along the top.
  EXPECT_EQ(entries, (std::vector<std::string>{"A (1000,4800) sheet_symbol:3_A|sheet_symbol:3||sheet_symbol:3:entry:0",
                                               "C (1200,5000) sheet_symbol:3_C|sheet_symbol:3||sheet_symbol:3:entry:2"}));
  // Six connector records minus the ignored one leave five; the four bare ones have no type and so
  // give no definition.
  ASSERT_EQ(source.connectors.size(), 5u);
  ASSERT_EQ(source.harness_definitions.size(), 1u);
  const HarnessDefinition& bundle = source.harness_definitions[0];
  // The ignored connector takes ordinal 0 and the bare ones 1 to 4, which leaves 5 for the typed
  // one.
  EXPECT_EQ(bundle.source_identity, "document:2:connector:5");
  ASSERT_EQ(bundle.entries.size(), 2u);
  EXPECT_EQ(bundle.entries[0].source_identity, "EX");
  EXPECT_EQ(bundle.entries[1].source_identity, "document:2:connector:5:entry:1");
}

// The same sheet is extracted under two display units, because the unit decides whether a label 1
// mil away from an entry counts as touching it. Each entry is authored with the nested type "Own",
// so another result shows what the connection did to it.
TEST(AggregateExtraction, NestedTypesFollowTheHarnessesOfAnEntry) {
  for (const std::int64_t unit : {std::int64_t{0}, std::int64_t{1}}) {
    SheetAuthor sheet(unit);
    const auto main = sheet.harness_connector({1000, 2000}, 100, 500, 50, 0, "Main");
    sheet.harness_entry(main, "linked", 1, "Own");   // at (1100,1900)
    sheet.harness_entry(main, "on_wire", 2, "Own");  // at (1100,1800)
    sheet.harness_entry(main, "near_label", 3, "Own");  // at (1100,1700)
    sheet.harness_entry(main, "alone", 4, "Own");    // at (1100,1600)
    sheet.signal_harness({{1100, 1900}, {2000, 1900}});
    sheet.signal_harness({{2000, 1900}, {2000, 1000}});
    // Two typed connectors reached through the harness: B2 comes before B10.
    const auto b10 = sheet.harness_connector({2000, 1050}, 100, 200, 50, 0, "B10");
    sheet.harness_entry(b10, "p", 1);
    sheet.harness_connector({1900, 1900}, 100, 200, 0, 1, "B2");
    // The wire starts exactly on the entry "on_wire", which then loses its authored nested type.
    sheet.wire({{1100, 1800}, {1300, 1800}});
    // The label is 1 mil to the right of "near_label". With unit 1 it counts as connected and the
    // nested type goes; with unit 0 it does not, and "Own" stays.
    sheet.net_label("N", {1101, 1700});
    const AggregateSource source = extracted(sheet.document());
    std::string nested;
    for (const auto& entry : source.harness_definitions.at(0).entries) {
      nested += entry.name + "=" + entry.nested_type.value_or("-") + " ";
    }
    EXPECT_EQ(nested, unit == 1 ? "linked=B2 on_wire=- near_label=- alone=Own " : "linked=B2 on_wire=- near_label=Own alone=Own ")
        << unit;
  }
}

// Lines are checked in stored units, with no rounding of positions and no line left out for lack
// of points.
TEST(AggregateExtraction, LinesKeepTheirStoredValues) {
  std::vector<AggregateLine> lines;
  ASSERT_TRUE(extract_aggregate_lines(lines, "W1", {{12.5, -5}, {-12.5, 0}}, "aggregate_wires").has_value());
  // A line without points is still stored, and an empty unique id becomes an absent one.
  ASSERT_TRUE(extract_aggregate_lines(lines, "", {}, "aggregate_wires").has_value());
  ASSERT_EQ(lines.size(), 2u);
  // The members are x, y and then their fractions. A value of 12.5 mils is whole 1 with fraction
  // 25000, and -5 mils is whole 0 with fraction -50000: the whole part is cut towards zero and the
  // fraction carries the sign.
  EXPECT_EQ(lines[0].points, (std::vector<ConnectivityPoint>{{1, 0, 25000, -50000}, {-1, 0, -25000, 0}}));
  EXPECT_EQ(lines[0].uid, "W1");
  EXPECT_TRUE(lines[1].points.empty());
  EXPECT_FALSE(lines[1].uid);

  SheetAuthor sheet;
  sheet.wire({{0, 0}, {100, 0}}, "W");
  sheet.bus({{0, 100}, {100, 100}});
  sheet.signal_harness({{0, 200}, {100, 200}, {100, 300}}, "H");
  const AggregateSource source = extracted(sheet.document());
  ASSERT_EQ(source.wires.size(), 1u);
  EXPECT_EQ(source.wires[0].uid, "W");
  ASSERT_EQ(source.buses.size(), 1u);
  EXPECT_FALSE(source.buses[0].uid);
  ASSERT_EQ(source.signal_harnesses.size(), 1u);
  EXPECT_EQ(points(source.signal_harnesses[0].points), "(0,200)(100,200)(100,300)");
}

// Corners may be authored in either order and must give the same rectangle. The fourth mask is
// collapsed and is not extracted, which leaves three.
TEST(AggregateExtraction, MasksAndTheSheetUnitClass) {
  SheetAuthor sheet;
  sheet.compile_mask({100, 200}, {0, 0});
  sheet.compile_mask({0, 0}, {100, 200});
  sheet.compile_mask({50, 50}, {50, 50});
  sheet.compile_mask({0, 0}, {100, 200}, true);
  const auto document = sheet.document();
  const source::SourceIgnore ignore = source::prepare_source_ignore(document, {}).value();
  const source::SourceExtractionContext context{"", &document, &ignore};
  const auto masks = extract_compile_masks(context).value();
  ASSERT_EQ(masks.size(), 3u);
  // Bounds are held in fraction units, 100000 to a whole unit of 10 mils, so 100 mils becomes
  // 1000000.
  EXPECT_TRUE(masks[0].min_x == 0 && masks[0].min_y == 0 && masks[0].max_x == 1000000 && masks[0].max_y == 2000000);
  EXPECT_TRUE(masks[1].min_x == 0 && masks[1].min_y == 0 && masks[1].max_x == 1000000 && masks[1].max_y == 2000000);
  // A mask without area is kept but holds nothing, not even the point it lies on.
  EXPECT_FALSE(masks[2].strictly_contains({5, 5, 0, 0}));
  EXPECT_FALSE(masks[0].strictly_contains({0, 5, 0, 0}));
  // One fraction unit past the edge is already inside, so the comparison must use the full
  // precision and not whole units.
  EXPECT_TRUE(masks[0].strictly_contains({0, 5, 1, 0}));

  // The unit class: 0 for the stored units 0, 2, 4 and 6 and without a sheet record, else 1.
  for (const auto& [records, expected] :
       {std::pair{std::vector<std::string>{"|RECORD=31|Display_Unit=1"}, 1u},
        std::pair{std::vector<std::string>{"|RECORD=31|Display_Unit=4"}, 0u},
        std::pair{std::vector<std::string>{"|RECORD=31|Display_Unit=7"}, 1u},
        std::pair{std::vector<std::string>{"|RECORD=25|Text=A"}, 0u}}) {
    const auto units = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
    const source::SourceIgnore none = source::prepare_source_ignore(units, {}).value();
    EXPECT_EQ(find_sheet_record({"", &units, &none}), expected) << records.front();
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
