#pragma once

// The order a sheet symbol's children are drawn in (entries in child order, then the bound
// SheetName, then the bound FileName), the checks that each is in the state the import
// prepared, and the sheet schedule: the hotspot markers (when the page draws them) and then the
// junction dots at the connection points of a sheet symbol or of one of its children, at most
// 16,000 points per pass so that a pathological sheet cannot draw without limit.

#include <functional>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// Draws one child of a sheet symbol (an entry, the SheetName or the FileName).
using SheetSymbolChildPainter = std::function<SourceRenderResult<void>(Slot child)>;

SourceRenderResult<void> paint_sheet_symbol_children(const SheetSymbolChildPainter& paint_child,
                                                     const SourceDocument& document, Slot symbol);

SourceRenderResult<source_document::SheetEntryAnchor> sized_sheet_entry(const SourceDocument& document, Slot entry,
                                                                        Slot symbol);
SourceRenderResult<void> check_bound_sheet_field(const SourceDocument& document, Slot field);

// The markers and dots of a sheet symbol (its entries, then its shown SheetName and FileName)
// or of one entry or field at its own position, into the group the caller has open; the page's
// own settings, or the given ones.
SourceRenderResult<void> paint_sheet_schedule(const SourceDocument& document, Slot slot, const SourceView& view,
                                              PaintSink& sink);
SourceRenderResult<void> paint_sheet_schedule(const SourceDocument& document, Slot slot, const SourceView& view,
                                              const PageJunctionSettings& settings, PaintSink& sink);

}  // namespace norvex::schematic
