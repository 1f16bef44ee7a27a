#pragma once

#include <span>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// Publishes the flat nets once per compile: one row per flat group that deserves it, then the
// recovered label nets, the typed scalar rows and the sheet interfaces, bus label nets of one
// name folded together, ports that a parent sheet entry stands for removed, everything put in
// its final order and given its identity. The two net lists are read in place and left as they
// are: the published rows hold copies of what they take from them.
DesignResult<void> publish_flattened_nets(FlatConnectivity& flat, std::span<const CompiledNet> physical_nets,
                                          std::span<const CompiledNet> link_nets, const PublicationContext& context,
                                          const project::DesignLimits& limits);

}  // namespace norvex::design::internal::flattened
