#pragma once

// The front door of the compile, for the libraries above design.
//
// Takes: a loaded design (sources.hpp), or a file on disk with the design and contract limits.
// Gives:
// - the `Compiler` of a loaded design (`Compiler::from_loader`), which runs the compile's steps
//   once (`compile`, `compile_with`) and keeps the `CompiledDesign` (views.hpp) they made; the
//   bill of materials of the published design (`compile_published`). It holds the loaded design,
//   the compiled design and what the steps found on the heap: a holder that reads them includes
//   sources.hpp or views.hpp;
// - the compile command's road from a file to a checked compilation (`compile_entry_file`, and
//   `run_native_compilation` of a design already prepared), the
//   `ValidatedCompilation` it ends in (compilation.hpp), and a compilation's source documents
//   exported (`export_compilation_source_document`).
// A new step of the compile goes into the table of steps that runs it, with its stage in a folder
// of its own; a new road from a file goes beside `compile_entry_file`.

#include "design/internal/assembly_parts/compiler.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"

namespace norvex::design {

using internal::assembly_parts::Compiler;
using internal::compilation::compile_entry_file;
using internal::compilation::export_compilation_source_document;
using internal::compilation::run_native_compilation;

}  // namespace norvex::design
