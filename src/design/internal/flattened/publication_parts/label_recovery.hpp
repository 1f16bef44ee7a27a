#pragma once

#include <cstdint>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// A published flat net of its own for a net whose only endpoints are net labels and harness
// entries: the copy keeps the net labels (each also as an active item) and names the net it
// came from as its one source. Every text is a budgeted copy; the identity is given later.
DesignResult<CompiledNet> recover_label_net(const CompiledNet& net, std::uint64_t label_count,
                                            PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
