/*
 * Drives the whole builder over small in-memory projects and checks the model it returns. A test
 * fills a Project with sheets, symbols and, for the repeat case, physical documents, then calls
 * build and reads the relations, port types, fallbacks or bindings. Refusals are compared as short
 * texts through reason_of, which pins the resource as well as the amount counted. Many
 * expectations address results by index, so a change in the order in which the builder emits its
 * rows breaks them too.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/inter_sheet_aggregate/builder_parts/builder_test_support.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

using testing::entry;
using testing::harness;
using testing::port;
using testing::Project;
using testing::symbol;

// Shortens an error to what the tests compare: the reason of a broken invariant, or the resource
// and the actual amount of an exceeded limit, as in "aggregate_items 2". The limit itself is left
// out, and other kinds give their full structured text.
std::string reason_of(const DesignError& error) {
  if (const auto* i = std::get_if<DesignError::Invariant>(&error.kind)) return i->reason;
  if (const auto* l = std::get_if<DesignError::LimitExceeded>(&error.kind)) {
    return std::string(l->resource) + " " + std::to_string(l->actual);
  }
  return error.structured();
}

// A top sheet T placing child sheet C through symbol S.
Project parent_and_child() {
  Project p;
  p.sheet("T");
  p.sheet("C");
  p.symbols.push_back(symbol("S", "T", {"C"}));
  return p;
}

// A lookup is charged at least one name test even when it finds nothing, so a count of zero shows
// that no name was looked up at all.
TEST(InterSheetAggregateBuilder, AnEmptyProjectGivesAnEmptyModel) {
  auto model = Project{}.build();
  ASSERT_TRUE(model.has_value());
  EXPECT_TRUE(model->bus_relations.empty());
  EXPECT_TRUE(model->harness_relations.empty());
  EXPECT_TRUE(model->project_harness_definitions.empty());
  EXPECT_TRUE(model->harness_repeat_bindings.empty());
  EXPECT_EQ(model->name_resolution_candidate_tests, 0u);
  EXPECT_EQ(model->generated_string_bytes, 0u);
}

// The ceiling is inclusive: two entries pass with net_items at 2 and are refused at 1, where the
// error carries the 2 items counted.
TEST(InterSheetAggregateBuilder, RefusesInputsBeyondTheirCeilingsAndUnnamedSheets) {
  Project p = parent_and_child();
  p.sheet("T").items = {entry("A", "owner:S"), entry("B", "owner:S")};
  project::DesignLimits limits;
  limits.net_items = 2;
  EXPECT_TRUE(p.build(limits).has_value());
  limits.net_items = 1;
  EXPECT_EQ(reason_of(p.build(limits).error()), "aggregate_items 2");
  // Appending to the list directly is what makes a second T; p.sheet("T") hands back the one that
  // is already there.
  p.sheets.emplace_back("T", local_aggregate::AggregateSource{});
  EXPECT_EQ(reason_of(p.build().error()), "aggregate sheets require unique nonempty logical identities");
  Project cased = parent_and_child();
  cased.sheet("t");
  EXPECT_TRUE(cased.build().has_value());  // identities compare as bytes
}

TEST(InterSheetAggregateBuilder, BusEntriesCollectTheChildPortsOfTheirName) {
  Project p = parent_and_child();
  // Y belongs to no placed symbol, so the three entries give only two relations. The range is part
  // of the name that is matched, and letter case is ignored: Data[0..3] meets both DATA[0..3] and
  // data[0..3], in item order.
  p.sheet("T").items = {entry("Data[0..3]", "owner:S"), entry("X[0..1]", "owner:S"), entry("Y[0..1]", "other")};
  p.sheet("C").items = {port("DATA[0..3]", "", "c1"), port("Other"), port("data[0..3]", "", "c2")};
  auto model = p.build();
  ASSERT_TRUE(model.has_value()) << model.error().structured();
  ASSERT_EQ(model->bus_relations.size(), 2u);
  const BusRelation& data = model->bus_relations[0];
  EXPECT_EQ(data.symbol_id, "S");
  EXPECT_EQ(data.child_document_id, "C");
  EXPECT_EQ(data.name, "Data[0..3]");
  ASSERT_EQ(data.ports.size(), 2u);
  EXPECT_EQ(data.ports[0].source_occurrence_id, "c1");
  EXPECT_EQ(data.ports[1].object_id, "obj:c2");
  // X[0..1] has no port of its name in C, yet its relation is kept with an empty port list.
  EXPECT_TRUE(model->bus_relations[1].ports.empty());
}

// A project definition Cable of two entries, one of them a nested Power harness.
Project typed_project() {
  Project p = parent_and_child();
  p.sheet("T").harness_definitions = {
      harness("Cable", {{"PWR", "", "Power"}, {"SIG", "", std::nullopt}}),
      harness("Power", {{"VCC", "", std::nullopt}, {"GND", "", std::nullopt}}),
  };
  // Cable opens into three leaves, because its PWR member is itself a Power harness: VCC and GND
  // through PWR, then SIG. That gives the one entry three relations, with SIG at index 2.
  p.sheet("T").items = {entry("LINK", "owner:S", "Cable", "e1")};
  // Three ports match LINK ignoring case and differ in type: none, the entry's own type in other
  // letters, and an unrelated one. NOPE matches nothing and must turn up in no result.
  p.sheet("C").items = {port("link", "", "p1"), port("LINK", "cable", "p2"), port("Link", "Ground", "p3"),
                        port("NOPE", "", "p4")};
  return p;
}

TEST(InterSheetAggregateBuilder, TypedEntriesRelateEachLeafToTheirPortsAndInferPortTypes) {
  auto model = typed_project().build();
  ASSERT_TRUE(model.has_value()) << model.error().structured();
  ASSERT_EQ(model->harness_relations.size(), 3u);
  const HarnessRelation& vcc = model->harness_relations[0];
  // Both paths run from the leaf outwards and in step: VCC is a member of Power, and PWR, which
  // holds it, is a member of Cable.
  EXPECT_EQ(vcc.entries_path, (std::vector<std::string>{"VCC", "PWR"}));
  EXPECT_EQ(vcc.type_path, (std::vector<std::string>{"Power", "Cable"}));
  EXPECT_EQ(vcc.leaf_name, "VCC");
  EXPECT_EQ(vcc.entry_source_occurrence_id, "e1");
  ASSERT_EQ(vcc.occurrences.size(), 3u);
  // The untyped port took the type its rows agree on; the others kept their own.
  EXPECT_EQ(vcc.occurrences[0].harness_type, "Cable");
  EXPECT_EQ(vcc.occurrences[1].harness_type, "cable");
  EXPECT_EQ(vcc.occurrences[2].harness_type, "Ground");
  EXPECT_EQ(model->harness_relations[2].entries_path, (std::vector<std::string>{"SIG"}));
  const auto ports_of = [](const std::vector<PortHarnessTypeRecord>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.document + "/" + r.port + "/" + r.harness_type);
    return out;
  };
  // The type of p2 already equals Cable ignoring case, so only p1 and p3 get an inferred row. The
  // traced list holds all three ports, each with the type of the entry and not its own.
  EXPECT_EQ(ports_of(model->inferred_port_harness_types), (std::vector<std::string>{"C/p1/Cable", "C/p3/Cable"}));
  EXPECT_EQ(ports_of(model->traced_typed_port_occurrences),
            (std::vector<std::string>{"C/p1/Cable", "C/p2/Cable", "C/p3/Cable"}));
  EXPECT_GT(model->name_resolution_candidate_tests, 0u);
}

TEST(InterSheetAggregateBuilder, AnUndefinedTypeFallsBackToTheTypesTheChildPortsAreKnownBy) {
  Project p = parent_and_child();
  // No sheet defines the type Undefined, so the leaves have to come from the child ports. Local is
  // defined on C and supplies A and B; Missing is defined nowhere and supplies nothing.
  p.sheet("T").items = {entry("BUNDLE", "owner:S", "Undefined", "e1"), entry("BUNDLE", "owner:S", "Undefined", "e1")};
  p.sheet("C").harness_definitions = {harness("Local", {{"A", "", std::nullopt}, {"B", "", std::nullopt}})};
  p.sheet("C").items = {port("bundle", "Local", "p1"), port("BUNDLE", "Missing", "p2")};
  auto model = p.build();
  ASSERT_TRUE(model.has_value()) << model.error().structured();
  // The second meeting of the same entry adds no fallback: every leaf is known by then.
  ASSERT_EQ(model->fallback_sheet_entry_definitions.size(), 1u);
  const FallbackSheetEntryDefinition& fallback = model->fallback_sheet_entry_definitions[0];
  EXPECT_EQ(fallback.document_id, "T");
  EXPECT_EQ(fallback.entry_source_occurrence_id, "e1");
  EXPECT_EQ(fallback.definition.type_name, "Local");
  EXPECT_EQ(fallback.definition.leaves.size(), 2u);
  ASSERT_EQ(model->harness_relations.size(), 2u);
  // p2 shares the entry's name, but its type gave no leaves, so p1 stands alone in the relation.
  ASSERT_EQ(model->harness_relations[0].occurrences.size(), 1u);
  EXPECT_EQ(model->harness_relations[0].occurrences[0].source_occurrence_id, "p1");
}

TEST(InterSheetAggregateBuilder, RepeatHarnessEntriesAreBoundToEveryChannel) {
  Project p;
  p.sheet("T").items = {entry("Repeat(Bus)", "owner:R", "Power", "e1"), entry("PLAIN", "owner:R", "Power", "e2")};
  p.sheet("T").harness_definitions = {harness("Power", {{"VCC", "", std::nullopt}})};
  p.sheet("C");
  p.symbols.push_back(symbol("R", "T", {"C"}, true));
  p.document("PT", "T");
  // Channels come unsorted and with 1 twice, to show that the binding lists each value once in
  // rising order.
  for (const std::int64_t channel : {3, 1, 2, 1}) {
    // The running document count keeps the ids of the two channel 1 documents apart.
    const std::string id = "PC" + std::to_string(channel) + "_" + std::to_string(p.physical.documents.size());
    p.document(id, "C", channel);
    p.place("R", "T", "PT", "C", id);
  }
  auto model = p.build();
  ASSERT_TRUE(model.has_value()) << model.error().structured();
  // PLAIN sits on the same repeated symbol but is not written as Repeat(...), so it gets no
  // binding.
  ASSERT_EQ(model->harness_repeat_bindings.size(), 1u);
  EXPECT_EQ(model->harness_repeat_bindings[0].parent_occurrence_id, "PT");
  EXPECT_EQ(model->harness_repeat_bindings[0].entry_occurrence_id, "e1");
  EXPECT_EQ(model->harness_repeat_bindings[0].repeat_values, (std::vector<std::uint64_t>{1, 2, 3}));
  project::DesignLimits limits;
  limits.repeat_members_per_symbol = 2;
  // The amount reported is the count that first passes the ceiling, not the full number of
  // channels: 3 for a ceiling of 2, and 1 for a ceiling of 0.
  EXPECT_EQ(reason_of(p.build(limits).error()), "repeat_members_per_symbol 3");
  limits.repeat_members_per_symbol = 0;
  EXPECT_EQ(reason_of(p.build(limits).error()), "repeat_members_per_symbol 1");
  // No logical symbol is called GONE. The build refuses the whole project instead of skipping the
  // placement.
  p.place("GONE", "T", "PT", "C", "PC1_1");
  EXPECT_EQ(reason_of(p.build().error()), "physical symbol names an unknown logical symbol");
}

// Neither the entry nor the ports state a type here. It comes from the connector on the signal
// harness they touch.
TEST(InterSheetAggregateBuilder, UntypedEntriesOnAHarnessMeetChildPortsOnTheSameHarness) {
  Project p = parent_and_child();
  const auto at = [](std::int64_t x) { return local_aggregate::ConnectivityPoint{x, 0, 0, 0}; };
  for (const std::string sheet : {"T", "C"}) {
    // Both sheets get the same drawing: a harness line from 0 to 10 with a Pair connector at 0, so
    // that an item at 10 touches its far end.
    p.sheet(sheet).signal_harnesses = {{{at(0), at(10)}, std::nullopt}};
    p.sheet(sheet).connectors = {{"", "Pair", {}, at(0)}};
  }
  p.sheet("T").harness_definitions = {harness("Pair", {{"P", "", std::nullopt}, {"N", "", std::nullopt}})};
  p.sheet("T").items = {entry("DIFF", "owner:S", "", "e1", at(10))};
  // p2 has the right name but lies at 50, off the line, and so must stay out of the relations.
  p.sheet("C").items = {port("diff", "", "p1", at(10)), port("DIFF", "", "p2", at(50))};
  auto model = p.build();
  ASSERT_TRUE(model.has_value()) << model.error().structured();
  ASSERT_EQ(model->harness_relations.size(), 2u);
  for (const HarnessRelation& relation : model->harness_relations) {
    ASSERT_EQ(relation.occurrences.size(), 1u);
    EXPECT_EQ(relation.occurrences[0].source_occurrence_id, "p1");
    // Pair is defined on T alone, yet the port on C still reports it as its type.
    EXPECT_EQ(relation.occurrences[0].harness_type, "Pair");
  }
  EXPECT_EQ(model->harness_relations[0].leaf_name, "P");
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
