/*
 * Checks the bill of materials at two levels. The document tests fill rows by hand and render
 * them, covering order, limits and each refusal, while the build tests start from a small design,
 * with or without a project, and look at the rows that come out. Both helpers fold success and
 * failure into one string, the JSON text or "error: " with the structured error, so a single
 * comparison covers either outcome. Most build checks search for a fragment of the JSON, which
 * ties them to the member order.
 */
#include "design/internal/compiled_design/bom/schematic_bom.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "design/products.hpp"
#include "design/internal/project/project_test_support.hpp"

namespace norvex::design::internal::compiled_design::bom {
namespace {

std::string render_bom(const SchematicBomA0& document, const project::DesignLimits& limits = {}) {
  auto text = render_schematic_bom_a0_json(document, limits);
  return text ? *text : "error: " + text.error().structured();
}

// Builds the expected text from the same error type and schema that rendering uses, so a test
// spells out only the pointer and message.
std::string bom_reason(std::string_view pointer_and_message) {
  return "error: " + DesignError{DesignError::Contract{kSchematicBomSchema, std::string(pointer_and_message)}}.structured();
}

// A row that passes every rule as it stands: fitted and dnp keep their opposite defaults, and all
// rows share the pair "P1" and "a.SchDoc". Each test then breaks one thing.
SchematicBomComponent bom_row(std::string id) {
  SchematicBomComponent row;
  row.component_id = id;
  row.designator = "R" + id;
  row.source_page = NetlistSourcePage{"P1", "a.SchDoc"};
  return row;
}

TEST(SchematicBomDocument, RendersEmptyAndSortedDocuments) {
  EXPECT_EQ(render_bom({}),
            R"({"schema":"norvex_tembly.schematic_bom.a0","generator":"norvex_tembly","selected_variant":null,"components":[]})");
  SchematicBomA0 document;
  document.components = {bom_row("C2"), bom_row("C10"), bom_row("C1")};
  // Given out of order, with two names that differ only in case. Both must survive, sorted by
  // bytes with capitals first: "Value", "Z", "a", "value".
  document.components[0].parameters = json_output::StringMap::from_entries({{"value", "b"}, {"Value", "a"}, {"a", "x"}, {"Z", "y"}});
  const std::string text = render_bom(document);
  EXPECT_LT(text.find("\"C1\""), text.find("\"C10\""));
  EXPECT_LT(text.find("\"C10\""), text.find("\"C2\""));
  EXPECT_NE(text.find(R"("parameters":{"Value":"a","Z":"y","a":"x","value":"b"},"fitted":true,"dnp":false})"), std::string::npos);
  EXPECT_NE(text.find(R"("source_page":{"physical_document_id":"P1","source_sheet_file":"a.SchDoc"})"), std::string::npos);

  project::DesignLimits limits;
  // The ceiling is inclusive: the exact length still renders, and one byte less fails with the
  // full length reported, since that is the ceiling plus one.
  limits.json_output_bytes = text.size();
  EXPECT_EQ(render_bom(document, limits), text);
  limits.json_output_bytes = text.size() - 1;
  EXPECT_EQ(render_bom(document, limits),
            "error: " + limit_exceeded("schematic_bom", "json_output_bytes", text.size(), text.size() - 1).structured());
  limits = {};
  // Three rows against a limit of three, showing that this limit is inclusive too.
  limits.components = 3;
  EXPECT_EQ(render_bom(document, limits), text);
}

TEST(SchematicBomDocument, RefusesBrokenRowsByTheirPositionAsReceived) {
  struct Case {
    std::function<void(SchematicBomA0&)> change;
    const char* reason;
  };
  // Each case changes one of five valid rows. The pointer must name the changed row, so the
  // duplicate "C0" is reported at index 2, not at the row that had the id first.
  const Case cases[] = {
      {[](auto& d) { d.selected_variant = ""; }, "/selected_variant: variant must be non-empty"},
      {[](auto& d) { d.components[2].component_id = "C0"; }, "/components/2/component_id: duplicate identity"},
      {[](auto& d) { d.components[4].fitted = false; }, "/components/4: dnp must be the inverse of fitted"},
      {[](auto& d) { d.components[1].designator.clear(); }, "/components/1: component identity must be non-empty"},
      {[](auto& d) { d.components[3].source_page = {}; }, "/components/3/source_page: source page requires one non-empty identity"},
      {[](auto& d) { d.components[3].source_page.source_sheet_file = ""; },
       "/components/3/source_page: source page requires one non-empty identity"},
      {[](auto& d) { d.components[3].source_page.source_sheet_file = "b.SchDoc"; },
       "/components/3/source_page: physical document maps to two filenames"},
  };
  for (const Case& c : cases) {
    SchematicBomA0 document;
    document.components = {bom_row("C0"), bom_row("C1"), bom_row("C2"), bom_row("C3"), bom_row("C4")};
    c.change(document);
    EXPECT_EQ(render_bom(document), bom_reason(c.reason));
  }
  // Variations that must be accepted: ids differing only in case, and rows with just one of the
  // two source identities.
  SchematicBomA0 loose;
  loose.components = {bom_row("c0"), bom_row("C0"), bom_row("C1"), bom_row("C2")};
  loose.components[1].source_page.physical_document_id.reset();  // a file alone is enough
  loose.components[2].source_page.source_sheet_file.reset();     // and so is a page alone
  EXPECT_NE(render_bom(loose).find("\"c0\""), std::string::npos);
}

TEST(SchematicBomDocument, HoldsEachTextToTheCeiling) {
  SchematicBomA0 document;
  document.components = {bom_row("C1")};
  // The description is the only charged text longer than 29 bytes, so it alone decides between the
  // two limits below.
  document.components[0].description = std::string(30, 'd');
  project::DesignLimits limits;
  limits.generated_string_bytes = 30;
  EXPECT_NE(render_bom(document, limits).find("ddd"), std::string::npos);
  limits.generated_string_bytes = 29;
  EXPECT_EQ(render_bom(document, limits),
            "error: " + limit_exceeded("schematic_bom", "generated_string_bytes", 30, 29).structured());
}

// A design of components on one page, with the project text given.
struct BomFixture {
  CompiledDesign design;
  std::optional<project::PrjPcbProject> project;

