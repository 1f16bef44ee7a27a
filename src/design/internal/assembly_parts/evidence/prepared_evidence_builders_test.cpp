/*
 * Runs the four evidence builders on small hand-made records, so no project has to be loaded. A
 * test shapes an Evidence fixture, hands a view of it with chosen limits to one builder, and
 * compares the fresh PreparedSourceEvidence, or the structured form of the error, with what is
 * expected. Component bodies are checked for their ceiling, their shared keys and their string
 * charges, source pins for alignment, lookup and ceiling, and repeat keys and channel indices for
 * the value a document ends up with.
 */
#include "design/internal/assembly_parts/evidence/prepared_evidence_builders.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::evidence {
namespace {

// The smallest input that yields two bodies: one logical document, one sheet holding two
// components, and one collapsed row whose two sources name sheet 0 with component positions 0 and
// 1.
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
    // Both copies carry object id 1, and the bodies are expected to show that id as their source
    // ordinal, not the position in this list: the component at position 0 of the second sheet in a
    // later test still gives 1.
    inputs[0].local_scalar_source.components = {component, component};
    components.collapsed_component_rows.resize(1);
    components.collapsed_component_rows[0].component_id = "P1:component:U";
    components.collapsed_component_pin_rows.resize(1);
    components.collapsed_component_pin_rows[0].sources = {{"P1", "U1", 0, 0}, {"P1", "U1", 0, 1}};
  }
  // The view holds references to the fixture and to the limits passed in. A test that passes {}
  // binds a temporary, which lives until the full expression ends and so covers the builder call;
  // a view kept in a variable would outlive it.
  PreparedEvidenceInput input(const project::DesignLimits& limits) const {
    return {components, inputs, logical, physical, limits};
  }
};

TEST(PreparedEvidence, BodiesAreBoundedByTheBodyEvidenceCeiling) {
  Evidence evidence;
  project::DesignLimits limits;
  // A count equal to the ceiling passes: two bodies are fine under 2, while under 1 the same input
  // is refused with a count of 2 against 1.
  limits.component_body_evidence = 2;
  PreparedSourceEvidence prepared;
  ASSERT_TRUE(prepare_component_bodies(evidence.input(limits), prepared).has_value());
  ASSERT_EQ(prepared.prepared_component_bodies.size(), 2u);
  EXPECT_EQ(prepared.prepared_component_bodies[1],
            (PreparedComponentBody{"P1:component:U", "P1", "L0", 1}));
  // P1:component:U has 14 bytes, P1 and L0 have 2 each, so one body is charged 18 and the two
  // together 36, even though they repeat the same keys.
  EXPECT_EQ(prepared.retained_string_count, 2 * (14 + 2 + 2));
  limits.component_body_evidence = 1;
  PreparedSourceEvidence refused;
  auto failed = prepare_component_bodies(evidence.input(limits), refused);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().structured(),
            limit_exceeded("compiler_assembly", "component_body_evidence", 2, 1).structured());
}

