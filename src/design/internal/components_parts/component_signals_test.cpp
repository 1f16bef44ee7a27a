/*
 * Checks the path from compiled nets to the pins of a component: the flat look-up table, the
 * signal indexes built on it, the pin parts that read those indexes, and the physical interfaces
 * made of the parts. Index tests build tables from small nets and compare either literal answers
 * or two ways of building the same tables. Part and interface tests share a one-sheet fixture
 * whose signal tables are filled by hand, so they don't depend on the index builder. The tables
 * hold views, so the nets, groups and documents of each test are named locals that outlive the
 * indexes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "design/internal/components_parts/component_pin_parts.hpp"
#include "design/internal/components_parts/component_signal_index.hpp"
#include "design/internal/components_parts/physical_interfaces.hpp"

namespace norvex::design::internal::components_parts {
namespace {

// Makes a net whose pins become terminals known by object key alone. The sources matter only for
// nets passed as inter-sheet nets, where they name the physical nets that the made net represents.
compiled_net::CompiledNet net(std::string id, std::vector<std::string> documents, std::vector<std::uint64_t> pins,
                              std::vector<std::string> sources = {}) {
  compiled_net::CompiledNet made;
  made.net_id = std::move(id);
  // Read from the stored id, since the parameter has been moved from by now. The suffix keeps name
  // and id apart, so a table that gave one for the other would be noticed.
  made.net_name = made.net_id + "_name";
  made.physical_documents = std::move(documents);
  for (const std::uint64_t pin : pins) {
    compiled_net::CompiledTerminal terminal;
    terminal.object_key = pin;
    made.terminals.push_back(terminal);
  }
  made.source_net_ids = std::move(sources);
  return made;
}

// A flat table answers as a map would: each key found with its first value unless assigned,
// absent keys not found, through every growth of the table past what it reserved.
TEST(FlatLookup, FindsEachKeyWithItsFirstValueUnlessAssigned) {
  FlatLookup<std::pair<std::uint64_t, std::uint64_t>, std::string_view, core::WordHash> table;
  table.reserve(4);
  std::vector<std::string> values;
  // All the texts are stored before the first view of one is taken: growing the vector later would
  // move its strings and could leave the table's views dangling.
  for (std::uint64_t k = 0; k < 1000; ++k) values.push_back("v" + std::to_string(k));
  for (std::uint64_t k = 0; k < 1000; ++k) EXPECT_TRUE(table.try_emplace({k % 7, k}, values[k]));
  // 10 % 7 is 3, so this key went in with the loop and keeps "v10". The key {4, 11} below is there
  // too and takes the new value, while {9, 9} can't come from a remainder by 7 and is entered,
  // which makes 1001 entries.
  EXPECT_FALSE(table.try_emplace({3, 10}, "later"));
  table.insert_or_assign({4, 11}, "assigned");
  table.insert_or_assign({9, 9}, "new");
  EXPECT_EQ(table.size(), 1001u);
  for (std::uint64_t k = 0; k < 1000; ++k) {
    const auto* found = table.find({k % 7, k});
    ASSERT_NE(found, table.end()) << k;
    EXPECT_EQ(found->first, (std::pair<std::uint64_t, std::uint64_t>{k % 7, k}));
    EXPECT_EQ(found->second, k == 11 ? std::string_view("assigned") : std::string_view(values[k])) << k;
  }
  EXPECT_EQ(table.at({9, 9}), "new");
  EXPECT_EQ(table.at({3, 10}), "v10");
  // Each absent key shares a half with a present one: {0, 1} has the number of {1, 1}, {7, 0} that
  // of {0, 0}, and {9, 8} the first half of {9, 9}. A comparison of one half alone would find
  // them.
  for (const auto& absent : std::initializer_list<std::pair<std::uint64_t, std::uint64_t>>{{0, 1}, {7, 0}, {9, 8}}) {
    EXPECT_FALSE(table.contains(absent)) << absent.first << "," << absent.second;
  }
  EXPECT_THROW((void)table.at({0, 1}), std::out_of_range);
  // Nothing has been reserved or entered here, so the look-up has to cope with a table that has no
  // entries at all.
  const FlatLookup<std::string_view, std::monostate, core::StringHash> empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_FALSE(empty.contains(""));
}

// Builds the indexes from inter-sheet nets, then from groups, then with a repeated net id, and
// reads the flat signals and pin entries after each build.
TEST(ComponentSignalIndexes, MapPinsToTheirNetsAndRepresentatives) {
  const std::vector<compiled_net::CompiledNet> physical{net("N1", {"P1"}, {5, 0}), net("N2", {"P1"}, {6}),
                                                        net("N3", {"P2"}, {7})};
  // Both nets name N1, and the first to do so keeps it, so N1 leads to F1 and only N3 to F2. X is
  // no physical net and is passed over without an error.
  const std::vector<compiled_net::CompiledNet> inter_sheet{net("F1", {}, {}, {"N1", "X"}), net("F2", {}, {}, {"N1", "N3"})};
  std::vector<physical_hierarchy::PhysicalDocument> documents(2);
  documents[0].id = "P1";
  documents[0].room_name = "R1";
  documents[1].id = "P2";
  auto indexes = index_component_flat_signals({physical, inter_sheet, {}, {}, {}, documents});
  ASSERT_TRUE(indexes.has_value()) << indexes.error().structured();
  EXPECT_EQ(indexes->flat_signal_of("N1"), "F1");
  EXPECT_EQ(indexes->flat_signal_of("N3"), "F2");
  EXPECT_FALSE(indexes->flat_signal_of("N2"));
  EXPECT_FALSE(indexes->flat_signal_of("X"));
  EXPECT_EQ(indexes->component_physical_signal_index.at({"P1", 5}), (PhysicalPinSignal{"N1", "F1", "F1"}));
  // No inter-sheet net names N2, so it represents itself and has no owner net. An owner is present
  // only where a flat signal took the net.
  EXPECT_EQ(indexes->component_physical_signal_index.at({"P1", 6}), (PhysicalPinSignal{"N2", "N2", std::nullopt}));
  // Object key 0 stands for no pin: the terminal is skipped and never entered.
  EXPECT_FALSE(indexes->component_physical_signal_index.contains({"P1", 0}));
  EXPECT_EQ(indexes->component_physical_room_index.at("P1"), "R1");

  // The group's first source represents it even though G is no physical net. With groups given,
  // the inter-sheet nets are not read, so N1, which no group names, loses the F1 it had above.
  const std::vector<std::string> group{"G", "N2", "N3"};
  const ComponentSignalGroups groups{group};
  indexes = index_component_flat_signals({physical, inter_sheet, {}, {}, {}, documents}, &groups);
  ASSERT_TRUE(indexes.has_value());
  EXPECT_EQ(indexes->flat_signal_of("N2"), "G");
  EXPECT_FALSE(indexes->flat_signal_of("N1"));
  // A net id that repeats leads its every pin to the flat signal of the id.
  std::vector<compiled_net::CompiledNet> repeated = physical;
  // Four nets now share three distinct ids, so a net's position is no longer its place. The added
  // net sits at position 3, past the three flat signals, and must be looked up by its id to reach
  // place 0.
  repeated.push_back(net("N1", {"P2"}, {8}));
  indexes = index_component_flat_signals({repeated, inter_sheet, {}, {}, {}, documents});
  ASSERT_TRUE(indexes.has_value());
  EXPECT_EQ(indexes->component_physical_signal_index.at({"P2", 8}), (PhysicalPinSignal{"N1", "F1", "F1"}));
  EXPECT_EQ(indexes->component_physical_signal_index.at({"P2", 7}), (PhysicalPinSignal{"N3", "F2", "F2"}));
  // A group without a source has no first element to represent it, so the build refuses it instead
  // of reading one.
  const ComponentSignalGroups empty_group{std::span<const std::string>()};
  auto refused = index_component_flat_signals({physical, inter_sheet, {}, {}, {}, documents}, &empty_group);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            invariant_failed("compiler_assembly", "flattened component signal group has no source").structured());
}

// Nets of one document come in runs, each with its own copy of the document's id: a pin is found
// under its own net's document alone, however runs of equal and of unequal ids of one length
// follow one another, and the same pin object in two documents keeps the net of each.
TEST(ComponentSignalIndexes, FindEachPinUnderItsOwnNetsDocument) {
  // The document changes from P1 to P2, back to P1, on to Q12 and back to P2, so a key text or
  // hash carried over from the run before would file a pin under the wrong document. N6 lists two
  // documents and is keyed by the first alone.
  const std::vector<compiled_net::CompiledNet> physical{
      net("N1", {"P1"}, {1}), net("N2", {"P1"}, {2}), net("N3", {"P2"}, {1, 3}),
      net("N4", {"P1"}, {4}), net("N5", {"Q12"}, {1}),           net("N6", {"P2", "P1"}, {6})};
  auto indexes = index_component_flat_signals({physical, {}, {}, {}, {}, {}});
  ASSERT_TRUE(indexes.has_value()) << indexes.error().structured();
  struct Case {
    std::string_view document;
    std::uint64_t pin;
    std::optional<std::string_view> net;
  };
  // Pin 1 occurs in three documents and keeps three nets. The absent keys pair a known document
  // with a pin of another one, and Q1 is only the beginning of Q12.
  for (const Case& c : std::initializer_list<Case>{{"P1", 1, "N1"},
                                                   {"P1", 2, "N2"},
                                                   {"P2", 1, "N3"},
                                                   {"P2", 3, "N3"},
                                                   {"P1", 4, "N4"},
                                                   {"Q12", 1, "N5"},
                                                   {"P2", 6, "N6"},
                                                   {"P1", 6, std::nullopt},
                                                   {"P2", 2, std::nullopt},
                                                   {"P1", 3, std::nullopt},
                                                   {"Q1", 1, std::nullopt}}) {
    const auto* found = indexes->component_physical_signal_index.find({c.document, c.pin});
    ASSERT_EQ(found != nullptr, c.net.has_value()) << c.document << " " << c.pin;
    if (found == nullptr) continue;
    EXPECT_EQ(found->first.text, c.document) << c.document << " " << c.pin;
    EXPECT_EQ(found->second.net, *c.net) << c.document << " " << c.pin;
  }
}

// Tables built on the flat groups and then given the inter-sheet nets' flat signals answer as
// tables built on those nets from the start: every net's flat signal and every pin's net,
// representative and owner, whatever the groups had taken and however the ids and keys repeat.
TEST(ComponentSignalIndexes, TakeTheirFlatSignalsAnewAsABuildWithoutGroups) {
  struct Case {
    const char* name;
    std::vector<compiled_net::CompiledNet> physical;
    std::vector<compiled_net::CompiledNet> inter_sheet;
    std::vector<std::vector<std::string>> groups;
  };
  // In the first case the groups give N2 a flat signal that no inter-sheet net gives it, so the
  // retake must clear it. In the second, pin 6 of P2 belongs to N2, the first net to enter it, and
  // the second N1 adds only pin 8, which leaves the places 0, 1, 1, 0. N4 has a place there but no
  // pin entry. The last two cases have nothing to take or nothing to take it for.
  const std::vector<Case> cases{
      {"distinct ids",
       {net("N1", {"P1"}, {5, 0}), net("N2", {"P1"}, {6}), net("N3", {"P2"}, {7})},
       {net("F1", {}, {}, {"N1", "X"}), net("F2", {}, {}, {"N1", "N3"})},
       {{"N2", "N3"}, {"N1"}}},
      {"a repeated id, a repeated pin and a net without a document",
       {net("N1", {"P1"}, {5}), net("N2", {"P2"}, {5, 6}), net("N1", {"P2"}, {8, 6}), net("N4", {}, {9})},
       {net("F1", {}, {}, {"N2"}), net("F2", {}, {}, {"N1", "N2", "N4"})},
       {{"N4", "N1", "N2"}}},
      {"no inter-sheet net", {net("N1", {"P1"}, {1}), net("N2", {"P1"}, {2})}, {}, {{"N1", "N2"}}},
      {"no physical net", {}, {net("F1", {}, {}, {"N1"})}, {{"N1"}}},
  };
  std::vector<physical_hierarchy::PhysicalDocument> documents(2);
  documents[0].id = "P1";
  documents[1].id = "P2";
  for (const Case& c : cases) {
    ComponentSignalGroups groups;
    // Each span views a list held by the cases, which stand until the test ends.
    for (const std::vector<std::string>& group : c.groups) groups.emplace_back(group);
    const ComponentSignalInput input{c.physical, c.inter_sheet, {}, {}, {}, documents};
    auto retaken = index_component_flat_signals(input, &groups);
    ASSERT_TRUE(retaken.has_value()) << c.name << ": " << retaken.error().structured();
    ASSERT_TRUE(retake_inter_sheet_flat_signals(*retaken, c.inter_sheet).has_value()) << c.name;
    auto fresh = index_component_flat_signals(input);
    ASSERT_TRUE(fresh.has_value()) << c.name << ": " << fresh.error().structured();
    EXPECT_EQ(retaken->component_flat_signals, fresh->component_flat_signals) << c.name;
    // The entries are compared in their order and not just by look-up, because the list of places
    // is matched to them by position.
    EXPECT_TRUE(std::ranges::equal(retaken->component_physical_signal_index.entries(),
                                   fresh->component_physical_signal_index.entries()))
        << c.name;
    EXPECT_EQ(retaken->physical_signal_net_places, fresh->physical_signal_net_places) << c.name;
    EXPECT_TRUE(std::ranges::equal(retaken->component_physical_net_ids.entries(),
                                   fresh->component_physical_net_ids.entries()))
        << c.name;
    for (const compiled_net::CompiledNet& physical : c.physical) {
      EXPECT_EQ(retaken->flat_signal_of(physical.net_id), fresh->flat_signal_of(physical.net_id))
          << c.name << ": " << physical.net_id;
    }
  }
  // A pin entry whose net the tables do not know is refused, not read past the list of nets.
  ComponentSignalIndexes unaligned;
  // One pin entry stands against an empty list of places, so the sizes differ and the retake stops
  // before it clears or rewrites anything.
  unaligned.component_physical_signal_index.insert_or_assign({"P1", 3}, {"PN", "PN", std::nullopt});
  auto refused = retake_inter_sheet_flat_signals(unaligned, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            invariant_failed("compiler_assembly", "component physical-signal places are not aligned").structured());
  // The sizes now agree at one each, but the list of flat signals is empty, so even place 0 lies
  // outside it.
  unaligned.physical_signal_net_places.push_back(0);
  refused = retake_inter_sheet_flat_signals(unaligned, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            invariant_failed("compiler_assembly", "component physical-signal place is out of range").structured());
}

// Tables built on groups whose sources come with their nets' positions answer as tables built
// on the same groups by the sources' ids: where the ids are distinct the positions stand for
// them, and where an id repeats, or the positions do not cover every source, the ids are read.
TEST(ComponentSignalIndexes, TakeGroupSignalsByPositionAsByTheSourcesIds) {
  struct Case {
    const char* name;
    std::vector<compiled_net::CompiledNet> physical;
    std::vector<std::vector<std::string>> groups;
    std::vector<std::uint64_t> positions;
  };
  // The positions run group after group: N3 and N1 are at 2 and 0, N2 at 1, N4 at 3. In the second
  // case they cover both sources, but three nets share two ids, so they are not used. In the
  // third, one position for two sources is too few, and every source is read by its id.
  const std::vector<Case> cases{
      {"distinct ids",
       {net("N1", {"P1"}, {5, 0}), net("N2", {"P1"}, {6}), net("N3", {"P2"}, {7}), net("N4", {"P2"}, {8})},
       {{"N3", "N1"}, {"N2"}, {"N4"}},
       {2, 0, 1, 3}},
      {"a repeated id", {net("N1", {"P1"}, {5}), net("N2", {"P2"}, {6}), net("N1", {"P2"}, {8})},
       {{"N2", "N1"}}, {1, 0}},
      {"positions short of the sources", {net("N1", {"P1"}, {5}), net("N2", {"P2"}, {6})}, {{"N2", "N1"}}, {1}},
  };
  for (const Case& c : cases) {
    ComponentSignalGroups groups;
    for (const std::vector<std::string>& group : c.groups) groups.emplace_back(group);
    // No positions are given here, and their count of zero can't match the sources of the groups,
    // so this build goes by the ids throughout.
    const ComponentSignalInput by_ids{c.physical, {}, {}, {}, {}, {}};
    ComponentSignalInput by_positions = by_ids;
    by_positions.group_source_positions = c.positions;
    auto expected = index_component_flat_signals(by_ids, &groups);
    ASSERT_TRUE(expected.has_value()) << c.name << ": " << expected.error().structured();
    auto placed = index_component_flat_signals(by_positions, &groups);
    ASSERT_TRUE(placed.has_value()) << c.name << ": " << placed.error().structured();
    EXPECT_EQ(placed->component_flat_signals, expected->component_flat_signals) << c.name;
    EXPECT_TRUE(std::ranges::equal(placed->component_physical_signal_index.entries(),
                                   expected->component_physical_signal_index.entries()))
        << c.name;
    EXPECT_EQ(placed->physical_signal_net_places, expected->physical_signal_net_places) << c.name;
  }
  // Each group's first source represents every net of the group.
  const std::vector<compiled_net::CompiledNet> physical{net("N1", {"P1"}, {1}), net("N2", {"P1"}, {2})};
  // The representative is the second net, at position 1, so a build that took the lowest position
  // or the net itself would answer differently for N1.
  const std::vector<std::string> group{"N2", "N1"};
  const ComponentSignalGroups groups{group};
  const std::vector<std::uint64_t> positions{1, 0};
  ComponentSignalInput input{physical, {}, {}, {}, {}, {}};
  input.group_source_positions = positions;
  auto indexes = index_component_flat_signals(input, &groups);
  ASSERT_TRUE(indexes.has_value()) << indexes.error().structured();
  EXPECT_EQ(indexes->flat_signal_of("N1"), "N2");
  EXPECT_EQ(indexes->flat_signal_of("N2"), "N2");
  EXPECT_EQ(indexes->component_physical_signal_index.at({"P1", 1}), (PhysicalPinSignal{"N1", "N2", "N2"}));
}

// A sheet with one logical document, one part and one compile mask, to which a test adds pins and
// signals before it builds. The signal tables start empty, so a pin has no signals beyond those
// the test enters.
struct PinSheet {
  std::vector<assembly_parts::sources::SheetInput> inputs{1};
  std::vector<logical_hierarchy::LogicalDocument> documents{1};
  ComponentSignalIndexes signals;

  PinSheet() {
    documents[0].file_name = "a.SchDoc";
    local_scalar::LocalComponent component;
    component.current_part_id = 1;
    component.part_count = 1;
    // The tests expect this negative count to come out as 0 in the built part, and the part count
    // of 1 above to come out as 0 too.
    component.display_mode_count = -3;
    inputs[0].local_scalar_source.components.push_back(component);
    // The mask reaches from 0 to 100 on both axes, at 100000 to one unit of a pin's location. A
    // pin at x 50 is masked, while one on the edge at 100 or beyond it at 200 stays active.
    inputs[0].local_scalar_source.compile_masks.push_back({0, 0, 100 * 100000, 100 * 100000});
  }
  // Every pin lies at y 50, within the mask's height, so x alone decides whether it is masked. The
  // uid is four bytes for an object of one digit, and the name stays empty and adds nothing to a
  // byte total; the tests' sums rely on both.
  void pin(std::string designator, std::int64_t x, std::uint64_t object, std::uint64_t part = 0) {
    local_scalar::LocalPin pin;
    pin.component = part;
    pin.designator = std::move(designator);
    pin.uid = "uid" + std::to_string(object);
    pin.location = {x, 50, 0, 0};
    pin.source_object_id = object;
    inputs[0].local_scalar_source.pins.push_back(pin);
  }
  // Made anew at each call, so it reflects the pins added up to then. A refused build has no value
  // and ends the test with an exception.
  ComponentPinIndex pin_index() const { return ComponentPinIndex::build(inputs).value(); }
  // Builds one part as U1 of physical document P1 and logical document 0. The running total starts
  // at zero each time, so a total ceiling in the limits applies to this part alone.
  DesignResult<ComponentPinPart> build(const project::DesignLimits& limits = {}, std::uint64_t part = 0) {
    std::uint64_t retained = 0;
    const ComponentPinIndex pins = pin_index();
    return build_component_pin_parts({"P1", "U1", 0, part}, {inputs, documents, signals, limits, pins}, retained);
  }
};

// Two interfaces of the sheet's one part, each with three bytes of metadata.
std::vector<PhysicalComponentInterface> two_part_interfaces() {
  std::vector<PhysicalComponentInterface> interfaces(2);
  for (PhysicalComponentInterface& interface : interfaces) {
    interface.metadata_size = 3;
    // Both interfaces refer to the same part, so its pins and their bytes are met once for each
    // interface.
    interface.parts.push_back({"P1", "U1", 0, 0});
  }
  return interfaces;
}

// Copies the designators out in the order of the active pins, so that a whole list can be compared
// at once.
std::vector<std::string> active_designators(const ComponentPinPart& part) {
  std::vector<std::string> designators;
  for (const ComponentActivePin& pin : part.active_pins) designators.emplace_back(pin.pin_designator);
  return designators;
}

TEST(ComponentPinParts, EachPartTakesItsOwnPinsInStoredOrder) {
  PinSheet sheet;
  // The second part is a copy of the first. All the pins below lie at x 200 or more, outside the
  // mask, so only their part decides where they end up.
  sheet.inputs[0].local_scalar_source.components.push_back(sheet.inputs[0].local_scalar_source.components[0]);
  // The two parts' pins interleaved, and a pin of a third part the sheet does not hold.
  sheet.pin("B2", 300, 1, 1);
  sheet.pin("A1", 200, 2, 0);
  sheet.pin("X", 200, 3, 2);
  sheet.pin("B1", 200, 4, 1);
  sheet.pin("A2", 300, 5, 0);
  sheet.pin("B3", 400, 6, 1);
  // B2 comes before B1, although its designator and its x are both greater: the pins keep the
  // order in which they were stored and are not sorted.
  const std::vector<std::vector<std::string>> expected{{"A1", "A2"}, {"B2", "B1", "B3"}};
  for (std::uint64_t part = 0; part < expected.size(); ++part) {
    auto built = sheet.build({}, part);
    ASSERT_TRUE(built.has_value()) << built.error().structured();
    EXPECT_EQ(active_designators(*built), expected[part]) << "part " << part;
  }
  const ComponentPinIndex index = sheet.pin_index();
  // A pin names part 2, yet the sheet holds only parts 0 and 1, so asking for that part gives an
  // empty list. So does a sheet that doesn't exist, and so does the largest index, to which adding
  // one would wrap to zero.
  EXPECT_TRUE(index.pins_of(0, 2).empty());
  EXPECT_TRUE(index.pins_of(1, 0).empty());
  EXPECT_TRUE(index.pins_of(0, ~std::uint64_t{0}).empty());
}

TEST(ComponentPinParts, ActivePinsCarryTheirSignals) {
  PinSheet sheet;
  sheet.pin("1", 100, 1);  // on the mask's edge
  sheet.pin("2", 50, 2);   // inside it
  sheet.pin("3", 200, 3);
  // The key is logical document 0 and pin object 1, whereas the physical table below is keyed by
  // the document id P1 and pin object 3.
  sheet.signals.component_local_signal_index.insert_or_assign({0, 1}, "LOCAL");
  sheet.signals.component_physical_signal_index.insert_or_assign({"P1", 3}, {"PN", "FLAT", "OWNER"});
  auto part = sheet.build();
  ASSERT_TRUE(part.has_value()) << part.error().structured();
  // Pin 2 is the one left out. Pin 1 on the edge counts as outside the mask, so the second active
  // pin is pin 3.
  ASSERT_EQ(part->active_pins.size(), 2u);
  // A purely local name is prefixed with its physical document, which keeps equal names of two
  // documents apart. Pin 3 has a physical net, and its local signal is that net's id without a
  // prefix.
  EXPECT_EQ(part->active_pins[0].local_signal, "P1:LOCAL");
  EXPECT_EQ(part->active_pins[0].global_signal, std::nullopt);
  EXPECT_EQ(part->active_pins[0].owner_net, std::nullopt);
  EXPECT_EQ(part->active_pins[1].local_signal, "PN");
  EXPECT_EQ(part->active_pins[1].global_signal, "FLAT");
  EXPECT_EQ(part->active_pins[1].owner_net, "OWNER");
  EXPECT_EQ(part->active_pins[1].logical_file_name, "a.SchDoc");
  // The room table has no entry for P1, which gives an empty room and not an error.
  EXPECT_EQ(part->room, "");
  EXPECT_EQ(part->part_count, 0);
  EXPECT_EQ(part->display_mode_count, 0);
}

TEST(ComponentPinParts, BoundTheirIdentitiesAndPartIds) {
  PinSheet sheet;
  sheet.pin("1", 200, 1);
  sheet.signals.component_local_signal_index.insert_or_assign({0, 1}, "LOCAL");
  project::DesignLimits limits;
  // The ceiling is inclusive: a text of exactly 8 bytes passes, and at 7 the same text is refused
  // with its full length. The uid of 4 bytes fits both times.
  limits.generated_string_bytes = 8;  // "P1:LOCAL"
  EXPECT_TRUE(sheet.build(limits).has_value());
  limits.generated_string_bytes = 7;
  auto refused = sheet.build(limits);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiler_assembly", "component_pin_signal_bytes", 8, 7).structured());

  // One past the Int32 maximum. The limits are back at their defaults for this build, so the part
  // id is what gets refused.
  sheet.inputs[0].local_scalar_source.components[0].current_part_id = 2147483648;
  refused = sheet.build();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            invariant_failed("compiler_assembly", "component_part_id is outside Int32").structured());
}

// Every signal text of a part is charged once, pin after pin and in the same order within a
// pin (local signal, global signal, uid, name, owner net), whether the part copies it or views
// it: the running total is refused at the text that crosses it, with the total it would reach.
TEST(ComponentPinParts, ChargeEachSignalTextOnceInPinOrder) {
  PinSheet sheet;
  sheet.pin("1", 200, 1);  // local signal from its physical net "PN", global "FLAT", owner "OWNER"
  sheet.pin("2", 300, 2);  // a local signal of its own document: "P1:LOC"
  sheet.signals.component_physical_signal_index.insert_or_assign({"P1", 1}, {"PN", "FLAT", "OWNER"});
  sheet.signals.component_local_signal_index.insert_or_assign({0, 2}, "LOC");
  project::DesignLimits limits;
  // The exact sum of all the texts, which must pass because the ceiling may be reached.
  limits.total_generated_string_bytes = 25;  // 2 + 4 + 4 ("uid1") + 5, then 6 + 4 ("uid2")
  auto part = sheet.build(limits);
  ASSERT_TRUE(part.has_value()) << part.error().structured();
  ASSERT_EQ(part->active_pins.size(), 2u);
  EXPECT_EQ(part->active_pins[0].local_signal, "PN");
  EXPECT_EQ(part->active_pins[0].owner_net, "OWNER");
  EXPECT_EQ(part->active_pins[1].local_signal, "P1:LOC");
  EXPECT_EQ(part->active_pins[1].uid, "uid2");
  // Each ceiling one byte below a running total: refused at that text.
  for (const std::uint64_t reached : {2u, 6u, 10u, 15u, 21u, 25u}) {
    limits.total_generated_string_bytes = reached - 1;
    auto refused = sheet.build(limits);
    ASSERT_FALSE(refused.has_value()) << reached;
    EXPECT_EQ(refused.error().structured(),
              limit_exceeded("compiler_assembly", "component_pin_signal_retained_bytes", reached, reached - 1)
                  .structured());
  }
}

TEST(PhysicalInterfaces, BoundedByTheBodyEvidenceCeiling) {
  PinSheet sheet;
  const std::vector<PhysicalComponentInterface> interfaces = two_part_interfaces();
  project::DesignLimits limits;
  const ComponentPinIndex pins = sheet.pin_index();
  auto built =
      build_physical_component_interfaces(interfaces, {sheet.inputs, sheet.documents, sheet.signals, limits, pins});
  ASSERT_TRUE(built.has_value()) << built.error().structured();
  EXPECT_EQ(built->physical_component_interfaces.size(), 2u);
  // The sheet has no pins, so the total is the metadata alone, 3 bytes for each of the two
  // interfaces.
  EXPECT_EQ(built->stage_generated_string_bytes, 6u);
  // One interface fits this ceiling and the second would make two, which is the count the error
  // reports.
  limits.component_body_evidence = 1;
  auto refused =
      build_physical_component_interfaces(interfaces, {sheet.inputs, sheet.documents, sheet.signals, limits, pins});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiler_assembly", "physical_component_interfaces", 2, 1).structured());
}

// Interfaces that let their parts and evidence go as each is done keep the same pins and charge
// the same bytes as interfaces that keep them.
TEST(PhysicalInterfaces, ReleasedEvidenceLeavesThePinsAndChargesAsKept) {
  PinSheet sheet;
  sheet.pin("1", 200, 1);
  sheet.pin("2", 300, 2);
  const std::vector<PhysicalComponentInterface> interfaces = two_part_interfaces();
  const project::DesignLimits limits;
  const ComponentPinIndex pins = sheet.pin_index();
  const ComponentPinPartSources sources{sheet.inputs, sheet.documents, sheet.signals, limits, pins};
  // Both builds read the same interfaces, sources and limits, so a difference between them can
  // come only from what is done with the evidence.
  auto kept = build_physical_component_interfaces(interfaces, sources, InterfaceEvidence::Kept);
  auto released = build_physical_component_interfaces(interfaces, sources, InterfaceEvidence::Released);
  ASSERT_TRUE(kept.has_value()) << kept.error().structured();
  ASSERT_TRUE(released.has_value()) << released.error().structured();
  EXPECT_EQ(released->stage_generated_string_bytes, kept->stage_generated_string_bytes);
  ASSERT_EQ(released->physical_component_interfaces.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const PhysicalComponentInterfaceRecord& full = kept->physical_component_interfaces[k];
    const PhysicalComponentInterfaceRecord& pins_only = released->physical_component_interfaces[k];
    // Makes sure the kept interfaces really hold both pins, since two empty lists would also
    // compare equal below.
    ASSERT_EQ(full.interface_pins.size(), 2u) << k;
    EXPECT_EQ(pins_only.interface_pins, full.interface_pins) << k;
    EXPECT_EQ(full.occupied_parts.size(), 1u) << k;
    EXPECT_EQ(full.part_sources.size(), 1u) << k;
    EXPECT_TRUE(pins_only.occupied_parts.empty() && pins_only.part_sources.empty()) << k;
    EXPECT_TRUE(pins_only.body_evidence.pins.empty()) << k;
  }
}

// Interfaces that are only checked and charged refuse as kept ones do, at the same limit, and
// charge the same bytes; none is handed over.
TEST(PhysicalInterfaces, CountedInterfacesChargeAndRefuseAsKept) {
  PinSheet sheet;
  sheet.pin("1", 200, 1);
  sheet.pin("2", 300, 2);
  const std::vector<PhysicalComponentInterface> interfaces = two_part_interfaces();
  const ComponentPinIndex pins = sheet.pin_index();
  struct Case {
    const char* name;
    std::uint64_t total_generated_string_bytes;
    std::uint64_t generated_string_bytes;
    std::uint64_t net_items;
    bool refused;
  };
  const project::DesignLimits defaults;
  // Each refused case lowers one limit and leaves the others at their defaults. A total of 10
  // covers the 6 bytes of metadata but not the pin uids on top of it. A text ceiling of 3 is one
  // below the length of uid1. Two interfaces with two pins each make 4 pins, so a ceiling of 3 is
  // crossed in the second interface.
  for (const Case& c : std::initializer_list<Case>{
           {"within every limit", defaults.total_generated_string_bytes, defaults.generated_string_bytes,
            defaults.net_items, false},
           {"total bytes reached by a pin text", 10, defaults.generated_string_bytes, defaults.net_items, true},
           {"one pin text too long", defaults.total_generated_string_bytes, 3, defaults.net_items, true},
           {"pins of the second interface", defaults.total_generated_string_bytes, defaults.generated_string_bytes, 3,
            true}}) {
    project::DesignLimits limits;
    limits.total_generated_string_bytes = c.total_generated_string_bytes;
    limits.generated_string_bytes = c.generated_string_bytes;
    limits.net_items = c.net_items;
    // Made within the loop because the sources carry the limits of the current case.
    const ComponentPinPartSources sources{sheet.inputs, sheet.documents, sheet.signals, limits, pins};
    auto kept = build_physical_component_interfaces(interfaces, sources, InterfaceEvidence::Kept);
    auto counted = build_physical_component_interfaces(interfaces, sources, InterfaceEvidence::Counted);
    // The kept build is held to the outcome the case names, so the comparison below can't pass by
    // both builds being wrong in the same way about whether to refuse.
    ASSERT_EQ(kept.has_value(), !c.refused) << c.name;
    ASSERT_EQ(counted.has_value(), kept.has_value()) << c.name;
    if (c.refused) {
      EXPECT_EQ(counted.error().structured(), kept.error().structured()) << c.name;
      // Neither result holds a value after a refusal, so the totals and lists below must not be
      // read.
      continue;
    }
    EXPECT_EQ(counted->stage_generated_string_bytes, kept->stage_generated_string_bytes) << c.name;
    EXPECT_EQ(kept->physical_component_interfaces.size(), 2u) << c.name;
    // An empty list is the expected result of a counted build that succeeds; the byte total above
    // is what shows that both interfaces were gone through.
    EXPECT_TRUE(counted->physical_component_interfaces.empty()) << c.name;
  }
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