  // One page whose id and file name give the added components a usable source page.
  BomFixture() {
    design.physical_documents.resize(1);
    design.physical_documents[0].id = "P1";
    design.physical_documents[0].file_name = "a.SchDoc";
  }
  // The reference points into the vector, so it is good only until the next call; the tests finish
  // changing a component before adding another.
  CompiledComponentRow& add(std::string id, std::string designator) {
    CompiledComponentRow row;
    row.id = std::move(id);
    row.physical_document_id = "P1";
    // All three designators start out the same; a test that needs them to differ changes the
    // returned row.
    row.display_designator = row.physical_designator = row.logical_designator = std::move(designator);
    row.source_object_id = "U" + row.id;
    // For "c1" this gives \S1\Uc1, the UniqueId that the variations in the project text below
    // refer to.
    row.source_unique_id_path = "\\S1\\U" + row.id;
    row.value = "10k";
    design.components.push_back(std::move(row));
    return design.components.back();
  }
  std::string build(std::optional<std::string_view> variant = std::nullopt, const project::DesignLimits& limits = {}) {
    // Without a project a null pointer is passed, which is accepted as long as no variant is
    // selected.
    auto text = build_and_render_schematic_bom(design, project ? &*project : nullptr, variant, limits);
    return text ? *text : "error: " + text.error().structured();
  }
};

// One project parameter and one variant, "Lite", with an entry for each of two components. R1 also
// gets two parameter variations, one for Comment and one for Title.
constexpr std::string_view kProject =
    "[Parameter1]\nName=Supplier\nValue=Acme\n"
    "[ProjectVariant1]\nDescription=Lite\nVariationCount=2\n"
    "Variation1=Designator=R1|UniqueId=\\S1\\Uc1|Kind=0|AlternatePart=\n"
    "ParamVariationCount=2\n"
    "ParamVariation1=ParameterName=Comment|VariantValue=22k\nParamDesignator1=R1\n"
    "ParamVariation2=ParameterName=Title|VariantValue=Varied\nParamDesignator2=R1\n"
    "Variation2=Designator=R2|UniqueId=\\S1\\Uc2|Kind=1|AlternatePart=\n";

// An empty design gives an empty list. After that, c1 is left out by its flag and c3 for want of a
// designator, while c2 is listed under its physical one with the empty logical designator written
// as null.
TEST(SchematicBomBuild, ListsComponentsWithDesignators) {
  BomFixture f;
  EXPECT_NE(f.build().find("\"components\":[]"), std::string::npos);
  f.add("c1", "R1").exclude_from_bom = true;
  auto& only_physical = f.add("c2", "");
  only_physical.physical_designator = "R2P";
  f.add("c3", "").physical_designator.clear();
  const std::string text = f.build();
  EXPECT_EQ(text.find("\"c1\""), std::string::npos);
  EXPECT_NE(text.find(R"("component_id":"c2","designator":"R2P","logical_designator":null,"physical_designator":"R2P")"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\"c3\""), std::string::npos);
}

TEST(SchematicBomBuild, ValuesFromCommentsAndFormulas) {
  struct Case { const char* comment; const char* value; };
  // A leading "=" makes the comment a formula whose names ignore case. The component's own
  // "supplier" wins over the project's "Acme", plain text is kept as it is, and an empty comment
  // falls back to the component's value, "10k".
  for (const Case& c : std::initializer_list<Case>{
           {"=Value", "10k"},
           {"=VALUE", "10k"},
           {"=Supplier", "own"},
           {"=Supplier+' '+Value", "own 10k"},
           {"plain", "plain"},
           {"", "10k"},
       }) {
    BomFixture f;
    f.project = project::parse_test_project(kProject);
    f.add("c1", "R1").parameters = {{"Comment", c.comment}, {"supplier", "own"}};
    EXPECT_NE(f.build().find(std::string("\"value\":\"") + c.value + "\""), std::string::npos) << c.comment;
  }
}

TEST(SchematicBomBuild, AppliesTheSelectedVariant) {
  BomFixture f;
  f.project = project::parse_test_project(kProject);
  f.add("c1", "R1").parameters = {{"Comment", "x"}, {"title", "Mine"}};
  f.add("c2", "R2");
  // Variant names must match exactly: neither another case nor an empty name selects "Lite", and
  // both get the same refusal.
  EXPECT_EQ(f.build("lite"), bom_reason("/selected_variant: variant must name an exact project variant"));
  EXPECT_EQ(f.build(""), bom_reason("/selected_variant: variant must name an exact project variant"));
  const std::string text = f.build("Lite");
  EXPECT_NE(text.find(R"("selected_variant":"Lite")"), std::string::npos) << text;
  // The Comment variation replaces the existing value with "22k". The Title variation leaves the
  // component's own "title" at "Mine" and adds no second entry.
  EXPECT_NE(text.find(R"("parameters":{"Comment":"22k","title":"Mine"},"fitted":true,"dnp":false)"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("fitted":false,"dnp":true)"), std::string::npos);
  BomFixture no_project;
  EXPECT_EQ(no_project.build("Lite"), bom_reason("/selected_variant: variant requires a project"));
}

TEST(SchematicBomBuild, CountsNameComparisonsAgainstTheCeiling) {
  BomFixture f;
  f.add("c1", "R1").parameters = {{"Comment", "x"}};
  // The parameter is compared with the 38 document names, then "Comment" and "Description"
  // are looked for among the row's parameters.
  project::DesignLimits limits;
  // 38 + 1 + 1 = 40 comparisons, so a ceiling of 40 is just enough; at 39 the fortieth comparison
  // is the one refused.
  limits.name_resolution_candidate_tests = 40;
  EXPECT_NE(f.build(std::nullopt, limits).find("\"value\":\"x\""), std::string::npos);
  limits.name_resolution_candidate_tests = 39;
  EXPECT_EQ(f.build(std::nullopt, limits),
            "error: " + limit_exceeded("schematic_bom", "name_resolution_candidate_tests", 40, 39).structured());
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design::bom
