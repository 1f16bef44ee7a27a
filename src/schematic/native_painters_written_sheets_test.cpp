// Sheets written by our own SchDoc writer, one per record family the painters draw, drawn whole
// through the page driver with the real painter table: each must draw, pass the document checks,
// come out the same twice and be screenshotted (written_NAME.svg and .png in the working folder)
// for a person to look at. A family whose painter is still missing is listed with the refusal it
// meets, so the list shrinks as painters land.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "schematic/page_drawing_test_support.hpp"

namespace norvex::schematic {
namespace {

struct WrittenSheet {
  const char* name;
  const char* sheet_fields;  // added to the sheet record
  std::vector<std::string> file_header;  // after the sheet record, which is index 0
  std::vector<std::string> additional;
  const char* refused = "";  // the structured refusal while a painter is missing
};

// The records read, written back by our writer and read again, so the page sees the writer's own
// fields.
sch::schdoc::SchDocument written(const WrittenSheet& sheet) {
  using sch::schdoc::testing::warehouse;
  std::vector<std::string> file_header{std::string(sch::schdoc::testing::kSheet) + "|FontIdCount=2|Size2=12|Bold2=T" +
                                       "|FontName2=Arial|BorderOn=T|AreaColor=16777215|Color=0" + sheet.sheet_fields};
  file_header.insert(file_header.end(), sheet.file_header.begin(), sheet.file_header.end());
  std::map<std::string, std::string> streams{{"FileHeader", warehouse(file_header)}};
  if (!sheet.additional.empty()) streams.emplace("Additional", warehouse(sheet.additional));
  const auto read = sch::schdoc::testing::read_schdoc(streams);
  const std::string bytes = norvex::testing::value_or_fail(sch::schdoc::build_schdoc_bytes(read));
  return norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(bytes));
}

std::vector<std::string> power_ports() {
  std::vector<std::string> out;
  for (int style = 0; style <= 10; ++style) {
    for (int orientation = 0; orientation < 4; ++orientation) {
      out.push_back("|RECORD=17|OwnerIndex=0|Style=" + std::to_string(style) + "|Orientation=" +
                    std::to_string(orientation) + "|Text=P" + std::to_string(style) + "|ShowNetName=T|Location.X=" +
                    std::to_string(100 + 80 * style) + "|Location.Y=" + std::to_string(200 + 120 * orientation) +
                    "|Color=128");
    }
  }
  return out;
}

// Slot 1 stores style 3, which the record reads as a plain horizontal port; slot 2 an output whose first end (the far one) meets the wire at
// slot 3; slot 4 under the compile mask at slot 5; slot 6 upright with bars over its name; slot 7
// bidirectional.
std::vector<std::string> ports() {
  return {"|RECORD=18|OwnerIndex=0|Style=3|IOType=0|Name=BOTH|Location.X=100|Location.Y=600|Width=60|Height=10"
          "|Color=128|AreaColor=8454143|TextColor=128|FontID=1",
          "|RECORD=18|OwnerIndex=0|Style=0|IOType=1|Name=OUT|Location.X=100|Location.Y=500|Width=60|Height=10"
          "|Color=128|AreaColor=8454143|TextColor=128|FontID=1|Alignment=1",
          "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=160|Y1=500|X2=300|Y2=500|Color=8388608|LineWidth=1",
          "|RECORD=18|OwnerIndex=0|Style=0|IOType=0|Name=MASKED|Location.X=100|Location.Y=400|Width=60|Height=10"
          "|Color=128|AreaColor=8454143|TextColor=128|FontID=1",
          "|RECORD=211|OwnerIndex=0|Location.X=80|Location.Y=380|Corner.X=200|Corner.Y=420|Color=128"
          "|AreaColor=12632256",
          "|RECORD=18|OwnerIndex=0|Style=4|IOType=0|Name=R\\S\\T|Location.X=400|Location.Y=300|Width=60|Height=10"
          "|Color=128|AreaColor=8454143|TextColor=128|FontID=1|Alignment=2",
          "|RECORD=18|OwnerIndex=0|Style=0|IOType=3|Name=BIDI|Location.X=500|Location.Y=500|Width=60|Height=10"
          "|Color=128|AreaColor=8454143|TextColor=128|FontID=1"};
}

// Ports that size themselves to their names, stored narrower than their names (Style 3, as
// real sheets store them): slot 1 an output and slot 3 an input, each met at its location by the
// wire after it; slot 5 an output met at its far end by the wire at slot 6; slot 7 an open
// bidirectional one.
std::vector<std::string> autosize_ports() {
  const auto port = [](const char* name, int io, int x, int y, int width) {
    return "|RECORD=18|OwnerIndex=0|Style=3|IOType=" + std::to_string(io) + "|Name=" + name +
           "|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) + "|Width=" +
           std::to_string(width) + "|Height=10|Color=128|AreaColor=8454143|TextColor=128|FontID=1|Alignment=1"
           "|AutoSize=T";
  };
  const auto wire = [](int x1, int x2, int y) {
    return "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + std::to_string(x1) + "|Y1=" + std::to_string(y) +
           "|X2=" + std::to_string(x2) + "|Y2=" + std::to_string(y) + "|Color=8388608|LineWidth=1";
  };
  return {port("CLOCKOUT", 1, 100, 500, 20), wire(20, 100, 500), port("CLOCKIN", 2, 100, 400, 20),
          wire(20, 100, 400), port("STROBE", 1, 300, 300, 20), wire(320, 400, 300),
          port("BIDIRECTIONAL", 3, 100, 200, 20)};
}

// Power ports that carry their symbols as their own lines (named by a definition the sheet
// does not hold): a bar on a stem above the first, four bars below the second, each with a
// colourless line of no length at the port's location.
std::vector<std::string> carried_power_ports() {
  const auto line = [](int owner, int x1, int y1, int x2, int y2, const char* more) {
    return "|RECORD=13|OwnerIndex=" + std::to_string(owner) + "|Location.X=" + std::to_string(x1) +
           "|Location.Y=" + std::to_string(y1) + "|Corner.X=" + std::to_string(x2) + "|Corner.Y=" +
           std::to_string(y2) + "|LineWidth=1" + more;
  };
  return {"|RECORD=17|OwnerIndex=0|Style=2|Orientation=1|ShowNetName=T|Location.X=100|Location.Y=300|Color=128"
          "|FontID=1|Text=VCC|ObjectDefinitionId=DEF-BAR|UniqueID=PWRA",  // 1
          line(1, 100, 300, 100, 300, "|UniqueID=LA0"), line(1, 100, 310, 100, 300, "|Color=255|UniqueID=LA1"),
          line(1, 95, 310, 105, 310, "|Color=255|UniqueID=LA2"),
          "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=100|Y1=300|X2=100|Y2=200|Color=8388608|LineWidth=1",  // 5
          "|RECORD=17|OwnerIndex=0|Style=4|Orientation=3|ShowNetName=F|Location.X=100|Location.Y=200|Color=128"
          "|FontID=1|Text=GND|ObjectDefinitionId=DEF-GND|UniqueID=PWRB",  // 6
          line(6, 100, 200, 100, 200, "|UniqueID=LB0"), line(6, 90, 200, 110, 200, "|Color=255|UniqueID=LB1"),
          line(6, 93, 197, 107, 197, "|Color=255|UniqueID=LB2"), line(6, 104, 194, 96, 194, "|Color=255|UniqueID=LB3"),
          line(6, 99, 191, 101, 191, "|Color=255|UniqueID=LB4")};
}

// Slot 1 a solid symbol with an entry on each side; 8 a repeated solid one (three boxes); 12 a
// repeated one without fill (one box and the edges of two behind it); 15 a symbol under the
// compile mask at 19; 20 one with a hidden name and an entry bound to a harness type, reached by
// the signal harness at 24.
std::vector<std::string> sheet_symbols() {
  const std::string colors = "|Color=128|AreaColor=8454143|TextColor=128";
  const auto entry = [&](int owner, const char* name, int side, int distance, int io, const char* extra = "") {
    return "|RECORD=16|OwnerIndex=" + std::to_string(owner) + "|Name=" + name + "|Side=" + std::to_string(side) +
           "|DistanceFromTop=" + std::to_string(distance) + "|IOType=" + std::to_string(io) + "|Style=" +
           std::to_string(io) + colors + "|FontID=1" + extra;
  };
  const auto field = [](int owner, int record, const char* text, int x, int y, const char* extra = "") {
    return "|RECORD=" + std::to_string(record) + "|OwnerIndex=" + std::to_string(owner) + "|Text=" + text +
           "|FontID=1|Color=8388608|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) + extra;
  };
  return {"|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=700|XSize=120|YSize=100|IsSolid=T|LineWidth=1"
          "|Color=128|AreaColor=11599871|UniqueID=SYMA",  // 1
          entry(1, "IN", 0, 3, 2, "|UniqueID=EA1"), entry(1, "OUT", 1, 3, 1, "|UniqueID=EA2"),
          entry(1, "T", 2, 4, 3, "|UniqueID=EA3"), entry(1, "B\\", 3, 8, 0, "|UniqueID=EA4"),
          field(1, 32, "Child", 100, 710), field(1, 33, "child.SchDoc", 100, 585),
          "|RECORD=15|OwnerIndex=0|Location.X=400|Location.Y=700|XSize=100|YSize=80|IsSolid=T|LineWidth=2"
          "|Color=128|AreaColor=11599871|UniqueID=SYMR",  // 8
          entry(8, "CH", 0, 3, 2, "|UniqueID=ER1"), field(8, 32, "Repeat(CH,1,3)", 400, 710),
          field(8, 33, "channel.SchDoc", 400, 605),
          "|RECORD=15|OwnerIndex=0|Location.X=700|Location.Y=700|XSize=100|YSize=80|Color=128|UniqueID=SYMU",  // 12
          field(12, 32, "REPEAT(U, 1, 2)", 700, 710), field(12, 33, "unit.SchDoc", 700, 605),
          "|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=350|XSize=120|YSize=100|IsSolid=T|Color=128"
          "|AreaColor=11599871|UniqueID=SYMM",  // 15
          entry(15, "M", 0, 3, 0, "|UniqueID=EM1"), field(15, 32, "Masked", 100, 360),
          field(15, 33, "masked.SchDoc", 100, 235),
          "|RECORD=211|OwnerIndex=0|Location.X=80|Location.Y=220|Corner.X=300|Corner.Y=380|Color=128"
          "|AreaColor=12632256",  // 19
          "|RECORD=15|OwnerIndex=0|Location.X=500|Location.Y=350|XSize=120|YSize=100|IsSolid=T|Color=128"
          "|AreaColor=11599871|UniqueID=SYMH",  // 20
          entry(20, "H", 0, 3, 0, "|HarnessType=Bundle|UniqueID=EH1"), field(20, 32, "Hidden", 500, 360, "|IsHidden=T"),
          field(20, 33, "hidden.SchDoc", 500, 235),
          // A red signal harness ending on the harness entry.
          "|RECORD=218|OwnerIndex=0|LocationCount=2|X1=400|Y1=320|X2=500|Y2=320|Color=255|LineWidth=2"};
}

// Harness connectors with their tab on each of the four sides (slots 1, 6, 9, 13), each with
// entries on the opposite edge and a type label (the last one hidden); a wire reaching the left
// one's tab; and a fifth connector (slot 16) under the compile mask at slot 19.
std::vector<std::string> harness_connectors() {
  const auto connector = [](int x, int y, int w, int h, int side, int primary, int area = 16777215) {
    return "|RECORD=215|OwnerIndex=0|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) +
           "|XSize=" + std::to_string(w) + "|YSize=" + std::to_string(h) + "|HarnessConnectorSide=" +
           std::to_string(side) + "|PrimaryConnectionPosition=" + std::to_string(primary) +
           "|LineWidth=1|Color=255|AreaColor=" + std::to_string(area);
  };
  const auto entry = [](int owner, const char* name, int distance) {
    return "|RECORD=216|OwnerIndex=" + std::to_string(owner) + "|Name=" + name +
           "|DistanceFromTop=" + std::to_string(distance) + "|TextColor=128|TextFontID=1|TextStyle=Full";
  };
  const auto type = [](int owner, const char* text, int x, int y, const char* more) {
    return "|RECORD=217|OwnerIndex=" + std::to_string(owner) + "|Text=" + text + "|FontID=1|Location.X=" +
           std::to_string(x) + "|Location.Y=" + std::to_string(y) + "|Color=8388608" + more;
  };
  return {connector(100, 700, 80, 100, 0, 50), entry(1, "D0", 2), entry(1, "D1", 5), type(1, "Left", 100, 710, ""),
          "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=40|Y1=650|X2=100|Y2=650|Color=8388608|LineWidth=1",
          connector(300, 700, 80, 100, 1, 30, 15128749), entry(6, "E0", 3), type(6, "Right", 300, 710, ""),
          connector(500, 700, 100, 80, 2, 50, 8454143), entry(9, "T0", 3), entry(9, "T1", 6),
          type(9, "Top", 500, 600, "|Orientation=1"),
          connector(700, 700, 100, 80, 3, 20, 16744576), entry(13, "B0", 4), type(13, "Hidden", 700, 710, "|IsHidden=T"),
          connector(100, 400, 80, 100, 0, 50), entry(16, "M0", 3), type(16, "Masked", 100, 410, ""),
          "|RECORD=211|OwnerIndex=0|Location.X=60|Location.Y=250|Corner.X=220|Corner.Y=430|Color=128"
          "|AreaColor=12632256"};
}


const std::vector<WrittenSheet>& sheets() {
  static const std::vector<WrittenSheet> all = {
      {"masked_buses", "",
       {// A bus of three runs, the outer two under compile masks, and a wire.
        "|RECORD=26|OwnerIndex=0|LocationCount=4|X1=100|Y1=400|X2=300|Y2=400|X3=500|Y3=400|X4=700|Y4=400|Color=8388608"
        "|LineWidth=2",
        "|RECORD=211|OwnerIndex=0|Location.X=80|Location.Y=380|Corner.X=250|Corner.Y=420|Color=128|AreaColor=12632256",
        "|RECORD=211|OwnerIndex=0|Location.X=550|Location.Y=380|Corner.X=720|Corner.Y=420|Color=128|AreaColor=12632256"
        "|Collapsed=T",
        "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=100|Y1=200|X2=700|Y2=200|Color=8388608|LineWidth=1"}},
      {"signal_harness", "",
       {"|RECORD=218|OwnerIndex=0|LocationCount=3|X1=100|Y1=300|X2=400|Y2=300|X3=400|Y3=500|Color=15187117"
        "|LineWidth=2"}},
      {"power_ports", "", power_ports()},
      {"ports", "", ports()},
      {"autosize_ports", "", autosize_ports()},
      {"carried_power_ports", "", carried_power_ports()},
      {"notes", "",
       {"|RECORD=209|OwnerIndex=0|Location.X=100|Location.Y=500|Corner.X=400|Corner.Y=300|Text=An open note that "
        "wraps its words|Author=Ann|FontID=1|Color=16777215|AreaColor=11599871|TextColor=0|WordWrap=T",
        "|RECORD=209|OwnerIndex=0|Location.X=500|Location.Y=500|Corner.X=800|Corner.Y=300|Text=Collapsed|Author=Bo"
        "|FontID=1|Collapsed=T|Color=16777215|AreaColor=11599871|TextColor=0"}},
      {"blankets", "",
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=150|Y1=250|X2=350|Y2=250|Color=8388608|LineWidth=1"},
       {"|RECORD=225|OwnerIndex=0|IndexInSheet=-1|LocationCount=4|X1=100|Y1=100|X2=400|Y2=100|X3=400|Y3=400|X4=100"
        "|Y4=400|Color=255|AreaColor=16777215|LineStyle=1",
        "|RECORD=225|OwnerIndex=0|IndexInSheet=-1|LocationCount=5|X1=500|Y1=100|X2=800|Y2=100|X3=850|Y3=250|X4=800"
        "|Y4=400|X5=500|Y5=400|Color=255|AreaColor=12632256|LineStyle=2|IsCollapsed=T"}},
      {"template_with_component", "|ShowTemplateGraphics=T",
       {"|RECORD=39|OwnerIndex=0|FileName=a4.SchDot",                                               // 1
        "|RECORD=6|OwnerIndex=1|LocationCount=3|X1=20|Y1=20|X2=1100|Y2=20|X3=1100|Y3=700|Color=0",  // 2
        "|RECORD=1|OwnerIndex=1|PartCount=2|DisplayModeCount=1|CurrentPartId=1|LibReference=LOGO"
        "|Location.X=900|Location.Y=100",                                                           // 3
        "|RECORD=14|OwnerIndex=3|OwnerPartId=1|IsSolid=T|Location.X=900|Location.Y=100|Corner.X=1000|Corner.Y=150"
        "|Color=128|AreaColor=11599871",
        "|RECORD=34|OwnerIndex=3|Name=Designator|Text=L1|Location.X=900|Location.Y=160|FontID=1|IsHidden=T",
        "|RECORD=41|OwnerIndex=3|Name=Comment|Text=Logo|IsHidden=T",
        "|RECORD=4|OwnerIndex=1|Location.X=100|Location.Y=60|FontID=2|Text=Template title|Color=0"}},
      {"two_part_component", "",
       {// Part 2 of a two-part component, upright.
        "|RECORD=1|OwnerIndex=0|PartCount=3|DisplayModeCount=1|CurrentPartId=2|LibReference=U|Location.X=100"
        "|Location.Y=300|Color=128|AreaColor=11599871",  // 1
        "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|OwnerPartId=-1|Location.X=100|Location.Y=420|FontID=1"
        "|Color=8388608",
        "|RECORD=41|OwnerIndex=1|Name=Comment|Text=Dual|OwnerPartId=-1|Location.X=100|Location.Y=280|FontID=1"
        "|Color=8388608",
        "|RECORD=14|OwnerIndex=1|OwnerPartId=1|IsSolid=T|Location.X=100|Location.Y=300|Corner.X=200|Corner.Y=400"
        "|Color=128|AreaColor=11599871",
        "|RECORD=14|OwnerIndex=1|OwnerPartId=2|IsSolid=T|Location.X=100|Location.Y=300|Corner.X=250|Corner.Y=400"
        "|Color=128|AreaColor=11599871",
        "|RECORD=2|OwnerIndex=1|OwnerPartId=2|Location.X=250|Location.Y=350|PinLength=20|PinConglomerate=56"
        "|Name=O\\U\\T\\|Designator=3|UniqueID=PINOUT",
        "|RECORD=2|OwnerIndex=1|OwnerPartId=2|Location.X=100|Location.Y=350|PinLength=20|PinConglomerate=58"
        "|Name=IN|Designator=2|SymBol_Outer=6|UniqueID=PININ",
        "|RECORD=28|OwnerIndex=1|OwnerPartId=2|Location.X=110|Location.Y=370|Corner.X=240|Corner.Y=395"
        "|AreaColor=16777215|TextColor=7250688|FontID=2|WordWrap=T|Text=Part 2/2|TextMargin_Frac=5",
        // The same part turned a quarter (the text frame's stored box is tall and narrow, and a
        // text frame is never turned, so its words wrap in that box) and a mirrored, half-turned
        // one whose labels are stored turned by 180 degrees and are drawn so.
        "|RECORD=1|OwnerIndex=0|PartCount=3|DisplayModeCount=1|CurrentPartId=2|LibReference=U|Location.X=500"
        "|Location.Y=300|Orientation=1|Color=128|AreaColor=11599871",  // 9
        "|RECORD=34|OwnerIndex=9|Name=Designator|Text=U2|OwnerPartId=-1|Location.X=420|Location.Y=300|FontID=1"
        "|Color=8388608",
        "|RECORD=41|OwnerIndex=9|Name=Comment|Text=Dual|OwnerPartId=-1|IsHidden=T",
        "|RECORD=14|OwnerIndex=9|OwnerPartId=2|IsSolid=T|Location.X=400|Location.Y=300|Corner.X=500|Corner.Y=450"
        "|Color=128|AreaColor=11599871",
        "|RECORD=28|OwnerIndex=9|OwnerPartId=2|Location.X=405|Location.Y=310|Corner.X=430|Corner.Y=440"
        "|AreaColor=16777215|TextColor=7250688|FontID=2|WordWrap=T|Text=Part 2/2|TextMargin_Frac=5",
        "|RECORD=1|OwnerIndex=0|PartCount=2|DisplayModeCount=1|CurrentPartId=1|LibReference=T|Location.X=700"
        "|Location.Y=300|Orientation=2|IsMirrored=T|Color=128|AreaColor=11599871",  // 14
        "|RECORD=34|OwnerIndex=14|Name=Designator|Text=T1|OwnerPartId=-1|Location.X=700|Location.Y=420|FontID=1"
        "|Color=8388608",
        "|RECORD=41|OwnerIndex=14|Name=Comment|Text=Balun|OwnerPartId=-1|IsHidden=T",
        "|RECORD=14|OwnerIndex=14|OwnerPartId=1|IsSolid=T|Location.X=700|Location.Y=300|Corner.X=850|Corner.Y=400"
        "|Color=128|AreaColor=11599871",
        "|RECORD=4|OwnerIndex=14|OwnerPartId=1|Location.X=840|Location.Y=330|Orientation=2|Justification=2"
        "|IsMirrored=T|Color=16711680|FontID=1|Text=Primary"}},
      {"sheet_symbols", "", sheet_symbols()},
      {"parameter_sets", "",
       {// The large directive with its name and a shown parameter, the small one, a differential pair.
        "|RECORD=43|OwnerIndex=0|Location.X=100|Location.Y=300|Color=255|Name=Rules",
        "|RECORD=41|OwnerIndex=1|Name=ClassName|Text=RULES|ShowName=T|Location.X=100|Location.Y=270|FontID=1"
        "|Color=8388608",
        "|RECORD=43|OwnerIndex=0|Location.X=250|Location.Y=300|Color=255|Orientation=1|Name=Small|Style=1",
        "|RECORD=43|OwnerIndex=0|Location.X=400|Location.Y=300|Color=255|Name=Pair",
        "|RECORD=41|OwnerIndex=4|Name=DifferentialPair|Text=True|IsHidden=T|Location.X=400|Location.Y=280"
        "|FontID=1"}},
      {"harness_connectors", "", harness_connectors()},
      {"zones_and_grid", "|ReferenceZonesOn=T|VisibleGridOn=T|VisibleGridSize=10|CustomX=1200|CustomY=800"
                         "|UseCustomSheet=T|CustomXZones=6|CustomYZones=4|CustomMarginWidth=20",
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=100|Y1=200|X2=700|Y2=200|Color=8388608|LineWidth=1"}},
  };
  return all;
}

TEST(NativePaintersWrittenSheets, EveryFamilyDrawsValidatesTheSameTwiceAndIsLookedAt) {
  // Every sheet's page looked at from one start of the browser.
  const auto& all = sheets();
  std::vector<sch::schdoc::SchDocument> sources;
  sources.reserve(all.size());
  for (const WrittenSheet& sheet : all) sources.push_back(written(sheet));
  std::vector<testing::PageToLook> looks;
  for (std::size_t i = 0; i < all.size(); ++i) {
    testing::PageDrawing drawing;
    drawing.show_visible_grid = true;
    looks.push_back({&sources[i], drawing, std::string("written_") + all[i].name});
  }
  const std::vector<std::string> problems = testing::draw_pages_and_look(looks);
  ASSERT_EQ(problems.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(problems[i], all[i].refused) << all[i].name;
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

// The written sheet of 1200 x 800 units with six by four zones and a 10-unit grid: each zone
// labelled on both sides, and a fine and a coarse family of grid lines in both directions.
TEST(NativePaintersWrittenSheets, ZonesAndGridComeFromTheSheetRecord) {
  const WrittenSheet* sheet = nullptr;
  for (const WrittenSheet& s : sheets()) {
    if (std::string_view(s.name) == "zones_and_grid") sheet = &s;
  }
  ASSERT_NE(sheet, nullptr);
  testing::PageDrawing drawing;
  drawing.show_visible_grid = true;
  const auto drawn = testing::draw_page(written(*sheet), drawing);
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  std::map<std::string, int> labels;
  std::map<std::string, int> lines;
  for (const auto& command : drawn.page->commands) {
    if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) ++labels[text->text];
    if (const auto* line = std::get_if<paint_ir::DrawLines>(&command.kind)) ++lines[line->stroke.color];
  }
  for (const char* zone : {"1", "2", "3", "4", "5", "6", "A", "B", "C", "D"}) EXPECT_EQ(labels[zone], 2) << zone;
  EXPECT_EQ(labels["7"], 0);
  EXPECT_EQ(labels["E"], 0);
  EXPECT_GT(lines["#f0f0ebff"], 0);
  EXPECT_GT(lines["#dcdcd7ff"], 0);
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

const WrittenSheet& sheet_named(std::string_view name) {
  for (const WrittenSheet& s : sheets()) {
    if (name == s.name) return s;
  }
  throw std::logic_error("no such written sheet");
}

// What the group of each record of one kind holds (with the groups inside it), in drawing order.
struct GroupDrawing {
  std::vector<paint_ir::PointList> figures;  // each polygon command's first figure
  std::vector<std::string> colors;           // each figure's fill or stroke colour
  std::vector<paint_ir::DrawLines> lines;
  std::vector<paint_ir::DrawText> texts;
};

std::vector<GroupDrawing> record_groups(const paint_ir::PaintIrDocument& page, paint_ir::PaintRecordKind kind) {
  std::vector<GroupDrawing> out;
  std::vector<std::optional<std::size_t>> open;  // the record of each open group
  for (const auto& command : page.commands) {
    if (const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind)) {
      std::optional<std::size_t> record = open.empty() ? std::nullopt : open.back();
      if (group->source && group->source->record_kind == kind) {
        out.emplace_back();
        record = out.size() - 1;
      }
      open.push_back(record);
      continue;
    }
    if (std::holds_alternative<paint_ir::EndGroup>(command.kind)) {
      open.pop_back();
      continue;
    }
    if (open.empty() || !open.back()) continue;
    GroupDrawing& drawing = out[*open.back()];
    if (const auto* polygons = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
      drawing.figures.push_back(polygons->figures_mil.at(0));
      if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&polygons->paint)) {
        drawing.colors.push_back(std::get<paint_ir::SolidBrush>(fill->brush).color);
      } else {
        drawing.colors.push_back(std::get<paint_ir::StrokePaint>(polygons->paint).stroke.color);
      }
    } else if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) {
      drawing.texts.push_back(*text);
    } else if (const auto* lines = std::get_if<paint_ir::DrawLines>(&command.kind)) {
      drawing.lines.push_back(*lines);
    }
  }
  return out;
}

