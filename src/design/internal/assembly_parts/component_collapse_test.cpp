/*
 * Checks how separately placed parts collapse into one component, which part supplies each text of
 * the result, and how repeated directives and annotation paths are treated. The rows come from a
 * small builder that writes the document and part id into their texts, so an expected value shows
 * which part it was taken from. The part id also serves as the source index, which lets a group be
 * read back as a list of part ids. Collapsing consumes its rows, so a test that runs it again
 * builds them anew. The byte counts measured in one run set the ceilings of later ones, so those
 * limits follow the fixture when it changes.
 */
#include "design/internal/assembly_parts/component_collapse.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts {
namespace {

// The ids follow from the arguments: part("U1", 2, 4) gives component id "P1:component:U1-2",
// unique id "U2" and local uid "\P1\U2". Library reference, kind name, value, description, logical
// document and parameters are not set here, so a test that depends on them fills them in itself.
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
  // The argument is one more than the count stored: part("U1", 2, 5) stores 4, which fits parts 1
  // to 4, and part("R1", 1, 1) stores 0.
  row.part_count = part_count - 1;
  // The part id goes in as the component index. groups_of and the interface checks tell parts
  // apart by it, so it has to stay the last value here.
  row.primary_source = {document, designator, 0, static_cast<std::uint64_t>(part_id)};
  row.sources = {row.primary_source};
  return row;
}

// Neither the groups nor the ids within them are sorted, so comparing the result also pins the
// order in which parts joined.
std::vector<std::vector<std::uint64_t>> groups_of(const ComponentCollapse& collapse) {
  std::vector<std::vector<std::uint64_t>> groups;
  for (const auto& pin_row : collapse.collapsed_component_pin_rows) {
    std::vector<std::uint64_t> parts;
    for (const auto& source : pin_row.sources) parts.push_back(source.component_index);
    groups.push_back(parts);
  }
  return groups;
}

// The repeated R1 part cannot share a group with its twin, which gives two components. For U1,
// parts 2, 1, 4 and 3 fill the first group in the order they came, and the last part 2 finds its
// id taken there and starts another. The two U? rows stay apart although their ids 1 and 2 differ,
// so an equal designator text is not enough for them.
TEST(ComponentCollapse, PartsJoinTheFirstGroupWithoutTheirPartId) {
  struct Case {
    std::vector<ComponentPartRow> rows;
    std::vector<std::vector<std::uint64_t>> groups;
  };
  // A vector with a non-const reference lets the rows be moved out of each case. The elements of
  // an initializer_list are const, so std::move on them would copy.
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
  // The input order 2, 1, 3 makes the first, the lowest and the highest part three different rows.
  // In ascending order the first and the lowest would coincide, and a mix-up between those two
  // rules would go unnoticed.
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
  // Natural order compares the digits as numbers, so 8 comes before 14; a plain byte comparison
  // would put "SOIC14" first.
  EXPECT_EQ(row.footprint, "SOIC8");  // natural order, the earlier of equals
  EXPECT_EQ(row.current_part_id, 1);
  EXPECT_EQ(row.diagnostics.size(), 1u);
  EXPECT_EQ(collapse->collapsed_component_pin_rows[0].primary_source.component_index, 1u);

  // A part alone in its group keeps its own id, 2 here, and is not renumbered to 1.
  auto single = collapse_component_parts({part("R1", 2, 1)}, {});
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->collapsed_component_rows[0].current_part_id, 2);
}

