#pragma once

// The indexes an admitted view is built with, for the stages that admit it; the view itself is the
// compilation's door.

#include "core/seeded_hash.hpp"
#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design/internal/compiled_graph/structural/structural_graph.hpp"
#include "design/internal/id_index.hpp"

namespace norvex::design::internal::compilation {

// Fills the net indexes of an admitted view (the structural graph already in place).
void build_definition_net_indexes(ValidatedCompiledView& view);

}  // namespace norvex::design::internal::compilation