// The groups of one record kind on the written sheet of that name; none when it is refused.
std::vector<GroupDrawing> drawn_groups(std::string_view sheet, paint_ir::PaintRecordKind kind) {
  testing::PageDrawing drawing;
  const auto drawn = testing::draw_page(written(sheet_named(sheet)), drawing);
  if (!drawn.page) {
    ADD_FAILURE() << sheet << ": " << drawn.refusal;
    return {};
  }
  return record_groups(*drawn.page, kind);
}

struct PortDrawing {
  std::vector<std::size_t> figure_points;
  std::vector<std::string> colors;
  std::vector<std::string> texts;
  std::vector<std::string> text_colors;
  std::size_t bars = 0;
};

PortDrawing port_drawing(const GroupDrawing& group) {
  PortDrawing out;
  for (const auto& figure : group.figures) out.figure_points.push_back(figure.size());
  out.colors = group.colors;
  for (const auto& text : group.texts) {
    out.texts.push_back(text.text);
    out.text_colors.push_back(std::get<paint_ir::SolidBrush>(text.brush).color);
  }
  out.bars = group.lines.size();
  return out;
}

TEST(NativePaintersWrittenSheets, PortsTakeTheirArrowsFromTheirConnectionsAndDimUnderMasks) {
  std::vector<PortDrawing> in_order;
  for (const GroupDrawing& group : drawn_groups("ports", paint_ir::PaintRecordKind::Port)) {
    in_order.push_back(port_drawing(group));
  }
  ASSERT_EQ(in_order.size(), 5u);
  // Fill then outline, each figure as many points as the outline has corners: the arrows come
  // from the IO type and the connections, never from the stored style.
  EXPECT_EQ(in_order[0].figure_points, (std::vector<std::size_t>{4, 4}));
  EXPECT_EQ(in_order[0].texts, (std::vector<std::string>{"BOTH"}));
  // The output's connected first end points away from it: one arrow, five corners.
  EXPECT_EQ(in_order[1].figure_points, (std::vector<std::size_t>{5, 5}));
  EXPECT_EQ(in_order[2].colors, (std::vector<std::string>{"#bfbfbfff", "#bfbfbfff"}));
  EXPECT_EQ(in_order[2].text_colors, (std::vector<std::string>{"#9f9f9fff"}));
  EXPECT_EQ(in_order[3].texts, (std::vector<std::string>{"RST"}));
  EXPECT_EQ(in_order[3].bars, 2u);
  // A bidirectional port has arrows at both ends, open or not.
  EXPECT_EQ(in_order[4].figure_points, (std::vector<std::size_t>{6, 6}));
  EXPECT_EQ(in_order[1].colors, (std::vector<std::string>{"#ffff80ff", "#800000ff"}));
}

