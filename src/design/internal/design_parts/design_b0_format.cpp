/*
 * Sizes and renders design b0 JSON in two passes: a count that stops at a byte limit, then a write
 * into a buffer of the counted size. The measuring functions share one template that runs a writer
 * against a fresh counter and turns a stopped count into an error. write_design_b0 chains both
 * passes; a caller that already holds the length can use write_measured_design_b0 directly, as
 * long as the design has not changed since it was measured. Two further helpers put object keys
 * and name lists in order.
 */
#include "design/internal/design_parts/design_b0_format.hpp"

#include <algorithm>
#include <unordered_set>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/serialization/compiled_design_rows.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

DesignError design_b0_allocation(std::string_view resource, std::uint64_t requested) {
  return allocation_failed(kDesignB0Phase, resource, requested);
}

DesignError design_b0_conversion_error(std::string_view message) {
  return invariant_failed(kDesignB0Phase, "Design b0 JSON conversion failed: " + std::string(message));
}

DesignError design_b0_count_error(const json_output::DesignB0ByteCounter& counter, std::uint64_t limit) {
  if (counter.exceeded()) {
    // The count stops once the limit is passed, so the full size is unknown and limit + 1 stands
    // in for it: a limit of 99 reports actual 100 however long the text would be. For UINT64_MAX
    // the addition would wrap to 0.
    return limit_exceeded(kDesignB0Phase, "json_output_bytes", limit == UINT64_MAX ? limit : limit + 1, limit);
  }
  return design_b0_conversion_error(counter.failure());
}

DesignResult<std::uint64_t> measure_design_b0(const DesignB0& design, std::uint64_t limit) {
  // The buffer pass calls the same write_json, which is what makes the count and the written text
  // agree.
  return measure_design_b0_piece(limit, [&](auto& counter) { return write_json(counter, design); });
}

DesignResult<std::string> write_design_b0(const DesignB0& design, std::uint64_t limit) {
  auto length = measure_design_b0(design, limit);
  // The limit is enforced by the count alone; the writing pass receives just the length.
  if (!length) return platform::forward_error(length);
  return write_measured_design_b0(design, *length);
}

DesignResult<std::string> write_measured_design_b0(const DesignB0& design, std::uint64_t length) {
  auto buffer = json_output::JsonByteVec::with_capacity(length);
  if (!buffer) return std::unexpected(allocation_failed(kDesignB0Phase, "json_output_bytes", length));
  if (!write_json(*buffer, design)) return std::unexpected(design_b0_conversion_error(buffer->failure()));
  // The fixed buffer refuses a longer text; a shorter one is the same disagreement between the
  // count and the writer, and a text that was not counted is never handed out.
  if (buffer->bytes().size() != length) return std::unexpected(design_b0_conversion_error(kShorterThanMeasured));
  return buffer->take();
}

DesignResult<std::uint64_t> measure_design_b0_graph_pair(const compiled_graph::CompiledSchematicGraph& graph,
                                                         std::span<const PhysicalPageMetadata> rows,
                                                         std::uint64_t limit) {
  return measure_design_b0_piece(limit, [&](auto& counter) { return write_design_b0_graph_pair(counter, graph, rows); });
}

DesignResult<std::uint64_t> measure_design_b0_diagnostics(std::span<const DesignDiagnostic* const> diagnostics,
                                                          std::uint64_t limit) {
  return measure_design_b0_piece(limit, [&](auto& counter) {
    // The pointers are dereferenced unchecked, so the span must hold no null entries.
    return json_output::write_array(counter, diagnostics,
                                    [](auto& s, const DesignDiagnostic* d) { return json_output::write_diagnostic(s, *d); });
  });
}

DesignResult<std::uint64_t> measure_design_b0_compile_context(const compiled_design::CompiledDesign& design,
                                                              std::uint64_t limit) {
  return measure_design_b0_piece(limit, [&](auto& counter) {
    json_output::JsonArrayOut<json_output::DesignB0ByteCounter> context(counter);
    // next() goes before each element, the first included, and the chain ends at the first
    // refusal, whose reason the counter then reports.
    return context.open() && context.next() && json_output::write_string(counter, design.schema) && context.next() &&
           core::json_rows::write_value(counter, design.compile) && context.next() &&
           json_output::write_project_options_object(counter, design.options) && context.next() &&
           json_output::write_annotation_state_object(counter, design.annotation) && context.close();
  });
}

DesignResult<SortedJsonObject> json_object_to_sorted_map(core::JsonValue value) {
  if (!value.is_object()) return std::unexpected(invariant_failed(kDesignB0Phase, "expected a JSON object"));
  return SortedJsonObject::from_entries(std::move(value.as_object()));
}

DesignResult<std::vector<std::string>> unique_sorted_strings(std::vector<std::string> texts) {
  const std::size_t n = texts.size();
  std::vector<std::string> result;
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> seen;
  if (!platform::try_allocating([&] {
    seen.reserve(n);
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "unique_strings", n));
  }
  // Room for the worst case, where no text is blank or repeated, so the vector does not grow
  // inside the loop.
  if (auto room = reserve_items(result, n, kDesignB0Phase, "unique_strings"); !room) {
    return platform::forward_error(room);
  }
  for (std::string& text : texts) {
    const std::string_view trimmed = core::trim_unicode_white_space(text);
    // Comparing after trimming makes " a " and "a" the same name; the first one met is kept.
    if (trimmed.empty() || seen.contains(trimmed)) continue;
    // The views into `texts` stay valid: those texts are never moved while the set lives.
    seen.insert(trimmed);
    result.emplace_back(trimmed);
  }
  // std::string compares its characters as unsigned bytes, so the order does not depend on the
  // locale.
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace norvex::design::internal::design_parts
