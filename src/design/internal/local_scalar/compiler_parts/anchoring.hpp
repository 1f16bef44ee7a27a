#pragma once

#include <span>
#include <vector>

#include "design/internal/connectivity/index.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/context.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// Every active named item of a sheet gets a point in the union-find and is joined to what it
// touches: the wires (by a query that depends on its kind), else the first active pin within the
// tolerance, and any other named item within the tolerance. A virtual item takes a point that no
// real geometry can meet. The pins and the items are looked up in whole-unit cell indexes, one
// candidate test charged for each candidate a lookup yields (one for a lookup that yields none).
DesignResult<std::vector<AnchoredNamedItem>> anchor_named_items(LocalScalarContext& context,
                                                                netlist::UnionFind& union_find,
                                                                connectivity::ConnectivityIndex& index,
                                                                std::span<const ConnectivityPoint> pin_roots,
                                                                std::int64_t tolerance);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
