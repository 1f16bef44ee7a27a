/*
 * Builds small components by hand and checks what becomes of their pins: the order, the pins
 * inferred for unplaced parts, the signals shared by common copies, the dropped duplicates, the
 * limits and the counts. The helpers make rows whose texts follow from the designator, a test
 * gathers the rows into parts, and the outcome is compared as a short list of designators or as a
 * structured error. Rows hold views, and the made-up texts behind them sit in one static store, so
 * parts can be copied and altered freely within a test.
 */
#include "design/internal/components_parts/body_evidence.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>

#include "design/internal/components_parts/managed_pins.hpp"
#include "design/internal/components_parts/pin_designators.hpp"

namespace norvex::design::internal::components_parts {
namespace {

// The texts the rows of a test view: the rows view what they are built from, so their texts
// stay for the whole run.
std::string_view kept(std::string text) {
  // A deque leaves its elements where they are when it grows at the end. In a vector, growth would
  // move the strings, and views of short texts stored inside the string objects would dangle.
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text));
}

// The designator itself is viewed, not kept, so a caller passes a literal or a text that already
// went through kept(). The ordinal becomes the source object id by which a dropped duplicate is
// later recognised.
ComponentActivePin active(std::string_view designator, std::int32_t part, std::optional<std::string_view> global = {},
                          std::uint64_t ordinal = 0) {
  ComponentActivePin pin;
  pin.uid = kept("u" + std::string(designator));
  pin.name = kept("n" + std::string(designator));
  pin.designator = "U1";
  pin.pin_designator = designator;
  pin.document = "P1";
  pin.part_id = part;
  pin.global_signal = global;
  pin.source_object_id = ordinal;
  return pin;
}

ComponentRawPin raw(std::string_view designator, std::int32_t owner, std::int64_t mode = 0) {
  ComponentRawPin pin;
  pin.uid = kept("r" + std::string(designator));
  pin.name = kept("raw" + std::string(designator));
  pin.designator = designator;
  pin.owner_part_id = owner;
  pin.owner_part_display_mode = mode;
  return pin;
}

// The part count is fixed at 2, so a component made of a single such part has one part that is not
// placed.
ComponentPinPart part(std::int32_t id, std::vector<ComponentActivePin> pins, std::vector<ComponentRawPin> raws = {}) {
  ComponentPinPart p;
  p.designator = "U1";
  p.document = "P1";
  p.part_id = id;
  p.part_count = 2;
  p.active_pins = std::move(pins);
  p.raw_pins = std::move(raws);
  return p;
}

// An inferred pin is marked with a star, so one comparison covers both the order and the origin of
// the pins.
std::vector<std::string> designators(const ComponentBodyEvidence& evidence) {
  std::vector<std::string> out;
  for (const ManagedPin& pin : evidence.pins) out.push_back(std::string(pin.pin_designator) + (pin.inferred ? "*" : ""));
  return out;
}

TEST(ManagedPins, PartsByIdAndPinsInManagedOrder) {
  const std::vector<ComponentPinPart> parts = {part(2, {active("10", 2), active("9", 2)}), part(1, {active("3", 1)}),
                                               part(2, {})};
  auto ordered = order_managed_parts(parts).value();
  EXPECT_EQ(ordered[0]->part_id, 1);
  const auto managed = build_managed_pins(ordered, 3, 3).value();
  ASSERT_EQ(managed.pins.size(), 3u);
  EXPECT_EQ(managed.pins[0].pin_designator, "3");
  EXPECT_EQ(managed.pins[1].pin_designator, "9");
  // Three parts go in but only two ids are visited: part 2 is listed twice, the second time
  // without pins.
  EXPECT_EQ(managed.visited_part_ids.size(), 2u);
  EXPECT_FALSE(managed.pins[0].owner_net.has_value());
}

