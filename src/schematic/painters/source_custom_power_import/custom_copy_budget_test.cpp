/*
 * Pins the copy estimates to exact byte counts and checks the charge on both sides of the budget's
 * edge.
 */
#include "schematic/painters/source_custom_power_import/custom_copy_budget.hpp"

#include <gtest/gtest.h>

#include "sch/fields/raw_fields.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::render_outcome;
using V = sch::SchRecordVariant;

TEST(CustomCopyBudget, EstimatesCountTheRecordItsFieldsAndItsTexts) {
  EXPECT_EQ(*custom_copy_estimate(sch::SchRecord::make<V::Line>(sch::LineRecord{})), 1464u);
  sch::PolygonRecord polygon;
  polygon.shape.vertices.resize(4);
  // 1456 for the kind plus 32 for each of the four vertices.
  EXPECT_EQ(*custom_copy_estimate(sch::SchRecord::make<V::Polygon>(polygon)), 1584u);

  sch::LineRecord named;
  named.graphical.wiring_diagram_origin_unique_id.ensure().value = "ABCDEFGH";
  named.graphical.common.kept_fields = sch::RawFields::from_pairs({{"Color", "255"}});
  sch::SchRecord record = sch::SchRecord::make<V::Line>(named);
  record.common_mut().set_unique_id("IJKLMNOP");
  // In order: the line itself, its one field at 180 + 8 * 8, and two eight-letter ids at 8 a
  // letter.
  EXPECT_EQ(*custom_copy_estimate(record), 1464u + 244u + 64u + 64u);
  EXPECT_EQ(render_outcome(custom_copy_estimate(sch::SchRecord::make<V::Arc>(sch::ArcRecord{}))),
            "source custom copy family differs");
}

TEST(CustomCopyBudget, TheTotalStaysWithinTheBudget) {
  const sch::SchRecord line = sch::SchRecord::make<V::Line>(sch::LineRecord{});
  // 134217000 + 1464 is 134218464, which is 736 past the budget, so the charge fails.
  std::uint64_t total = 134217000;
  EXPECT_EQ(render_outcome(charge_custom_copy(line, total)), "limit native_document_allocation_limit");
  EXPECT_EQ(total, 134217000u);
  // Leaves room for exactly one line, so the total lands on the budget itself and is accepted.
  total = 134217728 - 1464;
  EXPECT_EQ(render_outcome(charge_custom_copy(line, total)), "");
  EXPECT_EQ(total, 134217728u);
}

}  // namespace
}  // namespace norvex::schematic
