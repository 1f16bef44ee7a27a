/*
 * Gives painter tests a sink with its groups already open, turns refusals into short comparable
 * texts and closes the sink into a validated document. A test draws between painter_sink and
 * finish_and_validate, and reads the commands through drawn_commands before the sink is moved
 * away.
 */
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

#include <utility>

#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/document/paint_validation/paint_ir_test_support.hpp"

namespace norvex::schematic::painter_testing {

// Both groups stay open on return, so the painter's commands fall under the source group;
// finish_and_validate closes them.
PaintSink painter_sink(paint_ir::PaintRecordKind kind) {
  PaintSink sink = *PaintSink::set_header(paint_ir::test_values::letter_header());
  (void)sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt);
  (void)sink.begin_group(paint_ir::PaintGroupKind::Source, paint_ir::PaintPass::Ordinary,
                         paint_ir::test_values::uid_source(kind, "PAINTED"));
  return sink;
}

std::string render_failure(const SourceRenderError& error) {
  using E = SourceRenderError;
  if (const auto* v = std::get_if<E::InvalidSource>(&error.kind)) return "source " + std::string(v->reason);
  if (const auto* v = std::get_if<E::Limit>(&error.kind)) return "limit " + std::string(v->reason);
  if (const auto* v = std::get_if<E::InvalidGeometry>(&error.kind)) return "geometry " + std::string(v->reason);
  if (const auto* v = std::get_if<E::UnsupportedAppearance>(&error.kind)) {
    return "appearance " + std::to_string(v->slot) + " " + std::string(v->reason);
  }
  // Error kinds without a prefix above fall back to the error's own text.
  return error.structured();
}

std::vector<paint_ir::PaintCommand> drawn_commands(const PaintSink& sink) {
  std::vector<paint_ir::PaintCommand> drawn;
  // Commands that is_drawing_command rejects are left out, so an index counts drawings; the copies
  // let the result outlive the sink.
  for (const paint_ir::PaintCommand& command : sink.commands()) {
    if (paint_ir::is_drawing_command(command)) drawn.push_back(command);
  }
  return drawn;
}

std::string finish_and_validate(PaintSink sink) {
  // The first failure in closing, finishing or validating is returned, and the later steps are
  // skipped.
  while (sink.open_group_count() > 0) {
    if (auto ended = sink.end_group(); !ended) return render_failure(ended.error());
  }
  auto document = std::move(sink).finish_document({});
  if (!document) return render_failure(document.error());
  auto valid = paint_validation::validate_paint_ir_document(*document, paint_validation::PaintResourceIndex());
  if (!valid) return "invalid " + valid.error().path + " " + std::string(valid.error().reason);
  return "";
}

}  // namespace norvex::schematic::painter_testing