// Two parts of one component in one document, then a component of another document: the
// bodies that repeat a key hold one copy of it, and every body's keys are charged and refused
// at every ceiling as the copies of all of them would be, key by key.
TEST(PreparedEvidence, BodiesShareRepeatedKeysAndChargeEveryOne) {
  Evidence evidence;
  evidence.logical.documents.resize(2);
  evidence.logical.documents[1].logical_document_id = "L1";
  // The new source below names sheet 1, component 0, so the second sheet and its one component
  // must exist.
  evidence.inputs.resize(2);
  evidence.inputs[1].local_scalar_source.components = {evidence.inputs[0].local_scalar_source.components[0]};
  evidence.components.collapsed_component_rows.resize(2);
  evidence.components.collapsed_component_rows[1].component_id = "P2:component:V";
  evidence.components.collapsed_component_pin_rows.resize(2);
  evidence.components.collapsed_component_pin_rows[1].sources = {{"P2", "V1", 1, 0}};
  // A pin row names its component row by index; this one must say 1 for its body to carry
  // P2:component:V.
  evidence.components.collapsed_component_pin_rows[1].collapsed_row = 1;

  PreparedSourceEvidence prepared;
  ASSERT_TRUE(prepare_component_bodies(evidence.input({}), prepared).has_value());
  const auto& bodies = prepared.prepared_component_bodies;
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[2], (PreparedComponentBody{"P2:component:V", "P2", "L1", 1}));
  EXPECT_TRUE(bodies[1].prepared_component_key.shares_copy_with(bodies[0].prepared_component_key));
  EXPECT_TRUE(bodies[1].prepared_logical_key.shares_copy_with(bodies[0].prepared_logical_key));
  EXPECT_FALSE(bodies[2].prepared_component_key.shares_copy_with(bodies[1].prepared_component_key));
  // A body's document key is the copy its part holds.
  const auto& pins = evidence.components.collapsed_component_pin_rows;
  for (const auto& [body, part] : {std::pair{0, &pins[0].sources[0]}, std::pair{1, &pins[0].sources[1]},
                                   std::pair{2, &pins[1].sources[0]}}) {
    EXPECT_TRUE(bodies[body].prepared_physical_key.shares_copy_with(part->physical_document_id)) << body;
  }

  // The keys in the order they are charged, each copied apart.
  const std::vector<std::pair<std::string_view, std::string_view>> keys = {
      {"P1:component:U", "prepared_component_key"}, {"P1", "prepared_physical_key"}, {"L0", "prepared_logical_key"},
      {"P1:component:U", "prepared_component_key"}, {"P1", "prepared_physical_key"}, {"L0", "prepared_logical_key"},
      {"P2:component:V", "prepared_component_key"}, {"P2", "prepared_physical_key"}, {"L1", "prepared_logical_key"}};
  // The running sums of the nine keys are 14, 16, 18, 32, 34, 36, 50, 52 and 54. The totals are
  // picked around them: 17 falls between the second and third key, 31 just before the fourth, 35
  // between the fifth and sixth, and 53 one byte short of the whole. The string limits 1, 2 and 13
  // are all below the 14 bytes of the first key.
  for (const auto [string_limit, total_limit] : std::initializer_list<std::pair<std::uint64_t, std::uint64_t>>{
           {1, 100}, {2, 100}, {13, 100}, {100, 0}, {100, 17}, {100, 18}, {100, 31}, {100, 35}, {100, 53}, {100, 54}, {100, 100}}) {
    project::DesignLimits limits;
    limits.generated_string_bytes = string_limit;
    limits.total_generated_string_bytes = total_limit;
    // Starts from zero for every pair of limits, as the fresh evidence below does, so the two
    // counts can be compared.
    std::uint64_t copied = 0;
    DesignResult<void> expected;
    for (const auto& [key, resource] : keys) {
      auto copy = GeneratedTexts{copied, string_limit, total_limit, {"compiler_assembly", "total_generated_string_bytes"}}
                      .copy(key, resource);
      if (!copy) {
        // The first refusal ends the loop, so the expected error names the first key that does not
        // fit and not a later one.
        expected = platform::forward_error(copy);
        break;
      }
    }
    PreparedSourceEvidence charged;
    auto made = prepare_component_bodies(evidence.input(limits), charged);
    ASSERT_EQ(made.has_value(), expected.has_value()) << string_limit << " " << total_limit;
    if (!made) EXPECT_EQ(made.error().structured(), expected.error().structured()) << string_limit << " " << total_limit;
    // The count is compared on success only; what a refused build leaves in it is not fixed by
    // this test.
    if (made) EXPECT_EQ(charged.retained_string_count, copied);
  }
}