// A horizontal outline's extent and how many corners stand at each end (one: an arrow's tip).
struct Outline {
  double left = 0;
  double right = 0;
  int at_left = 0;
  int at_right = 0;
};

Outline outline_of(const paint_ir::PointList& figure) {
  Outline out{figure.at(0)[0], figure.at(0)[0]};
  for (const auto& p : figure) out.left = std::min(out.left, p[0]), out.right = std::max(out.right, p[0]);
  for (const auto& p : figure) out.at_left += p[0] == out.left, out.at_right += p[0] == out.right;
  return out;
}

// As the suite prints them: a port sized to its name is as long as the name and 20 units more,
// grows away from the end a wire meets, and points away from that end when it is an output and
// toward it when it is an input; a bidirectional one is pointed at both ends.
TEST(NativePaintersWrittenSheets, AutoSizedPortsFitTheirNamesAndPointByTheirConnections) {
  const auto groups = drawn_groups("autosize_ports", paint_ir::PaintRecordKind::Port);
  ASSERT_EQ(groups.size(), 4u);
  struct Expected {
    const char* name;
    std::size_t corners;
    int tips_left;  // corners at the left end: 1 for an arrow there
    int tips_right;
  };
  const std::vector<Expected> expected{
      {"CLOCKOUT", 5, 2, 1}, {"CLOCKIN", 5, 1, 2}, {"STROBE", 5, 1, 2}, {"BIDIRECTIONAL", 6, 1, 1}};
  std::vector<Outline> outlines;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    ASSERT_EQ(groups[i].figures.size(), 2u);
    ASSERT_EQ(groups[i].texts.size(), 1u);
    EXPECT_EQ(groups[i].texts[0].text, expected[i].name);
    EXPECT_EQ(groups[i].colors, (std::vector<std::string>{"#ffff80ff", "#800000ff"}));
    const Outline outline = outline_of(groups[i].figures[0]);
    EXPECT_EQ(groups[i].figures[0].size(), expected[i].corners);
    EXPECT_EQ(outline.at_left, expected[i].tips_left);
    EXPECT_EQ(outline.at_right, expected[i].tips_right);
    EXPECT_GT(outline.right - outline.left, 400.0);  // far wider than the stored 20 units
    outlines.push_back(outline);
  }
  // Those met at their locations, and the open one, keep them; the one met at its far end keeps
  // that end, 220 units right of the first port's location, and grows back past its own.
  EXPECT_EQ(outlines[0].left, outlines[1].left);
  EXPECT_EQ(outlines[0].left, outlines[3].left);
  EXPECT_NEAR(outlines[2].right - outlines[0].left, 2200.0, 1e-3);
  EXPECT_LT(outlines[2].left, outlines[0].left + 2000.0);
}

