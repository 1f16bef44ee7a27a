/*
 * Estimates what a copy of a Line or Polygon record will allocate and charges it to a total that
 * the caller keeps. The estimate is a fixed amount for the kind plus amounts for kept fields,
 * texts and vertices. Charging runs the estimate first, and a wrapped estimate and an overrun
 * total give the same limit error.
 */
#include "schematic/painters/source_custom_power_import/custom_copy_budget.hpp"

#include "core/checked_arithmetic.hpp"
#include "core/running_count.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

SourceRenderError copy_limit() { return SourceRenderError{SourceRenderError::Limit{"native_document_allocation_limit"}}; }

}  // namespace

SourceRenderResult<std::uint64_t> custom_copy_estimate(const sch::SchRecord& record) {
  const sch::GraphicalCommon* graphical = nullptr;
  std::uint64_t vertices = 0;
  core::CheckedSum estimate;
  if (const sch::PolygonRecord* polygon = record.get_if<V::Polygon>()) {
    estimate.add(1456);
    graphical = &polygon->shape.graphical;
    vertices = polygon->shape.vertices.size();
  } else if (const sch::LineRecord* line = record.get_if<V::Line>()) {
    estimate.add(1464);
    graphical = &line->graphical;
  } else {
    // Returning here keeps `graphical` non-null for the code below.
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"custom copy family differs"}});
  }
  for (const sch::FieldText field : record.common().kept_fields.fields()) {
    estimate.add(180);
    // A field `Color` holding `255` adds 180 + 8 * (5 + 3) = 244 in all.
    estimate.add_product(8, static_cast<std::uint64_t>(field.key.size()) + field.value.size());
  }
  if (const sch::OptionalText& id = record.common().unique_id) estimate.add_product(8, id->size());
  estimate.add_product(32, vertices);
  estimate.add_product(8, graphical->wiring_diagram_origin_unique_id.value_or_default().value.view().size());
  // Asked once, after the last addition and before the value is used.
  if (estimate.wrapped()) return std::unexpected(copy_limit());
  return estimate.value();
}

SourceRenderResult<void> charge_custom_copy(const sch::SchRecord& record, std::uint64_t& running_total) {
  auto estimate = custom_copy_estimate(record);
  if (!estimate) return platform::forward_error(estimate);
  // A total of exactly kCustomCopyBudget still passes.
  const core::CountAfter after = core::count_after(running_total, *estimate, kCustomCopyBudget);
  if (!after.within()) return std::unexpected(copy_limit());
  running_total = after.total;
  return {};
}

}  // namespace norvex::schematic
