/*
 * Draws one sheet entry as a shape followed by its name, and draws a sheet symbol's name fields as
 * single text commands. The entry's arrow style and outline are worked out from its record and the
 * caller's paints, then the name is placed relative to the connection point by side and arrow
 * kind. Both text paths realise a font, price the command against the sink and measure the text
 * before emitting it. Everything goes into the group the caller has open, whose source is attached
 * to the text. Unsupported input is refused with a reason instead of being drawn approximately.
 */
#include "schematic/contact_painters/source_sheet_symbol_native/sheet_entry_painter.hpp"

#include <cmath>

#include "core/utf16.hpp"
#include "core/utf16_surrogates.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
// Shared by the height check below and the overbars, so a coordinate that does not fit is reported
// the same way from both.
constexpr std::string_view kEntryCast = "unqualified_native_entry_text_cast";

bool entry_fits_i32(float v) { return std::isfinite(v) && v >= -2147483648.0F && v < 2147483648.0F; }

// A harness entry takes style 3 whatever its record says. Without io_arrows the stored style is
// used; with it the style follows io type and side: io 1 on side 0 or 2 gives 1, io 1 on side 1 or
// 3 gives 2, and io 2 gives the reverse. Any other io type except 3, or a side outside 0 to 3,
// falls back to the stored style.
std::int64_t entry_arrow_style(const sch::SheetEntryRecord& entry, const SheetEntryPaints& paints) {
  if (paints.harness) return 3;
  const std::int64_t style = entry.style.value;
  if (!paints.io_arrows) return style;
  const std::int64_t side = entry.side.value;
  const std::int64_t io = entry.io_type.value;
  if (io == 3) return 3;
  if ((io == 1 || io == 2) && side >= 0 && side <= 3) {
    const bool left_or_top = side == 0 || side == 2;
    return (io == 1) == left_or_top ? 1 : 2;
  }
  return style;
}

// Distance from the connection point to the name, along the entry's direction: 130 mil for kind 1,
// 170 for kind 2 and 200 for the rest, at 10,000 units to the mil.
std::int32_t entry_text_offset(std::int64_t arrow_kind) {
  return arrow_kind == 1 ? 1300000 : (arrow_kind == 2 ? 1700000 : 2000000);
}

}  // namespace

// Checks the view, then the record, then that the getter still agrees with the document on owner
// and side, and only after that draws. The getter supplies the connection point, so a stale one
// would put the shape in the wrong place.
SourceRenderResult<void> paint_sheet_entry(const SheetEntryGetter& getter, const SourceView& view,
                                           const SheetEntryPaints& paints, FontRegistry& registry, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const Slot slot = getter.entry;
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const auto* entry = record == nullptr ? nullptr : record->get_if<V::SheetEntry>();
  if (entry == nullptr) return std::unexpected(invalid_source_refusal("native SheetEntry source differs"));
  const auto& owners = view.document->index.owners;
  if (slot >= owners.size() || !owners[slot].is(getter.symbol) || entry->side.value != getter.side) {
    return std::unexpected(invalid_source_refusal("native entry owner/getter state differs"));
  }
  // The stored spelling: the record layer reads the style without regard to case.
  const auto stored_style = entry->common.kept_fields.get("TextStyle");
  // The kept spelling wins and the typed value is used only when the field was not kept. "full" is
  // therefore refused although the typed value would match.
  if (stored_style.value_or(entry->text_style.value.view()) != "Full") {
    return std::unexpected(appearance_refusal(slot, "unqualified_native_sheet_entry_display_negation"));
  }
  SheetEntryOutline outline;
  const std::size_t n =
      sheet_entry_outline(entry->arrow_kind, entry->side.value, getter.connection, entry_arrow_style(*entry, paints), outline);
  const std::span<NativeIntPoint> points(outline.data(), n);
  if (paints.harness) {
    // The harness copy sits 5 mil right and 10 mil down. The points are shifted in place and
    // shifted back after drawing; wrapping arithmetic makes the second step an exact inverse even
    // when the first overflows.
    for (NativeIntPoint& p : points) p = {wrapping_add_i32(p.x, 50000), wrapping_sub_i32(p.y, 100000)};
    if (auto drawn = emit_sheet_entry_shape(slot, view, points, paints.harness_fill, paints.harness_outline, sink); !drawn) {
      return drawn;
    }
    for (NativeIntPoint& p : points) p = {wrapping_sub_i32(p.x, 50000), wrapping_add_i32(p.y, 100000)};
  }
  if (auto drawn = emit_sheet_entry_shape(slot, view, points, paints.fill, paints.outline, sink); !drawn) return drawn;
  return paint_sheet_entry_name(getter, *entry, view, paints.text_color, registry, sink);
}