// As the suite prints them: a power port drawn by the lines it carries shows each in its own
// colour, the mark of no length not at all, and its name in the port's colour above its bar.
TEST(NativePaintersWrittenSheets, PowerPortsDrawTheSymbolTheyCarry) {
  const auto groups = drawn_groups("carried_power_ports", paint_ir::PaintRecordKind::PowerPort);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].lines.size(), 2u);
  EXPECT_EQ(groups[1].lines.size(), 4u);
  for (const GroupDrawing& group : groups) {
    for (const auto& line : group.lines) {
      EXPECT_EQ(line.stroke.color, "#ff0000ff");
      ASSERT_EQ(line.points_mil.size(), 2u);
      EXPECT_NE(line.points_mil[0], line.points_mil[1]);
    }
  }
  EXPECT_TRUE(groups[1].texts.empty());
  ASSERT_EQ(groups[0].texts.size(), 1u);
  const paint_ir::DrawText& name = groups[0].texts[0];
  EXPECT_EQ(name.text, "VCC");
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(name.brush).color, "#800000ff");
  // The bar is the higher of the two lines; the name's top stands a text height above it.
  double bar = groups[0].lines[0].points_mil[0][1];
  for (const auto& line : groups[0].lines) bar = std::max({bar, line.points_mil[0][1], line.points_mil[1][1]});
  EXPECT_GT(name.anchor_mil[1], bar + name.font.size_mil / 2);
}

