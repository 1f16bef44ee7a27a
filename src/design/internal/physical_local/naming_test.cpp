/*
 * Exercises the naming steps of a physical occurrence one at a time: designator formats, net
 * names, annotations, bus prefixes and the projection of name sources. Most tests share a fixture
 * of a document placed in two channels, then change its options, bindings or annotations between
 * calls. The small lambdas capture the fixture by reference and ask for a new context on each
 * call, so such a change counts from the next expectation on. Budgets are carried along as well,
 * which makes the expected counters cumulative.
 */
#include <gtest/gtest.h>

#include "design/internal/physical_local/designator_format.hpp"
#include "design/internal/physical_local/name_sources.hpp"
#include "design/internal/physical_local/net_names.hpp"
#include "design/internal/physical_local/physical_local_test_support.hpp"

namespace norvex::design::internal::physical_local {
namespace {

using compiled_net::CompiledNameSource;
using compiled_net::CompiledNet;

TEST(PhysicalDesignatorFormat, AppliesTheChannelFormatAsToADesignator) {
  physical_hierarchy::RoomDetails room;
  room.room_name = "CH2";
  room.channel_index = "2";
  CompiledNetBudget budget;
  EXPECT_EQ(*format_physical_designator("$Component_$RoomName", room, "R14", 100, budget), "R14_CH2");
  // The designator is taken apart into "R" and "14", and the channel index goes between them: "R",
  // "2", "14".
  EXPECT_EQ(*format_physical_designator("$ComponentPrefix$ChannelIndex$ComponentIndex", room, "R14", 100, budget),
            "R214");
  // Formatting alone charges nothing to the running total.
  EXPECT_EQ(budget.total_generated_string_bytes_used, 0u);
  // Twelve characters fit the ceiling exactly, and the thirteenth is refused with the full length
  // as the actual value.
  budget.limits.generated_string_bytes = 12;
  EXPECT_EQ(*format_physical_designator("$Component", room, "ABCDEFGHIJ12", 12, budget), "ABCDEFGHIJ12");
  auto longer = format_physical_designator("$Component", room, "ABCDEFGHIJ123", 12, budget);
  ASSERT_FALSE(longer.has_value());
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(longer.error().kind).actual, 13u);
  // Although nothing is charged, the result is still held against what is left of the total: 11
  // bytes are free and the text needs 12.
  budget.total_generated_string_bytes_used = budget.limits.total_generated_string_bytes - 11;
  auto over_total = format_physical_designator("$Component", room, "ABCDEFGHIJ12", 12, budget);
  ASSERT_FALSE(over_total.has_value());
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(over_total.error().kind).resource, "total_generated_string_bytes");
}

// Builds a source whose raw name is the three parts in a row, as in "D" and "[3]" giving "D[3]".
// The raw name has to be made first, because the parts are moved away afterwards.
CompiledNameSource named(std::string base, std::string diff = "", std::string bus = "") {
  CompiledNameSource source;
  source.name_source_raw = base + diff + bus;
  source.name_source_base = std::move(base);
  source.name_source_diff = std::move(diff);
  source.name_source_bus_suffix = std::move(bus);
  source.name_source_schematic_id = "CHILD";
  return source;
}

