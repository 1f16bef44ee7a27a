/*
 * Closes the projection by building the metadata rows of the physical pages, checking the size of
 * the JSON product against its limit and proving the string accounting. The metadata rows are
 * charged to the shared state as they are made, so they must exist before the measuring starts.
 * Measuring tries the cheapest proof that the product fits and writes to a counter only when that
 * is not enough. A product that fits is then recounted, and its string bytes must equal the
 * running total in the state.
 */
#include "design/internal/compiled_graph/projection/finishing.hpp"

#include <string>

#include "design/internal/json_output/graph_rows.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/graph_a0_json.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/json_documents.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

using projection_parts::kGraphProjectionPhase;
using projection_parts::ProjectionSize;

// Both the charge and the later recount go through this one sum, so they cannot disagree on which
// fields count. The channel index is no text and stays out.
ProjectionSize& add_metadata(ProjectionSize& size, const json_output::PhysicalPageMetadata& row) {
  return size.text(row.page_occurrence_ref)
      .text(row.physical_instance_path)
      .text(row.channel_prefix)
      .text(row.channel_alpha)
      .text(row.room_name)
      .text(row.physical_room_name)
      .text(row.document_number);
}

// The string bytes of everything kept, recounted; they must equal what the row builders
// charged. Returns the compile's generated text total.
// `graph_bytes` is the graph's own recount.
DesignResult<std::uint64_t> recount(const GraphProjectionState& state,
                                    const DesignResult<std::uint64_t>& graph_bytes,
                                    std::span<const json_output::PhysicalPageMetadata> metadata,
                                    std::span<const RealizedPageContext> realized_page_contexts) {
  // The graph's own sum arrives as a result that may hold an error, which is passed on before
  // anything is added to it.
  if (!graph_bytes) return platform::forward_error(graph_bytes);
  ProjectionSize size(*graph_bytes);
  for (const auto& row : metadata) add_metadata(size, row);
  for (const RealizedPageContext& page : realized_page_contexts) {
    size.text(page.page_occurrence_ref).text(page.physical_document_id);
    // A sheet number adds bytes only when the page has one and it carries a text.
    if (page.sheet_number && page.sheet_number->text) size.text(*page.sheet_number->text);
  }
  auto total = size.result();
  if (!total) return platform::forward_error(total);
  // A difference in either direction is an error. A graph of 100 bytes, metadata of 20 and page
  // contexts of 15 need a running total of exactly 135.
  if (*total != state.graph_string_bytes) {
    return std::unexpected(
        invariant_failed(kGraphProjectionPhase, "incremental graph string accounting differs from the retained product"));
  }
  // This is another counter than the one just compared: the check covers the graph's strings, the
  // result is the use of the whole string budget.
  return state.string_budget.used;
}

}  // namespace

