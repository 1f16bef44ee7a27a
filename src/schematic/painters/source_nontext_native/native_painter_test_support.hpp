#pragma once

// A sink as a painter finds it (the root group and one source group open) and readable texts of
// painter outcomes, for the tests of the native painters.

#include <string>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"

namespace norvex::schematic::painter_testing {

// Root group, then a source group of a persisted-UID source of `kind`.
PaintSink painter_sink(paint_ir::PaintRecordKind kind = paint_ir::PaintRecordKind::Line);
// "Variant reason", with the slot for UnsupportedAppearance: "appearance 3 reason".
std::string render_failure(const SourceRenderError& error);
template <class T>
std::string render_outcome(const SourceRenderResult<T>& result) {
  return result ? "" : render_failure(result.error());
}
// The drawing commands in the sink, in order.
std::vector<paint_ir::PaintCommand> drawn_commands(const PaintSink& sink);
// Closes every open group, finishes the document and validates it: "" or the failure.
std::string finish_and_validate(PaintSink sink);

}  // namespace norvex::schematic::painter_testing
