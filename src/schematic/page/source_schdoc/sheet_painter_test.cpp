/*
 * Pins the sheet's texts, lines, grid and workspace to exact values: first the plain date and path
 * functions, then painting through a fixture whose sink collects the commands. The SheetPainting
 * tests edit the sheet record or the options and call paint(), which rebuilds the page, works out
 * the zone counts and runs paint_sheet. The zone and grid painters are replaced by recorders that
 * write to `log` and `grid` and add nothing to the sink; the other marks are read from the sink's
 * commands. Neither the sink nor the recorders are emptied by paint(), so a test that paints
 * repeatedly clears what it reads.
 */
#include "schematic/page/source_schdoc/sheet_painter.hpp"

#include <gtest/gtest.h>

#include "schematic/source/source_view/source_view_test_support.hpp"
#include "sch/primitives/sheet_header_record.hpp"

namespace norvex::schematic {
namespace {

using testing::refusal_reason;

TEST(TitleTexts, DateParseAndForm) {
  EXPECT_EQ(parse_current_date("01/02/2024"), (CalendarDate{2024, 1, 2}));
  EXPECT_EQ(parse_current_date("2/29/2024"), (CalendarDate{2024, 2, 29}));
  // 2/29/2023 fails where 2/29/2024 passes, since only 2024 is a leap year. 001 stands for a real
  // month but has a digit too many, and 24 is not a four-digit year.
  for (const char* bad : {"2024-01-02", "13/01/2024", "02/30/2024", "01/02/2024x", "2/29/2023", "1/2/24", "", "0/1/2024",
                          "001/02/2024"}) {
    EXPECT_FALSE(parse_current_date(bad)) << bad;
  }
  EXPECT_EQ(title_date_text(*parse_current_date("3/7/2024")), "3/07/2024");
  EXPECT_EQ(title_date_text(*parse_current_date("12/25/2023")), "12/25/2023");
  // Built by hand, since the parser would refuse a three-digit year; the text pads it to four
  // digits.
  EXPECT_EQ(title_date_text(CalendarDate{987, 1, 1}), "1/01/0987");
}

TEST(TitleTexts, LongFilePathsKeepTheirEnds) {
  // The 51 units are over the length at which shortening starts: what lies between the second and
  // the last backslash gives way to two dots.
  EXPECT_EQ(title_file_text("C:\\Users\\me\\projects\\board\\schematics\\sheet1.SchDoc"), "C:\\Users\\..\\sheet1.SchDoc");
  const std::string short_path = "C:\\a\\" + std::string(34, 'x');  // 39 units
  EXPECT_EQ(title_file_text(short_path), short_path);
  // 40 units whose backslashes are the 3rd, 9th and 30th characters.
  std::string forty = "ab\\defgh\\" + std::string(20, 'y') + "\\" + std::string(10, 'z');
  ASSERT_EQ(forty.size(), 40U);
  const std::string shown = title_file_text(forty);
  // 9 units up to the second backslash, 3 for the dots and their backslash and 10 for the name
  // make 22.
  EXPECT_EQ(shown, "ab\\defgh\\..\\" + std::string(10, 'z'));
  EXPECT_EQ(shown.size(), 22U);
  // 45 units are long enough to shorten, but with two backslashes there is no folder between the
  // first one and the file name to leave out. The 50 letters below have no backslash at all.
  const std::string two = "C:\\" + std::string(30, 'q') + "\\file.SchDoc";
  EXPECT_EQ(title_file_text(two), two);
  EXPECT_EQ(title_file_text(std::string(50, 'n')), std::string(50, 'n'));
}

class SheetPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet().system_font.value = 1;
    // The low byte is red: 0x000080 comes out as #800000ff in the border's stroke.
    sheet().color.value = 0x000080;
    sheet().area_color.value = 0xFFFFFF;
    sheet().border_on.value = true;
    sheet().title_block_on.value = true;
    sheet().reference_zones_off.value = false;
    // Only this recorder notes the reversal; the one for the letters leaves its context unread, so
    // a test has to look for "reversed" in a "numbers" entry.
    painters.horizontal_zones = [this](Slot, std::int32_t count, const SheetGeometry&, const ZonePaintContext& context,
                                       const SourceView&, FontRegistry&, PaintSink&) -> SourceRenderResult<void> {
      log.push_back("numbers " + std::to_string(count) + (context.reversed ? " reversed" : ""));
      return {};
    };
    painters.vertical_zones = [this](Slot, std::int32_t count, const SheetGeometry&, const ZonePaintContext&,
                                     const SourceView&, FontRegistry&, PaintSink&) -> SourceRenderResult<void> {
      log.push_back("letters " + std::to_string(count));
      return {};
    };
    painters.grid_lines = [this](Slot, const GridSpecification& spec, const paint_ir::Stroke& stroke, const PaintCost&,
                                 double, double, PaintSink&) -> SourceRenderResult<void> {
      grid.push_back({spec, stroke});
      return {};
    };
    // This group is command 0, which is why the tests find the paper at index 1 and the title
    // block's first line at index 5.
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  }
  // Gives the record itself, so tests edit it in place. The tests that call workspace_background
  // directly do the rebuild() that paint() otherwise does.
  sch::SheetRecord& sheet() { return *page->owned[0]->get_if<sch::SchRecordVariant::Sheet>(); }
  SourceRenderResult<void> paint() {
    page->rebuild();
    const SheetGeometry geometry = *sheet_zone_counts(sheet());
    return paint_sheet(nullptr, options, geometry, page->view, fonts, sink, painters,
                       [] { return CalendarDate{2024, 3, 7}; });
  }
  // Commands of other kinds, such as group beginnings and ends, leave no entry, so positions in
  // this list are not positions in the sink.
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& command : sink.commands()) {
      if (std::holds_alternative<paint_ir::DrawRoundedRectangle>(command.kind)) {
        const auto& rect = std::get<paint_ir::DrawRoundedRectangle>(command.kind);
        out.push_back(std::holds_alternative<paint_ir::FillPaint>(rect.paint) ? "fill" : "border");
      } else if (std::holds_alternative<paint_ir::DrawLines>(command.kind)) {
        out.push_back("line");
      } else if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind)) {
        out.push_back("text " + text->text);
      }
    }
    return out;
  }

  std::unique_ptr<testing::TestPage> page = testing::TestPage::make({});
  // Has to stay declared before `fonts`: members are initialised in the order of their
  // declaration, and the registry is made from this table.
  sch::FontTable font_table;
  FontRegistry fonts = FontRegistry::with_native_frame(font_table);
  PaintSink sink = testing::test_sink();
  NativeItemPainters painters = default_item_painters();
  SchDocPaintOptions options;
  std::vector<std::string> log;
  std::vector<std::pair<GridSpecification, paint_ir::Stroke>> grid;
};