// Makes one row per page occurrence, in the order of the context's list. The context's document
// index and the state's occurrence key index must be filled first; a miss in either is reported as
// a broken invariant.
DesignResult<std::vector<json_output::PhysicalPageMetadata>> project_physical_page_metadata(ProjectionContext& context) {
  std::vector<json_output::PhysicalPageMetadata> rows;
  const std::size_t count = context.occurrences.size();
  // No occurrences means no allocation. Otherwise there is room for at least 4 rows, and the
  // pushes below stay within it.
  if (count > 0 && !platform::try_reserve(rows, std::max<std::size_t>(count, 4))) {
    return std::unexpected(projection_parts::projection_allocation("physical_page_metadata", count));
  }
  for (const PhysicalPageOccurrence& occurrence : context.occurrences) {
    const auto found = context.physical_documents.find(occurrence.document->id);
    if (found == context.physical_documents.end()) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical metadata document is absent"));
    }
    const compiled_design::CompiledPhysicalDocumentRow& document = *found->second;
    const auto page = context.state.page_occurrence_key_index.find(occurrence.occurrence_key);
    if (page == context.state.page_occurrence_key_index.end()) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical occurrence key has no projected occurrence"));
    }
    json_output::PhysicalPageMetadata row;
    FieldCopier copy(kGraphProjectionPhase);
    copy(row.page_occurrence_ref, page->second, "physical_metadata_page_ref");
    copy(row.physical_instance_path, occurrence.instance_path, "physical_metadata_instance_path");
    // An absent channel prefix, channel letter or document number becomes an empty text, so the
    // row no longer tells absent from empty.
    copy(row.channel_prefix, document.channel_prefix.value_or(""), "physical_metadata_channel_prefix");
    copy(row.channel_alpha, document.channel_alpha.value_or(""), "physical_metadata_channel_alpha");
    copy(row.room_name, document.room_name, "physical_metadata_room_name");
    copy(row.physical_room_name, document.physical_room_name, "physical_metadata_physical_room_name");
    copy(row.document_number, document.document_number.value_or(""), "physical_metadata_document_number");
    // The copier is asked once, after all the copies, and before the row is charged or kept.
    if (!copy.result()) return platform::forward_error(copy.result());
    row.channel_index = document.channel_index;
    ProjectionSize size;
    // The size is taken from the filled row and not from the document, so the charge covers the
    // strings that are kept.
    if (auto charged = projection_parts::charge_graph_strings(context.state, add_metadata(size, row)); !charged) {
      return platform::forward_error(charged);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// For callers without row sizes at hand: it walks the graph's lists to sum them and leaves the
// rest to the overload below.
DesignResult<std::uint64_t> measure_compiled_schematic_graph_a0(
    const GraphProjectionState& state, std::span<const json_output::PhysicalPageMetadata> metadata,
    std::span<const RealizedPageContext> realized_page_contexts) {
  GraphRowSizes rows;
  for_each_graph_list(state.graph, [&](auto list) { rows.add(list); });
  return measure_compiled_schematic_graph_a0(state, rows, metadata, realized_page_contexts);
}

DesignResult<std::uint64_t> measure_compiled_schematic_graph_a0(
    const GraphProjectionState& state, const GraphRowSizes& rows,
    std::span<const json_output::PhysicalPageMetadata> metadata,
    std::span<const RealizedPageContext> realized_page_contexts) {
  // The same writer feeds either counter, so both measure the same product: the graph, then the
  // metadata array. It stops at the first part that a sink refuses.
  const auto write_product = [&](auto& sink) {
    return write_compiled_schematic_graph(sink, state.graph) &&
           json_output::write_array(sink, metadata,
                                    [](auto& out, const auto& row) { return json_output::write_json(out, row); });
  };
  // A product whose bound is within the limit is within it too, and nothing in it is refused:
  // it needs no count at all. Counts only ever grow, so a product whose whole length is within
  // the limit has no piece that would carry the count past it: the quick count settles it. A
  // product over the limit, or one its writer refuses, is counted again piece by piece, for the
  // point where the counting stops and the count its error names.
  const DesignResult<std::uint64_t> graph_bytes = rows.string_bytes.result();
  // With a limit of 1000, a bound of 900 ends here. A bound of 1200 with a real length of 950 ends
  // at the quick count, and a real length of 1100 goes on to the limited counter. A length equal
  // to the limit is accepted.
  if (json_length_bound(state.graph, rows.bound, metadata) <= state.limits.json_output_bytes) {
    return recount(state, graph_bytes, metadata, realized_page_contexts);
  }
  JoinedGraphByteCounter tally;
  if (write_product(tally) && tally.count() <= state.limits.json_output_bytes) {
    return recount(state, graph_bytes, metadata, realized_page_contexts);
  }
  json_output::CompiledGraphByteCounter counter(state.limits.json_output_bytes);
  if (!write_product(counter)) {
    // The writer can stop for two reasons, and only the counter knows which: the limit was passed,
    // or a value could not be written. The second becomes a serialization error with the counter's
    // own message.
    if (counter.exceeded()) {
      return std::unexpected(
          limit_exceeded(kGraphProjectionPhase, "json_output_bytes", counter.count(), state.limits.json_output_bytes));
    }
    return std::unexpected(DesignError{DesignError::Serialization{kGraphSchema, std::string(counter.failure())}});
  }
  // As on the two shorter ways out, success still depends on the recount: fitting the limit does
  // not prove the accounting.
  return recount(state, graph_bytes, metadata, realized_page_contexts);
}

}  // namespace norvex::design::internal::compiled_graph::projection
