#pragma once

// One schematic page to one drawing-command document: takes the parsed SchDoc, the options of
// the call, the page's prepared facts and the painter table; checks options and facts, imports
// the page, draws the workspace, the sheet and the items, and gives the finished document or the
// first SourceRenderError. Nothing of a failed page is returned.

#include <functional>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/page/source_schdoc/native_item_painters.hpp"
#include "schematic/page/source_schdoc/sheet_painter.hpp"
#include "schematic/source/source_view/page_context.hpp"

namespace norvex::sch::schdoc {
struct SchDocument;
}

namespace norvex::schematic::source_datetime_native {
struct HostDateTimeSources;
}

namespace norvex::schematic {

// The budget of the prepared texts of a page.
inline constexpr std::uint64_t kPreparedContextByteLimit = 134217728;
inline constexpr std::uint64_t kPreparedContextUnitLimit = 4000000;

// InvalidOptions for options that carry their own context or a path other than the context's,
// for a current_date not of the form M/D/YYYY and for a context path that is empty, holds a zero
// byte or differs from the document's recorded path; Limit "prepared_context_limit" for texts
// beyond the budget.
SourceRenderResult<void> check_page_inputs(const sch::schdoc::SchDocument& source, const SchDocPaintOptions& options,
                                           const PreparedDocumentContext& context);

// `today` gives the title block's date when the options carry none; `host` the clock, local
// offset and regional settings the page's special strings show the current date and time with
// (the host's own when null).
SourceRenderResult<paint_ir::PaintIrDocument> build_schdoc_paint_ir(
    const sch::schdoc::SchDocument& source, const SchDocPaintOptions& options, const PreparedDocumentContext& context,
    const NativeItemPainters& painters, const std::function<CalendarDate()>& today = local_today,
    const source_datetime_native::HostDateTimeSources* host = nullptr);

// A drawn page once nothing reads its commands any more: their list is emptied and its room kept
// for the next page drawn on this thread, which then fills memory already touched.
void give_back_page_commands(paint_ir::PaintIrDocument& document);
// Room, in the list the next page drawn on this thread starts from, for the most commands a page
// may hold: made once for each thread that draws pages, it costs only what the pages write, and
// no page's commands are moved to a larger list as they grow.
void make_page_command_room();

}  // namespace norvex::schematic
