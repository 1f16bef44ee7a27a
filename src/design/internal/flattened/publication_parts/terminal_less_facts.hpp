#pragma once

#include <span>
#include <vector>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// One flag per physical-local net: whether the net takes part in a repeat bus structure, a
// net label named with a bus range and a sheet entry REPEAT(name) of the same prefix (case
// ignored) on one physical document.
DesignResult<std::vector<bool>> collect_repeat_bus_flags(std::span<const CompiledNet> physical_nets,
                                                         PublicationBudget& budget);

// The ten facts of every physical-local net, in net order. A terminal-less net whose every
// endpoint is carried by a typed harness member of another net of the same documents, one of
// them a net label, is a carried label net and has the first fact alone.
DesignResult<std::vector<TerminalLessFacts>> compute_terminal_less_facts(std::span<const CompiledNet> physical_nets,
                                                                         const std::vector<bool>& repeat_bus_flags,
                                                                         const PhysicalDocumentIndex& documents,
                                                                         PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
