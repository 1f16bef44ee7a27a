#pragma once

#include <cstdint>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/source/extraction_context.hpp"
#include "design/internal/source/source_records.hpp"

namespace norvex::design::internal::local_aggregate {

// The unit class of the document's first active Sheet record: 1 unless its Display_Unit is 0,
// 2, 4 or 6, and 0 for a document without one. It selects the harness geometry's tolerance.
std::uint64_t find_sheet_record(const source::SourceExtractionContext& context);

// The rectangles of the active compile masks that are not collapsed, in record order:
// whatever lies strictly inside one takes no part in the compile.
DesignResult<std::vector<CompileMaskRect>> extract_compile_masks(const source::SourceExtractionContext& context);

}  // namespace norvex::design::internal::local_aggregate
