/*
 * Checks the connected harness context on small hand-made sheets: joining and touching, tolerance
 * and masks, empty sheets and limits, and the two name functions on their own. Helpers build
 * lines, connectors and items from whole-unit coordinates, and `build` runs the context with
 * default limits and zero counters. The contexts borrow their sources and definitions, so each
 * test keeps these in local variables while it reads the results.
 */
#include "design/internal/local_aggregate/connected_context/connected_context.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::local_aggregate {
namespace {

// A point in whole units and tenths of a unit.
ConnectivityPoint unit(std::int64_t x, std::int64_t y, std::int64_t x_tenths = 0) {
  // A tenth is 10000 of the 100000 parts that make one unit, the same scale in which the masks
  // below are written.
  return {x, y, x_tenths * 10000, 0};
}

AggregateLine line(std::initializer_list<ConnectivityPoint> points) { return {points, std::nullopt}; }

AggregateConnector connector(std::string type, ConnectivityPoint point, std::vector<ConnectivityPoint> entries = {}) {
  AggregateConnector c{"", std::move(type), {}, point};
  for (const auto& e : entries) c.entries.push_back({"e", "", "", e});
  return c;
}

AggregateItem interface_item(AggregateItemKind kind, std::string name, std::string type, ConnectivityPoint point) {
  AggregateItem item;
  item.kind = kind;
  item.name = std::move(name);
  item.harness_type = std::move(type);
  item.points = {point};
  return item;
}

// A failed build is reported with its error text and then replaced by an empty context, so callers
// check the number of components before they index into them.
ConnectedHarnessContext build(const AggregateSource& source, const std::vector<ResolvedHarnessDefinition>& definitions = {}) {
  auto context = build_connected_harness_context(source, definitions, {}, {});
  EXPECT_TRUE(context.has_value()) << context.error().structured();
  return context.value_or(ConnectedHarnessContext{});
}

TEST(ConnectedHarnessContext, JoinsLinesAndFindsWhatTouchesThem) {
  AggregateSource source;
  source.signal_harnesses = {
      line({unit(0, 0), unit(10, 0)}),    // 0
      line({unit(5, 20)}),                // 1: one vertex, joins through 3's line
      line({unit(10, 0), unit(10, 10)}),  // 2: touches 0 at its end
      line({unit(0, 20), unit(30, 20)}),  // 3: holds 1's vertex
      line({unit(15, 15), unit(25, 25)}), // 4: crosses 3 without an end on it
  };
  source.connectors = {connector("B10", unit(0, 0), {unit(10, 5), unit(50, 50)}), connector("B2", unit(10, 10)),
                       connector("Other", unit(8, 20))};
  source.items = {interface_item(AggregateItemKind::Port, "P", "A1", unit(30, 20)),
                  interface_item(AggregateItemKind::NetLabel, "L", "", unit(0, 0)),
                  interface_item(AggregateItemKind::SheetEntry, "S[0..3]", "", unit(25, 25))};
  const ConnectedHarnessContext context = build(source);
  ASSERT_EQ(context.components.size(), 3u);
  EXPECT_EQ(context.components[0].harnesses, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(context.components[0].connectors, (std::vector<std::uint64_t>{0, 1}));
  // Natural order compares 2 with 10 as numbers, so "B2" comes before "B10", which plain text
  // order would put first.
  EXPECT_EQ(context.components[0].harness_type, "B2");
  EXPECT_EQ(context.components[0].connector_harness_type, "B2");
  EXPECT_EQ(context.components[1].harnesses, (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(context.components[1].interfaces, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(context.components[1].connector_harness_type, "Other");
  // The port's "A1" orders before the connector's "Other", so it takes over the overall type but
  // leaves the connectors' own type alone.
  EXPECT_EQ(context.components[1].harness_type, "A1");
  EXPECT_EQ(context.components[2].harnesses, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(context.components[2].interfaces, (std::vector<std::uint64_t>{2}));
  ASSERT_EQ(context.connector_entry_connections.size(), 3u);
  EXPECT_EQ(context.connector_entry_connections[0][0].components, (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(context.connector_entry_connections[0][1].components.empty());
  EXPECT_TRUE(context.connector_entry_connections[1].empty());
  EXPECT_TRUE(context.interface_components[1].empty());  // labels touch no interface
  EXPECT_EQ(context.interface_admissions,
            (std::vector<InterfaceAdmission>{InterfaceAdmission::NotRange, InterfaceAdmission::NotRange,
                                             InterfaceAdmission::Range}));
}

TEST(ConnectedHarnessContext, ToleranceMasksAndDefinitions) {
  // The same drawing is built under two unit classes: the gap of a tenth of a unit is within the
  // tolerance of class 1 and beyond that of class 0. Without the connector there is no harness
  // type, hence no definition either.
  for (const std::uint64_t unit_class : {0u, 1u}) {
    AggregateSource source;
    source.sheet_unit_class = unit_class;
    source.signal_harnesses = {line({unit(0, 0), unit(10, 0)})};
    source.connectors = {connector("bus1", unit(10, 0, 1))};  // a tenth of a unit past the end
    std::vector<ResolvedHarnessDefinition> definitions(2);
    definitions[0].type_name = "Other";
    // Differs from the connector's "bus1" only in case, and comes second so that a match cannot
    // come from taking the first definition.
    definitions[1].type_name = "BUS1";
    const ConnectedHarnessContext context = build(source, definitions);
    ASSERT_EQ(context.components.size(), 1u);
    EXPECT_EQ(context.components[0].connectors.size(), unit_class == 1 ? 1u : 0u);
    EXPECT_EQ(context.components[0].definition, unit_class == 1 ? &definitions[1] : nullptr);
  }

  AggregateSource masked;
  // Both lines meet at (20, 0) and form one component. The segment from 0 to 2 lies inside the
  // first mask, x -1 to 3, and the one from 30 to 34 inside the second, x 29 to 35, so each line
  // is masked although most of it is in the open.
  masked.signal_harnesses = {line({unit(-5, 0), unit(0, 0), unit(2, 0), unit(20, 0)}),
                             line({unit(20, 0), unit(30, 0), unit(34, 0), unit(40, 0)})};
  masked.compile_masks = {{-100000, -100000, 300000, 100000}, {2900000, -100000, 3500000, 100000}};
  masked.connectors = {connector("Typed", unit(0, 0), {unit(3, 0)})};
  ConnectedHarnessContext context = build(masked);
  ASSERT_EQ(context.components.size(), 1u);
  EXPECT_TRUE(context.components[0].masked);
  EXPECT_FALSE(context.components[0].harness_type);
  // The attach point lies on the first mask's border: outside, so it touches; the entry is
  // strictly inside and touches nothing.
  masked.connectors[0].point = unit(-1, 0);
  masked.connectors[0].entries[0].point = unit(1, 0);
  context = build(masked);
  // The connector is listed even though the component itself is masked; masking a component
  // suppresses its names, not its lists.
  EXPECT_EQ(context.components[0].connectors, (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(context.connector_entry_connections[0][0].masked);
  EXPECT_TRUE(context.connector_entry_connections[0][0].components.empty());

  // The new second line still joins at (20, 0) but runs through no mask, and one such line unmasks
  // the whole component.
  masked.signal_harnesses[1] = line({unit(20, 0), unit(20, 40)});
  EXPECT_FALSE(build(masked).components[0].masked);
}

TEST(ConnectedHarnessContext, EmptySheetsAndCeilings) {
  AggregateSource source;
  source.connectors = {connector("", unit(0, 0))};
  source.items = {interface_item(AggregateItemKind::Port, "P", "", unit(0, 0))};
  // With no harness lines there are no components, yet the lists per connector and per item still
  // have an element for each.
  const ConnectedHarnessContext context = build(source);
  EXPECT_TRUE(context.components.empty());
  EXPECT_EQ(context.connector_entry_connections.size(), 1u);
  EXPECT_EQ(context.interface_components.size(), 1u);

  project::DesignLimits limits;
  // One connector and one item make 2 records, one above this limit.
  limits.total_source_records = 1;
  EXPECT_EQ(build_connected_harness_context(source, {}, limits, {}).error().structured(),
            "LimitExceeded { phase: \"connected_harness_context\", resource: \"total_source_records\", actual: 2, "
            "limit: 1, source_identity: None }");
  // Reset first, because the record check runs before the counter check and would otherwise fail
  // again with the earlier error.
  limits = {};
  limits.total_cross_references = 10;
  // The third counter is the cross references; 11 is the value passed in, refused before the build
  // adds any of its own.
  EXPECT_EQ(build_connected_harness_context(source, {}, limits, {0, 0, 11, 0}).error().structured(),
            "LimitExceeded { phase: \"connected_harness_context\", resource: \"total_cross_references\", actual: 11, "
            "limit: 10, source_identity: None }");
}

TEST(ConnectedHarnessContext, InterfaceNamesAndTheLeastName) {
  struct Case {
    const char* name;
    InterfaceAdmission admission;
  };
  for (const Case& c : std::initializer_list<Case>{{"D[0..7]", InterfaceAdmission::Range},
                                                   {"D[a..b]", InterfaceAdmission::Range},
                                                   {"D[-1..3]", InterfaceAdmission::NotRange},
                                                   {"D[1..-3]", InterfaceAdmission::NotRange},
                                                   {"D[0..]", InterfaceAdmission::NotRange},
                                                   {"D]0..7[", InterfaceAdmission::NotRange},
                                                   {"D[0]..7", InterfaceAdmission::NotRange},
                                                   {"GND", InterfaceAdmission::NotRange}}) {
    EXPECT_EQ(classify_interface_name(c.name), c.admission) << c.name;
  }
  // The explicit length of 8 carries the view past the NUL; without it the name would end after
  // "D". The range behind the NUL does not save it.
  EXPECT_EQ(classify_interface_name(std::string_view("D\0[0..1]", 8)), InterfaceAdmission::Invalid);

  AggregateCounters counters;
  const project::DesignLimits limits;
  EXPECT_EQ(choose_alpha_numeric_min_name(std::nullopt, "B10", limits, counters).value(), "B10");
  EXPECT_EQ(choose_alpha_numeric_min_name("B10", "B2", limits, counters).value(), "B2");
  EXPECT_EQ(choose_alpha_numeric_min_name("B2", "", limits, counters).value(), "B2");
  // Three calls, three tests: the first name and the empty candidate are charged like a real
  // comparison.
  EXPECT_EQ(counters.name_resolution_candidate_tests, 3u);
  EXPECT_EQ(counters.total_generated_string_bytes, 0u);
  EXPECT_EQ(choose_alpha_numeric_min_name("Bär", "B", limits, counters).value(), "B");
  // "B" is one UTF-16 unit, 2 bytes, and "Bär" is three, 6 bytes. The earlier ASCII comparisons
  // added nothing.
  EXPECT_EQ(counters.total_generated_string_bytes, 2u + 6u);
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
