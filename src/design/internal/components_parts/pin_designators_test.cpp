/*
 * Runs the pin projection on a small sheet built by hand and checks the counts it writes, the
 * duplicates it returns and the errors it gives. The projection fills the fixture's own rows in
 * place, so each case builds a fresh fixture. Normal counts come first, then references past the
 * end of a list, then the byte ceiling at its exact edge.
 */
#include "design/internal/components_parts/pin_designators.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace norvex::design::internal::components_parts {
namespace {

// One sheet in physical document P1 with three components: U1 with two placed pins "1" of
// no signal (the second a duplicate) and a pin "2", its symbol's pins 1, 2, 2, 3 in its
// display mode and 9 in another; U2 declaring twelve pins, with a duplicate of its own; U3
// with no placed part.
struct PinFixture {
  std::vector<assembly_parts::sources::SheetInput> sheets{1};
  std::vector<logical_hierarchy::LogicalDocument> documents{1};
  std::vector<CollapsedComponentPinRow> components;
  std::vector<ComponentPartRow> rows{3};

  PinFixture() {
    auto& sheet = sheets[0].local_scalar_source;
    local_scalar::LocalComponent u1;
    u1.designator = "U1";
    u1.current_part_id = 1;
    // Each pair is a designator and a display mode. U1 keeps its default display mode, which
    // leaves out the pin "9" of mode 1, so three distinct designators remain.
    for (const auto& [designator, mode] :
         {std::pair{"1", 0}, std::pair{"2", 0}, std::pair{"2", 0}, std::pair{"3", 0}, std::pair{"9", 1}}) {
      local_scalar::RawPin raw;
      raw.designator = designator;
      raw.owner_part_display_mode = mode;
      u1.raw_pins.push_back(raw);
    }
    local_scalar::LocalComponent u2;
    u2.designator = "U2";
    u2.current_part_id = 1;
    u2.all_pin_count = 12;
    local_scalar::LocalComponent u3;
    u3.designator = "U3";
    sheet.components = {u1, u2, u3};
    // Each tuple is a designator, an index into the sheet's components and a source id. Of both
    // repeated pins the later id, 5 and 9, is the one expected among the duplicates.
    for (const auto& [designator, component, object] :
         {std::tuple{"1", 0, 4}, std::tuple{"1", 0, 5}, std::tuple{"2", 0, 6}, std::tuple{"7", 1, 8},
          std::tuple{"7", 1, 9}}) {
      local_scalar::LocalPin pin;
      pin.designator = designator;
      pin.component = static_cast<std::uint64_t>(component);
      pin.source_object_id = static_cast<std::uint64_t>(object);
      pin.owner_part_id = 1;
      sheet.pins.push_back(pin);
    }
    // The last number is the row to fill, not the list position: U1 fills row 1 and U2 row 0, so
    // writing rows in list order would fail the test.
    components.push_back({{"P1", "U1", 0, 0}, {{"P1", "U1", 0, 0}}, 1});
    components.push_back({{"P1", "U2", 0, 1}, {{"P1", "U2", 0, 1}}, 0});
    components.push_back({{"P1", "U3", 0, 2}, {}, 2});
  }
  DesignResult<ComponentDuplicatePinIds> project(const project::DesignLimits& limits = {}) {
    return project_component_pin_designators({{}, nullptr, components, sheets, documents, limits}, rows);
  }
};

TEST(ComponentPinDesignators, CountEachComponentsPinsAndGatherItsDuplicates) {
  PinFixture fixture;
  auto duplicates = fixture.project();
  ASSERT_TRUE(duplicates.has_value()) << duplicates.error().structured();
  EXPECT_EQ(fixture.rows[1].pin_count, 2);
  EXPECT_EQ(fixture.rows[1].all_pin_count, 3);  // 1, 2, 3 of its display mode
  // U2's two pins "7" collapse into one, while its declared 12 wins over counting designators.
  EXPECT_EQ(fixture.rows[0].pin_count, 1);
  EXPECT_EQ(fixture.rows[0].all_pin_count, 12);
  EXPECT_EQ(fixture.rows[2].pin_count, 0);
  EXPECT_EQ(fixture.rows[2].all_pin_count, 0);
  // Both components' duplicates are in the one set of their document.
  ASSERT_EQ(duplicates->size(), 1u);
  EXPECT_EQ(duplicates->at("P1"), (std::unordered_set<std::uint64_t>{5, 9}));
}

TEST(ComponentPinDesignators, RefuseComponentsNamingNoSheetDefinitionOrRow) {
  struct Case {
    ComponentSourceRef primary;
    std::uint64_t part_component;
    std::uint64_t row;
    std::string_view reason;
  };
  // Sheet 1, component 3 and row 3 are each one past the last valid index. The primary reference
  // and the placed part's reference are checked separately, hence two cases with the same reason.
  for (const Case& c : {Case{{"P1", "U1", 1, 0}, 0, 0, "component pin sheet is absent"},
                        Case{{"P1", "U1", 0, 3}, 0, 0, "component pin definition is absent"},
                        Case{{"P1", "U1", 0, 0}, 3, 0, "component pin definition is absent"},
                        Case{{"P1", "U1", 0, 0}, 0, 3, "component pin projection row is absent"}}) {
    PinFixture fixture;
    fixture.components = {{c.primary, {{"P1", "U1", 0, c.part_component}}, c.row}};
    auto refused = fixture.project();
    ASSERT_FALSE(refused.has_value()) << c.reason;
    EXPECT_EQ(refused.error().structured(), invariant_failed("compiler_assembly", std::string(c.reason)).structured());
  }
}

// The definition's own pins are only counted, yet their signal texts count against each
// component's ceiling before its placed part's copies do.
TEST(ComponentPinDesignators, ChargeTheDefinitionsPinTextsBeforeThePlacedParts) {
  // The 10-byte text counts once for the definition and once for the placed pin's copy, 20 in all.
  // A ceiling of 20 just fits, 19 fails on the second charge and 9 on the first. A refused_at of 0
  // marks the case that passes.
  for (const auto& [total, refused_at] : {std::pair{std::uint64_t{20}, std::uint64_t{0}},
                                         std::pair{std::uint64_t{19}, std::uint64_t{20}},
                                         std::pair{std::uint64_t{9}, std::uint64_t{10}}}) {
    PinFixture fixture;
    fixture.sheets[0].local_scalar_source.components[0].raw_pins[0].uid = std::string(10, 'u');
    project::DesignLimits limits;
    limits.total_generated_string_bytes = total;
    auto result = fixture.project(limits);
    if (refused_at == 0) {
      ASSERT_TRUE(result.has_value()) << result.error().structured();
      EXPECT_EQ(fixture.rows[1].all_pin_count, 3);
      continue;
    }
    ASSERT_FALSE(result.has_value()) << total;
    EXPECT_EQ(result.error().structured(),
              limit_exceeded("compiler_assembly", "component_pin_signal_retained_bytes", refused_at, total).structured());
  }
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