TEST(BodyEvidence, PinsOfAnUnplacedPartAreInferredFromTheSymbol) {
  // Part 2 alone is placed: part 1's pins of the current display mode are inferred, a common
  // pin only when no placed pin has its designator.
  const std::vector<ComponentPinPart> parts = {
      part(2, {active("3", 2), active("5", 2)},
           {raw("1", 1), raw("2", 1), raw("2b", 1, 1), raw("3", 2), raw("5", 0), raw("6", 0)})};
  auto with_modes = parts;
  // With two display modes and the part in mode 0, the raw pin 2b, which belongs to mode 1, stays
  // out of the result.
  with_modes[0].display_mode_count = 2;
  const auto evidence = build_component_body_evidence(with_modes, {}, 0).value();
  EXPECT_EQ(designators(evidence), (std::vector<std::string>{"1*", "2*", "3", "5", "6*"}));
  // Pin 1 belongs to part 1 in the symbol, yet the inferred row carries id 2, that of the placed
  // part whose symbol supplied it.
  EXPECT_EQ(evidence.pins[0].part_id, 2);
  EXPECT_TRUE(evidence.pins[4].common);
  // Every part placed: nothing inferred.
  auto both = parts;
  // Common pin 6 has no placed copy here either, but with both parts placed it is no longer added.
  both.push_back(part(1, {active("1", 1)}));
  EXPECT_EQ(designators(build_component_body_evidence(both, {}, 0).value()), (std::vector<std::string>{"1", "3", "5"}));
}

TEST(BodyEvidence, PinsComeInManagedOrderHoweverTheirPartsListThem) {
  const auto pins_of = [](std::int32_t id, std::vector<std::string> listed) {
    std::vector<ComponentActivePin> pins;
    // The listed strings die with the lambda's argument, so each designator is kept before a row
    // views it.
    for (const std::string& designator : listed) pins.push_back(active(kept(designator), id));
    return pins;
  };
  // Twenty pins from 20 down to 1 give a fully reversed list in which sorting by text would show,
  // since "10" comes before "2" as text.
  std::vector<std::string> many;
  for (int k = 20; k >= 1; --k) many.push_back(std::to_string(k));
  std::vector<std::string> many_sorted(many.rbegin(), many.rend());
  struct Case {
    std::vector<ComponentPinPart> parts;
    std::vector<std::string> expected;
  };
  for (const Case& c : std::vector<Case>{
           {{part(1, pins_of(1, {"1", "2", "10"}))}, {"1", "2", "10"}},
           {{part(1, pins_of(1, {"10", "2", "1"}))}, {"1", "2", "10"}},
           {{part(1, pins_of(1, many))}, many_sorted},
           // Each part's pins in order, the parts' lists out of order with each other.
           {{part(2, pins_of(2, {"1", "4"})), part(1, pins_of(1, {"2", "3"}))}, {"1", "2", "3", "4"}},
       }) {
    auto whole = c.parts;
    // The helper's count of 2 would leave a part unplaced in the single-part cases, so the count
    // is set to the number of parts given.
    for (ComponentPinPart& p : whole) p.part_count = static_cast<std::int64_t>(whole.size());
    const auto evidence = build_component_body_evidence(whole, {}, 0);
    ASSERT_TRUE(evidence.has_value()) << evidence.error().structured();
    EXPECT_EQ(designators(*evidence), c.expected) << c.expected.front() << " " << whole.size();
  }
}

