/*
 * Checks how the components of a sheet become parameter lists, designators, component ids and
 * collapsed rows. The first test evaluates one part's parameters directly. The others build a
 * OneSheet, which places one logical document once or more as P1, P2 and so on, then adjust its
 * components or add annotation records before resolve() runs the path resolver over it. Their
 * expectations rest on row order: rows follow the occurrences, and within an occurrence the
 * components as listed.
 */
#include "design/internal/assembly_parts/component_paths.hpp"

#include <map>

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts {
namespace {

local_scalar::LocalComponent component(std::string designator, std::string uid, std::int64_t part = 1,
                                       std::int64_t part_count = 0) {
  local_scalar::LocalComponent made;
  made.designator = std::move(designator);
  made.uid = std::move(uid);
  made.current_part_id = part;
  made.part_count = part_count;
  // One fewer than the stored count, so a part_count of 3 gives 2 implemented parts; a count of 0
  // stays 0 rather than going to -1.
  made.implemented_part_count = part_count > 0 ? part_count - 1 : 0;
  return made;
}

TEST(ComponentParameters, LaterSourcesWinAndFormulasResolve) {
  local_scalar::LocalComponent part = component("R1", "U");
  // A leading equals sign marks a formula that names another parameter, here the part's own Value.
  part.comment = "=Value";
  part.component_kind = 9;
  // "value" differs from "Value" only in case and is dropped along with the blank name, yet the
  // two "Rule" entries, spelled alike, both stay.
  part.parameters = {{"Value", "10k"}, {"value", "ignored"}, {"Rule", "A"}, {"Rule", "B"}, {"Total", "=Value"},
                     {"", "blank"}};
  const ComponentParameters project{{"Tol", "5%"}, {"Width", "1"}};
  const ComponentParameters hierarchy{{"Width", "2"}, {"Power", "1W"}};
  const sources::NamedParameters sheet{{"Tol", "*"}, {"Power", "2W"}, {"Comment", "sheet"}};
  auto values = evaluate_component_parameters(part, {&project, &hierarchy, &sheet}, {});
  ASSERT_TRUE(values.has_value()) << values.error().structured();
  // The authored list keeps formulas as written, so Total is still "=Value" here.
  EXPECT_EQ(values->authored,
            (ComponentParameters{{"Value", "10k"}, {"Rule", "A"}, {"Rule", "B"}, {"Total", "=Value"}}));
  // Total now reads 10k through Value. Tol, Width and Power come only from the other sources and
  // are not listed among the part's evaluated parameters.
  EXPECT_EQ(values->evaluated,
            (ComponentParameters{{"Rule", "A"}, {"Rule", "B"}, {"Total", "10k"}, {"Value", "10k"}}));
  // The built-in Comment replaces the sheet's and resolves its formula; there is no Description.
  EXPECT_EQ(values->display_comment, "10k");
  EXPECT_EQ(values->display_description, "");
  EXPECT_EQ(values->display_value, "10k");
  // Kind 9, also given to the part above, has no name of its own and falls back to UNKNOWN.
  EXPECT_EQ(component_kind_name(9), "UNKNOWN");
  EXPECT_EQ(component_kind_name(2), "GRAPHICAL");
}

// One root document placing the given components, compiled into component rows.
struct OneSheet {
  logical_hierarchy::LogicalHierarchy logical;
  physical_hierarchy::PhysicalHierarchy physical;
  std::vector<sources::SheetInput> inputs;
  rows::MultipartDesignators multipart;
  annotation::AnnotationFile annotations;

  // The room, path, document and occurrence lists must agree on their indexes: occurrence i has
  // path_index i and ordinal i, and its document is P(i+1) with the same ordinal.
  explicit OneSheet(std::vector<local_scalar::LocalComponent> components, std::size_t occurrences = 1) {
    logical.documents.resize(1);
    logical.documents[0].logical_document_id = "logical:0";
    inputs.resize(1);
    inputs[0].local_scalar_source.components = std::move(components);
    // The outer list has one element for the single logical document, the inner one a default room
    // for each occurrence.
    physical.document_rooms = {std::vector<physical_hierarchy::RoomDetails>(occurrences)};
    physical.document_paths.resize(1);
    physical.document_paths[0].resize(occurrences);
    for (std::size_t i = 0; i < occurrences; ++i) {
      physical_hierarchy::PhysicalDocument document;
      document.id = "P" + std::to_string(i + 1);
      document.ordinal = i;
      // The first occurrence is the root and has no id, so a component AAA lies at \AAA there; the
      // second has \S1, which puts the same component at \S1\AAA.
      document.instance_unique_id = i == 0 ? "" : "\\S" + std::to_string(i);
      physical.rows.documents.push_back(document);
      physical_hierarchy::PhysicalOccurrenceRow occurrence;
      occurrence.logical_document = 0;
      occurrence.path_index = i;
      occurrence.ordinal = i;
      physical.occurrences.push_back(occurrence);
    }
  }
  void annotate(std::string path, std::string designator) {
    annotation::AnnotationDesignatorRecord record;
    record.unique_id = std::move(path);
    record.physical_designator = std::move(designator);
    // Taken before the push, so records are numbered from 0 in the order they are added.
    record.row = annotations.designators.size();
    annotations.designators.push_back(std::move(record));
  }
  DesignResult<components_parts::ComponentPathsResult> resolve() const {
    // Without any annotate() call the resolver gets a null pointer, not an annotation file with an
    // empty list.
    return resolve_component_paths({logical, physical, inputs, multipart, "", nullptr,
                                    annotations.designators.empty() ? nullptr : &annotations, {}});
  }
};

TEST(ComponentPaths, ComponentsTakeTheirIdsAndAnnotationDesignators) {
  OneSheet sheet({component("R1", "AAA"), component("R2", "BBB"), component("R3", "CCC"), component("R4", ""),
                  component("G1", "GGG")});
  // Kind 2 is GRAPHICAL, so G1 gets no component row and four of the five components remain.
  sheet.inputs[0].local_scalar_source.components[4].component_kind = 2;
  sheet.annotate("\\AAA", "R100");
  sheet.annotate("\\BBB", "R200");
  // Differs from \BBB only in case and still counts as a match, which leaves R2 with two candidate
  // records.
  sheet.annotate("\\bbb", "R201");
  auto result = sheet.resolve();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  std::vector<std::string> rows;
  for (const auto& row : result->collapsed_component_rows) rows.push_back(row.component_id + "=" + row.designator);
  // AAA has one matching record and takes R100; BBB has two and keeps R2; CCC has none and keeps
  // R3. The component without a uid gets its zero-based position on the sheet, 3, in its id.
  EXPECT_EQ(rows, (std::vector<std::string>{"P1:component:AAA=R100", "P1:component:BBB=R2", "P1:component:CCC=R3",
                                            "P1:component:component:3=R4"}));
  const auto& ambiguous = result->collapsed_component_rows[1].diagnostics;
  ASSERT_EQ(ambiguous.size(), 1u);
  EXPECT_EQ(ambiguous[0].code, "annotation_designator_ambiguous");
  EXPECT_EQ(ambiguous[0].message,
            "Multiple .Annotation designator records exactly match \\BBB; leaving channel-format designator unchanged.");
  EXPECT_EQ(result->physical_document_component_ids.at("P1").size(), 4u);
}

TEST(ComponentPaths, SuffixesLeaveAComponentsOwnRecordToIt) {
  // The components lie at \AAA on the root and at \S1\AAA on the second occurrence.
  struct Case {
    std::string record;
    // Expected designators in row order: both components on the root, then both on the second
    // occurrence.
    std::vector<std::string> designators;
  };
  for (const Case& c : std::initializer_list<Case>{
           // The record of a placed component's own path is left to it, even for a suffix match.
           {"\\S1\\AAA", {"R1", "R2", "R300", "R2"}},
           // Any other record ending with a component's tail is taken by the first, once.
           {"\\TOP\\S1\\AAA", {"R300", "R2", "R1", "R2"}},
       }) {
    // Both components share the uid AAA and so the same path, which shows that a record is used
    // once: in the first case row 2 takes R300 and row 3, at the same path, keeps R2. The root's
    // R1 also ends the record's path but must not take it.
    OneSheet sheet({component("R1", "AAA"), component("R2", "AAA")}, 2);
    sheet.annotate(c.record, "R300");
    auto result = sheet.resolve();
    ASSERT_TRUE(result.has_value()) << result.error().structured();
    std::vector<std::string> designators;
    for (const auto& row : result->component_occurrence_rows) designators.push_back(row.designator);
    EXPECT_EQ(designators, c.designators) << c.record;
  }
}

// The rows of the parts of one occurrence hold one copy of its document ids, whichever list they
// sit in; another occurrence's rows hold their own.
TEST(ComponentPaths, ThePartsOfAnOccurrenceShareItsDocumentIds) {
  OneSheet sheet({component("R1", "AAA"), component("R2", "BBB"), component("R3", "CCC")}, 2);
  auto& components = sheet.inputs[0].local_scalar_source.components;
  // Gives the parts the distinct source ids 1, 2 and 3 in place of the default.
  for (std::size_t i = 0; i < components.size(); ++i) components[i].source_object_id = i + 1;
  auto result = sheet.resolve();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  const auto& occurrences = result->component_occurrence_rows;
  const auto& bindings = result->surviving_component_bindings;
  ASSERT_EQ(occurrences.size(), 6u);
  ASSERT_EQ(bindings.size(), 6u);
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    // Three parts in two occurrences make six rows: 0 to 2 belong to P1 and 3 to 5 to P2. Each row
    // is compared with the first of its own group.
    const std::size_t first = i < 3 ? 0 : 3;
    EXPECT_EQ(occurrences[i].physical_document_id, i < 3 ? "P1" : "P2") << i;
    EXPECT_EQ(occurrences[i].logical_document_id, "logical:0") << i;
    // Equal text would not prove sharing, so the storage itself is compared, here and for the
    // bindings, which run in the same order as the occurrence rows.
    EXPECT_TRUE(occurrences[i].physical_document_id.shares_copy_with(occurrences[first].physical_document_id)) << i;
    EXPECT_TRUE(occurrences[i].logical_document_id.shares_copy_with(occurrences[first].logical_document_id)) << i;
    EXPECT_TRUE(bindings[i].physical_document_id.shares_copy_with(occurrences[first].physical_document_id)) << i;
  }
  EXPECT_FALSE(occurrences[3].physical_document_id.shares_copy_with(occurrences[0].physical_document_id));
  for (const auto& pin_row : result->collapsed_component_pin_rows) {
    for (const auto& source : pin_row.sources) {
      const std::size_t first = source.physical_document_id == "P1" ? 0 : 3;
      EXPECT_TRUE(source.physical_document_id.shares_copy_with(occurrences[first].physical_document_id));
    }
  }
}

// Each document's component ids and legacy indexes hold its own rows alone, one run of rows after
// another.
TEST(ComponentPaths, EachDocumentListsItsOwnComponentsAndLegacyIndexes) {
  OneSheet sheet({component("R1", "AAA"), component("R2", "BBB"), component("R3", "CCC")}, 2);
  auto& components = sheet.inputs[0].local_scalar_source.components;
  for (std::size_t i = 0; i < components.size(); ++i) components[i].source_object_id = i + 1;
  auto result = sheet.resolve();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  std::map<std::string, std::vector<std::string>> expected_ids;
  // Rebuilt from the rows in their order, so the comparison below also fails if a document lists
  // the right ids in another order.
  for (const auto& row : result->collapsed_component_rows) expected_ids[row.physical_document_id].push_back(row.component_id);
  ASSERT_EQ(expected_ids.size(), 2u);
  EXPECT_EQ(result->physical_document_component_ids.size(), expected_ids.size());
  for (const auto& [document, ids] : expected_ids) {
    EXPECT_EQ(result->physical_document_component_ids.at(document), ids) << document;
  }
  std::map<std::string, components_parts::LegacyComponentSourceIndexes> expected_legacy;
  for (const auto& pin_row : result->collapsed_component_pin_rows) {
    for (const auto& source : pin_row.sources) {
      // A legacy index leads from a component's source id to its collapsed row, so the component
      // at index 1 is looked up under id 2. The distinct ids set above keep the entries of one
      // document from overwriting each other.
      expected_legacy[source.physical_document_id.text()][components.at(source.component_index).source_object_id] =
          pin_row.collapsed_row;
    }
  }
  ASSERT_EQ(expected_legacy.size(), 2u);
  EXPECT_EQ(result->legacy_component_document_indexes.size(), expected_legacy.size());
  for (const auto& [document, indexes] : expected_legacy) {
    EXPECT_EQ(result->legacy_component_document_indexes.at(document), indexes) << document;
  }
}

TEST(ComponentPaths, MultipartPartsGetTheirLettersAndCollapse) {
  OneSheet sheet({component("U1", "A", 1, 3), component("U1", "B", 2, 3)});
  for (auto& part : sheet.inputs[0].local_scalar_source.components) part.implemented_part_count = 2;
  auto result = sheet.resolve();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  // The two components share the designator U1 and are parts 1 and 2 of it, so they end in one
  // row.
  ASSERT_EQ(result->collapsed_component_rows.size(), 1u);
  // The letter follows current_part_id: part 1 becomes U1A and part 2 U1B.
  EXPECT_EQ(result->component_occurrence_rows[0].part_reference, "U1A");
  EXPECT_EQ(result->component_occurrence_rows[1].part_reference, "U1B");
  // The collapsed row carries the uid path of the second part, not of the first.
  EXPECT_EQ(result->collapsed_component_rows[0].local_uid, "\\B");
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
