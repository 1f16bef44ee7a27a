/*
 * Builds the per-slot tables and the view over a document, and holds the checks painters run
 * before they use a slot. source_view_tables copies the document's marks into tables,
 * document_view lends them out as spans, and admit_view confirms that lengths and root agree. The
 * group and rectangle helpers then price their work against the sink before they add to it.
 * Failures come back as InvalidSource errors or are forwarded from the frame, the cost functions
 * or the sink.
 */
#include "schematic/source/source_view/source_view.hpp"

#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

SourceRenderError view_refusal(std::string_view reason) {
  return SourceRenderError{SourceRenderError::InvalidSource{reason}};
}

}  // namespace

// The tables are copies, so a later change to the document's marks, mask or identities does not
// reach them until they are built again.
SourceViewTables source_view_tables(const SourceDocument& document) {
  const std::uint64_t n = document.slot_count();
  SourceViewTables tables;
  tables.table_a = document.painter_marks;
  tables.table_c = document.painter_marks;
  tables.masked = document.mask.masked;
  // Resizing pads short tables with 0 and cuts long ones, so each table has the one entry per slot
  // that admit_view demands.
  tables.table_a.resize(n, 0);
  tables.table_c.resize(n, 0);
  tables.masked.resize(n, 0);
  tables.source_links.resize(n);
  for (Slot s = 0; s < n; ++s) {
    if (const source_document::SourceIdentity* identity = document.identity(s)) {
      paint_ir::PaintSource source;
      source.source_key = identity->source_key;
      source.locator = identity->locator;
      source.record_kind = identity->record_kind;
      source.role = identity->role;
      // A link found by its persisted unique ID names that ID, as the document check requires.
      if (const auto* persisted = std::get_if<paint_ir::PersistedUidLocator>(&source.locator)) {
        source.unique_id = persisted->unique_id;
      }
      tables.source_links[s] = std::move(source);
    }
  }
  return tables;
}

// Looks at slot 0 rather than view.root, so a view rooted at another slot still answers for the
// page's own sheet. A missing document, record or sheet header counts as not later.
bool printed_by_later_release(const SourceView& view) {
  const sch::SchRecord* sheet = view.document == nullptr ? nullptr : view.document->record(0);
  const sch::SheetRecord* header = sheet == nullptr ? nullptr : sheet->get_if<sch::SchRecordVariant::Sheet>();
  return header != nullptr && header->release_fields[5].present;
}

// The view only borrows: document, source and tables must outlive it, and resizing a table leaves
// its span dangling. Fields not set here keep their defaults, among them root 0.
SourceView document_view(const SourceDocument& document, const sch::schdoc::SchDocument* source,
                         const SourceViewTables& tables, const NativeShapeFrame& frame) {
  SourceView view;
  view.frame = frame;
  view.document = &document;
  view.source = source;
  view.table_a = tables.table_a;
  view.masked = tables.masked;
  view.table_c = tables.table_c;
  view.source_links = tables.source_links;
  return view;
}

// A view without a document has 0 slots, which makes each slot check refuse it.
std::uint64_t view_slot_count(const SourceView& view) {
  return view.document == nullptr ? 0 : view.document->slot_count();
}

SourceRenderResult<void> admit_view(const SourceView& view) {
  const std::uint64_t n = view_slot_count(view);
  // The lengths must match exactly, as a longer table would belong to another document. With 0
  // slots even root 0 fails, so passing also proves that the document is not null.
  if (view.root >= n || view.table_a.size() != n || view.masked.size() != n || view.table_c.size() != n ||
      view.source_links.size() != n) {
    return std::unexpected(view_refusal("view admission length or root differs"));
  }
  return {};
}

SourceRenderResult<void> check_source_link_slot(const SourceView& view, Slot slot) {
  if (slot >= view_slot_count(view)) return std::unexpected(view_refusal("source link slot is outside the view"));
  return {};
}

SourceRenderResult<const sch::SheetRecord*> root_sheet_record(const SourceView& view) {
  // Admission has to come first, because the next line dereferences the document. The record
  // returned still belongs to the document.
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  const sch::SchRecord* record = view.document->record(view.root);
  const sch::SheetRecord* sheet = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::Sheet>();
  if (sheet == nullptr) return std::unexpected(view_refusal("document root is not a sheet"));
  return sheet;
}

