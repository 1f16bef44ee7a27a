/*
 * Builds the aggregate source of one document by running the extraction steps in a fixed order
 * over one shared AggregateSource that each step extends. The first step that fails ends the run,
 * and its error is forwarded in place of the partly filled source.
 */
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"

#include "design/internal/local_aggregate/extract/aggregate_items.hpp"
#include "design/internal/local_aggregate/extract/aggregate_lines.hpp"
#include "design/internal/local_aggregate/extract/harness_connectors.hpp"
#include "design/internal/local_aggregate/extract/sheet_masks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<AggregateSource> extract_aggregate_source(const source::SourceExtractionContext& context,
                                                       std::uint64_t document_index,
                                                       std::uint64_t geometric_test_limit) {
  AggregateSource source;
  auto sheet = try_copy_string(context.source_identity, kExtractPhase, "aggregate_source_sheet");
  if (!sheet) return platform::forward_error(sheet);
  source.sheet = std::move(*sheet);
  source.sheet_unit_class = find_sheet_record(context);
  // Masks are read before the items and connectors because both steps take them as input.
  auto masks = extract_compile_masks(context);
  if (!masks) return platform::forward_error(masks);
  if (auto done = extract_aggregate_wires(context, source); !done) return platform::forward_error(done);
  if (auto done = extract_aggregate_items(context, source, *masks); !done) {
    return platform::forward_error(done);
  }
  // Connectors come last, when the source they receive already holds the lines and the named
  // items.
  if (auto done = extract_harness_connectors(context, document_index, source, *masks, geometric_test_limit); !done) {
    return platform::forward_error(done);
  }
  source.compile_masks = std::move(*masks);
  return source;
}

}  // namespace norvex::design::internal::local_aggregate