TEST(PreparedEvidence, PinHandlesMustAlignWithPins) {
  Evidence evidence;
  // Three pins against two handles: the third pin has no record to point to, and the builder must
  // refuse instead of pairing what it can.
  evidence.inputs[0].local_scalar_source.pins.resize(3);
  evidence.inputs[0].local_scalar_source.pin_source_handles.resize(2);
  PreparedSourceEvidence prepared;
  auto failed = prepare_active_source_pins(evidence.input({}), prepared);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().structured(),
            invariant_failed("compiler_assembly", "active source pin handles misaligned").structured());
}

// Each document's pins as (ordinal, record serial), in listed order.
void list_pins(sources::SheetInput& input, std::vector<std::pair<std::uint64_t, std::uint64_t>> pins) {
  for (const auto& [ordinal, serial] : pins) {
    local_scalar::LocalPin pin;
    pin.source_object_id = ordinal;
    input.local_scalar_source.pins.push_back(pin);
    // Pushed together with the pin, because the builder pairs the two lists by position and
    // refuses lists of different length.
    input.local_scalar_source.pin_source_handles.push_back({7, serial});
  }
}

TEST(PreparedEvidence, ActivePinsAreFoundByDocumentAndOrdinalAndTheLastListingCounts) {
  Evidence evidence;
  evidence.inputs.resize(3);
  // Ordinal 2 is listed twice, with serials 2 and 4, and the lookup must give 4. Sheet 1 stays
  // without pins, so the builder also has to step over an empty document.
  list_pins(evidence.inputs[0], {{9, 1}, {2, 2}, {5, 3}, {2, 4}});
  list_pins(evidence.inputs[2], {{2, 5}, {1, 6}});
  PreparedSourceEvidence prepared;
  ASSERT_TRUE(prepare_active_source_pins(evidence.input({}), prepared).has_value());
  // Six listings, of which the repeated ordinal 2 of document 0 counts once.
  EXPECT_EQ(prepared.active_source_pins.size(), 5u);
  // The first five cases are hits. The misses are an ordinal below the ones in use, the empty
  // document 1, an ordinal known to document 0 but asked of document 2, a document past the end,
  // and an ordinal above the largest.
  const struct {
    std::uint64_t document, ordinal;
    std::optional<std::uint64_t> serial;
  } cases[] = {{0, 9, 1}, {0, 2, 4}, {0, 5, 3}, {2, 2, 5}, {2, 1, 6},
               {0, 1, {}}, {1, 2, {}}, {2, 9, {}}, {3, 1, {}}, {0, 10, {}}};
  for (const auto& c : cases) {
    const sch::schdoc::ObjectHandle* found = prepared.active_source_pins.find(c.document, c.ordinal);
    ASSERT_EQ(found != nullptr, c.serial.has_value()) << c.document << " " << c.ordinal;
    if (found) EXPECT_EQ(*found, (sch::schdoc::ObjectHandle{7, *c.serial})) << c.document << " " << c.ordinal;
  }
}

// Five distinct pins over two documents (a pin listed twice counts once): the ceiling refuses the
// first pin beyond it, and a misaligned document after the one that went beyond is not reached.
TEST(PreparedEvidence, ActivePinsAreBoundedByTheEndpointCeiling) {
  // Document 0 gives two distinct pins and document 1 three. A ceiling of 1 is passed within
  // document 0, so the misalignment of document 1 goes unseen; a ceiling of 3 still holds after
  // document 0, so there the misalignment is the error.
  for (const auto& [endpoints, misaligned_second, expected] :
       std::initializer_list<std::tuple<std::uint64_t, bool, std::optional<DesignError>>>{
           {5, false, std::nullopt},
           {4, false, limit_exceeded("compiler_assembly", "endpoints", 5, 4)},
           {1, true, limit_exceeded("compiler_assembly", "endpoints", 2, 1)},
           {3, true, invariant_failed("compiler_assembly", "active source pin handles misaligned")}}) {
    Evidence evidence;
    evidence.inputs.resize(2);
    list_pins(evidence.inputs[0], {{4, 1}, {3, 2}, {4, 3}});
    list_pins(evidence.inputs[1], {{1, 4}, {2, 5}, {3, 6}});
    if (misaligned_second) evidence.inputs[1].local_scalar_source.pin_source_handles.pop_back();
    project::DesignLimits limits;
    limits.endpoints = endpoints;
    PreparedSourceEvidence prepared;
    auto made = prepare_active_source_pins(evidence.input(limits), prepared);
    ASSERT_EQ(made.has_value(), !expected.has_value()) << endpoints;
    if (expected) EXPECT_EQ(made.error().structured(), expected->structured()) << endpoints;
  }
}

