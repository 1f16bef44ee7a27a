#pragma once

#include <cstdint>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/source/extraction_context.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/components/harness_connector.hpp"

namespace norvex::design::internal::local_aggregate {

// Appends the document's harness connectors not masked at their attach point, each with its
// named, unmasked entries, and one harness definition per typed connector, its entries ordered
// along the connector's edge (left to right, top to bottom). An entry carries a nested harness
// type when its point is linked through signal harnesses to a typed connector (the least type
// in natural order) or, touching no harness, wire, bus or scalar connection, its own type.
// Reads the items and lines already extracted. The signal harness networks of the sheet are
// joined once, charged against `geometric_test_limit`; each connector's and entry's lookup in
// them is charged against it on its own.
DesignResult<void> extract_harness_connectors(const source::SourceExtractionContext& context,
                                              std::uint64_t document_index, AggregateSource& source,
                                              const std::vector<CompileMaskRect>& compile_masks,
                                              std::uint64_t geometric_test_limit);

// Where a connector's harness leaves it: on its side at its primary connection position, its
// location, sizes and position read through mils. ArithmeticOverflow {"local_aggregate",
// "harness_geometry", "coordinate_conversion"} when a whole part leaves the 64-bit range.
DesignResult<ConnectivityPoint> harness_connector_attach_point(const sch::HarnessConnector& connector);

}  // namespace norvex::design::internal::local_aggregate
