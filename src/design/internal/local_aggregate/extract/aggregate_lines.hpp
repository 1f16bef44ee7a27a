#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/connectivity/index.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/source/extraction_context.hpp"
#include "design/internal/source/source_records.hpp"

namespace norvex::design::internal::local_aggregate {

// Appends the active wires, buses and signal harnesses of the document as lines and its active
// bus entries, each kind in record order. Compile masks remove none of them.
DesignResult<void> extract_aggregate_wires(const source::SourceExtractionContext& context, AggregateSource& source);
// The same with the document's active wires as the scalar sources read them, in record order:
// the same points, and the identity of each unless it is empty. The wire records are then not
// read a second time.
DesignResult<void> extract_aggregate_wires(const source::SourceExtractionContext& context, AggregateSource& source,
                                           std::span<const connectivity::ConnectivityWire> wires);

// Appends one line of the vertices given in mils: each value becomes a whole part (truncated
// toward zero) and a fraction (rounded half to even), so a value between -10 and 0 mils keeps
// its sign in the fraction. `resource` names a failed growth of `lines`.
DesignResult<void> extract_aggregate_lines(std::vector<AggregateLine>& lines, std::optional<std::string_view> uid,
                                           std::vector<std::pair<double, double>> vertices,
                                           std::string_view resource);

}  // namespace norvex::design::internal::local_aggregate