TEST(PhysicalNetNames, NamesFollowTheOccurrence) {
  testing::TwoChannels f;
  CompiledNet net;
  CompiledNetBudget budget{f.limits};
  // Row 2 is the occurrence in the second channel, row 1 the one in the first, and row 0 a
  // document placed once. Errors come back as text, so a failing call shows its reason in the
  // comparison.
  const auto name = [&](std::string_view logical, const CompiledNameSource* source, std::size_t row = 2,
                        bool keep = false) {
    auto result = physical_net_name(net, logical, source, f.context(row), keep, budget);
    return result ? *result : "error: " + result.error().structured();
  };
  const CompiledNameSource data = named("DATA", "_P");
  // The channel goes between base and pair suffix: "DATA", "_CH2", "_P". Keeping the name, or
  // having no source, returns the logical name as it is.
  EXPECT_EQ(name("DATA_P", &data), "DATA_CH2_P");
  EXPECT_EQ(name("DATA_P", &data, 2, true), "DATA_P");
  EXPECT_EQ(name("DATA_P", nullptr), "DATA_P");
  // A name of nothing but blanks, the no-break space included, is returned without a channel.
  EXPECT_EQ(name(" \u00a0", &data), " \u00a0");
  // The bus suffix stays with the base, and the channel follows it.
  const CompiledNameSource bus = named("D", "", "[3]");
  EXPECT_EQ(name("D[3]", &bus), "D[3]_CH2");

  // A pin name is built anew from "Net", the component's designator in the channel and the pin.
  // Where the component is bound, its designator is R14; elsewhere the base of the source, R1, is
  // used.
  CompiledNameSource pin = named("R1");
  pin.pin_named = true;
  pin.name_source_pin_designator = "2";
  pin.component_object_id = 3;
  EXPECT_EQ(name("NetR1_2", &pin), "NetR14_CH2_2");  // bound in the second channel
  EXPECT_EQ(name("NetR1_2", &pin, 1), "NetR1_CH1_2");  // not bound in the first
  // An automatically named net drops the channel but still takes the bound designator.
  net.auto_named = true;
  EXPECT_EQ(name("NetR1_2", &pin), "NetR14_2");
  // Without a pin designator the last underscore goes as well.
  pin.name_source_pin_designator.clear();
  EXPECT_EQ(name("NetR1", &pin), "NetR14");
  net.auto_named = false;
  EXPECT_EQ(name("NetR1", &pin, 0), "NetR1");  // a document placed once is never formatted

  // Flat scope: no channel, but the sheet number on local names unless the naming object's
  // document is among the visited ones.
  f.options.effective_net_identifier_scope = static_cast<std::uint32_t>(EffectiveNetScope::Flat);
  f.options.append_sheet_number_to_local_nets = true;
  // The sheet number takes the place that the channel had, in front of the pair suffix.
  EXPECT_EQ(name("DATA_P", &data), "DATA_3_P");
  net.visited_objects = {{"CHILD", 1, compiled_net::kPortInterface}};
  EXPECT_EQ(name("DATA_P", &data), "DATA_P");
}

TEST(PhysicalNetNames, AnnotationsRenameByTheLastMatchIgnoringCase) {
  testing::TwoChannels f;
  f.annotate({{"data", "FIRST", 1}, {"DATA", "SECOND", 2}, {"CLK", "", 3}});
  CompiledNet net;
  net.original_name = "logical";
  CompiledNetBudget budget{f.limits};
  // The first two annotations both match "Data" when case is ignored, and the later one gives the
  // name. The name before the renaming becomes the original name, in place of the net's own.
  auto renamed = apply_net_name_annotations(net, "Data", f.context(), budget);
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(renamed->net_name, "SECOND");
  EXPECT_EQ(renamed->original_name, std::optional<std::string>("Data"));
  EXPECT_EQ(renamed->override_name, std::optional<std::string>("SECOND"));
  // Without a match the net's earlier original name is carried on, and no override is set.
  auto kept = apply_net_name_annotations(net, "OTHER", f.context(), budget);
  EXPECT_EQ(kept->net_name, "OTHER");
  EXPECT_EQ(kept->original_name, std::optional<std::string>("logical"));
  EXPECT_FALSE(kept->override_name.has_value());
  // One test per lookup.
  EXPECT_EQ(budget.name_resolution_candidate_tests_used, 2u);
}

TEST(PhysicalBusPrefix, NamesTheBusPrefixForTheOccurrence) {
  testing::TwoChannels f;
  CompiledNetBudget budget{f.limits};
  const auto prefix = [&](const CompiledNameSource& source, std::size_t row = 2) {
    auto result = physical_bus_prefix_name({}, source, f.context(row), false, budget);
    return result ? *result : "error: " + result.error().structured();
  };
  // Here the channel follows the whole text, pair suffix included, unlike in a net name, where it
  // goes before the suffix.
  EXPECT_EQ(prefix(named("DATA", "_P")), "DATA_P_CH2");
  EXPECT_EQ(budget.total_generated_string_bytes_used, 10u);  // the formatted name is kept, so charged
  EXPECT_EQ(prefix(named("  ")), "  ");
  EXPECT_EQ(prefix(named("")), "");
  f.options.effective_net_identifier_scope = static_cast<std::uint32_t>(EffectiveNetScope::Flat);
  f.options.append_sheet_number_to_local_nets = true;
  EXPECT_EQ(prefix(named("DATA", "_P")), "DATA_3_P");
  // The annotation is matched against the finished name, with the sheet number already in it.
  f.annotate({{"data_3_p", "RENAMED", 1}});
  EXPECT_EQ(prefix(named("DATA", "_P")), "RENAMED");
}

