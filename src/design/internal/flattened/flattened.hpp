#pragma once

// The flattening stage. It takes the physical-local nets and the inter-sheet integration of a
// compile and gives the flat connectivity: the nets joined into flat groups, each group named,
// and the flat nets published from the named groups. The sequencer runs the three in this order.

#include "design/internal/flattened/compiler_parts/flatten.hpp"
#include "design/internal/flattened/naming/flat_naming.hpp"
#include "design/internal/flattened/publication_parts/publish.hpp"
