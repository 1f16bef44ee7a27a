#pragma once

// The local aggregate stage: the buses and harnesses of one document. It takes the document's
// extracted aggregate source, its aggregate state begun on the nets of the scalar compile, and
// those nets; it runs, in their order, the bus entry members, the harness compile, the synthetic
// sheet-entry nets and the bus-carrier order, and gives the nets and state so completed.

#include "design/internal/local_aggregate/compiler_parts/local_compile.hpp"
