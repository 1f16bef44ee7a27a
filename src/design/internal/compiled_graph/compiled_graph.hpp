#pragma once

// The schematic graph projection, the compile's last stage before its diagnostics. It takes the
// compiled design, the component bodies the compile admitted (one per placed part on each
// physical document), the schematic sources of the loaded design and the sheet numbers of the
// physical graphics facts, and gives the compiled schematic graph with the page metadata, the
// realized page contexts, its diagnostics and what it charged against the limits. The
// structural graph the compile command's preparation admits has its own gate, declared in the
// compilation's door (compilation.hpp), which the compile does not need.

#include "design/internal/compiled_graph/projection/compile_projection.hpp"