TEST(BodyEvidence, CommonPinsShareSignalsAndDuplicatesAreDropped) {
  ComponentActivePin common_a = active("1", 1, "VCC", 11);
  common_a.common = true;
  ComponentActivePin common_b = active("1", 2, std::nullopt, 12);
  common_b.common = true;
  common_b.local_signal = "L";
  ComponentActivePin fallback = active("7", 2, std::nullopt, 13);
  fallback.local_signal = "LOCAL7";
  const std::vector<ComponentPinPart> parts = {part(1, {common_a}), part(2, {common_b, fallback})};
  const auto evidence = build_component_body_evidence(parts, {}, 0).value();
  // The second copy of pin 1 takes VCC and is then a duplicate of the first.
  EXPECT_EQ(designators(evidence), (std::vector<std::string>{"1", "7"}));
  // Pin 7 has no global signal of its own, so its local one stands in for it.
  EXPECT_EQ(evidence.pins[1].global_signal, "LOCAL7");
  ASSERT_EQ(evidence.duplicate_sources.size(), 1u);
  // The record names the dropped copy, with ordinal 12, and not the kept one, with ordinal 11.
  EXPECT_EQ(evidence.duplicate_sources[0], (DuplicatePinSource{"P1", 12}));

  // Two copies that disagree: a copy without a signal loses its local one.
  ComponentActivePin other = active("1", 2, "GND", 14);
  other.common = true;
  ComponentActivePin bare = active("1", 3, std::nullopt, 15);
  bare.common = true;
  bare.local_signal = "L";
  other.local_signal = "LB";
  auto conflicting = parts;
  conflicting[0].active_pins[0].local_signal = "LA";
  conflicting[1].active_pins = {other};
  conflicting.push_back(part(3, {bare}));
  const auto split = build_component_body_evidence(conflicting, {}, 0).value();
  // VCC, GND and no signal at all make three different rows, so no copy is dropped as a duplicate.
  ASSERT_EQ(split.pins.size(), 3u);
  EXPECT_FALSE(split.pins[2].global_signal.has_value());
  EXPECT_FALSE(split.pins[2].local_signal.has_value());

  EXPECT_TRUE(build_component_body_evidence({}, {}, 0).value().pins.empty());
}

TEST(BodyEvidence, SignalBytesAndPartCountAreBounded) {
  project::DesignLimits limits;
  limits.total_generated_string_bytes = 5;
  const std::vector<ComponentPinPart> parts = {part(1, {active("1", 1)})};  // "u1" and "n1"
  // The two texts take 4 bytes. Starting from 1 the total is 5, which the limit still admits;
  // starting from 2 it is 6 and is refused.
  EXPECT_TRUE(build_component_body_evidence(parts, limits, 1).has_value());
  EXPECT_EQ(build_component_body_evidence(parts, limits, 2).error().structured(),
            limit_exceeded("components", "component_pin_signal_retained_bytes", 6, 5).structured());
  // The byte limit goes back to its default, so that only the limit on parts can refuse the next
  // call.
  limits = {};
  limits.component_body_evidence = 1;
  EXPECT_EQ(build_component_body_evidence(std::vector<ComponentPinPart>{part(1, {}), part(2, {})}, limits, 0)
                .error()
                .structured(),
            limit_exceeded("components", "component_body_evidence", 2, 1).structured());
}

TEST(PinDesignators, AllPinCountFromTheDeclarationOrTheDistinctDesignatorsOfTheDisplayMode) {
  const std::vector<ComponentRawPin> raws = {raw("1", 1), raw("2", 1), raw("2", 2), raw("3", 1), raw("9", 1, 1)};
  const std::vector<ComponentPinPart> parts = {part(1, {active("1", 1), active("1", 1, {}, 4)})};
  ComponentDuplicatePinIds duplicates;
  const auto counts = project_component_pin_counts({raws, 0, 0}, parts, {}, 0, duplicates).value();
  // Mode 0 holds the raw pins 1, 2, 2 and 3, which are three distinct designators; pin 9 is of
  // mode 1 and does not count.
  EXPECT_EQ(counts.all_pin_count, 3);
  EXPECT_EQ(counts.pin_count, 1);
  // Both placed pins have designator 1, so one counts and the other, with ordinal 4, is recorded
  // under its document.
  EXPECT_EQ(duplicates.at("P1").count(4), 1u);
  EXPECT_EQ(project_component_pin_counts({raws, 12, 0}, parts, {}, 0, duplicates)->all_pin_count, 12);
  // No raw pin is of mode 5, and the count is then 1, the same as the count of placed pins above.
  EXPECT_EQ(project_component_pin_counts({raws, 0, 5}, parts, {}, 0, duplicates)->all_pin_count, 1);
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
