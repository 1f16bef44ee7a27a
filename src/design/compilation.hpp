#pragma once

// The front door of a compilation: the compiled view of one Design definition that the compile
// command realizes, as the libraries above design hold, check and write it.
//
// Takes: a compilation the compile made (compile.hpp) or its document read back. Gives:
// - the `ValidatedCompilation`, with its `CompilationC0` document and the sources it retains;
// - its validation (`validate_compilation`), its written output and the check of a written copy
//   against it (`render_compilation_c0_output`, `take_compilation_c0_output`,
//   `check_written_compilation_output`), and the query issue of a compilation issue
//   (`query_issue_from_compilation_issue`).
// A holder that only keeps or reads a compilation includes this door; one that makes it, the
// compile's.

#include "design/compilation/compilation_c0.hpp"
#include "design/compilation/compilation_validation.hpp"
#include "design/compilation/validated_compilation.hpp"
