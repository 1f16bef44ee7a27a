#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::design_parts {

// The measurements and conversions of the design b0 document. Everything is counted, without
// being rendered, against the output ceiling before anything is written; the writer then fills
// a buffer of exactly the counted size by the same member writers.

inline constexpr std::string_view kDesignB0Phase = "design_b0";

// AllocationFailed {design_b0, resource, requested}.
DesignError design_b0_allocation(std::string_view resource, std::uint64_t requested);
// A JSON string holding a copy of the text.
inline core::JsonValue json_text(std::string_view text) { return core::JsonValue::string(std::string(text)); }

// Invariant {design_b0, "Design b0 JSON conversion failed: " + message}.
DesignError design_b0_conversion_error(std::string_view message);

// The error of a count that stopped: the output ceiling passed (actual: limit + 1, held at the
// largest value), or any other refusal as a conversion failure.
DesignError design_b0_count_error(const json_output::DesignB0ByteCounter& counter, std::uint64_t limit);

// Counts `write(counter)` on a fresh counter with the limit.
template <class Write>
DesignResult<std::uint64_t> measure_design_b0_piece(std::uint64_t limit, Write&& write) {
  json_output::DesignB0ByteCounter counter(limit);
  if (!write(counter)) return std::unexpected(design_b0_count_error(counter, limit));
  return counter.count();
}

// The length of the whole document.
DesignResult<std::uint64_t> measure_design_b0(const DesignB0& design, std::uint64_t limit);

// The document, counted and then written into a buffer of exactly that length.
DesignResult<std::string> write_design_b0(const DesignB0& design, std::uint64_t limit);

inline constexpr std::string_view kShorterThanMeasured = "JSON text is shorter than it was measured";
// The document written into a buffer of the given measured length; a text of any other length
// fails as a conversion fault and nothing is returned.
DesignResult<std::string> write_measured_design_b0(const DesignB0& design, std::uint64_t length);

// [graph, [page metadata rows]].
template <class Sink>
bool write_design_b0_graph_pair(Sink& sink, const compiled_graph::CompiledSchematicGraph& graph,
                                std::span<const PhysicalPageMetadata> rows) {
  json_output::JsonArrayOut<Sink> pair(sink);
  return pair.open() && pair.next() && compiled_graph::write_compiled_schematic_graph(sink, graph) && pair.next() &&
         json_output::write_array(sink, rows, [](Sink& s, const PhysicalPageMetadata& r) { return write_json(s, r); }) &&
         pair.close();
}
DesignResult<std::uint64_t> measure_design_b0_graph_pair(const compiled_graph::CompiledSchematicGraph& graph,
                                                         std::span<const PhysicalPageMetadata> rows,
                                                         std::uint64_t limit);

// "[" + the diagnostics separated by "," + "]".
DesignResult<std::uint64_t> measure_design_b0_diagnostics(std::span<const DesignDiagnostic* const> diagnostics,
                                                          std::uint64_t limit);

// [schema text, statistics object, project options, annotation state] of a compiled design.
DesignResult<std::uint64_t> measure_design_b0_compile_context(const compiled_design::CompiledDesign& design,
                                                              std::uint64_t limit);

// A built object in the key order the document holds it; anything else is refused.
DesignResult<SortedJsonObject> json_object_to_sorted_map(core::JsonValue value);

// Names and ids trimmed, blanks and repeats dropped, in ascending byte order.
DesignResult<std::vector<std::string>> unique_sorted_strings(std::vector<std::string> texts);

}  // namespace norvex::design::internal::design_parts
