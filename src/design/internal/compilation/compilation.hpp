#pragma once

// The compilation, the compile command's last stage. It takes the native compilation context
// gathered once from a prepared design (its source records and selectors, its Design definition,
// its component and terminal proofs, the owned loader's compiled graph and pages) and the
// contract limits, and gives the compilation c0 of one Design definition: its schematic
// realized, its project, source and naming facts, checked and validated with its compiled view
// derived and admitted (a ValidatedCompilation). A compilation made elsewhere passes the same
// validation before it is used; its types are in the compilation's door (compilation.hpp), its
// writer in compilation_c0_writer.hpp.

#include "design/compilation.hpp"
#include "design/internal/compilation/native/native_compilation.hpp"
