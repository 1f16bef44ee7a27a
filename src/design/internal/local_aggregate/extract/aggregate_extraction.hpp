#pragma once

#include <cstdint>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/source/extraction_context.hpp"
#include "design/internal/source/source_records.hpp"

namespace norvex::design::internal::local_aggregate {

// The aggregate sources of one document, extracted in their order: the sheet unit class and
// the compile masks, the wires, buses, signal harnesses and bus entries, the named items, then
// the harness connectors with their definitions. The masks join the source at the end; the
// source identity of the context becomes its `sheet`.
DesignResult<AggregateSource> extract_aggregate_source(const source::SourceExtractionContext& context,
                                                       std::uint64_t document_index,
                                                       std::uint64_t geometric_test_limit);

}  // namespace norvex::design::internal::local_aggregate
