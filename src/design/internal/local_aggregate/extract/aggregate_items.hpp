#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/source/extraction_context.hpp"
#include "design/internal/source/source_records.hpp"

namespace norvex::design::internal::local_aggregate {

// Appends the named items of the document that can carry a bus or harness name, in this order:
// the net labels not owned by a component, the power ports, the ports (each port also as a row
// of `source.ports`, a port without a name there alone) and the sheet entries; a label, power
// port or sheet entry strictly inside a compile mask is left out, and so is a port whose
// location and points all lie inside one. Sheet entries are identified by their sheet symbol
// and name, made unique in the document with ":duplicate:" and a number.
DesignResult<void> extract_aggregate_items(const source::SourceExtractionContext& context, AggregateSource& source,
                                           const std::vector<CompileMaskRect>& compile_masks);

// Appends an item unless its name or its points are empty.
DesignResult<void> push_aggregate_item(std::vector<AggregateItem>& items, AggregateItemKind kind,
                                       std::string_view name, std::string_view harness_type,
                                       std::vector<ConnectivityPoint> points, AggregateItemIdentities identities);

}  // namespace norvex::design::internal::local_aggregate