// The collapsed row and the interfaces read the same parts: every text lands where it belongs
// whichever part gives it, including a part that is at once the lowest and the representative.
TEST(ComponentCollapse, TheRowAndItsInterfacesKeepEveryTextOfTheirParts) {
  // Part 1 sits on P2 and the others on P1, so the lowest part's document differs from that of the
  // first and the highest part.
  std::vector<ComponentPartRow> rows{part("U1", 2, 4, "P1", "SOIC14"), part("U1", 1, 4, "P2", "SOIC8"),
                                     part("U1", 3, 4, "P1", "SOIC8")};
  for (ComponentPartRow& row : rows) {
    const std::string n = std::to_string(row.current_part_id);
    row.logical_document_id = "logical document of part " + n;
    row.library_reference = "library reference of part " + n;
    row.kind_name = "kind of part " + n;
    row.value = "value of part " + n;
    row.description = "description of part " + n;
  }
  auto collapse = collapse_component_parts(std::move(rows), {});
  ASSERT_TRUE(collapse.has_value()) << collapse.error().structured();
  ASSERT_EQ(collapse->collapsed_component_rows.size(), 1u);
  const ComponentPartRow& row = collapse->collapsed_component_rows[0];
  EXPECT_EQ(row.component_id, "P1:component:U1-2");
  EXPECT_EQ(row.logical_document_id, "logical document of part 1");
  EXPECT_EQ(row.physical_document_id, "P2");
  EXPECT_EQ(row.unique_id, "U3");
  // No single part holds this text: the document comes from part 1 and the unique id from part 3,
  // whose own local uid is "\P1\U3".
  EXPECT_EQ(row.local_uid, "\\P2\\U3");
  EXPECT_EQ(row.source_designator, "U1");
  EXPECT_EQ(row.second_designator, "U1");
  EXPECT_EQ(row.library_reference, "library reference of part 1");
  EXPECT_EQ(row.design_item_id, "ITEM");
  EXPECT_EQ(row.footprint, "SOIC8");
  EXPECT_EQ(row.kind_name, "kind of part 1");
  EXPECT_EQ(row.value, "value of part 1");
  EXPECT_EQ(row.description, "description of part 1");
  // The group's source references are found in its pin row, not in the collapsed row.
  EXPECT_TRUE(row.sources.empty());
  const auto& pins = collapse->collapsed_component_pin_rows.at(0);
  // The primary source is the lowest part, while the source list keeps the joining order 2, 1, 3,
  // so the primary need not be the first entry.
  EXPECT_EQ(pins.primary_source, (components_parts::ComponentSourceRef{"P2", "U1", 0, 1}));
  EXPECT_EQ(pins.sources, (std::vector<components_parts::ComponentSourceRef>{
                              {"P1", "U1", 0, 2}, {"P2", "U1", 0, 1}, {"P1", "U1", 0, 3}}));

  const auto& interfaces = collapse->physical_component_interfaces;
  ASSERT_EQ(interfaces.size(), 2u);
  struct Expected {
    std::string document, local_uid, library_reference, value, description;
    std::vector<std::uint64_t> parts;
  };
  // Within one document the same split applies on a smaller scale: P1 holds parts 2 and 3, so its
  // texts come from part 2, the lowest there, and its local uid ends in U3, the highest there. On
  // P2 part 1 is both.
  const std::vector<Expected> expected{
      {"P1", "\\P1\\U3", "library reference of part 2", "value of part 2", "description of part 2", {2, 3}},
      {"P2", "\\P2\\U1", "library reference of part 1", "value of part 1", "description of part 1", {1}}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].document);
    const auto& interface = interfaces[i];
    EXPECT_EQ(interface.document, expected[i].document);
    EXPECT_EQ(interface.local_uid, expected[i].local_uid);
    // Both interfaces carry the collapsed row's component id and local uid as their aggregate
    // pair, which ties them to the one component although their own local uids differ.
    EXPECT_EQ(interface.aggregate_id, "P1:component:U1-2");
    EXPECT_EQ(interface.aggregate_uid, "\\P2\\U3");
    EXPECT_EQ(interface.designator, "U1");
    EXPECT_EQ(interface.library_reference, expected[i].library_reference);
    EXPECT_EQ(interface.design_item, "ITEM");
    EXPECT_EQ(interface.footprint, "SOIC8");
    EXPECT_EQ(interface.value, expected[i].value);
    EXPECT_EQ(interface.description, expected[i].description);
    std::vector<std::uint64_t> parts;
    for (const components_parts::ComponentSourceRef& source : interface.parts) {
      EXPECT_EQ(source.physical_document_id, expected[i].document);
      parts.push_back(source.component_index);
    }
    EXPECT_EQ(parts, expected[i].parts);
  }
}