SourceRenderResult<void> paint_sheet_entry_name(const SheetEntryGetter& getter, const sch::SheetEntryRecord& entry,
                                                const SourceView& view, std::uint32_t text_color,
                                                FontRegistry& registry, PaintSink& sink) {
  const Slot slot = getter.entry;
  // Font id 0 means no font of its own, and identity 0 is passed on without a lookup.
  const FontIdentityId wanted = entry.text_font_id.value != 0 ? registry.native_font_identity(entry.text_font_id.value) : 0;
  auto font = registry.realize_font(slot, wanted);
  if (!font) return platform::forward_error(font);
  const paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(text_color));
  const std::string_view name = entry.name.value.view();
  const bool negated = name.find('\\') != std::string_view::npos;
  // A copy: the sink's own entry moves as commands are pushed.
  const paint_ir::SharedPaintSource source = sink.current_group_source();
  auto font_cost = registry.paint_font_cost(*font);
  if (!font_cost) return platform::forward_error(font_cost);
  auto cost = text_command_cost(name, *font_cost, brush, source, {});
  if (!cost) return platform::forward_error(cost);
  // A negated name is checked later, because its cost still counts the backslashes that will not
  // be drawn.
  if (!negated) {
    PaintCost checked = *cost;
    if (auto fits = sink.check_cost_with_optional_bounds(checked, !name.empty()); !fits) return fits;
  }
  if (utf16_len(name) > kMaxPaintTextUnits) return std::unexpected(limit_refusal("utf16_unit_limit"));
  const std::u16string stored = core::utf8_to_utf16(name);
  auto size = registry.measure_text(slot, *font, stored, false);
  if (!size) return platform::forward_error(size);
  if (!entry_fits_i32(size->height)) return std::unexpected(appearance_refusal(slot, kEntryCast));
  // Integer division drops the remainder. The half height centres the name across the entry's
  // direction.
  const std::int32_t half = static_cast<std::int32_t>(size->height) / 2;
  const std::int32_t d = entry_text_offset(entry.arrow_kind);
  const NativeIntPoint c = getter.connection;
  NativeIntPoint anchor;
  std::uint16_t flags = 8;
  std::int64_t turns = 0;
  // The name runs inward from its edge. For side 0, arrow kind 1, a connection at (0, 0) and a
  // height of 800000, the anchor is (1300000, -400000). Sides 2 and 3 turn the text by a quarter;
  // the default branch also takes any side outside 0 to 2.
  switch (entry.side.value) {
    case 0: anchor = {wrapping_add_i32(c.x, d), wrapping_sub_i32(c.y, half)}; break;
    case 1: anchor = {wrapping_sub_i32(c.x, d), wrapping_sub_i32(c.y, half)}, flags = 10; break;
    case 2: anchor = {wrapping_add_i32(c.x, half), wrapping_sub_i32(c.y, d)}, flags = 10, turns = 1; break;
    default: anchor = {wrapping_add_i32(c.x, half), wrapping_add_i32(c.y, d)}, turns = 1; break;
  }
  std::string shown(name);
  if (negated) {
    std::u16string displayed;
    // Reserving the full stored length is enough for every push below, so running out of memory
    // shows up here as a limit refusal.
    if (!platform::try_reserve(displayed, stored.size())) {
      return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
    }
    for (const char16_t u : stored) {
      if (u != u'\\') displayed.push_back(u);
    }
    // A name made only of backslashes draws neither bars nor text.
    if (displayed.empty()) return {};
    const OverbarPlacement placement{turns, anchor, flags};
    if (auto bars = emit_text_overbars(slot, view.frame, *font, text_color, stored, displayed, placement, kEntryCast,
                                       registry, sink);
        !bars) {
      return bars;
    }
    const std::uint64_t removed = stored.size() - displayed.size();
    if (cost->utf16_units < removed) return std::unexpected(geometry_refusal("native entry text cost differs"));
    cost->utf16_units -= removed;
    if (auto fits = sink.check_cost_with_optional_bounds(*cost, true); !fits) return fits;
    // The shown text is narrower than the stored one, so it is measured again for the final
    // placement. The anchor keeps the half height of the stored text.
    auto shown_size = registry.measure_text(slot, *font, displayed, false);
    if (!shown_size) return platform::forward_error(shown_size);
    size = shown_size;
    if (core::has_lone_surrogate(displayed)) return std::unexpected(geometry_refusal("native entry display UTF16 differs"));
    shown = core::utf16_to_utf8(displayed);
  } else if (name.empty()) {
    // An empty name draws nothing, but font and measuring failures above are still reported for
    // it.
    return {};
  }
  const TextPoint placed = text_anchor_point(anchor, *size, flags, turns);
  return emit_text_at(slot, view.frame, *font, turns, placed, std::move(shown), brush, source, registry, sink);
}

