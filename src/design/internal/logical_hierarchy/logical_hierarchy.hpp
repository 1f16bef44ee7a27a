#pragma once

// The logical hierarchy stage. It takes the logical documents of a compile with their comparison
// keys and the sheet symbols found on each, and gives the logical hierarchy: the logical sheet
// symbols, the cycle check that cuts every edge closing a cycle, the top-level document, the
// documents off its main path and the managed hierarchy edges, every text charged to one count.
// The hierarchy extraction runs them in this order.

#include "design/internal/logical_hierarchy/compiler.hpp"
#include "design/internal/logical_hierarchy/cycle.hpp"
#include "design/internal/logical_hierarchy/document_parameters.hpp"
#include "design/internal/logical_hierarchy/top_level.hpp"