TEST_F(SheetPainting, StandardA4InDrawingOrder) {
  options.document_path = "C:\\Users\\me\\projects\\board\\schematics\\sheet1.SchDoc";
  ASSERT_TRUE(paint());
  // The first pair is the paper and its border, the second the inner area; the eight lines after
  // them belong to the title block.
  std::vector<std::string> expected = {"fill", "border", "fill", "border"};
  for (int i = 0; i < 8; ++i) expected.push_back("line");
  // The date is the fixed one handed over by paint(), as the options carry none, and the file text
  // is the shortened path.
  for (const char* text : {"Title", "Number", "Revision", "Size", "A4", "Date:", "3/07/2024", "Sheet   of", "File:",
                           "C:\\Users\\..\\sheet1.SchDoc", "Drawn By:"}) {
    expected.push_back(std::string("text ") + text);
  }
  EXPECT_EQ(kinds(), expected);
  EXPECT_EQ(log, (std::vector<std::string>{"numbers 4", "letters 4"}));
  // The paper is the sheet rectangle in mil, its border a hairline of the sheet colour.
  const auto& paper = std::get<paint_ir::DrawRoundedRectangle>(sink.commands()[1].kind);
  EXPECT_NEAR(paper.rect_mil[2], 11500, 1e-3);
  EXPECT_NEAR(paper.rect_mil[3], 7600, 1e-3);
  const auto& border = std::get<paint_ir::StrokePaint>(std::get<paint_ir::DrawRoundedRectangle>(sink.commands()[2].kind).paint);
  EXPECT_EQ(border.stroke.color, "#800000ff");
  EXPECT_EQ(border.stroke.transformed_width_mil, 0);
  EXPECT_EQ(border.stroke.realized_width_mil, 1 / NativeShapeFrame::standard().divisor);
  // The title block's first line runs along its top, 350 units left of the inner corner.
  const auto& first_line = std::get<paint_ir::DrawLines>(sink.commands()[5].kind);
  // The inner area ends 200 mil inside the 11,500 mil sheet, at 11,300. A unit is 10 mil, so 350
  // units left of it is x = 7,800; the block stands 800 mil high on the lower inner edge, which
  // puts the line at y = 1,000.
  EXPECT_NEAR(first_line.points_mil[0][0], 11300 - 3500, 1e-2);
  EXPECT_NEAR(first_line.points_mil[0][1], 200 + 800, 1e-2);
}

