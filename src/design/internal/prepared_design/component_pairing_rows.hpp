#pragma once

// The rows of the components a multi-board system may pair with another board, derived once
// from a compiled design: each component in compile order with its document, unique id and
// parameters, and its pins with their source identities and flat compiled nets.

#include <vector>

#include "design/internal/assembly_parts/component_pairing.hpp"
#include "design/model.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"

namespace norvex::design::internal::prepared_design {

std::vector<assembly_parts::ComponentPairingRow> derive_component_pairings(
    const compiled_design::CompiledDesign& design, const prepared_parent_interface::TerminalPartitions& partitions);

}  // namespace norvex::design::internal::prepared_design
