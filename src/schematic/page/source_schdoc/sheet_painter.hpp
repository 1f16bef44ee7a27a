#pragma once

// The sheet of a page: the grey workspace around it, the paper and its border, the inner area
// inside the zone band, the reference zones, the visible grid and the title block, with the
// small painters they are made of.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/page/source_schdoc/native_item_painters.hpp"

namespace norvex::schematic {

using source_document::IntRect;

struct CalendarDate {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDate&) const = default;
};
// M/D/YYYY: a month and a day of one or two digits, a four-digit year, a real calendar date
// and nothing after it.
std::optional<CalendarDate> parse_current_date(std::string_view text);
// The month unpadded, the day in two digits, the year in at least four: 3/07/2024.
std::string title_date_text(const CalendarDate& date);
// Long paths keep their first folder and their file name: C:\Users\..\sheet1.SchDoc.
std::string title_file_text(std::string_view path);

// A sheet line: the hairline stroke of its colour with the frame's widths of a zero pen.
SourceRenderResult<paint_ir::Stroke> hairline_stroke(Slot slot, const NativeShapeFrame& frame, std::uint32_t color);
PaintCost sheet_line_style_cost();
paint_ir::Stroke grid_line_stroke(std::string color, bool dashed);
paint_ir::DrawText make_text_command(double x_mil, double y_mil, std::string color, paint_ir::PaintFont font,
                                     std::string text);

SourceRenderResult<void> paint_native_rect(Slot slot, const IntRect& rect, paint_ir::Paint paint,
                                           const SourceView& view, PaintSink& sink);
SourceRenderResult<void> paint_sheet_rect(std::uint32_t line_color, std::uint32_t area_color, const IntRect& rect,
                                          bool fill, const SourceView& view, PaintSink& sink);
SourceRenderResult<void> paint_sheet_line(std::uint32_t color, NativeIntPoint from, NativeIntPoint to,
                                          const SourceView& view, PaintSink& sink);
SourceRenderResult<void> paint_sheet_text(NativeIntPoint at, std::string_view text, FontIdentityId font,
                                          const SourceView& view, FontRegistry& fonts, PaintSink& sink);

// The workspace: one background group holding a rectangle 1,000 mil beyond the sheet on every
// side, a grey gradient from bottom to top.
SourceRenderResult<void> workspace_background(const SourceView& view, std::int32_t width, std::int32_t height,
                                              PaintSink& sink);

// `today` gives the local date for a page without a current_date.
SourceRenderResult<void> paint_sheet(const sch::schdoc::SchDocument* source, const SchDocPaintOptions& options,
                                     const SheetGeometry& geometry, const SourceView& view, FontRegistry& fonts,
                                     PaintSink& sink, const NativeItemPainters& painters,
                                     const std::function<CalendarDate()>& today);
// The local date of the present instant.
CalendarDate local_today();

}  // namespace norvex::schematic