TEST_F(SheetPainting, WithoutZonesBorderOrTitle) {
  sheet().reference_zones_off.value = true;
  sheet().border_on.value = false;
  sheet().title_block_on.value = false;
  // The reversed style has no effect while the zones are off: the log stays empty.
  sheet().reference_zone_style.value = 1;
  ASSERT_TRUE(paint());
  EXPECT_EQ(kinds(), (std::vector<std::string>{"fill", "fill"}));  // the inner rectangle is the sheet
  EXPECT_TRUE(log.empty());
}

TEST_F(SheetPainting, ReversedZonesAndAnsiBlock) {
  sheet().reference_zone_style.value = 1;
  sheet().document_border_style.value = 1;
  options.current_date = "not a date";  // the ANSI block never reads it
  ASSERT_TRUE(paint());
  EXPECT_EQ(log.front(), "numbers 4 reversed");
  const auto k = kinds();
  EXPECT_EQ(std::count(k.begin(), k.end(), "line"), 13);
  EXPECT_EQ(k.back(), "text A4");
  const auto& corner = std::get<paint_ir::DrawLines>(sink.commands()[5].kind);
  // The ANSI block is larger than the standard one: its first line runs from x = 11,300 to 5,050,
  // at y = 1,950.
  EXPECT_NEAR(corner.points_mil[0][0], 11300, 1e-2);
  EXPECT_NEAR(corner.points_mil[1][0], 11300 - 6250, 1e-2);
  EXPECT_NEAR(corner.points_mil[0][1], 200 + 1750, 1e-2);
}

TEST_F(SheetPainting, StandardBlockRefusesABadDate) {
  options.current_date = "2024-03-07";
  // paint_sheet checks the date itself when the standard block prints it; check_page_inputs is not
  // called in this fixture.
  EXPECT_EQ(refusal_reason(paint().error()), "current_date must use M/D/YYYY format");
}

TEST_F(SheetPainting, GridLevels) {
  sheet().title_block_on.value = false;
  sheet().visible_grid_on.value = true;
  options.show_visible_grid = true;
  struct Case { std::int64_t whole, fraction; std::vector<std::pair<bool, double>> levels; };  // dashed, pixels
  // Ten whole units give a dashed fine level under a solid one. A fraction of 10,000 keeps two
  // levels, both solid, the finer at half a pixel; at 9,000 the finer level drops out and one
  // solid level of a full pixel remains.
  for (const Case& c : {Case{10, 0, {{true, 1.0}, {false, 1.0}}}, Case{0, 10000, {{false, 0.5}, {false, 1.0}}},
                        Case{0, 9000, {{false, 1.0}}}}) {
    grid.clear();
    sheet().visible_grid_size.whole.value = c.whole;
    sheet().visible_grid_size.fraction.value = c.fraction;
    ASSERT_TRUE(paint());
    // Each level calls the painter twice, vertical lines first, so level i sits at 2i and 2i + 1.
    ASSERT_EQ(grid.size(), 2 * c.levels.size()) << c.fraction;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(grid[2 * i].second.dash_style != paint_ir::DashStyle::Solid, c.levels[i].first);
      EXPECT_EQ(*grid[2 * i].second.minimum_device_width_px, c.levels[i].second);
      EXPECT_TRUE(grid[2 * i].first.vertical);
      EXPECT_FALSE(grid[2 * i + 1].first.vertical);
    }
  }
  // G = 1,000,000: about 640 device units between fine lines, 6400 between coarse ones.
  sheet().visible_grid_size.whole.value = 10;
  sheet().visible_grid_size.fraction.value = 0;
  grid.clear();
  ASSERT_TRUE(paint());
  // Index 2 is the vertical half of the second level, index 1 being the horizontal half of the
  // first; the coarse spacing is ten times the fine one.
  EXPECT_NEAR(grid[0].first.spacing, 640, 1e-3);
  EXPECT_NEAR(grid[2].first.spacing, 6400, 1e-2);
  // The record still asks for its grid, so the option alone is enough to suppress it.
  options.show_visible_grid = false;
  grid.clear();
  ASSERT_TRUE(paint());
  EXPECT_TRUE(grid.empty());
}

