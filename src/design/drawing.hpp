#pragma once

// The front door of what the drawing of a prepared design's pages reads, for the page-drawing
// library above design (prepared_graphics), which alone includes it.
//
// Takes: a file-prepared design and its validated compilation. Gives:
// - the capture of the compile the drawing reads (`PreparedGraphicsCapture`), the page's sheet
//   numbers and context (`compiled_graph::projection`), and a compilation narrowed to the limits
//   of one page (`NarrowedCompilation`);
// - the resolution of an instance path to the definition it draws
//   (`resolve_definition_along_path`);
// - the rows of the drawing-command and paint-bindings documents with their writers
//   (`json_output::paint_*`), the checks of their source keys (`validate_compiled_source_key`)
//   and the keys of the sources they bind (`source_key_of_locator`);
// - the proof of a document against the input limits (`prove_input_document` and the failures
//   it reports).
// The page products themselves (drawing commands, paint bindings, SVG) are the drawing
// library's.

#include "design/compilation/instance_path_resolution.hpp"
#include "design/compile_errors/contract_failures.hpp"
#include "design/compiled_graph/projection/projection_context.hpp"
#include "design/compiled_view/validation/source_key_checks.hpp"
#include "design/json_output/paint_bindings.hpp"
#include "design/json_output/paint_command.hpp"
#include "design/json_output/paint_members.hpp"
#include "design/prepared_compiled_view/source_locator_key.hpp"
#include "design/prepared_design/graphics_capture.hpp"
#include "design/prepared_design/narrowed_limits.hpp"

namespace norvex::design {

using compilation::resolve_definition_along_path;
using compile_errors::limited_write_failure;
using compiled_graph::CompiledSchematicGraph;
using compiled_graph::projection::RealizedPageContext;
using compiled_graph::projection::RealizedPageSheetNumber;
using compiled_view::validate_schematic_source_key;
using json_output::GraphComponentOccurrence;
using json_output::ObservedExact;
using json_output::PaintBindingScope;
using json_output::PaintOccurrenceBinding;
using json_output::SchematicBody;
using json_output::SchematicSourceKey;
using json_output::SourceBindingStatus;
using prepared_compiled_view::source_key_of_locator;
using prepared_design::CapturedCompiledDocuments;
using prepared_design::clone_validated_compilation;
using prepared_design::min_contract_limits;
using prepared_design::NarrowedCompilation;
using prepared_design::PreparedGraphicsCapture;
using prepared_design::ProjectMetadata;

}  // namespace norvex::design
