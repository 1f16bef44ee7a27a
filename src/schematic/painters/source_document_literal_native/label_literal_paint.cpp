/*
 * Turns a Label into a single text command in the sink. The plain and literal painters first
 * settle which text is shown, and the literal one also which colour, then both hand over to the
 * same routine. That routine settles the font identity, checks the paint budget, measures, places
 * the box, maps the anchor and emits last, so an error at any earlier step leaves no command
 * behind.
 */
#include "schematic/painters/source_document_literal_native/label_literal_paint.hpp"

#include <algorithm>
#include <string>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "sch/primitives/label_records.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_document_literal_native/document_formula.hpp"
#include "schematic/painters/source_document_literal_native/label_literal_text.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_literal_native {

namespace {

// Carries a render-layer result into this module's result type, so each step below can be checked
// in the same way. The void case is split off because there is no value to move out.
template <class T>
NativeImportResult<T> native(SourceRenderResult<T> result) {
  if (!result) return std::unexpected(from_render_error(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// The first `limit` UTF-16 units of a UTF-8 text, without converting the rest.
std::u16string utf16_prefix(std::string_view text, std::size_t limit) {
  std::u16string out;
  // The byte count is a sufficient bound: one to three UTF-8 bytes give one UTF-16 unit, and four
  // bytes give two.
  core::reserve_bounded(out, std::min(text.size(), limit));
  for (std::size_t pos = 0; pos < text.size() && out.size() < limit;) {
    const char32_t c = core::next_code_point(text, pos);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // For U+1F600 the offset is 0xF600, which gives 0xD83D here and 0xDE00 for the second unit.
      // If the limit falls between the two, the prefix ends in a lone high surrogate, so it is fit
      // for measuring but not for drawing.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      if (out.size() < limit) out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

// Whether the label is one of a part's own texts, which are printed upright.
bool owned_by_part(const source_document::SourceDocument& document, Slot slot) {
  // The owner may be missing, so present is tested before its slot is used.
  const source_document::OptionalSlot owner = document.index.owner_of(slot);
  return owner.present && document.is_kind(owner.slot, sch::SchRecordVariant::Component);
}

}  // namespace

bool refuses_font0_labels(const FontRegistry&) { return false; }

// Two rotations run through this routine: the stored turns shape the box and select its anchor,
// while the printed turns rotate the glyphs and set the direction of the raise. They differ just
// for a part's own Labels, so swapping one for the other would go unnoticed on sheet Labels.
NativeImportResult<void> paint_label_text(Slot slot, const SourceView& view, std::uint32_t color,
                                          const paint_ir::SharedPaintSource& link, const sch::LabelRecord& label,
                                          std::string_view text, FontRegistry& registry,
                                          PaintSink& sink) {
  const std::int64_t font_id = label.font_id.value;
  const std::int64_t turns = label.orientation.value;
  // The box is the stored turn's; a part's own label is printed upright in it.
  const bool upright = view.document != nullptr && owned_by_part(*view.document, slot);
  const std::int64_t printed = upright ? upright_quarter_turns(turns) : turns;
  // FontID 0 skips the lookup and keeps identity 0, the registry's default.
  FontIdentityId identity = 0;
  if (font_id != 0) {
    identity = registry.native_font_identity(font_id);
  } else if (refuses_font0_labels(registry)) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_label_font0_sizing_context"));
  }
  // Normalising depends on the printed rotation in degrees, for example 3 turns give 270, and it
  // replaces the identity. It therefore has to come before the font is realised.
  if (view.native_font_flag == 0) {
    auto normalised = native(registry.normalized_font_identity(slot, identity, printed * 90));
    if (!normalised) return platform::forward_error(normalised);
    identity = *normalised;
  }
  // Cost, measurement, font frame and command must all use the identity returned here, not the one
  // passed in.
  auto realized = native(registry.realize_font(slot, identity));
  if (!realized) return platform::forward_error(realized);
  identity = *realized;

  const paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(color));
  // The budget is checked on the whole text before any measuring, so a text that does not fit is
  // turned away early. An empty text still goes through a check with a default cost, so a sink
  // that refuses it is reported.
  if (!text.empty()) {
    auto font_cost = native(registry.paint_font_cost(identity));
    if (!font_cost) return platform::forward_error(font_cost);
    auto cost = native(text_command_cost(text, *font_cost, brush, link, {}));
    if (!cost) return platform::forward_error(cost);
    if (auto fits = native(sink.check_cost_with_bounds(*cost)); !fits) return fits;
  } else if (auto fits = native(sink.check_cost(PaintCost{})); !fits) {
    return fits;
  }

  // Measuring stops at the registry's limit, so the width of a longer text is that of its first
  // units, and its justification follows that width.
  auto size = native(registry.measure_text(slot, identity, utf16_prefix(text, FontRegistry::kMaxMeasuredUnits), false));
  if (!size) return platform::forward_error(size);
  const NativeIntPoint anchor = native_int_point(label.graphical.location);
  auto box = native(justified_text_box(slot, anchor, *size, label.justification.value, turns));
  if (!box) return platform::forward_error(box);
  // Placed after measuring and boxing, so an empty Label still reports errors from those steps
  // before it ends without a command.
  if (text.empty()) return {};

  const TextPoint raised = raised_anchor_point(rect_anchor_point(*box, turns, !upright), size->height, printed);
  auto frame = native(registry.font_frame(identity, slot, static_cast<double>(printed * 90)));
  if (!frame) return platform::forward_error(frame);
  auto mapped = native(view.frame.map_point_mil(slot, raised.x, raised.y));
  if (!mapped) return platform::forward_error(mapped);
  paint_ir::DrawText command;
  command.anchor_mil = {mapped->x, mapped->y};
  // The full text is copied, not the measured prefix, because the command is handed to the sink
  // while the view borrows from the caller.
  command.text = std::string(text);
  command.brush = brush;
  command.source = link;
  return native(emit_text(slot, identity, *frame, std::move(command), registry, sink));
}

// The slot must hold a Label and the view must have a document, since both are dereferenced once
// the text is settled. The result in shown has to live until the painting call returns, as only a
// view of its text is passed on.
NativeImportResult<void> paint_plain_label(Slot slot, const SourceView& view, std::uint32_t color,
                                           const paint_ir::SharedPaintSource& link,
                                           FontRegistry& registry, PaintSink& sink) {
  auto shown = plain_label_text(slot, view);
  if (!shown) return platform::forward_error(shown);
  return paint_label_text(slot, view, color, link, *label_at(*view.document, slot), shown->text, registry, sink);
}

NativeImportResult<void> paint_literal_label(Slot slot, const SourceView& view, std::uint32_t formula_color,
                                             std::uint32_t color, const DocumentLiteralContext& context,
                                             const paint_ir::SharedPaintSource& link,
                                             FontRegistry& registry, PaintSink& sink,
                                             const DocumentFormulaPage* page_work) {
  auto shown = literal_label_text(slot, view, context, sink, page_work);
  if (!shown) return platform::forward_error(shown);
  // The colour follows what is actually shown: a resolved value takes the ordinary colour, and a
  // text that is still a formula takes formula_color.
  return paint_label_text(slot, view, shown->formula ? formula_color : color, link, *label_at(*view.document, slot),
                          shown->text, registry, sink);
}

}  // namespace norvex::schematic::source_document_literal_native
