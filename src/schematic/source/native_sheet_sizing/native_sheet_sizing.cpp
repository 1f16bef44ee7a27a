/*
 * Computes, for each attached sheet symbol that is not refused, the anchor points of its entries
 * and the text sizes of its name and file name fields, and stores them in the document's per-slot
 * tables. Each symbol is handled in root order: its children first, then its two bound fields,
 * which are measured through one font registry shared by the whole pass. The child index, the
 * roles and the bound field tables must be filled beforehand. The first failure ends a symbol, and
 * the outer loop decides whether it ends the import or only refuses that symbol.
 */
#include "schematic/source/native_sheet_sizing/native_sheet_sizing.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/utf16.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::native_sheet_sizing {

namespace {

using source_document::NativeImportError;
using source_document::NativeImportResult;
using source_document::Slot;
using source_document::SourceDocument;
using source_document::SourceItemRole;
using V = sch::SchRecordVariant;

// The sum is formed in 64 bits and then wrapped, so 2147483647 + 1 gives -2147483648 without
// signed overflow.
constexpr std::int32_t add(std::int32_t a, std::int32_t b) { return wrap_i32(static_cast<std::int64_t>(a) + b); }
constexpr std::int32_t sub(std::int32_t a, std::int32_t b) { return wrap_i32(static_cast<std::int64_t>(a) - b); }


// The measured size, rounded half to even, as a non-negative whole number.
NativeImportResult<std::uint32_t> whole_size(Slot slot, float value) {
  // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  const double rounded = std::nearbyint(static_cast<double>(value));
  // This must come before the cast, since converting NaN or an out-of-range value to an integer is
  // undefined.
  if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_native_text_integer_cast"));
  }
  const auto v = static_cast<std::int64_t>(rounded);
  // A negative size becomes its magnitude, so -3 gives 3; the lowest value has no 32-bit signed
  // magnitude and is held at 2147483647.
  return static_cast<std::uint32_t>(v == -2147483648LL ? 2147483647LL : (v < 0 ? -v : v));
}

// The slot must hold a SheetName or FileName record, because the record pointer is used unchecked;
// the caller tests the kind. The size is stored only once both dimensions have succeeded.
NativeImportResult<> measure_field(SourceDocument& m, FontRegistry& fonts, Slot field) {
  const sch::TextItemRecord* record =
      m.is_kind(field, V::SheetName) ? m.records[field]->get_if<V::SheetName>() : m.records[field]->get_if<V::FileName>();
  const std::string_view text = record->text.value.view();
  const std::int64_t font_id = record->font_id.value;
  if (text.starts_with('=') || font_id == 0) {
    return std::unexpected(
        NativeImportError::unsupported(field, "unqualified_native_sheet_factory_sizing_font_or_formula"));
  }
  // Orientations above 3 count as 3, so 5 is measured at 270 degrees.
  const std::int64_t quarter_turns = std::min<std::int64_t>(record->orientation.value, 3);
  const auto identity = fonts.native_font_identity(font_id);
  auto normalized = source_document::from_render_result(fonts.normalized_font_identity(field, identity, quarter_turns * 90));
  if (!normalized) return platform::forward_error(normalized);
  auto realized = source_document::from_render_result(fonts.realize_font(field, *normalized));
  if (!realized) return platform::forward_error(realized);
  std::u16string units = core::utf8_to_utf16(text);
  // The cut counts UTF-16 units, not characters or UTF-8 bytes, so it has to follow the
  // conversion.
  if (units.size() > FontRegistry::kMaxMeasuredUnits) units.resize(FontRegistry::kMaxMeasuredUnits);
  auto size = source_document::from_render_result(fonts.measure_text(field, *realized, units, false));
  if (!size) return platform::forward_error(size);
  auto width = whole_size(field, size->width);
  if (!width) return platform::forward_error(width);
  auto height = whole_size(field, size->height);
  if (!height) return platform::forward_error(height);
  m.field_sizes[field] = source_document::FieldTextSize{true, *width, *height};
  return {};
}

