#pragma once

// The indexes an admitted view is built with, for the stages that admit it; the view itself is the
// compilation's door.

#include "design/compilation.hpp"

namespace norvex::design::compilation {

// Fills the net indexes of an admitted view (the structural graph already in place).
void build_definition_net_indexes(ValidatedCompiledView& view);

}  // namespace norvex::design::compilation
