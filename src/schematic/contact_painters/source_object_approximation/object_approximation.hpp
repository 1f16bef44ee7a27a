#pragma once

// One object drawn approximately instead of the page being lost for it. An object's drawing is
// refused for the object alone when the refusal is an appearance refusal of the object itself or
// of one of its own records, or, for a picture, its budget or its decoder's failure; any other
// failure still ends the page. Such an object is drawn again by the nearest rule that holds for
// it, by default its placeholder: the bounds of its record (of its drawn children for a
// component), dashed, in its colour. The page records the object with the refusal's reason.

#include <optional>
#include <string_view>
#include <utility>

#include "platform/forward_error.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/page_approximations.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The reason the failure refuses `object` alone; none when it ends the page. The text lives as
// long as the error.
std::optional<std::string_view> object_refusal_reason(const SourceDocument& document, Slot object,
                                                      const SourceRenderError& error);

// The placeholder of the object at `slot`, into the group the caller has open.
SourceRenderResult<void> paint_object_placeholder(const SourceDocument& document, Slot slot, const SourceView& view,
                                                  PaintSink& sink);
// The placeholder in the object's own source group.
SourceRenderResult<void> paint_placeholder_group(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 PaintSink& sink);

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
                                              PaintSink& sink, Paint&& paint) {
  return paint_or_approximate(document, object, view, sink, std::forward<Paint>(paint),
                              [&](std::string_view) { return paint_placeholder_group(document, object, view, sink); });
}

}  // namespace norvex::schematic