TEST(PhysicalNameSources, ProjectTheSourceIntoTheOccurrence) {
  testing::TwoChannels f;
  std::vector<logical_hierarchy::LogicalSheetSymbol> symbols(1);
  symbols[0].source_object_id = "SYM";
  // The braces make a list of one element, not a size: sheet symbol 0 has document 1 as its first
  // child.
  const FirstChildDocuments first{1};
  const NameSourceHierarchy hierarchy{symbols, &f.hierarchy, &first};
  CompiledNetBudget budget{f.limits};
  const auto project = [&](const CompiledNameSource& source) {
    return *project_physical_name_source(&source, f.context(), hierarchy, budget);
  };
  // The base and the path are given values that must not survive: without a bus suffix the split
  // reads the raw name, and the path is made from the occurrence.
  CompiledNameSource clk = named("CLK_p");
  clk.name_source_base = "ignored";
  clk.name_source_hierarchy_path = {"logical"};
  // The logical net's depth is not the occurrence's; its other facts pass over unchanged.
  clk.naming_depth = 9;
  clk.position = 5;
  clk.rank = -2;
  clk.source_kind = 3;
  clk.derived_bus_prefix = true;
  auto projected = project(clk);
  EXPECT_EQ(projected->position, 5u);
  EXPECT_EQ(projected->rank, -2);
  EXPECT_EQ(projected->source_kind, 3u);
  EXPECT_TRUE(projected->derived_bus_prefix);
  EXPECT_EQ(projected->name_source_base, "CLK");
  EXPECT_EQ(projected->name_source_diff, "_p");
  EXPECT_EQ(projected->name_source_schematic_id, "CHILD");
  EXPECT_EQ(projected->name_source_hierarchy_path, std::vector<std::string>{"SYM"});
  EXPECT_TRUE(projected->repeated_document);
  EXPECT_EQ(projected->naming_depth, 1u);  // the only level's child is placed twice
  // The suffix "_p" is recognised by the built-in pair, which is not counted.
  EXPECT_EQ(budget.name_resolution_candidate_tests_used, 0u);

  f.options.differential_pair_suffixes = {{"_DP", "_DN"}};
  EXPECT_EQ(project(named("DATA_DP"))->name_source_base, "DATA");
  EXPECT_EQ(budget.name_resolution_candidate_tests_used, 1u);
  // The first suffix fails and the second matches, so two tests are added to the one already
  // counted.
  f.options.differential_pair_suffixes = {{"_X", "_DP"}};
  EXPECT_EQ(project(named("DATA_DP"))->name_source_diff, "_DP");
  EXPECT_EQ(budget.name_resolution_candidate_tests_used, 3u);
  EXPECT_EQ(project(named("PLAIN"))->name_source_base, "PLAIN");
  CompiledNameSource bus = named("A_N", "", "[1]");
  bus.name_source_raw = "other";
  EXPECT_EQ(project(bus)->name_source_diff, "_N");  // split on base and suffix, not the raw name

  // Outside the hierarchical scopes the same source loses its path and its repeated flag.
  f.options.effective_net_identifier_scope = static_cast<std::uint32_t>(EffectiveNetScope::Global);
  projected = project(clk);
  EXPECT_TRUE(projected->name_source_hierarchy_path.empty());
  EXPECT_EQ(projected->naming_depth, 1u);
  EXPECT_FALSE(projected->repeated_document);

  CompiledNameSource pin = named("R1");
  pin.pin_named = true;
  pin.component_object_id = 3;
  // The flag is false in the source, so a true result can only come from the component's binding.
  f.bindings[0].single_occurrence_naming = true;
  f.rebind();
  projected = project(pin);
  EXPECT_TRUE(projected->single_occurrence_naming);
  EXPECT_EQ(projected->name_source_base, "R1");
  // No source is a success without a value, not an error.
  EXPECT_FALSE(project_physical_name_source(nullptr, f.context(), hierarchy, budget)->has_value());
}

}  // namespace
}  // namespace norvex::design::internal::physical_local
