// Notes on sheets written by our own SchDoc writer, drawn whole through the page driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "schematic/page_drawing_test_support.hpp"
#include "schematic/page/source_document_import/written_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using source_document_import::testing::written;

struct Filled {
  std::array<double, 4> box;  // mil, to the nearest: left, bottom, right, top of the figure
  std::string fill;
  std::string outline;  // the stroke drawn over the same figure
};

std::string brush_color(const paint_ir::Brush& brush) {
  const auto* solid = std::get_if<paint_ir::SolidBrush>(&brush);
  return solid != nullptr ? solid->color : "";
}

// Every filled polygon of the page with the stroke that follows it over the same figure.
std::vector<Filled> filled_polygons(const paint_ir::PaintIrDocument& page) {
  std::vector<Filled> out;
  const paint_ir::DrawPolygons* open = nullptr;
  for (const auto& command : page.commands) {
    const auto* polygons = std::get_if<paint_ir::DrawPolygons>(&command.kind);
    if (polygons == nullptr || polygons->figures_mil.size() != 1) continue;
    if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&polygons->paint)) {
      open = polygons;
      std::array<double, 4> box = {1e18, 1e18, -1e18, -1e18};
      for (const auto& point : polygons->figures_mil[0]) {
        box = {std::min(box[0], point[0]), std::min(box[1], point[1]), std::max(box[2], point[0]),
               std::max(box[3], point[1])};
      }
      for (double& edge : box) edge = std::round(edge);
      out.push_back({box, brush_color(fill->brush), ""});
    } else if (open != nullptr && polygons->figures_mil == open->figures_mil) {
      out.back().outline = std::get<paint_ir::StrokePaint>(polygons->paint).stroke.color;
      open = nullptr;
    }
  }
  return out;
}

// Notes stored as the suite stores them (no Color of their own, a pale yellow area), one open and
// one collapsed. The small triangle at the top left corner is filled red on either, as the suite
// prints it, and outlined in the note's colour lifted a fifth towards white; the body keeps the
// note's own area colour.
TEST(WrittenNotes, TheCollapseMarkerIsFilledRed) {
  const auto page = testing::draw_page(
      written("", {"|RECORD=209|OwnerIndex=0|Location.X=100|Location.Y=300|Corner.X=400|Corner.Y=500|Text=Open note"
                   "|Author=Ann|FontID=1|AreaColor=9895935|IsSolid=T|ShowBorder=T|Alignment=1|WordWrap=T"
                   "|ClipToRect=T|TextMargin=5",
                   "|RECORD=209|OwnerIndex=0|Location.X=600|Location.Y=300|Corner.X=900|Corner.Y=500|Text=Shut"
                   "|Author=Bo|FontID=1|AreaColor=9895935|IsSolid=T|Collapsed=T|TextMargin=5"}),
      {});
  ASSERT_TRUE(page.page.has_value()) << page.refusal;
  const std::vector<Filled> polygons = filled_polygons(*page.page);
  struct Case {
    const char* name;
    std::array<double, 4> marker;  // mil
    double body_left;
  };
  for (const Case& c : {Case{"open", {1010, 4950, 1050, 4980}, 1000}, Case{"collapsed", {6010, 4960, 6050, 4990}, 6000}}) {
    SCOPED_TRACE(c.name);
    const Filled* marker = nullptr;
    const Filled* body = nullptr;
    for (const Filled& p : polygons) {
      if (p.box == c.marker) marker = &p;
      if (p.box[0] == c.body_left && p.box[3] == 5000 && body == nullptr) body = &p;
    }
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->fill, "#ff0000ff");
    EXPECT_EQ(marker->outline, "#333333ff");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->fill, "#ffff96ff");
  }
}

}  // namespace
}  // namespace norvex::schematic
