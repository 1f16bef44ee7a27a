#include "schematic/painters/source_document_literal_native/label_literal_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/painters/source_document_literal_native/owned_literals.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic::source_document_literal_native {
namespace {

using testing::SourceDocumentFixture;

// A sheet with a Template holding formula Labels, bound to a prepared service whose retained
// source begins with the sheet's own record.
class LabelLiteralText : public ::testing::Test {
 protected:
  LabelLiteralText() : sink_(testing::test_sink()) {
    source_.in(sch::schdoc::Warehouse::Additional).records.push_back(
        *sch::parse_schematic_record(sch::testing::record("|RECORD=31")));
    fixture_.document().records[0] = &source_.in(sch::schdoc::Warehouse::Additional).records.front();
    template_ = fixture_.add("|RECORD=39");
    fixture_.add("|RECORD=41|Name=Title|Text=ABC");
  }
  std::string shown(std::string_view text, std::optional<std::string> project = std::nullopt) {
    const Slot slot = fixture_.add("|RECORD=4|Text=" + std::string(text), template_);
    const RuntimeSystemService service(
        {.document_path = "C:\\b\\Sheet1.SchDoc", .project_name = std::move(project), .retained_source = &source_},
        source_datetime_native::HostDateTimeSources{platform::en_us_regional_settings(), [] { return 0ull; }, {}});
    auto context = template_literal_ancestor(fixture_.document(), 0, slot);
    if (!context) return "error: " + std::string(context.error().reason());
    auto bound = prepared_literal_context(*context, service);
    if (!bound) return "error: " + std::string(bound.error().reason());
    const SourceViewTables tables = source_view_tables(fixture_.document());
    const SourceView view = document_view(fixture_.document(), &source_, tables, NativeShapeFrame::standard());
    auto label = literal_label_text(slot, view, *bound, sink_);
    if (!label) return "error: " + std::string(label.error().reason());
    return (label->formula ? "formula " : "") + label->text;
  }

  sch::schdoc::SchDocument source_;
  SourceDocumentFixture fixture_;
  Slot template_ = 0;
  PaintSink sink_;
};

TEST_F(LabelLiteralText, FormulasShowTheirValueOrTheirStoredText) {
  EXPECT_EQ(shown("=Title"), "ABC");
  EXPECT_EQ(shown("=Missing"), "formula =Missing");
  EXPECT_EQ(shown("Plain"), "Plain");
  EXPECT_EQ(shown("=CalculateFormula"), "formula =CalculateFormula");
  EXPECT_EQ(shown("=calculateformula"), "error: unqualified_native_document_special_context");
  EXPECT_EQ(shown("=DESCRIPTION"), "error: unqualified_native_document_special_context");
  EXPECT_EQ(shown("=Descriptions"), "formula =Descriptions");
  // ProjectName without a project: as stored, whatever else the formula holds.
  EXPECT_EQ(shown("='P ' + ProjectName"), "formula ='P ' + ProjectName");
  EXPECT_EQ(shown("=ProjectName", "Board"), "error: unqualified_prepared_parameter_lower_scope_or_expression");
}

// A title block's special string whose sheet Parameter is empty or blank prints as that value,
// as the suite prints it, with and without the project's prepared values; a name without a value
// still shows as stored, or is refused where the project's values decide it.
TEST_F(LabelLiteralText, EmptyValuesDrawAsTheyAre) {
  fixture_.add("|RECORD=41|Name=SheetNumber");
  // Only a record with a UTF-8 twin keeps a blank value as it is read.
  fixture_.add("|RECORD=41|Name=Revision|Text= |%UTF8%Text= ");
  struct Case {
    const char* text;
    const char* prepared;
    const char* standalone;
  };
  for (const Case& c : std::vector<Case>{
           {"=SheetNumber", "", ""},
           {"=revision", " ", " "},
           {"=Title", "ABC", "ABC"},
           {"=Missing", "error: unqualified_prepared_parameter_lower_scope_or_expression", "formula =Missing"},
       }) {
    EXPECT_EQ(shown(c.text, "Board"), c.prepared) << c.text;
    EXPECT_EQ(shown(c.text), c.standalone) << c.text;
  }
}

TEST_F(LabelLiteralText, TheContextMustBelongToTheLabelAndView) {
  const Slot first = fixture_.add("|RECORD=4|Text==Title", template_);
  const Slot second = fixture_.add("|RECORD=4|Text==Title", template_);
  const SourceViewTables tables = source_view_tables(fixture_.document());
  const SourceView view = document_view(fixture_.document(), &source_, tables, NativeShapeFrame::standard());
  const DocumentLiteralContext context = *template_literal_ancestor(fixture_.document(), 0, first);
  EXPECT_EQ(literal_label_text(second, view, context, sink_).error().reason(), "template Label receiver/view substituted");
  EXPECT_EQ(literal_label_text(template_, view, context, sink_).error().reason(),
            "document Label painter received different family");
  DocumentLiteralContext unbound = context;
  unbound.template_flag = false;
  EXPECT_EQ(literal_label_text(first, view, unbound, sink_).error().reason(), "template Label receiver/view substituted");
  EXPECT_EQ(plain_label_text(first, view).error().reason(), "unqualified_label_formula_context");
}

}  // namespace
}  // namespace norvex::schematic::source_document_literal_native
