#pragma once

// The front door of what the drawing of a prepared design's pages reads, for the page-drawing
// library above design (prepared_graphics), which alone includes it.
//
// Takes: a file-prepared design and its validated compilation. Gives:
// - the capture of the compile the drawing reads (`PreparedGraphicsCapture`), the page's sheet
//   number and context and the compiled schematic graph (json_rows.hpp, included), and a
//   compilation narrowed to the limits of one page (`NarrowedCompilation`);
// - the check of a source key a page binds (`validate_schematic_source_key`) and the failure of
//   a document refused by its limited buffer (`limited_write_failure`).
// The rows a page binds and their paint bindings are json_rows.hpp's, written, read and keyed
// (`source_key_of_locator`) through json_documents.hpp.
// The page products themselves (drawing commands, paint bindings, SVG) and the description of
// the drawing-command document are the drawing library's.

#include "design/compilation.hpp"
#include "design/internal/compiled_view/validation/source_key_checks.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"

namespace norvex::design {

using internal::compiled_graph::CompiledSchematicGraph;
using internal::compiled_graph::projection::RealizedPageContext;
using internal::compiled_graph::projection::RealizedPageSheetNumber;
using internal::compiled_view::validate_schematic_source_key;
using internal::prepared_design::CapturedCompiledDocuments;
using internal::prepared_design::clone_validated_compilation;
using internal::prepared_design::min_contract_limits;
using internal::prepared_design::NarrowedCompilation;
using internal::prepared_design::PreparedGraphicsCapture;
using internal::prepared_design::ProjectMetadata;

}  // namespace norvex::design