SourceRenderResult<void> begin_source_group(Slot slot, std::span<const paint_ir::SharedPaintSource> links,
                                            std::uint64_t slot_count, PaintSink& sink) {
  // The slot must lie below the caller's count and inside the table itself, since the two can
  // differ.
  if (slot >= slot_count || slot >= links.size()) {
    return std::unexpected(view_refusal("source link slot is outside the view"));
  }
  const paint_ir::SharedPaintSource& link = links[slot];
  auto units = source_cost(link);
  if (!units) return platform::forward_error(units);
  // The link's units are checked before the group begins, so a link over budget leaves no group
  // open.
  if (auto fits = sink.check_cost(PaintCost{0, 0, *units, 0}); !fits) return platform::forward_error(fits);
  return sink.begin_group(paint_ir::PaintGroupKind::Source, paint_ir::PaintPass::Ordinary, link);
}

// Takes the length of the link table as the slot count, so the document is not consulted.
SourceRenderResult<void> open_root_source_group(const SourceView& view, PaintSink& sink) {
  if (view.root >= view.source_links.size()) {
    return std::unexpected(view_refusal("source link slot is outside the view"));
  }
  return begin_source_group(view.root, view.source_links, view.source_links.size(), sink);
}

SourceRenderResult<void> push_native_rectangle(Slot slot, double cx, double cy, double half_width, double half_height,
                                               paint_ir::Paint paint, const SourceView& view, PaintSink& sink) {
  auto mapped = view.frame.map_rounded_rect(slot, cx, cy, half_width, half_height, 0, 0);
  if (!mapped) return platform::forward_error(mapped);
  // The paint is priced here while it is still whole; the callable below moves it into the
  // command.
  auto style = paint_cost(paint);
  if (!style) return platform::forward_error(style);
  auto cost = draw_rounded_rectangle_cost(*style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] {
    paint_ir::DrawRoundedRectangle rect{{mapped->min_x, mapped->min_y, mapped->max_x, mapped->max_y},
                                        mapped->radius_x,
                                        mapped->radius_y,
                                        std::move(paint),
                                        sink.current_group_source()};
    return paint_ir::PaintCommand{std::move(rect), {}};
  });
}

// Calling again with the same cursor resumes the search. With a Bus in slot 2 and a
// HarnessConnector in slot 4 of the range 0 to 5, next becomes 3, then 5, and a third call returns
// false.
bool needs_mixed_contacts(SlotCursor& cursor, std::span<const std::uint8_t> admitted,
                          std::span<const sch::SchRecord* const> records) {
  using V = sch::SchRecordVariant;
  while (cursor.next < cursor.end) {
    // Advancing before the tests leaves the cursor behind a match, so the same slot is not
    // reported twice.
    const Slot s = cursor.next++;
    // Only the lowest bit admits a slot: 3 counts, 2 does not. Slots beyond either span and null
    // records are skipped, not refused.
    if (s >= admitted.size() || s >= records.size() || (admitted[s] & 1U) == 0 || records[s] == nullptr) continue;
    switch (records[s]->variant()) {
      case V::SheetSymbol:
      case V::Bus:
      case V::BusEntry:
      case V::HarnessConnector:
      case V::SignalHarness:
        return true;
      default:
        break;
    }
  }
  return false;
}

CompileMaskColors compile_mask_colors(std::uint32_t color, std::uint32_t area_color, std::uint32_t third,
                                      const SourceDocument& document, Slot slot, std::uint32_t sheet_area_color) {
  if (document.mask.is_masked(slot)) {
    // The slot's own colours play no part: a sheet area of 0xFFFFFF gives 0xBFBFBF for all three.
    const std::uint32_t dimmed = source_document::mask_dimmed_color(true, 0, sheet_area_color);
    return CompileMaskColors{dimmed, dimmed, dimmed};
  }
  (void)third;
  return CompileMaskColors{color, area_color, 255};
}

}  // namespace norvex::schematic