// The P2 part comes first in the input, yet the P1 interface comes first in the result, so
// interfaces are ordered by document and not by arrival.
TEST(ComponentCollapse, APartOnEachDocumentGivesAnInterfaceForEach) {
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
  // Library reference, value and description are charged fields too, but part() leaves them unset,
  // so they add nothing and are not summed here.
  std::uint64_t texts = 0;
  for (const std::string* text : {&interfaces[1].document, &interfaces[1].local_uid, &interfaces[1].aggregate_id,
                                  &interfaces[1].aggregate_uid, &interfaces[1].designator, &interfaces[1].design_item,
                                  &interfaces[1].footprint}) {
    texts += text->size();
  }
  // The seven texts come to 2 + 6 + 17 + 6 + 2 + 4 + 1 = 38 bytes and the two kept parameters to
  // 21, so 59 in all. Without the 14 bytes given back for "RULE" and its value it would be 73.
  EXPECT_EQ(interfaces[1].metadata_size, texts + 4 + 10 + 5 + 2);
}

// Part 1 wins the shared name with its own spelling and value although part 2 comes first in the
// input, and "Tol", which only part 2 has, is kept. Unlike a group spread over two documents, the
// single interface gets the merged list.
TEST(ComponentCollapse, AGroupOnOneDocumentGivesItsInterfaceTheGroupsParameters) {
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

// Parts on two documents, one with a long description and a repeated directive, so that the
// interfaces charge texts, parameters and the bytes the dropped directive gives back.
std::vector<ComponentPartRow> counted_fixture() {
  // The P1 interface, made first, has no parameters; the long description and the directives
  // belong to part 1 on P2, so their charges fall in the second interface.
  std::vector<ComponentPartRow> rows{part("U1", 2, 4, "P1", "SOIC14"), part("U1", 1, 4, "P2", "SOIC8"),
                                     part("U1", 3, 4, "P1", "SOIC8")};
  rows[1].description = "a description longer than any short text";
  rows[1].parameters = {{"Rule", "0123456789"}, {"RULE", "0123456789"}, {"Value", "1k"}};
  return rows;
}

// A caller that reads only an interface's parts and byte count gets the same result with the
// field texts and parameters left empty, and the same refusal at every ceiling.
TEST(ComponentCollapse, CountedInterfaceTextsAreChargedAsTheirCopiesWouldBe) {
  auto copied = collapse_component_parts(counted_fixture(), {}, InterfaceTexts::Copied);
  auto counted = collapse_component_parts(counted_fixture(), {}, InterfaceTexts::Counted);
  ASSERT_TRUE(copied.has_value()) << copied.error().structured();
  ASSERT_TRUE(counted.has_value()) << counted.error().structured();
  // The choice of texts affects the interfaces alone, so both kinds of rows must be identical in
  // the two runs.
  EXPECT_EQ(counted->collapsed_component_rows, copied->collapsed_component_rows);
  EXPECT_EQ(counted->collapsed_component_pin_rows, copied->collapsed_component_pin_rows);
  ASSERT_EQ(counted->physical_component_interfaces.size(), 2u);
  ASSERT_EQ(copied->physical_component_interfaces.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& made = copied->physical_component_interfaces[i];
    const auto& charged = counted->physical_component_interfaces[i];
    // Shows that the copying run did fill its texts; otherwise the comparison with an empty
    // interface below would prove nothing.
    EXPECT_FALSE(made.document.empty());
    EXPECT_EQ(charged.parts, made.parts);
    EXPECT_EQ(charged.metadata_size, made.metadata_size);
    // Comparing with an interface that has just its parts and byte count set checks in one step
    // that the other fields were left at their defaults, including a field added later if its
    // equality covers it.
    components_parts::PhysicalComponentInterface without_texts;
    without_texts.parts = made.parts;
    without_texts.metadata_size = made.metadata_size;
    EXPECT_EQ(charged, without_texts);
  }

  // A total reached part way through the first interface's texts, one reached within the second
  // interface, one reached by the second's repeated directive before its bytes are given back,
  // and a ceiling on one text that only the long description passes over.
  const std::uint64_t first = copied->physical_component_interfaces[0].metadata_size;
  const std::uint64_t second = copied->physical_component_interfaces[1].metadata_size;
  struct Case {
    std::uint64_t total;
    std::uint64_t per_text;
  };
  // The repeated directive takes 4 + 10 = 14 bytes before it is dropped, so a total of first +
  // second + 13 is one byte short of the peak, though enough for the final sizes. In the last case
  // the 40-byte description passes the ceiling of 30, while the component id, at 17 bytes, stays
  // under it.
  for (const Case& c : std::initializer_list<Case>{
           {first / 2, 1000}, {first + 20, 1000}, {first + second + 13, 1000}, {100000, 30}}) {
    SCOPED_TRACE(std::to_string(c.total) + " " + std::to_string(c.per_text));
    project::DesignLimits limits;
    limits.total_generated_string_bytes = c.total;
    limits.generated_string_bytes = c.per_text;
    auto refused = collapse_component_parts(counted_fixture(), limits, InterfaceTexts::Copied);
    auto refused_counted = collapse_component_parts(counted_fixture(), limits, InterfaceTexts::Counted);
    ASSERT_FALSE(refused.has_value());
    ASSERT_FALSE(refused_counted.has_value());
    // Comparing the structured errors, and not just the failure, shows that both runs stop at the
    // same charge with the same report.
    EXPECT_EQ(refused_counted.error().structured(), refused.error().structured());
  }
}

// "ClassName" stays beside "Rule" with the same value because name and value must both match.
// "Rule" with "y" stays because its value is new, and of two equal directives the first keeps its
// spelling. "Comment" is no directive, so its exact repeat stays.
TEST(ComponentDirectives, OnlyRepeatedDirectivesAreDropped) {
  struct Case {
    ComponentParameters in;
    ComponentParameters out;
  };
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

// A match needs the whole name: a missing letter, an added one, an inner space or a trailing
// non-ASCII space makes it an ordinary parameter, and so does an empty name.
TEST(ComponentDirectives, DirectiveNamesAreKnownInAnyCase) {
  struct Case {
    std::string_view name;
    bool directive;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Rule", true}, {"rULE", true}, {"CompClassName", true}, {"DIFFERENTIALPAIRCLASSNAME", true},
           {"differentialpair", true}, {"Rules", false}, {"Rul", false}, {"Class Name", false}, {"", false},
           {"Comment", false},
           // Beyond ASCII a name is compared by its upper-case letters, and the long s is no S.
           {"Cla\xC5\xBFsName", false}, {"R\xC3\xBCle", false}, {"Rule\xC2\xA0", false},
       }) {
    EXPECT_EQ(is_directive_parameter_name(c.name), c.directive) << c.name;
  }
}

// When both sides are empty the result is empty, not a lone backslash, so the empty second side is
// what decides. A backslash already leading the first side is kept, and one more is put between
// the two.
TEST(ComponentDirectives, AnnotationPathsJoinWithOneBackslash) {
  EXPECT_EQ(join_with_backslash("", "U1"), "\\U1");
  EXPECT_EQ(join_with_backslash("P", ""), "P");
  EXPECT_EQ(join_with_backslash("", ""), "");
  EXPECT_EQ(join_with_backslash("\\A", "U1"), "\\A\\U1");
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
