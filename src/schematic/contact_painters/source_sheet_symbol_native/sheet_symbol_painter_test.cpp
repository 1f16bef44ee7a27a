#include "schematic/contact_painters/source_sheet_symbol_native/sheet_symbol_painter.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic {
namespace {

// Widths past the largest class draw with its pen; a negative one draws as the thinnest.
TEST(SheetSymbolPainter, BodyPenWidthsByLineWidth) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {{-1, 0}, {0, 0}, {1, 100000}, {2, 300000}, {3, 500000}, {7, 500000}};
  for (const auto& [line_width, pen] : cases) EXPECT_EQ(sheet_symbol_pen_width(line_width), pen) << line_width;
}

}  // namespace
}  // namespace norvex::schematic
