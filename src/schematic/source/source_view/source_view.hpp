#pragma once

// The view every painter of a schematic page draws through: the imported document, the
// retained SchDoc, the shape frame and the per-slot tables, with the checks that guard each use
// (view admission and the source-link slot check), the source groups painters open for their
// items, the contact-analysis choice of the import, and the colours of compile-masked items.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::sch {
struct SheetRecord;
}

namespace norvex::schematic::source_contacts {
struct SourceContacts;
class PageContactCheck;
}

namespace norvex::schematic::source_parameter_context {
class RuntimeSystemService;
}

namespace norvex::schematic {

class PageApproximations;

using source_document::Slot;
using source_document::SourceDocument;

// A project parameter: name and value.
using ProjectParameter = std::pair<std::string, std::string>;

// The designator a component of the page is drawn with in place of its stored one, looked up by
// the component's render handle (its UniqueID); a component the lookup gives nothing for shows
// its stored designator.
using ComponentRenderOverrideLookup = std::function<std::optional<std::string_view>(std::string_view render_handle)>;

// The bytes of the picture file an Image record names instead of embedding its picture, read by
// whoever knows where the page's files may be read from; none when the file may not or cannot
// be read.
using LinkedImageReader = std::function<std::optional<std::string>(std::string_view file_name)>;

struct SourceView {
  // An override of the project parameters; the page road leaves it absent.
  const std::vector<ProjectParameter>* project_parameters = nullptr;
  NativeShapeFrame frame = NativeShapeFrame::standard();
  const SourceDocument* document = nullptr;
  // The retained document the page was imported from.
  const sch::schdoc::SchDocument* source = nullptr;
  // The four per-slot tables, each one entry per slot of an admitted view.
  std::span<const std::uint8_t> table_a;
  std::span<const std::uint8_t> masked;  // 1 = compile-masked
  std::span<const std::uint8_t> table_c;
  std::span<const paint_ir::SharedPaintSource> source_links;  // none: no source
  Slot root = 0;  // the current slot; 0 for the document's own view
  std::uint64_t word = 0;
  // The flag byte: set, Label fonts are realized as stored and the port, note and harness
  // painters refuse their items; clear on the document's own view.
  std::uint8_t native_font_flag = 0;
  // The page's contact analysis, kept beside the document by the import; the painters check it
  // against the document before they trust it. Null where a view has none.
  const source_contacts::SourceContacts* contacts = nullptr;
  // The page's one check of those contacts against the document, held by the item walk for the
  // length of the painting; null checks afresh each time.
  source_contacts::PageContactCheck* contacts_check = nullptr;
  // The page's runtime values (document path, project name, sheet number and total, file time)
  // that special strings and literals read, made by the page driver from the prepared facts.
  // Null where a view has none.
  const source_parameter_context::RuntimeSystemService* runtime_service = nullptr;
  // The placed designator texts of the page's components, from the drawing's options; null (or
  // an empty lookup) where the page has none.
  const ComponentRenderOverrideLookup* placed_designators = nullptr;
  // The reader of linked pictures, from the drawing's options; null (or an empty reader) where
  // the page has none, and its linked pictures are refused.
  const LinkedImageReader* linked_images = nullptr;
  // Where the page records the objects it draws approximately; null refuses the page instead,
  // for a caller that has nowhere to say so.
  PageApproximations* approximations = nullptr;
};

// The per-slot tables a view refers to, owned by whoever builds the view of a page.
struct SourceViewTables {
  std::vector<std::uint8_t> table_a;
  std::vector<std::uint8_t> masked;
  std::vector<std::uint8_t> table_c;
  std::vector<paint_ir::SharedPaintSource> source_links;
};
// The tables of an imported document: its painter marks as tables A and C, its compile-mask
// flags, and a source link per slot from its identities (none where a slot has none; a link
// located by a persisted unique ID carries that ID).
SourceViewTables source_view_tables(const SourceDocument& document);
// The document's own view over them: root 0, the flag byte clear.
SourceView document_view(const SourceDocument& document, const sch::schdoc::SchDocument* source,
                         const SourceViewTables& tables, const NativeShapeFrame& frame);

std::uint64_t view_slot_count(const SourceView& view);

// Whether the view's sheet was saved by one of the suite's later releases, which print a page a
// little otherwise than the earlier ones: those releases leave a FileVersionInfo in the sheet
// record (the features a still older release would not read). On the prints of the two boards
// whose sheets hold one, a fill marked Transparent is see-through (a part body stored 0xB0FFFF
// over the sheet prints pale, about (255, 253, 212)) and a note's line is set as wide as its
// layout, at the face's own advances; on the prints of the seven boards whose sheets hold none,
// such a fill is solid ((255, 255, 176) on a crystal, a balun and the four parts of a radio chip)
// and every text is set on the print's raster.
bool printed_by_later_release(const SourceView& view);
// Whether the view marks the slot compile-masked (its flag exactly 1); a slot beyond the table
// is not masked.
inline bool view_masked(const SourceView& view, Slot slot) { return slot < view.masked.size() && view.masked[slot] == 1; }
// The root is below the slot count and every table has one entry per slot, else InvalidSource
// "view admission length or root differs".
SourceRenderResult<void> admit_view(const SourceView& view);
// InvalidSource "source link slot is outside the view" for a slot not below the slot count.
SourceRenderResult<void> check_source_link_slot(const SourceView& view, Slot slot);
// The sheet record of the view's root: admission first, then InvalidSource "document root is
// not a sheet".
SourceRenderResult<const sch::SheetRecord*> root_sheet_record(const SourceView& view);

// Opens the source group of a slot's link (no source for an empty link) after the slot check
// and the budget check of the link's UTF-16 units; the group stays open for the caller.
SourceRenderResult<void> begin_source_group(Slot slot, std::span<const paint_ir::SharedPaintSource> links,
                                            std::uint64_t slot_count, PaintSink& sink);
// begin_source_group for the view's root.
SourceRenderResult<void> open_root_source_group(const SourceView& view, PaintSink& sink);

// One draw_rounded_rectangle without radii: the centre and half sizes (fine units) mapped by
// the view's frame, its cost checked with bounds, the current group's source.
SourceRenderResult<void> push_native_rectangle(Slot slot, double cx, double cy, double half_width, double half_height,
                                               paint_ir::Paint paint, const SourceView& view, PaintSink& sink);

// A walk over a range of slots.
struct SlotCursor {
  Slot next = 0;
  Slot end = 0;
};
// Whether an admitted SheetSymbol, Bus, BusEntry, HarnessConnector or SignalHarness lies in the
// cursor's range: the cursor stops behind the first one, or at the end when there is none.
bool needs_mixed_contacts(SlotCursor& cursor, std::span<const std::uint8_t> admitted,
                          std::span<const sch::SchRecord* const> records);

struct CompileMaskColors {
  std::uint32_t line = 0;
  std::uint32_t area = 0;
  std::uint32_t third = 0;
  bool operator==(const CompileMaskColors&) const = default;
};
// A masked slot takes the sheet area colour dimmed for all three; otherwise the colours stay
// and the third is 255.
CompileMaskColors compile_mask_colors(std::uint32_t color, std::uint32_t area_color, std::uint32_t third,
                                      const SourceDocument& document, Slot slot, std::uint32_t sheet_area_color);

}  // namespace norvex::schematic
