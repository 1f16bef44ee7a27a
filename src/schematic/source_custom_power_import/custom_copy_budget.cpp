/*
 * Prices a copy of a Line or Polygon record in estimated bytes and charges it against a running
 * total that may not pass kCustomCopyBudget. The estimate gathers in an accumulator that remembers
 * overflow, so one test at the end covers all its additions. The charge writes the caller's total
 * only after the new sum has been accepted, so a refused record leaves the total as it was.
 */
#include "schematic/source_custom_power_import/custom_copy_budget.hpp"

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

struct CopyEstimate {
  std::uint64_t bytes = 0;
  bool overflowed = false;
  // The flag is sticky and short-circuits later adds. After a wrap `bytes` is meaningless, so read
  // it only while `overflowed` is false.
  void add(std::uint64_t n) { overflowed = overflowed || __builtin_add_overflow(bytes, n, &bytes); }
  void add_product(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
      overflowed = true;
      return;
    }
    add(product);
  }
};

SourceRenderError copy_limit() { return SourceRenderError{SourceRenderError::Limit{"native_document_allocation_limit"}}; }

}  // namespace

SourceRenderResult<std::uint64_t> custom_copy_estimate(const sch::SchRecord& record) {
  const sch::GraphicalCommon* graphical = nullptr;
  std::uint64_t vertices = 0;
  CopyEstimate estimate;
  if (const sch::PolygonRecord* polygon = record.get_if<V::Polygon>()) {
    estimate.add(1456);
    graphical = &polygon->shape.graphical;
    vertices = polygon->shape.vertices.size();
  } else if (const sch::LineRecord* line = record.get_if<V::Line>()) {
    estimate.add(1464);
    graphical = &line->graphical;
  } else {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"custom copy family differs"}});
  }
  for (const sch::FieldText field : record.common().kept_fields.fields()) {
    estimate.add(180);
    // A field with a 4-character key and a 6-character value adds 180 + 8 * 10 = 260.
    estimate.add_product(8, static_cast<std::uint64_t>(field.key.size()) + field.value.size());
  }
  if (const sch::OptionalText& id = record.common().unique_id) estimate.add_product(8, id->size());
  estimate.add_product(32, vertices);
  estimate.add_product(8, graphical->wiring_diagram_origin_unique_id.value_or_default().value.view().size());
  if (estimate.overflowed) return std::unexpected(copy_limit());
  return estimate.bytes;
}

SourceRenderResult<void> charge_custom_copy(const sch::SchRecord& record, std::uint64_t& running_total) {
  auto estimate = custom_copy_estimate(record);
  if (!estimate) return platform::forward_error(estimate);
  std::uint64_t next = 0;
  // A sum exactly equal to the budget still passes.
  if (__builtin_add_overflow(running_total, *estimate, &next) || next > kCustomCopyBudget) return std::unexpected(copy_limit());
  running_total = next;
  return {};
}

}  // namespace norvex::schematic