// Draws a field's text unchanged at its own location, orientation and justification. Here a
// backslash has no special meaning.
SourceRenderResult<void> paint_sheet_symbol_field(Slot slot, const SourceView& view, std::uint32_t color,
                                                  FontRegistry& registry, PaintSink& sink) {
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const sch::TextItemRecord* field = nullptr;
  if (record != nullptr) {
    field = record->variant() == V::SheetName ? record->get_if<V::SheetName>() : record->get_if<V::FileName>();
  }
  if (field == nullptr) return std::unexpected(invalid_source_refusal("native bound sheet field differs"));
  // Tested before the refusals below, so a hidden formula or mirrored field succeeds without
  // drawing.
  if (field->is_hidden.value) return {};
  const std::string_view text = field->text.value.view();
  // Only a leading equals sign makes a formula; A=B is drawn as it stands.
  if ((!text.empty() && text.front() == '=') || field->is_mirrored.value) {
    return std::unexpected(appearance_refusal(slot, "unqualified_native_sheet_field_display_context"));
  }
  // Orientation is clamped to quarter turns from 0 to 3, so -1 becomes 0 and 7 becomes 3, which is
  // 270 degrees.
  const std::int64_t r = std::min<std::int64_t>(std::max<std::int64_t>(field->orientation.value, 0), 3);
  FontIdentityId identity = 0;
  if (field->font_id.value != 0) identity = registry.native_font_identity(field->font_id.value);
  auto normalized = registry.normalized_font_identity(slot, identity, r * 90);
  if (!normalized) return platform::forward_error(normalized);
  auto font = registry.realize_font(slot, *normalized);
  if (!font) return platform::forward_error(font);
  if (utf16_len(text) > kMaxPaintTextUnits) return std::unexpected(limit_refusal("utf16_unit_limit"));
  const paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(color));
  // A copy: the sink's own entry moves as commands are pushed.
  const paint_ir::SharedPaintSource source = sink.current_group_source();
  auto font_cost = registry.paint_font_cost(*font);
  if (!font_cost) return platform::forward_error(font_cost);
  auto cost = text_command_cost(text, *font_cost, brush, source, {});
  if (!cost) return platform::forward_error(cost);
  if (auto fits = sink.check_cost_with_optional_bounds(*cost, !text.empty()); !fits) return fits;
  auto size = registry.measure_text(slot, *font, core::utf8_to_utf16(text), false);
  if (!size) return platform::forward_error(size);
  auto box = justified_text_box(slot, native_int_point(field->location), *size, field->justification.value, r);
  if (!box) return platform::forward_error(box);
  // Returns only after the box is computed, so a refused justification or location is reported for
  // empty text too.
  if (text.empty()) return {};
  // The box already accounts for width and justification, so only the height is passed on.
  const TextPoint anchor = text_anchor_point(rect_anchor_point(*box, r, true), TextSize{0, size->height}, 8, r);
  return emit_text_at(slot, view.frame, *font, r, anchor, std::string(text), brush, source, registry, sink);
}

}  // namespace norvex::schematic
