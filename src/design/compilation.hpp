#pragma once

// The front door of a compilation: the compiled view of one Design definition that the compile
// command realizes, as the libraries above design hold, check and write it.
//
// Takes: a compilation the compile made (compile.hpp) or its document read back. Gives:
// - the `ValidatedCompilation`, with its `CompilationC0` document and the sources it retains;
// - its validation (`validate_compilation`), its written output and the check of a written copy
//   against it (`render_compilation_c0_output`, `check_written_compilation_output`), and the
//   findings it tells (`compilation_findings`, `missing_board_warnings`).
// A holder that only keeps or reads a compilation includes this door; one that makes it, the
// compile's.

#include "design/compilation/compilation_c0.hpp"
#include "design/compilation/compilation_validation.hpp"
#include "design/compilation/validated_compilation.hpp"

namespace norvex::design {

using compilation::check_written_compilation_output;
using compilation::compilation_findings;
using compilation::CompilationC0;
using compilation::missing_board_warnings;
using compilation::ProvedText;
using compilation::render_compilation_c0_json;
using compilation::render_compilation_c0_output;
using compilation::validate_compilation;
using compilation::ValidatedCompilation;
using json_output::CompilationDefinition;
using json_output::CompilationInstance;
using json_output::CoverageArea;
using json_output::CoverageIssue;
using json_output::SchematicPage;
using source::console_finding_line;
using source::FindingLine;
using source::FindingLines;

}  // namespace norvex::design
