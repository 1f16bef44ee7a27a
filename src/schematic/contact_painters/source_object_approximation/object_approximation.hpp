#pragma once

// One object drawn approximately instead of the page being lost for it. An object's drawing is
// refused for the object alone when the refusal is an appearance refusal of the object itself or
// of one of its own records, or, for a picture, its budget or its decoder's failure; any other
// failure still ends the page. Such an object is drawn again by the nearest rule that holds for
// it, by default its placeholder: the bounds of its record (of its drawn children for a
// component), dashed, in its colour, with the words a reader needs to know what stands there: a
// sheet symbol's name, file name and entries, the file a picture names. The page records the
// object with the refusal's reason, and marks every object it records but draws by another rule
// with a thin dashed outline around its bounds, so that none passes for one drawn exactly.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forward_error.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/page_approximations.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The reason the failure refuses `object` alone; none when it ends the page. The text lives as
// long as the error.
std::optional<std::string_view> object_refusal_reason(const SourceDocument& document, Slot object,
                                                      const SourceRenderError& error);

// The placeholder of the object at `slot`, into the group the caller has open; its words only
// where `fonts` is given. A word the drawing cannot set is left out, the frame never.
SourceRenderResult<void> paint_object_placeholder(const SourceDocument& document, Slot slot, const SourceView& view,
                                                  FontRegistry* fonts, PaintSink& sink);
// The placeholder in the object's own source group, noted on the page's record.
SourceRenderResult<void> paint_placeholder_group(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 FontRegistry& fonts, PaintSink& sink);

// After the page's objects: for each object the page records that was not drawn as its
// placeholder, a source group of its own holding the dashed outline of its bounds (a net
// label's with its text), one unit out from them.
SourceRenderResult<void> paint_approximation_marks(const SourceDocument& document, const SourceView& view,
                                                   FontRegistry& fonts, PaintSink& sink);

// What a reader of the page knows the object at `slot` by (see ApproximatedObject::name).
std::string approximated_object_name(const SourceDocument& document, Slot slot, const SourceView& view);

// Records the object on the page; Limit "canonical_byte_limit" when the record cannot grow.
SourceRenderResult<void> record_approximation(const SourceView& view, Slot object, std::string_view reason);

// Draws the object with `paint`. When the view records approximations and the drawing is
// refused for the object alone, everything it drew is taken back, the object is recorded and
// `nearest` (given the refusal's reason) draws it instead, whole, its own group included.
// Without a record every failure stays as it came.
template <class Paint, class Nearest>
SourceRenderResult<void> paint_or_approximate(const SourceDocument& document, Slot object, const SourceView& view,
                                              PaintSink& sink, Paint&& paint, Nearest&& nearest) {
  if (view.approximations == nullptr) return std::forward<Paint>(paint)();
  SinkCheckpoint before = sink.checkpoint();
  SourceRenderResult<void> drawn = std::forward<Paint>(paint)();
  if (drawn) return drawn;
  const std::optional<std::string_view> reason = object_refusal_reason(document, object, drawn.error());
  if (!reason) return drawn;
  if (auto back = sink.rollback_to_checkpoint(std::move(before)); !back) return back;
  if (auto recorded = record_approximation(view, object, *reason); !recorded) return recorded;
  return std::forward<Nearest>(nearest)(*reason);
}

// The same with the placeholder as the nearest rule.
template <class Paint>
SourceRenderResult<void> paint_or_placeholder(const SourceDocument& document, Slot object, const SourceView& view,
                                              FontRegistry& fonts, PaintSink& sink, Paint&& paint) {
  return paint_or_approximate(document, object, view, sink, std::forward<Paint>(paint), [&](std::string_view) {
    return paint_placeholder_group(document, object, view, fonts, sink);
  });
}

}  // namespace norvex::schematic
