#pragma once

// The walk over a page's top-level items in draw order: a transparent-back pass that lays the
// translucent blanket fills under everything, then each item handed to its painter inside its
// source group, all within the document_items group.

#include "schematic/page/source_schdoc/native_item_painters.hpp"

namespace norvex::schematic {

// The budget of blanket outline tests of one page.
inline constexpr std::uint64_t kBlanketEdgeTestBudget = 1000000;

// `prepared` is the page's prepared context (the text frames' literals), or null.
SourceRenderResult<void> paint_document_items(const SourceView& view, FontRegistry& fonts,
                                              ImageResourceRegistry* images, PaintSink& sink,
                                              const SourceDocument& document, const NativeItemPainters& painters,
                                              const PreparedDocumentContext* prepared);

// The item steps that wrap a painter with the view checks and the item's source group.
SourceRenderResult<void> paint_literal_text(Slot slot, const SourceView& view, PaintSink& sink,
                                            const SourceDocument& document, FontRegistry& fonts,
                                            ImageResourceRegistry* images, const NativeItemPainters& painters);
SourceRenderResult<void> paint_document_text_frame(Slot slot, const SourceView& view, PaintSink& sink,
                                                   const SourceDocument& document, std::uint32_t color,
                                                   std::uint32_t area_color, std::uint32_t text_color,
                                                   FontRegistry& fonts, const NativeItemPainters& painters,
                                                   const PreparedDocumentContext* prepared);
SourceRenderResult<std::optional<std::string_view>> paint_document_image(
    Slot slot, const SourceView& view, PaintSink& sink, const SourceDocument& document, FontRegistry& fonts,
    ImageResourceRegistry* images, bool emf_playback_allowed, const NativeItemPainters& painters);
SourceRenderResult<void> paint_admitted_power_port(Slot slot, const SourceView& view, PaintSink& sink,
                                                   const SourceDocument& document, FontRegistry& fonts,
                                                   const NativeItemPainters& painters);

}  // namespace norvex::schematic