// A power port that carries records other than lines and polygons stays refused.
TEST(NativePaintersWrittenSheets, PowerPortsCarryingOtherRecordsAreRefused) {
  WrittenSheet sheet{"carried_label", "",
                     {"|RECORD=17|OwnerIndex=0|Style=2|Orientation=1|Location.X=100|Location.Y=300|Color=128"
                      "|FontID=1|Text=VCC|ObjectDefinitionId=DEF-BAR",
                      "|RECORD=4|OwnerIndex=1|Location.X=100|Location.Y=310|Text=X|FontID=1"}};
  testing::PageDrawing drawing;
  const auto drawn = testing::draw_page(written(sheet), drawing);
  EXPECT_FALSE(drawn.page.has_value());
  EXPECT_NE(drawn.refusal.find("unqualified_native_power_existing_children"), std::string::npos) << drawn.refusal;
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

// What a sheet symbol's own group and its children's groups hold, by the symbol's key.
struct SymbolDrawing {
  std::vector<paint_ir::DrawRoundedRectangle> boxes;  // in the symbol's own group
  std::size_t edges = 0;                              // draw_lines in its own group
  std::vector<double> widths;                         // each box stroke's transformed width
  std::vector<std::vector<std::string>> children;     // per child group, its figures' and texts' colours
};

std::map<std::string, SymbolDrawing> symbol_drawings(const paint_ir::PaintIrDocument& page) {
  std::map<std::string, SymbolDrawing> out;
  struct Open {
    SymbolDrawing* symbol = nullptr;
    bool own = false;  // the symbol's own group, not a child's
  };
  std::vector<Open> open;
  for (const auto& command : page.commands) {
    if (const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind)) {
      Open next = open.empty() ? Open{} : Open{open.back().symbol, false};
      if (group->source && group->source->record_kind == paint_ir::PaintRecordKind::SheetSymbol) {
        next = {&out[group->source->unique_id.value_or(group->source->source_key)], true};
      } else if (!open.empty() && open.back().own) {
        next.symbol->children.emplace_back();
      }
      open.push_back(next);
      continue;
    }
    if (std::holds_alternative<paint_ir::EndGroup>(command.kind)) {
      open.pop_back();
      continue;
    }
    if (open.empty() || open.back().symbol == nullptr) continue;
    SymbolDrawing& symbol = *open.back().symbol;
    if (open.back().own) {
      if (const auto* box = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind)) {
        symbol.boxes.push_back(*box);
        if (const auto* edge = std::get_if<paint_ir::StrokePaint>(&box->paint)) {
          symbol.widths.push_back(edge->stroke.transformed_width_mil);
        }
      }
      if (std::holds_alternative<paint_ir::DrawLines>(command.kind)) ++symbol.edges;
      continue;
    }
    std::vector<std::string>& child = symbol.children.back();
    if (const auto* polygons = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
      if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&polygons->paint)) {
        child.push_back(std::get<paint_ir::SolidBrush>(fill->brush).color);
      } else {
        child.push_back(std::get<paint_ir::StrokePaint>(polygons->paint).stroke.color);
      }
    } else if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) {
      child.push_back(text->text + " " + std::get<paint_ir::SolidBrush>(text->brush).color);
    }
  }
  return out;
}

bool filled(const paint_ir::DrawRoundedRectangle& box) { return std::holds_alternative<paint_ir::FillPaint>(box.paint); }

