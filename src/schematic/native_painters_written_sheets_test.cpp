// Sheets written by our own SchDoc writer, one per record family the painters draw, drawn whole
// through the page driver with the real painter table: each must draw, pass the document checks,
// come out the same twice and be screenshotted (written_NAME.svg and .png in the working folder)
// for a person to look at. A family whose painter is still missing is listed with the refusal it
// meets, so the list shrinks as painters land.

#include <gtest/gtest.h>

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

// Harness connectors have no painter yet: their page stops at the first one.
constexpr const char* kNoPainter = "UnsupportedAppearance { slot: 1, reason: \"unimplemented_source_family\" }";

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
      {"harness_connectors", "",
       {"|RECORD=215|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=80|YSize=100|Side=0|UniqueID=HCA",
        "|RECORD=216|OwnerIndex=1|Name=A|DistanceFromTop=2|UniqueID=HEA"},
       {},
       kNoPainter},
      {"zones_and_grid", "|ReferenceZonesOn=T|VisibleGridOn=T|VisibleGridSize=10|CustomX=1200|CustomY=800"
                         "|UseCustomSheet=T|CustomXZones=6|CustomYZones=4|CustomMarginWidth=20",
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=100|Y1=200|X2=700|Y2=200|Color=8388608|LineWidth=1"}},
  };
  return all;
}

TEST(NativePaintersWrittenSheets, EveryFamilyDrawsValidatesTheSameTwiceAndIsLookedAt) {
  for (const WrittenSheet& sheet : sheets()) {
    SCOPED_TRACE(sheet.name);
    const auto source = written(sheet);
    testing::PageDrawing drawing;
    drawing.show_visible_grid = true;
    const std::string problem = testing::draw_page_and_look(source, drawing, std::string("written_") + sheet.name);
    EXPECT_EQ(problem, sheet.refused);
  }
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

// The outline figures and texts each port's group holds, by the port's slot.
struct PortDrawing {
  std::vector<std::size_t> figure_points;
  std::vector<std::string> colors;  // each figure's fill or stroke colour
  std::vector<std::string> texts;
  std::vector<std::string> text_colors;
  std::size_t bars = 0;
};

TEST(NativePaintersWrittenSheets, PortsTakeTheirArrowsFromTheirConnectionsAndDimUnderMasks) {
  testing::PageDrawing drawing;
  const auto drawn = testing::draw_page(written(sheet_named("ports")), drawing);
  ASSERT_TRUE(drawn.page.has_value()) << drawn.refusal;
  // Ports in drawing order, each with what its group (and the groups inside it) holds.
  std::vector<std::pair<std::string, PortDrawing>> ports;
  std::vector<std::optional<std::size_t>> open;  // the port of each open group
  for (const auto& command : drawn.page->commands) {
    if (const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind)) {
      std::optional<std::size_t> port = open.empty() ? std::nullopt : open.back();
      if (group->source && group->source->record_kind == paint_ir::PaintRecordKind::Port) {
        ports.emplace_back(group->source->source_key, PortDrawing{});
        port = ports.size() - 1;
      }
      open.push_back(port);
      continue;
    }
    if (std::holds_alternative<paint_ir::EndGroup>(command.kind)) {
      open.pop_back();
      continue;
    }
    if (open.empty() || !open.back()) continue;
    PortDrawing& port = ports[*open.back()].second;
    if (const auto* polygons = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
      port.figure_points.push_back(polygons->figures_mil.at(0).size());
      if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&polygons->paint)) {
        port.colors.push_back(std::get<paint_ir::SolidBrush>(fill->brush).color);
      } else {
        port.colors.push_back(std::get<paint_ir::StrokePaint>(polygons->paint).stroke.color);
      }
    } else if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) {
      port.texts.push_back(text->text);
      port.text_colors.push_back(std::get<paint_ir::SolidBrush>(text->brush).color);
    } else if (std::holds_alternative<paint_ir::DrawLines>(command.kind)) {
      ++port.bars;
    }
  }
  ASSERT_EQ(ports.size(), 5u);
  std::vector<PortDrawing> in_order;
  for (auto& [key, port] : ports) in_order.push_back(port);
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
// by 180 degrees and drawn so. Both are the drawing the sheet asks for, not a placement fault.
TEST(NativePaintersWrittenSheets, TurnedPartsKeepFrameTextsUprightAndLabelsTurned) {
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
  EXPECT_EQ(*label_rotation, 180);
}

}  // namespace
}  // namespace norvex::schematic
