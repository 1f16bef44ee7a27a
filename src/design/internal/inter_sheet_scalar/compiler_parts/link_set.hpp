#pragma once

#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_relations.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// The physical-local nets that take part in scalar linking: a net that carries a bus item
// only when it also holds a bus member, and never a net with a harness or bus endpoint.
ScalarLinkSet collect_scalar_link_nets(const std::vector<compiled_net::CompiledNet>& nets);

// Every net its own set, found by identity. The identities are borrowed from the nets.
DesignResult<MergeClosure> merge_closure_parents(const std::vector<compiled_net::CompiledNet>& nets);

// The same, of nets whose identities are known to be distinct, found through `identities`: an
// index of each net's identity to its position, which the closure takes over.
DesignResult<MergeClosure> merge_closure_parents(const std::vector<compiled_net::CompiledNet>& nets,
                                                 FirstIdIndex identities);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