TEST(NativePaintersWrittenSheets, SheetSymbolsDrawTheirBodiesRepeatsMasksAndChildren) {
  testing::PageDrawing drawing;
  const auto drawn = testing::draw_page(written(sheet_named("sheet_symbols")), drawing);
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  const std::map<std::string, SymbolDrawing> symbols = symbol_drawings(*drawn.page);
  ASSERT_EQ(symbols.size(), 5u);

  // A plain solid symbol: one box filled, then stroked with the 1-unit pen; its four entries in
  // child order, then its name and file name, each in a group of its own.
  const SymbolDrawing& plain = symbols.at("SYMA");
  ASSERT_EQ(plain.boxes.size(), 2u);
  EXPECT_TRUE(filled(plain.boxes[0]));
  EXPECT_FALSE(filled(plain.boxes[1]));
  // The pens are the class widths of 1 and 3 units in single precision, a hair over 10 and 30 mil.
  ASSERT_EQ(plain.widths.size(), 1u);
  EXPECT_DOUBLE_EQ(plain.widths[0], 10.000000252621255);
  EXPECT_EQ(plain.edges, 0u);
  ASSERT_EQ(plain.children.size(), 6u);
  EXPECT_EQ(plain.children[0], (std::vector<std::string>{"#ffff80ff", "#800000ff", "IN #800000ff"}));
  EXPECT_EQ(plain.children[3].back(), "B #800000ff");
  EXPECT_EQ(plain.children[4], (std::vector<std::string>{"Child #000080ff"}));
  EXPECT_EQ(plain.children[5], (std::vector<std::string>{"child.SchDoc #000080ff"}));

  // Repeated and solid: three boxes, the copies behind first, the symbol's own box last.
  const SymbolDrawing& repeated = symbols.at("SYMR");
  ASSERT_EQ(repeated.boxes.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(filled(repeated.boxes[i]), i % 2 == 0) << i;
  ASSERT_EQ(repeated.widths.size(), 3u);
  for (const double width : repeated.widths) EXPECT_DOUBLE_EQ(width, 30.000000757863763);
  EXPECT_NEAR(repeated.boxes[0].rect_mil.at(0), 4040, 0.01);
  EXPECT_NEAR(repeated.boxes[2].rect_mil.at(0), 4020, 0.01);
  EXPECT_NEAR(repeated.boxes[5].rect_mil.at(0), 4000, 0.01);
  EXPECT_NEAR(repeated.boxes[5].rect_mil.at(3), 7000, 0.01);

  // Repeated without fill: one stroked box and the four visible edges of each of two copies.
  const SymbolDrawing& outline = symbols.at("SYMU");
  ASSERT_EQ(outline.boxes.size(), 1u);
  EXPECT_FALSE(filled(outline.boxes[0]));
  EXPECT_EQ(outline.widths, (std::vector<double>{0}));
  EXPECT_EQ(outline.edges, 8u);

  // Under a compile mask on a white sheet: body and entry in the dimmed sheet colour, the
  // entry's text dimmed once more.
  const SymbolDrawing& masked = symbols.at("SYMM");
  ASSERT_EQ(masked.boxes.size(), 2u);
  for (const auto& box : masked.boxes) {
    const std::string color = filled(box) ? std::get<paint_ir::SolidBrush>(std::get<paint_ir::FillPaint>(box.paint).brush).color
                                          : std::get<paint_ir::StrokePaint>(box.paint).stroke.color;
    EXPECT_EQ(color, "#bfbfbfff");
  }
  ASSERT_FALSE(masked.children.empty());
  EXPECT_EQ(masked.children[0], (std::vector<std::string>{"#bfbfbfff", "#bfbfbfff", "M #9f9f9fff"}));

  // A hidden name leaves no group; an entry bound to a harness type gets its tinted copy first,
  // then its shape in the colour of the harness reaching it, with the entry's area colour as the
  // border.
  const SymbolDrawing& harness = symbols.at("SYMH");
  ASSERT_EQ(harness.children.size(), 2u);
  ASSERT_EQ(harness.children[0].size(), 5u);
  EXPECT_EQ(harness.children[0][2], "#ff0000ff");
  EXPECT_EQ(harness.children[0][3], "#ffff80ff");
  EXPECT_EQ(harness.children[1], (std::vector<std::string>{"hidden.SchDoc #000080ff"}));
}

TEST(NativePaintersWrittenSheets, SheetSymbolsOfADeviceSheetAreRefusedInAnyLetterCase) {
  for (const char* type : {"Device Sheet", "device SHEET"}) {
    SCOPED_TRACE(type);
    const WrittenSheet sheet{"device_sheet", "",
                             {std::string("|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80"
                                          "|UniqueID=DEV|SymbolType=") + type,
                              "|RECORD=32|OwnerIndex=1|Text=Dev|FontID=1|Location.X=100|Location.Y=510",
                              "|RECORD=33|OwnerIndex=1|Text=dev.SchDoc|FontID=1|Location.X=100|Location.Y=410"}};
    testing::PageDrawing drawing;
    const auto drawn = testing::draw_page(written(sheet), drawing);
    EXPECT_FALSE(drawn.page.has_value());
    EXPECT_EQ(drawn.refusal, "UnsupportedAppearance { slot: 1, reason: \"unqualified_native_sheet_recycle_image\" }");
  }
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

// A part turned a quarter keeps its text frame's text upright, laid out in the frame's stored
// (tall, narrow) box, so its words wrap; a label of a mirrored, half-turned part is stored turned
// by 180 degrees and drawn upright in its stored box, as the prints show a part's own texts.
TEST(NativePaintersWrittenSheets, TurnedPartsKeepFrameTextsAndLabelsUpright) {
  testing::PageDrawing drawing;
  const auto drawn = testing::draw_page(written(sheet_named("two_part_component")), drawing);
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  std::vector<std::pair<std::string, double>> frame_lines;
  std::optional<double> label_rotation;
  for (const auto& command : drawn.page->commands) {
    const auto* text = std::get_if<paint_ir::DrawText>(&command.kind);
    if (text == nullptr) continue;
    if (text->text.starts_with("Part") || text->text == "2/2") {
      frame_lines.emplace_back(text->text, text->font.rotation_degree);
    }
    if (text->text == "Primary") label_rotation = text->font.rotation_degree;
  }
  // The upright part's frame fits its text on one line; the turned part's wraps it after the
  // blank, which stays with the first line.
  EXPECT_EQ(frame_lines, (std::vector<std::pair<std::string, double>>{{"Part 2/2", 0}, {"Part ", 0}, {"2/2", 0}}));
  ASSERT_TRUE(label_rotation.has_value());
  EXPECT_EQ(*label_rotation, 0);
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

// What one harness connector's group holds, and the groups of its entries and type in order.
struct HarnessDrawing {
  std::vector<std::size_t> figure_points;
  std::vector<std::string> figure_colors;  // each polygon's fill or stroke colour
  std::vector<paint_ir::NumberList> tips;  // the eighth point of each figure
  std::vector<double> arc_sweeps;
  std::vector<double> arc_widths;
  std::vector<std::string> border_colors;  // each arc and stem
  std::vector<std::string> entry_texts;
  std::vector<double> entry_rotations;
  std::vector<std::string> entry_colors;  // each entry dot's fill or outline, then its text
  std::size_t entry_dots = 0;
  std::vector<std::string> type_texts;
  std::vector<double> type_rotations;
  std::vector<paint_ir::NumberList> type_anchors;
  std::size_t type_groups = 0;
};

std::vector<HarnessDrawing> harness_drawings(const paint_ir::PaintIrDocument& page) {
  using paint_ir::PaintRecordKind;
  std::vector<HarnessDrawing> out;
  std::vector<std::optional<PaintRecordKind>> open;
  const auto inside = [&](PaintRecordKind kind) { return !open.empty() && open.back() == kind; };
  const auto solid = [](const paint_ir::Brush& brush) { return std::get<paint_ir::SolidBrush>(brush).color; };
  for (const auto& command : page.commands) {
    if (const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind)) {
      std::optional<PaintRecordKind> kind;
      if (group->source) kind = group->source->record_kind;
      if (kind == PaintRecordKind::HarnessConnector) out.emplace_back();
      if (kind == PaintRecordKind::HarnessType) ++out.back().type_groups;
      open.push_back(kind);
      continue;
    }
    if (std::holds_alternative<paint_ir::EndGroup>(command.kind)) {
      open.pop_back();
      continue;
    }
    if (inside(PaintRecordKind::HarnessConnector)) {
      HarnessDrawing& d = out.back();
      if (const auto* polygons = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
        d.figure_points.push_back(polygons->figures_mil.at(0).size());
        d.tips.push_back(polygons->figures_mil.at(0).at(7));
        if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&polygons->paint)) {
          d.figure_colors.push_back(solid(fill->brush));
        } else {
          d.figure_colors.push_back(std::get<paint_ir::StrokePaint>(polygons->paint).stroke.color);
        }
      } else if (const auto* arc = std::get_if<paint_ir::DrawArc>(&command.kind)) {
        d.arc_sweeps.push_back(arc->sweep_degree);
        d.arc_widths.push_back(arc->width_mil);
        d.border_colors.push_back(arc->stroke.color);
      } else if (const auto* line = std::get_if<paint_ir::DrawLines>(&command.kind)) {
        d.border_colors.push_back(line->stroke.color);
      }
    } else if (inside(PaintRecordKind::HarnessEntry)) {
      HarnessDrawing& d = out.back();
      if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) {
        d.entry_texts.push_back(text->text);
        d.entry_rotations.push_back(text->font.rotation_degree);
        d.entry_colors.push_back(solid(text->brush));
      } else if (const auto* dot = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind)) {
        ++d.entry_dots;
        if (const auto* fill = std::get_if<paint_ir::FillPaint>(&dot->paint)) {
          d.entry_colors.push_back(solid(fill->brush));
        } else {
          d.entry_colors.push_back(std::get<paint_ir::StrokePaint>(dot->paint).stroke.color);
        }
      }
    } else if (inside(PaintRecordKind::HarnessType)) {
      if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) {
        out.back().type_texts.push_back(text->text);
        out.back().type_rotations.push_back(text->font.rotation_degree);
        out.back().type_anchors.push_back(text->anchor_mil);
      }
    }
  }
  return out;
}

