#pragma once

// The front door of what design's roads refuse with and report, for the libraries above design.
// Every door's entry functions return these; only a command handler turns them into text.
//
// - `DesignError` and `DesignResult`: the compile and every product made from a compiled design;
//   `DesignDiagnostic`, a fault that does not stop the work and travels in the result.
// - `NativeCompilationError` (the compile command's road from a file), `PreparedDesignError` (the
//   preparation of a design against its files), `GraphContractError` (the compiled views, their
//   queries and their documents) and `SourceExportError` (a source document exported), each with
//   its result.
// - still here on their way to the libraries that own them, and named there through
//   `compile_errors::` until they move: `SystemCommandError`, `SystemCompilationError` and
//   `SystemGraphicsError` (the steps of a multi-board System), `ReviewGraphicsError` (a
//   design-review bundle's drawings) and `SourceEditError` (the selection and editing of
//   schematic sources by a rename).

#include "design/compile_errors/compile_errors.hpp"
#include "design/compile_errors/review_errors.hpp"
#include "design/compile_errors/system_errors.hpp"
#include "design/design_diagnostic.hpp"
#include "design/design_error.hpp"

namespace norvex::design {

using compile_errors::GraphContractError;
using compile_errors::GraphContractResult;
using compile_errors::NativeCompilationError;
using compile_errors::NativeCompilationResult;
using compile_errors::PreparedDesignError;
using compile_errors::PreparedDesignResult;
using compile_errors::SourceExportError;
using compile_errors::SourceExportResult;

}  // namespace norvex::design
