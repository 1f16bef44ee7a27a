// Sheets written by our own SchDoc writer, drawn whole through the page driver: the sheet's frame
// (border, inner border line and reference zones) and the junction dots, as the suite prints them.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "schematic/page_drawing_test_support.hpp"
#include "schematic/page/source_document_import/written_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using source_document_import::testing::written;

paint_ir::PaintIrDocument drawn(const std::string& sheet_fields, const std::vector<std::string>& records) {
  const auto page = testing::draw_page(written(sheet_fields, records), {});
  EXPECT_TRUE(page.page.has_value()) << page.refusal;
  return page.page.value_or(paint_ir::PaintIrDocument{});
}

struct Frame {
  std::vector<std::array<double, 4>> borders;  // the stroked rectangles, in mil
  std::map<std::string, int> labels;           // the texts drawn, by how often
};

Frame frame_of(const paint_ir::PaintIrDocument& page) {
  Frame out;
  for (const auto& command : page.commands) {
    if (const auto* rect = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind)) {
      if (std::holds_alternative<paint_ir::StrokePaint>(rect->paint)) {
        out.borders.push_back({rect->rect_mil[0], rect->rect_mil[1], rect->rect_mil[2], rect->rect_mil[3]});
      }
    } else if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) {
      ++out.labels[text->text];
    }
  }
  return out;
}

// A sheet read without the ReferenceZonesOn key shows its zones, as the suite prints such sheets
// (the files of the suite leave the key out); a key that holds anything but "T" hides them. The
// border and the inner border line are drawn when BorderOn is set, the zones whatever it says.
// Columns are numbered along the top and bottom, rows lettered down both sides, as many as the
// sheet size gives (a portrait sheet turns the counts).
TEST(WrittenSheetFrames, BorderInnerLineAndZonesAsTheSheetAsks) {
  struct Case {
    const char* name;
    std::string fields;
    std::size_t borders;
    int columns;
    int rows;
    std::array<double, 4> inner;  // mil; the last border drawn
  };
  const std::vector<Case> cases = {
      {"letter without a zone key", "|BorderOn=T|SheetStyle=10", 2, 4, 4, {200, 200, 10800, 8300}},
      {"A3 without a zone key", "|BorderOn=T|SheetStyle=1", 2, 8, 4, {200, 200, 15300, 10900}},
      {"tabloid portrait", "|BorderOn=T|SheetStyle=12|WorkspaceOrientation=1", 2, 4, 6, {200, 200, 10800, 16800}},
      {"A4 zones stored on", "|BorderOn=T|ReferenceZonesOn=T", 2, 4, 4, {200, 200, 11300, 7400}},
      {"A4 zones stored off", "|BorderOn=T|ReferenceZonesOn=F", 2, 0, 0, {0, 0, 11500, 7600}},
      {"letter without a border", "|SheetStyle=10", 0, 4, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame frame = frame_of(drawn(c.fields, {}));
    ASSERT_EQ(frame.borders.size(), c.borders);
    if (c.borders > 0) {
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(frame.borders.back()[i], c.inner[i], 1e-2) << i;
    }
    for (int column = 1; column <= 9; ++column) {
      EXPECT_EQ(frame.labels.count(std::to_string(column)) ? frame.labels.at(std::to_string(column)) : 0,
                column <= c.columns ? 2 : 0)
          << column;
    }
    for (char row = 'A'; row <= 'G'; ++row) {
      const std::string letter(1, row);
      EXPECT_EQ(frame.labels.count(letter) ? frame.labels.at(letter) : 0, row - 'A' < c.rows ? 2 : 0) << letter;
    }
  }
}

struct Dot {
  double x, y, width;
  std::string color;
  auto operator<=>(const Dot&) const = default;
};

// The filled circles drawn, one entry for each place and look.
std::set<Dot> dots_of(const paint_ir::PaintIrDocument& page) {
  std::set<Dot> out;
  for (const auto& command : page.commands) {
    const auto* rect = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind);
    if (rect == nullptr || rect->radius_x_mil <= 0) continue;
    const auto* fill = std::get_if<paint_ir::FillPaint>(&rect->paint);
    if (fill == nullptr) continue;
    const auto* solid = std::get_if<paint_ir::SolidBrush>(&fill->brush);
    out.insert({std::round((rect->rect_mil[0] + rect->rect_mil[2]) / 2), std::round((rect->rect_mil[1] + rect->rect_mil[3]) / 2),
                std::round(rect->rect_mil[2] - rect->rect_mil[0]), solid != nullptr ? solid->color : ""});
  }
  return out;
}

// A pin whose end meets a wire's first vertex, the wire turning a corner and ending in the open,
// and a second wire starting inside the first one's piece (a T), where the file stores the
// junction as the suite does (unlocked, in its own colour). The T alone gets a dot, filled navy
// and 40 mil across, as the suite prints it; the pin contact, the corner and the open end get
// none.
TEST(WrittenSheetFrames, AJunctionDotAtTheTeeAndNoneElsewhere) {
  const std::vector<std::string> records = {
      "|RECORD=1|OwnerIndex=0|Location.X=100|Location.Y=100|CurrentPartId=1|DisplayModeCount=1|PartCount=2"
      "|LibReference=U|UniqueID=U1",
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=100|Location.Y=100|PinLength=10|Name=A|UniqueID=PA",
      "|RECORD=27|OwnerIndex=0|LocationCount=3|X1=110|Y1=100|X2=300|Y2=100|X3=300|Y3=300|Color=8388608"
      "|LineWidth=1|UniqueID=W1",
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=200|Y1=100|X2=200|Y2=50|Color=8388608|LineWidth=1|UniqueID=W2",
      "|RECORD=29|OwnerIndex=0|Location.X=200|Location.Y=100|Color=128",
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|IsHidden=T",
      "|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T",
  };
  const auto page = drawn("|BorderOn=T", records);
  EXPECT_EQ(dots_of(page), (std::set<Dot>{{2000, 1000, 40, "#000080ff"}}));
  // Without the second wire nothing meets three ways, and no dot is drawn at all.
  std::vector<std::string> without_tee = records;
  without_tee.erase(without_tee.begin() + 3, without_tee.begin() + 5);
  EXPECT_TRUE(dots_of(drawn("|BorderOn=T", without_tee)).empty());
}

}  // namespace
}  // namespace norvex::schematic