TEST(NativePaintersWrittenSheets, HarnessConnectorsDrawBodyBraceEntriesAndTypeOnEverySide) {
  testing::PageDrawing drawing;
  const auto drawn = testing::draw_page(written(sheet_named("harness_connectors")), drawing);
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  const auto connectors = harness_drawings(*drawn.page);
  ASSERT_EQ(connectors.size(), 5u);
  const std::vector<std::string> white_body{"#ffffff7d", "#ffffff7d"};
  EXPECT_EQ(connectors[0].figure_colors, white_body);
  EXPECT_EQ(connectors[4].figure_colors, (std::vector<std::string>{"#bfbfbf7d", "#bfbfbf7d"}));
  for (std::size_t i = 0; i < connectors.size(); ++i) {
    SCOPED_TRACE(i);
    const HarnessDrawing& d = connectors[i];
    EXPECT_EQ(d.figure_points, (std::vector<std::size_t>{15, 15}));
    EXPECT_EQ(d.arc_sweeps, (std::vector<double>(4, 90.0)));
    EXPECT_EQ(d.border_colors, (std::vector<std::string>(6, i == 4 ? "#bfbfbfff" : "#ff0000ff")));
    EXPECT_EQ(d.type_groups, 1u);
  }
  // The left tab 50 units below the top: a half-size of 10 units, so arcs 20 units (200 mil)
  // across and the tip 2.5 units inside the left edge, where the wire ends.
  ASSERT_EQ(connectors[0].arc_widths.size(), 4u);
  for (const double width : connectors[0].arc_widths) EXPECT_NEAR(width, 200.0, 1e-4);
  ASSERT_EQ(connectors[0].tips.size(), 2u);
  EXPECT_NEAR(connectors[0].tips[0][0], 1025.0, 1e-3);
  EXPECT_NEAR(connectors[0].tips[0][1], 6500.0, 1e-3);

  EXPECT_EQ(connectors[0].entry_texts, (std::vector<std::string>{"D0", "D1"}));
  EXPECT_EQ(connectors[0].entry_dots, 4u);
  EXPECT_EQ(connectors[0].entry_colors, (std::vector<std::string>(6, "#800000ff")));
  EXPECT_EQ(connectors[0].entry_rotations, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(connectors[1].entry_texts, (std::vector<std::string>{"E0"}));
  EXPECT_EQ(connectors[2].entry_texts, (std::vector<std::string>{"T0", "T1"}));
  EXPECT_EQ(connectors[2].entry_rotations, (std::vector<double>{90.0, 90.0}));
  EXPECT_EQ(connectors[3].entry_rotations, (std::vector<double>{90.0}));
  EXPECT_EQ(connectors[4].entry_colors, (std::vector<std::string>(3, "#9f9f9fff")));

  EXPECT_EQ(connectors[0].type_texts, (std::vector<std::string>{"Left"}));
  EXPECT_EQ(connectors[2].type_texts, (std::vector<std::string>{"Top"}));
  EXPECT_EQ(connectors[2].type_rotations, (std::vector<double>{90.0}));
  EXPECT_TRUE(connectors[3].type_texts.empty());  // hidden, its group kept
}

// A type label is laid out as on a page of its connector alone, whatever the labels drawn before
// it laid out (turned ones, other fonts), and a FontID past the font table is refused as alone.
TEST(NativePaintersWrittenSheets, HarnessTypeLabelsSitAsOnAPageOfTheirOwn) {
  struct Label {
    const char* text;
    const char* fields;
  };
  const std::vector<Label> labels{{"Turned", "|FontID=2|Orientation=1"},
                                  {"Plain", "|FontID=1"},
                                  {"Down", "|FontID=1|Orientation=3"},
                                  {"Upside", "|FontID=2|Orientation=2"},
                                  {"Again", "|FontID=2|Orientation=1"}};
  const auto connector = [](std::size_t i, std::size_t owner, const Label& label) {
    const std::string x = std::to_string(100 + 180 * i);
    return std::vector<std::string>{
        "|RECORD=215|OwnerIndex=0|Location.X=" + x + "|Location.Y=600|XSize=80|YSize=100|HarnessConnectorSide=0"
        "|PrimaryConnectionPosition=50|LineWidth=1|Color=255|AreaColor=16777215",
        "|RECORD=217|OwnerIndex=" + std::to_string(owner) + "|Text=" + label.text + "|Location.X=" + x +
            "|Location.Y=610|Color=8388608" + label.fields};
  };
  // Two fonts: the first the system font's own key, the second one of its own.
  const auto page_of = [](std::vector<std::string> records) {
    records.insert(records.begin(), "|RECORD=31|FontIdCount=2|Size1=10|FontName1=Times New Roman|Size2=12"
                                    "|FontName2=Arial|Bold2=T|BorderOn=T|AreaColor=16777215|Color=0");
    const auto read = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
    const std::string bytes = norvex::testing::value_or_fail(sch::schdoc::build_schdoc_bytes(read));
    return norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(bytes));
  };
  std::vector<std::string> all;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::string& record : connector(i, 1 + 2 * i, labels[i])) all.push_back(std::move(record));
  }
  const auto together = testing::draw_page(page_of(all), {});
  ASSERT_TRUE(together.page.has_value()) << together.refusal;
  const auto drawn = harness_drawings(*together.page);
  ASSERT_EQ(drawn.size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i].text);
    const auto alone = testing::draw_page(page_of(connector(i, 1, labels[i])), {});
    ASSERT_TRUE(alone.page.has_value()) << alone.refusal;
    const auto own = harness_drawings(*alone.page);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(drawn[i].type_texts, (std::vector<std::string>{labels[i].text}));
    EXPECT_EQ(drawn[i].type_rotations, own[0].type_rotations);
    EXPECT_EQ(drawn[i].type_anchors, own[0].type_anchors);
  }
  // Past the table FontID 4 names no font; after a turned label it must not take the identity
  // that label registered.
  std::vector<std::string> past = connector(0, 1, labels[0]);
  for (std::string& record : connector(1, 3, {"Past", "|FontID=4"})) past.push_back(std::move(record));
  EXPECT_EQ(testing::draw_page(page_of(past), {}).refusal,
            "UnsupportedAppearance { slot: 4, reason: \"unqualified_system_font_normalization_context\" }");
}

