#pragma once

#include <vector>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// The last step of publication: every published net gets its identity "compiled_net:{i}:{name}"
// by its final position, each harness trace plan whose typed scalar row and carrying net are
// each published exactly once becomes a represented trace, and the nets are measured and
// stored, which marks the flat nets as published.
DesignResult<void> represent_harness_traces(FlatConnectivity& flat, std::vector<CompiledNet> published,
                                            PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
