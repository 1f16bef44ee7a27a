#include "schematic/contact_painters/source_note_native/note_painter.hpp"

#include <utility>

#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/painters/source_textframe_native/text_frame.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

constexpr std::int64_t kFold = 1000000;
// The collapse marker is filled red whatever the note's own colours, as the suite prints it.
constexpr std::uint32_t kMarkerFill = 0x0000FF;

NativeIntPoint at(std::int64_t x, std::int64_t y) { return {wrap_i32(x), wrap_i32(y)}; }

const sch::NoteRecord* note_at(const SourceDocument& document, Slot slot) {
  const sch::SchRecord* record = document.record(slot);
  return record == nullptr ? nullptr : record->get_if<V::Note>();
}

}  // namespace

NoteFigures note_figures(const NoteRectangle& r, bool collapsed) {
  // Sums in 64 bits, wrapped to 32 as the native arithmetic does.
  const std::int64_t l = r.x0, b = r.y0, rr = r.x1, t = r.y1;
  NoteFigures f;
  f.outline = {at(l, b), at(l, t), at(rr, t), at(rr, b + kFold), at(rr - kFold, b)};
  for (std::size_t i = 0; i < f.outline.size(); ++i) {
    f.shadow[i] = at(std::int64_t{f.outline[i].x} + 200000, std::int64_t{f.outline[i].y} - 200000);
  }
  f.flap = {at(rr - kFold, b + kFold), at(rr - kFold, b), at(rr, b + kFold)};
  const std::int32_t m = wrap_i32(2 * l + 600000) / 2;
  const std::int64_t yb = collapsed ? t - 100000 : t - 500000;
  const std::int64_t ya = collapsed ? t - 400000 : t - 200000;
  f.marker = {at(l + 100000, yb), at(l + 500000, yb), NativeIntPoint{m, wrap_i32(ya)}};
  return f;
}

SourceRenderResult<void> paint_native_note(const SourceDocument& document, Slot slot, const SourceView& view,
                                           FontRegistry& fonts, PaintSink& sink) {
  const sch::NoteRecord* note = note_at(document, slot);
  if (note == nullptr) return refuse_invalid_source("Note source differs");
  auto rectangle = note_rectangle(*note);
  if (!rectangle) return platform::forward_error(rectangle);
  if (note->font_id.value < 1) return refuse_appearance(slot, "unqualified_native_note_font_zero_namespace");
  const bool masked = slot < view.masked.size() && view.masked[slot] == 1;
  if (masked) return refuse_appearance(slot, "unqualified_native_note_ordinary_owner_context");
  const sch::SchRecord* sheet_record = document.record(0);
  if (sheet_record == nullptr || sheet_record->variant() != V::Sheet) return refuse_invalid_source("sheet source is absent");
  const std::uint32_t color = note->graphical.color.value.value_or(0);
  const std::uint32_t area = note->graphical.area_color.value.value_or(0);
  const auto text_color = static_cast<std::uint32_t>(note->text_color.value);
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);

  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  const bool member = view.root == 0 && document.slot_count() > 0 && !document.owners[0].present &&
                      document.is_kind(0, V::Sheet) && slot < document.owners.size() && document.owners[slot].is(0) &&
                      document.is_admitted(slot) && !document.is_template_member(slot);
  if (!member) return refuse_invalid_source("document literal source/import membership differs");
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (note_at(document, slot) == nullptr) return refuse_invalid_source("Note leaf source differs");
  if (view.native_font_flag != 0 || !document.index.childless(slot)) {
    return refuse_appearance(slot, "unqualified_native_note_ordinary_owner_context");
  }
  auto font = fonts.realize_native_font(slot, note->font_id.value);
  if (!font) return platform::forward_error(font);
  const auto sheet_area = static_cast<std::uint32_t>(sheet_record->get_if<V::Sheet>()->area_color.value);
  const std::int64_t pen = wire_pen_width(note->line_width);
  const bool collapsed = note->collapsed.value;
  const NoteFigures figures = note_figures(*rectangle, collapsed);

  const NoteColors shadow{note_translucent_color_text(mix_native_colors(blend_native_color(area, 0, 0.2), sheet_area, 85)),
                          note_translucent_color_text(mix_native_colors(blend_native_color(color, 0, 0.2), sheet_area, 75))};
  if (auto drawn = emit_note_polygon(slot, view, figures.shadow, pen, shadow, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto drawn = emit_note_polygon(slot, view, figures.outline, pen,
                                     NoteColors{native_color_to_rgba_hex(area), native_color_to_rgba_hex(color)}, sink);
      !drawn) {
    return platform::forward_error(drawn);
  }
  std::uint32_t flap_fill = area;
  std::uint32_t flap_line = color;
  if (!collapsed) {
    const std::int32_t margin = wrap_i32(std::int64_t{native_coordinate(note->text_margin)} + pen);
    const InnerTextBox box = frame_text_box(rectangle->x0, rectangle->y0, rectangle->x1, rectangle->y1, margin);
    FrameTextSettings settings;
    settings.alignment = note->alignment.value;
    settings.word_wrap = note->word_wrap.value;
    settings.clip_to_rect = note->clip_to_rect.value;
    if (auto drawn = paint_frame_text(note->text_utf16, settings, box, view, text_color,
                                      FrameFontContext{&fonts, slot, *font}, sink);
        !drawn) {
      return platform::forward_error(drawn);
    }
    flap_fill = mix_native_colors(blend_native_color(area, 0, 0.8), sheet_area, 75);
    flap_line = mix_native_colors(blend_native_color(color, 0, 0.2), sheet_area, 75);
  }
  if (auto drawn =
          emit_note_polygon(slot, view, figures.flap, pen,
                            NoteColors{native_color_to_rgba_hex(flap_fill), native_color_to_rgba_hex(flap_line)}, sink);
      !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto drawn = emit_note_polygon(slot, view, figures.marker, pen,
                                     NoteColors{native_color_to_rgba_hex(kMarkerFill),
                                                native_color_to_rgba_hex(blend_native_color(color, 255, 0.2))},
                                     sink);
      !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto drawn = paint_contact_junctions(document, slot, view, sink); !drawn) return platform::forward_error(drawn);
  return sink.end_group();
}

}  // namespace norvex::schematic
