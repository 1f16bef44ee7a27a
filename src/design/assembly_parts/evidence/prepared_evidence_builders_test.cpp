/*
 * Runs three steps that prepare source evidence on one small set of inputs: component bodies
 * against their ceiling, source pins against their handles, and repeat keys by physical document.
 * Each test makes its own Evidence, changes only the rows it needs, passes it with a fresh
 * PreparedSourceEvidence to the step, and reads back the prepared rows or the structured error.
 */
#include "design/assembly_parts/evidence/prepared_evidence_builders.hpp"

#include <gtest/gtest.h>

namespace norvex::design::assembly_parts::evidence {
namespace {

// One sheet with two equal components and one collapsed component; its pin row names two sources
// that differ only in their last number, 0 and 1.
struct Evidence {
  components_parts::ComponentPathsResult components;
  std::vector<sources::SheetInput> inputs{1};
  logical_hierarchy::LogicalHierarchy logical;
  physical_hierarchy::PhysicalHierarchy physical;

  Evidence() {
    logical.documents.resize(1);
    logical.documents[0].logical_document_id = "L0";
    local_scalar::LocalComponent component;
    component.source_object_id = 1;
    inputs[0].local_scalar_source.components = {component, component};
    components.collapsed_component_rows.resize(1);
    components.collapsed_component_rows[0].component_id = "P1:component:U";
    components.collapsed_component_pin_rows.resize(1);
    components.collapsed_component_pin_rows[0].sources = {{"P1", "U1", 0, 0}, {"P1", "U1", 0, 1}};
  }
  PreparedEvidenceInput input(const project::DesignLimits& limits) const {
    return {components, inputs, logical, physical, limits};
  }
};

TEST(PreparedEvidence, BodiesAreBoundedByTheBodyEvidenceCeiling) {
  Evidence evidence;
  project::DesignLimits limits;
  limits.component_body_evidence = 2;
  PreparedSourceEvidence prepared;
  ASSERT_TRUE(prepare_component_bodies(evidence.input(limits), prepared).has_value());
  ASSERT_EQ(prepared.prepared_component_bodies.size(), 2u);
  // The second source ends in 1 and so does its body; L0 comes from the logical document, as the
  // pin row does not hold it.
  EXPECT_EQ(prepared.prepared_component_bodies[1],
            (PreparedComponentBody{"P1:component:U", "P1", "L0", 1}));
  // Each body retains P1:component:U (14 bytes), P1 (2) and L0 (2), so two bodies count 2 * 18 =
  // 36.
  EXPECT_EQ(prepared.retained_string_count, 2 * (14 + 2 + 2));
  limits.component_body_evidence = 1;
  PreparedSourceEvidence refused;
  auto failed = prepare_component_bodies(evidence.input(limits), refused);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().structured(),
            limit_exceeded("compiler_assembly", "component_body_evidence", 2, 1).structured());
}

TEST(PreparedEvidence, PinHandlesMustAlignWithPins) {
  Evidence evidence;
  // Three pins with two handles are refused as a broken invariant, not cut to the shorter list.
  evidence.inputs[0].local_scalar_source.pins.resize(3);
  evidence.inputs[0].local_scalar_source.pin_source_handles.resize(2);
  PreparedSourceEvidence prepared;
  auto failed = prepare_active_source_pins(evidence.input({}), prepared);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().structured(),
            invariant_failed("compiler_assembly", "active source pin handles misaligned").structured());
}

TEST(PreparedEvidence, RepeatKeysTakeTheChannelsMemberNumber) {
  Evidence evidence;
  // P1 stands in two rows, first with its channel value left at the default, then with 3: three
  // documents give two keys, and P1 holds 3.
  evidence.physical.rows.documents.resize(3);
  evidence.physical.rows.documents[0].id = "P1";
  evidence.physical.rows.documents[1].id = "P2";
  evidence.physical.rows.documents[1].channel_value = 1;
  evidence.physical.rows.documents[2].id = "P1";
  evidence.physical.rows.documents[2].channel_value = 3;
  PreparedSourceEvidence prepared;
  ASSERT_TRUE(prepare_repeat_keys(evidence.input({}), prepared).has_value());
  EXPECT_EQ(prepared.prepared_repeat_keys.size(), 2u);
  EXPECT_EQ(prepared.prepared_repeat_keys.at("P1"), 3);
  EXPECT_EQ(prepared.prepared_repeat_keys.at("P2"), 1);
}

}  // namespace
}  // namespace norvex::design::assembly_parts::evidence