// The entry anchors and the field sizes of one sheet symbol.
NativeImportResult<> size_symbol(SourceDocument& m, FontRegistry& fonts, Slot s) {
  using native_sheet_param_witness::typed_coordinate;
  const auto* symbol = m.records[s]->get_if<V::SheetSymbol>();
  const std::int32_t x = typed_coordinate(symbol->location.x);
  const std::int32_t y = typed_coordinate(symbol->location.y);
  // Unsigned arithmetic keeps the scaling wrapping: a size of 10 with fraction 0 becomes 1000000,
  // the same scale as x and y.
  const std::int32_t w = wrap_i32(static_cast<std::int64_t>(static_cast<std::uint32_t>(symbol->x_size.value) * 100000u +
                                                        static_cast<std::uint32_t>(symbol->x_size_frac.value)));
  const std::int32_t h = wrap_i32(static_cast<std::int64_t>(static_cast<std::uint32_t>(symbol->y_size.value) * 100000u +
                                                        static_cast<std::uint32_t>(symbol->y_size_frac.value)));
  for (const Slot c : m.index.children_of(s)) {
    // These two are measured below through their bound tables and need no anchor.
    if (m.role[c] == SourceItemRole::SheetName || m.role[c] == SourceItemRole::FileName) continue;
    if (!m.is_kind(c, V::SheetEntry)) {
      return std::unexpected(NativeImportError::unsupported(c, "unqualified_native_sheet_sizing_child_operation"));
    }
    if (!m.index.childless(c)) {
      return std::unexpected(NativeImportError::unsupported(c, "unqualified_native_sheet_entry_crossref_sizing"));
    }
    const auto* entry = m.records[c]->get_if<V::SheetEntry>();
    // A whole step of distance is 1000000, ten times that of a coordinate, so a distance of 3
    // equals a coordinate of 30.
    const std::int32_t d = wrap_i32(static_cast<std::int64_t>(
        static_cast<std::uint32_t>(entry->distance_from_top.whole) * 1000000u +
        static_cast<std::uint32_t>(entry->distance_from_top.fraction)));
    const std::int64_t side = entry->side.value;
    source_document::SheetEntryAnchor anchor{true, c, s, 0, 0, static_cast<std::uint8_t>(side), d};
    // Y falls towards the bottom, so distances down are subtracted. With x 1000000, y 9000000, w
    // 5000000, h 4000000 and d 3000000, side 0 gives (1000000, 6000000), side 1 (6000000,
    // 6000000), side 2 (4000000, 9000000) and any other side (4000000, 5000000).
    if (side == 0) {
      anchor.x = x, anchor.y = sub(y, d);
    } else if (side == 1) {
      anchor.x = add(x, w), anchor.y = sub(y, d);
    } else if (side == 2) {
      anchor.x = add(x, d), anchor.y = y;
    } else {
      anchor.x = add(x, d), anchor.y = sub(y, h);
    }
    m.entry_anchors[c] = anchor;
  }
  // Both tables are indexed by the symbol's slot, and a symbol needs both fields.
  for (const auto* table : {&m.sheet_name, &m.file_name}) {
    const auto field = (*table)[s];
    // With no field to point at, the failure names the symbol.
    if (!field.present) {
      return std::unexpected(NativeImportError::unsupported(s, "unqualified_native_sheet_sizing_factory_field"));
    }
    // Guards the unchecked record access in the measurement; either kind is accepted from either
    // table.
    if (!m.is_kind(field.slot, V::SheetName) && !m.is_kind(field.slot, V::FileName)) {
      return std::unexpected(NativeImportError::invalid_source("native sizing bound field differs"));
    }
    if (auto ok = measure_field(m, fonts, field.slot); !ok) return ok;
  }
  return {};
}

}  // namespace

// With approximating off, the first failure is returned and later symbols stay unsized.
NativeImportResult<> size_sheet_symbols(SourceDocument& m, bool approximating) {
  const auto is_symbol = [&](Slot s) {
    return m.is_attached(s) && m.is_kind(s, V::SheetSymbol) && m.refusal_of(s) == nullptr;
  };
  // Leaves before the font registry is built when there is nothing to measure.
  if (std::none_of(m.native_root_order.begin(), m.native_root_order.end(), is_symbol)) return {};
  FontRegistry fonts = FontRegistry::with_native_frame(m.document->fonts);
  for (const Slot s : m.native_root_order) {
    if (!is_symbol(s)) continue;
    auto sized = size_symbol(m, fonts, s);
    if (sized) continue;
    // A symbol its own records cannot size costs the page only that symbol.
    const auto* appearance = sized.error().appearance();
    // Carrying on needs a failure that names a slot inside this symbol's own subtree; one without
    // a slot, or about another object, still stops the import.
    if (!approximating || appearance == nullptr || !m.index.within(s, appearance->slot)) return sized;
    // The error is moved from here, and the appearance pointer refers into it, so neither may be
    // read afterwards. A refusal that cannot be recorded ends the import with the allocation
    // limit.
    if (!m.refuse_object(s, std::move(sized.error()), false)) {
      return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
    }
  }
  return {};
}

}  // namespace norvex::schematic::native_sheet_sizing
