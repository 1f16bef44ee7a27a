/*
 * Checks how the rows of a multi-part component are collapsed into one row, and which facts the
 * collapsed row and the per-document interfaces take from which part. The rows come from one
 * builder that derives identifiers from the designator, document and part id, so an expected value
 * shows the part it came from. The tests depend on input order, because grouping and some of the
 * chosen facts follow it. The last two check the directive filter and the path join on their own.
 */
#include "design/assembly_parts/component_collapse.hpp"

#include <gtest/gtest.h>

namespace norvex::design::assembly_parts {
namespace {

// Builds a row whose texts tell the parts apart: part("U1", 2, 4) has the component id
// "P1:component:U1-2", the unique id "U2" and the local uid "\P1\U2".
ComponentPartRow part(std::string designator, std::int64_t part_id, std::int64_t part_count,
                      std::string document = "P1", std::string footprint = "F") {
  ComponentPartRow row;
  row.component_id = document + ":component:" + designator + "-" + std::to_string(part_id);
  row.physical_document_id = document;
  row.unique_id = "U" + std::to_string(part_id);
  row.local_uid = "\\" + document + "\\" + row.unique_id;
  row.source_designator = designator;
  row.designator = designator;
  row.second_designator = designator;
  row.design_item_id = "ITEM";
  row.footprint = std::move(footprint);
  row.current_part_id = part_id;
  // The row holds one less than the argument: part("U1", 1, 5) gives a part_count of 4, so parts 1
  // to 4 make up the whole component.
  row.part_count = part_count - 1;
  // The part id also serves as the component index of the source, which is how groups_of can show
  // a group as a list of part ids.
  row.primary_source = {document, designator, 0, static_cast<std::uint64_t>(part_id)};
  row.sources = {row.primary_source};
  return row;
}

// Gives the part ids of each group, in the order in which the collapse placed them.
std::vector<std::vector<std::uint64_t>> groups_of(const ComponentCollapse& collapse) {
  std::vector<std::vector<std::uint64_t>> groups;
  for (const auto& pin_row : collapse.collapsed_component_pin_rows) {
    std::vector<std::uint64_t> parts;
    for (const auto& source : pin_row.sources) parts.push_back(source.component_index);
    groups.push_back(parts);
  }
  return groups;
}

TEST(ComponentCollapse, PartsJoinTheFirstGroupWithoutTheirPartId) {
  struct Case {
    std::vector<ComponentPartRow> rows;
    std::vector<std::vector<std::uint64_t>> groups;
  };
  // The cases are in a vector because the elements of an initializer_list are const, and the rows
  // are moved out of each case. In the second case 2, 1, 4 and 3 share a group in input order, and
  // the repeated 2 opens another since the first group already has that id. In the third, "U?"
  // parts stay apart although their ids differ.
  for (Case& c : std::vector<Case>{
           {{part("R1", 1, 1), part("R1", 1, 1)}, {{1}, {1}}},
           {{part("U1", 2, 5), part("U1", 1, 5), part("U1", 4, 5), part("U1", 3, 5), part("U1", 2, 5)},
            {{2, 1, 4, 3}, {2}}},
           {{part("U?", 1, 5), part("U?", 2, 5)}, {{1}, {2}}},
       }) {
    auto collapse = collapse_component_parts(std::move(c.rows), {});
    ASSERT_TRUE(collapse.has_value()) << collapse.error().structured();
    EXPECT_EQ(groups_of(*collapse), c.groups);
  }
}

TEST(ComponentCollapse, TheCollapsedRowTakesItsPartsFacts) {
  std::vector<ComponentPartRow> rows{part("U1", 2, 4, "P1", "SOIC14"), part("U1", 1, 4, "P1", "SOIC8"),
                                     part("U1", 3, 4, "P1", "SOIC8")};
  rows[0].diagnostics.push_back({DiagnosticSeverity::Warning, "w", "m", std::nullopt});
  auto collapse = collapse_component_parts(std::move(rows), {});
  ASSERT_TRUE(collapse.has_value()) << collapse.error().structured();
  ASSERT_EQ(collapse->collapsed_component_rows.size(), 1u);
  const ComponentPartRow& row = collapse->collapsed_component_rows[0];
  EXPECT_EQ(row.component_id, "P1:component:U1-2");  // the first part's
  EXPECT_EQ(row.unique_id, "U3");                    // the highest part's
  EXPECT_EQ(row.local_uid, "\\P1\\U3");
  // Natural order compares 8 with 14 as numbers; plain byte order would put "SOIC14" first.
  EXPECT_EQ(row.footprint, "SOIC8");  // natural order, the earlier of equals
  EXPECT_EQ(row.current_part_id, 1);
  EXPECT_EQ(row.diagnostics.size(), 1u);
  // Part 1 is the primary source of the pin row although part 2 came first in the input.
  EXPECT_EQ(collapse->collapsed_component_pin_rows[0].primary_source.component_index, 1u);

  // A part that stands alone keeps its own part id, here 2, where the group above reports 1.
  auto single = collapse_component_parts({part("R1", 2, 1)}, {});
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->collapsed_component_rows[0].current_part_id, 2);
}

TEST(ComponentCollapse, APartOnEachDocumentGivesAnInterfaceForEach) {
  // The two parts form one component spread over two documents. P2 comes first in the input, yet
  // the interface of P1 comes first in the result.
  std::vector<ComponentPartRow> rows{part("U1", 1, 3, "P2"), part("U1", 2, 3, "P1")};
  rows[0].parameters = {{"Rule", "0123456789"}, {"RULE", "0123456789"}, {"Value", "1k"}};
  auto collapse = collapse_component_parts(std::move(rows), {});
  ASSERT_TRUE(collapse.has_value()) << collapse.error().structured();
  const auto& interfaces = collapse->physical_component_interfaces;
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(interfaces[0].document, "P1");
  EXPECT_EQ(interfaces[0].parts.size(), 1u);
  EXPECT_EQ(interfaces[0].parts[0].component_index, 2u);
  EXPECT_TRUE(interfaces[0].parameters.empty());  // the other document's part keeps its parameters
  EXPECT_EQ(interfaces[1].document, "P2");
  // The repeated directive is charged when copied and given back when it is dropped, so the
  // interface keeps the bytes of its texts and of the parameters it holds.
  EXPECT_EQ(interfaces[1].parameters,
            (ComponentParameters{{"Rule", "0123456789"}, {"Value", "1k"}}));
  std::uint64_t texts = 0;
  for (const std::string* text : {&interfaces[1].document, &interfaces[1].local_uid, &interfaces[1].aggregate_id,
                                  &interfaces[1].aggregate_uid, &interfaces[1].designator, &interfaces[1].design_item,
                                  &interfaces[1].footprint}) {
    texts += text->size();
  }
  // The added numbers are the lengths of "Rule", "0123456789", "Value" and "1k"; the dropped
  // "RULE" would have added 14 more.
  EXPECT_EQ(interfaces[1].metadata_size, texts + 4 + 10 + 5 + 2);
}

TEST(ComponentCollapse, AGroupOnOneDocumentGivesItsInterfaceTheGroupsParameters) {
  // Part 2 comes first in the input, yet part 1's "VALUE" wins over its "Value". "Tol" exists only
  // on part 2 and is still kept, so the merge takes names from the whole group.
  std::vector<ComponentPartRow> rows{part("U1", 2, 3), part("U1", 1, 3)};
  rows[0].parameters = {{"Value", "2"}, {"Tol", "5%"}};
  rows[1].parameters = {{"VALUE", "1"}};
  auto collapse = collapse_component_parts(std::move(rows), {});
  ASSERT_TRUE(collapse.has_value()) << collapse.error().structured();
  ASSERT_EQ(collapse->physical_component_interfaces.size(), 1u);
  // Each name once, the lowest part id's first.
  const ComponentParameters expected{{"Tol", "5%"}, {"VALUE", "1"}};
  EXPECT_EQ(collapse->collapsed_component_rows.at(0).parameters, expected);
  EXPECT_EQ(collapse->physical_component_interfaces[0].parameters, expected);
}

TEST(ComponentDirectives, OnlyRepeatedDirectivesAreDropped) {
  struct Case {
    ComponentParameters in;
    ComponentParameters out;
  };
  // Names and values compare ignoring case, and both must match for a repeat: {"rule", "a"} is
  // dropped after {"Rule", "A"}, while {"ClassName", "A"} and {"Rule", "y"} stay. "Comment" is not
  // a directive, so its repeat is kept.
  for (const Case& c : std::initializer_list<Case>{
           {{{"Rule", "A"}, {"rule", "a"}, {"ClassName", "A"}}, {{"Rule", "A"}, {"ClassName", "A"}}},
           {{{"Comment", "x"}, {"Comment", "x"}}, {{"Comment", "x"}, {"Comment", "x"}}},
           {{{"Rule", "X"}, {"RULE", "x"}, {"Rule", "y"}}, {{"Rule", "X"}, {"Rule", "y"}}},
       }) {
    auto kept = dedupe_component_directives(c.in, 100);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, c.out);
  }
}

TEST(ComponentDirectives, AnnotationPathsJoinWithOneBackslash) {
  // An empty left side still gives a leading backslash, while an empty right side adds none.
  EXPECT_EQ(join_with_backslash("", "U1"), "\\U1");
  EXPECT_EQ(join_with_backslash("P", ""), "P");
  EXPECT_EQ(join_with_backslash("", ""), "");
  EXPECT_EQ(join_with_backslash("\\A", "U1"), "\\A\\U1");
}

}  // namespace
}  // namespace norvex::design::assembly_parts