TEST_F(SheetPainting, WorkspaceAroundTheSheet) {
  page->rebuild();
  // 10,000 units make a mil: the sheet is 11,500 by 7,600 mil, and the margin of 1,000 mil puts
  // the far corner at 12,500 and 8,600.
  ASSERT_TRUE(workspace_background(page->view, 115000000, 76000000, sink));
  ASSERT_EQ(sink.commands().size(), 4U);
  const auto& group = std::get<paint_ir::BeginGroup>(sink.commands()[1].kind);
  EXPECT_EQ(group.role, paint_ir::PaintGroupKind::Background);
  EXPECT_EQ(group.paint_pass, paint_ir::PaintPass::Background);
  const auto& rect = std::get<paint_ir::DrawRoundedRectangle>(sink.commands()[2].kind);
  ASSERT_EQ(rect.rect_mil.size(), 4U);
  EXPECT_NEAR(rect.rect_mil[0], -1000, 1e-3);
  EXPECT_NEAR(rect.rect_mil[1], -1000, 1e-3);
  EXPECT_NEAR(rect.rect_mil[2], 12500, 1e-3);
  EXPECT_NEAR(rect.rect_mil[3], 8600, 1e-3);
  const auto& gradient =
      *std::get<paint_ir::RareBrush<paint_ir::LinearGradientBrush>>(std::get<paint_ir::FillPaint>(rect.paint).brush);
  EXPECT_NEAR(gradient.start_mil[1], -1000, 1e-3);
  EXPECT_NEAR(gradient.end_mil[1], 8600, 1e-3);
  EXPECT_EQ(gradient.start_color, "#e3e3e3ff");
  EXPECT_EQ(gradient.end_color, "#c1c1c1ff");
  // Only the Root group from SetUp is still open, so the background group was closed by the call
  // that began it.
  EXPECT_EQ(sink.open_group_count(), 1U);
  // The two margins take 20,000,000 units: 2,127,483,647 plus these is 2,147,483,647, the largest
  // 32-bit signed value, and one unit more is refused.
  EXPECT_TRUE(workspace_background(page->view, 2127483647, 10, sink));
  const auto refused = workspace_background(page->view, 2127483648, 10, sink);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refusal_reason(refused.error()), "workspace_coordinate_limit");
}

TEST_F(SheetPainting, WorkspaceLimitsAndEmptyExtent) {
  page->rebuild();
  // The subtraction spells the lowest 32-bit value, for which no plain int literal exists.
  EXPECT_EQ(refusal_reason(workspace_background(page->view, -2147483647 - 1, 10, sink).error()),
            "workspace_coordinate_limit");
  PaintSink fresh = testing::test_sink();
  ASSERT_TRUE(fresh.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  // A height of -20,000,000 is -2,000 mil, which the two margins bring to exactly zero: the
  // rectangle is left out, but its group is still begun and ended.
  ASSERT_TRUE(workspace_background(page->view, 10, -20000000, fresh));
  EXPECT_EQ(fresh.commands().size(), 3U);  // root, the background group and its end
}

}  // namespace
}  // namespace norvex::schematic
