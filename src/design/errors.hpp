#pragma once

// The front door of what design's roads refuse with and report, for the libraries above design.
// Every door's entry functions return these; only a command handler turns them into text.
//
// - `DesignError` and `DesignResult`: the compile and every product made from a compiled design;
//   `DesignDiagnostic`, a fault that does not stop the work and travels in the result.
// - `compile_errors::NativeCompilationError` (the compile command's road from a file),
//   `PreparedDesignError` (the preparation of a design against its files) and
//   `GraphContractError` (the compiled views, their queries and their documents).
// - `compile_errors::SourceExportError`: the export of a prepared design's schematic sources.
// The errors of the libraries above that are built from these (a page's drawing, a System's
// steps, a review bundle's drawings, a rename's edits) are their owners' own.

#include "design/compile_errors/compile_errors.hpp"
#include "design/compile_errors/product_errors.hpp"
#include "design/design_diagnostic.hpp"
#include "design/design_error.hpp"

namespace norvex::design {

using compile_errors::GraphContractError;
using compile_errors::GraphContractResult;
using compile_errors::NativeCompilationError;
using compile_errors::NativeCompilationResult;
using compile_errors::PreparedDesignError;
using compile_errors::SourceExportError;

}  // namespace norvex::design