// The conditions a connector cannot be drawn under, each named with the slot it stops at.
TEST(NativePaintersWrittenSheets, HarnessConnectorsRefuseWhatTheyCannotDraw) {
  const std::string connector =
      "|RECORD=215|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=80|YSize=100|HarnessConnectorSide=0"
      "|PrimaryConnectionPosition=50|Color=255|AreaColor=16777215";
  const std::string type = "|RECORD=217|OwnerIndex=1|Text=T|FontID=1|Location.X=100|Location.Y=510";
  const auto entry = [](const std::string& more, const char* name = "A") {
    return "|RECORD=216|OwnerIndex=1|Name=" + std::string(name) + "|DistanceFromTop=2|TextColor=128|TextFontID=1" +
           more;
  };
  struct Case {
    const char* name;
    std::vector<std::string> records;
    const char* refusal;
  };
  const Case cases[] = {
      {"negated entry", {connector, entry("", "A\\"), type},
       "UnsupportedAppearance { slot: 2, reason: \"unimplemented_harness_entry_negation\" }"},
      {"bus prefix", {connector, entry("|TextStyle=Prefix"), type},
       "UnsupportedAppearance { slot: 2, reason: \"unimplemented_native_harness_entry_bus_prefix\" }"},
      {"formula type", {connector, entry(""), "|RECORD=217|OwnerIndex=1|Text==Type|FontID=1|IsHidden=T"},
       "UnsupportedAppearance { slot: 3, reason: \"unqualified_native_harness_type_formula\" }"},
      {"no type", {connector, entry("")},
       "UnsupportedAppearance { slot: 1, reason: \"unimplemented_native_factory_harness_type_field\" }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PageDrawing drawing;
    const auto drawn = testing::draw_page(written(WrittenSheet{c.name, "", c.records, {}}), drawing);
    EXPECT_EQ(drawn.refusal, c.refusal);
  }
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

// A two-part component showing its second part (slot 1), a one-part component (slot 6) and one
// without a UniqueID (slot 9), each with its designator and comment.
WrittenSheet placed_designator_sheet() {
  return {"placed_designators",
          "",
          {"|RECORD=1|OwnerIndex=0|PartCount=3|DisplayModeCount=1|CurrentPartId=2|LibReference=U|UniqueID=CMPA"
           "|Location.X=100|Location.Y=300|Color=128|AreaColor=11599871",
           "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|OwnerPartId=-1|Location.X=100|Location.Y=420|FontID=1"
           "|Color=8388608",
           "|RECORD=41|OwnerIndex=1|Name=Comment|Text=Dual|OwnerPartId=-1|Location.X=100|Location.Y=280|FontID=1",
           "|RECORD=14|OwnerIndex=1|OwnerPartId=1|IsSolid=T|Location.X=100|Location.Y=300|Corner.X=200"
           "|Corner.Y=400|Color=128|AreaColor=11599871",
           "|RECORD=14|OwnerIndex=1|OwnerPartId=2|IsSolid=T|Location.X=100|Location.Y=300|Corner.X=250"
           "|Corner.Y=400|Color=128|AreaColor=11599871",
           "|RECORD=1|OwnerIndex=0|PartCount=2|DisplayModeCount=1|CurrentPartId=1|LibReference=R|UniqueID=CMPB"
           "|Location.X=400|Location.Y=300|Color=128|AreaColor=11599871",
           "|RECORD=34|OwnerIndex=6|Name=Designator|Text=R1|OwnerPartId=-1|Location.X=400|Location.Y=420|FontID=1"
           "|Color=8388608",
           "|RECORD=41|OwnerIndex=6|Name=Comment|Text=10k|OwnerPartId=-1|Location.X=400|Location.Y=280|FontID=1",
           "|RECORD=1|OwnerIndex=0|PartCount=2|DisplayModeCount=1|CurrentPartId=1|LibReference=C"
           "|Location.X=700|Location.Y=300|Color=128|AreaColor=11599871",
           "|RECORD=34|OwnerIndex=9|Name=Designator|Text=C1|OwnerPartId=-1|Location.X=700|Location.Y=420|FontID=1"
           "|Color=8388608",
           "|RECORD=41|OwnerIndex=9|Name=Comment|Text=1u|OwnerPartId=-1|Location.X=700|Location.Y=280|FontID=1"}};
}

// The texts drawn in designator groups, in drawing order.
std::vector<std::string> designator_texts(const paint_ir::PaintIrDocument& page) {
  std::vector<std::string> out;
  std::vector<bool> open;
  for (const auto& command : page.commands) {
    if (const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind)) {
      open.push_back(group->source && group->source->record_kind == paint_ir::PaintRecordKind::Designator);
    } else if (std::holds_alternative<paint_ir::EndGroup>(command.kind)) {
      open.pop_back();
    } else if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind); text && !open.empty() && open.back()) {
      out.push_back(text->text);
    }
  }
  return out;
}

// The page's overrides replace a component's stored designator, found by the component's
// UniqueID; a part shown under it keeps its letters. A component the lookup has no text for, or
// an empty one, keeps its stored designator. Otherwise the page is the same as without them.
TEST(NativePaintersWrittenSheets, PlacedDesignatorsReplaceTheStoredOnesByUniqueId) {
  const auto source = written(placed_designator_sheet());
  testing::PageDrawing plain;
  const auto stored = testing::draw_page(source, plain);
  ASSERT_TRUE(stored.page.has_value()) << stored.refusal;
  EXPECT_EQ(designator_texts(*stored.page), (std::vector<std::string>{"U1B", "R1", "C1"}));

  const std::map<std::string, std::string, std::less<>> overrides{{"CMPA", "U7"}, {"CMPB", "R42"}};
  testing::PageDrawing placed;
  placed.component_render_overrides = [&overrides](std::string_view handle) -> std::optional<std::string_view> {
    const auto found = overrides.find(handle);
    if (found == overrides.end()) return std::nullopt;
    return std::string_view(found->second);
  };
  const auto drawn = testing::draw_page(source, placed);
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  EXPECT_EQ(designator_texts(*drawn.page), (std::vector<std::string>{"U7B", "R42", "C1"}));
  EXPECT_EQ(testing::draw_page_and_look(source, placed, "written_placed_designators"), "");

  testing::PageDrawing empty = placed;
  empty.component_render_overrides = [](std::string_view) -> std::optional<std::string_view> { return ""; };
  const auto unchanged = testing::draw_page(source, empty);
  ASSERT_TRUE(unchanged.page.has_value()) << unchanged.refusal;
  EXPECT_EQ(*unchanged.page, *stored.page);
}

}  // namespace
}  // namespace norvex::schematic