TEST(PreparedEvidence, RepeatKeysTakeTheChannelsMemberNumber) {
  Evidence evidence;
  evidence.physical.rows.documents.resize(3);
  evidence.physical.rows.documents[0].id = "P1";
  evidence.physical.rows.documents[1].id = "P2";
  evidence.physical.rows.documents[1].channel_value = 1;
  // The id P1 comes twice, first without a channel value and then with 3. The map keeps one entry
  // for it, holding 3, hence two entries for three rows.
  evidence.physical.rows.documents[2].id = "P1";
  evidence.physical.rows.documents[2].channel_value = 3;
  PreparedSourceEvidence prepared;
  ASSERT_TRUE(prepare_repeat_keys(evidence.input({}), prepared).has_value());
  EXPECT_EQ(prepared.prepared_repeat_keys.size(), 2u);
  EXPECT_EQ(prepared.prepared_repeat_keys.at("P1"), 3);
  EXPECT_EQ(prepared.prepared_repeat_keys.at("P2"), 1);
}

// The top has no entry; a plain symbol's child has one without an index; the members of a
// repeated symbol carry their position in its range, not their number; a row whose occurrence
// cannot be found is left out.
TEST(PreparedEvidence, ChannelIndicesCoverEveryPlacedDocument) {
  Evidence evidence;
  auto& physical = evidence.physical;
  // The last two numbers of a repeated entry differ on purpose: CH5 has position 0 and number 5,
  // CH6 position 1 and number 6, so an index taken from the wrong one would show.
  physical.entries = {{"PWR", 0, 1, 0, -1, -1}, {"CH5", 0, 2, 1, 0, 5}, {"CH6", 0, 2, 1, 1, 6}};
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> placed = {
      {"TOP", std::nullopt}, {"TOP:PWR", 0}, {"TOP:CH5", 1}, {"TOP:CH6", 2}};
  for (std::uint64_t k = 0; k < placed.size(); ++k) {
    physical_hierarchy::PhysicalDocument row;
    row.id = placed[k].first;
    // The document row and its occurrence share the ordinal k, which is how the builder can find
    // one from the other.
    row.ordinal = k;
    physical.rows.documents.push_back(row);
    physical_hierarchy::PhysicalOccurrenceRow occurrence;
    occurrence.entry = placed[k].second;
    occurrence.ordinal = k;
    physical.occurrences.push_back(occurrence);
  }
  physical_hierarchy::PhysicalDocument stray;
  stray.id = "STRAY";
  // Occurrences exist for ordinals 0 to 3, so 9 matches none.
  stray.ordinal = 9;
  physical.rows.documents.push_back(stray);

  PreparedSourceEvidence prepared;
  ASSERT_TRUE(prepare_channel_indices(evidence.input({}), prepared).has_value());
  // An entry without an index is not the same as no entry: TOP:PWR is present and empty, while TOP
  // and STRAY are absent.
  const std::map<std::string, std::optional<std::int64_t>, std::less<>> expected = {
      {"TOP:CH5", 0}, {"TOP:CH6", 1}, {"TOP:PWR", std::nullopt}};
  EXPECT_EQ(prepared.channel_indices, expected);
  // The ids used as keys of this map are not charged to the string count.
  EXPECT_EQ(prepared.retained_string_count, 0u);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::evidence
