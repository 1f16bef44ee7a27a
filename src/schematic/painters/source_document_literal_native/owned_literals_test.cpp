/*
 * Checks how formula names are resolved through owners, by building small documents record by
 * record and comparing the shown text or the refusal reason. The OwnedLiteral fixture supplies one
 * Component with a Pin and deliberately repeated names, and its helpers add a formula Parameter
 * and run the owned evaluator on it. The prepared receiver and the Template walk have tests of
 * their own, the latter on a separate document. The order in which records are added matters,
 * because the last match wins and one test counts slots.
 */
#include "schematic/painters/source_document_literal_native/owned_literals.hpp"

#include <gtest/gtest.h>

#include <string>

#include "sch/primitives/parameter_records.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"

namespace norvex::schematic::source_document_literal_native {
namespace {

using source_parameter_context::parameter_at;
using testing::SourceDocumentFixture;

constexpr const char* kComponent = "|RECORD=1|PartCount=2|DisplayModeCount=1|CurrentPartId=1";

// Folds the three outcomes into one string, so a test can tell a refusal from an absent value and
// from shown text.
std::string reason_or(const NativeImportResult<std::optional<DisplayText>>& result) {
  if (!result) return "error: " + std::string(result.error().reason());
  return *result ? std::string((*result)->view()) : "absent";
}

// A component on the sheet with its designator, Comment and a few parameters.
class OwnedLiteral : public ::testing::Test {
 protected:
  OwnedLiteral() {
    component_ = fixture_.add(kComponent);
    fixture_.add("|RECORD=34|Name=Designator|Text=C1", component_);
    fixture_.add("|RECORD=41|Name=comment|Text=other", component_);
    // The component's Comment: its last Comment Parameter.
    comment_ = fixture_.add("|RECORD=41|Name=Comment|Text=100n", component_);
    // Two spellings of one name with different values show that the later record answers: any
    // casing of Rev gives B.
    fixture_.add("|RECORD=41|Name=Rev|Text=A", component_);
    fixture_.add("|RECORD=41|Name=rev|Text=B", component_);
    // The value of Loop is itself a formula, which the lookup refuses instead of following to Rev.
    fixture_.add("|RECORD=41|Name=Loop|Text==Rev", component_);
    // A Parameter on this Pin finds nothing there and has to climb one more owner to reach the
    // Component's names.
    pin_ = fixture_.add("|RECORD=2", component_);
  }
  // Adds a new Parameter named Shown on each call, so the owner gains a child each time; formulas
  // under test must not ask for that name.
  Slot formula(std::string_view text, Slot owner) {
    return fixture_.add("|RECORD=41|Name=Shown|Text=" + std::string(text), owner);
  }
  // Runs context and evaluator as a pair, with the record's own text passed back in, since the
  // evaluator refuses a different record or text. project_ has to be set before the call.
  std::string owned(std::string_view text, Slot owner) {
    const Slot slot = formula(text, owner);
    auto context = owned_literal_context(slot, fixture_.document(), 0, project_);
    if (!context) return "error: " + std::string(context.error().reason());
    OwnedLiteralEvaluator evaluator(*context);
    const sch::ParameterRecord& parameter = *parameter_at(fixture_.document(), slot);
    return reason_or(evaluator.evaluate(parameter, source_parameter_context::parameter_text(parameter)));
  }

  SourceDocumentFixture fixture_;
  Slot component_ = 0;
  Slot comment_ = 0;
  Slot pin_ = 0;
  const ProjectParameters* project_ = nullptr;
};

TEST_F(OwnedLiteral, NamesAreSoughtAmongTheOwners) {
  EXPECT_EQ(owned("=Comment", component_), "100n");
  EXPECT_EQ(owned("=REV", component_), "B");
  EXPECT_EQ(owned("=Rev", pin_), "B");
  EXPECT_EQ(owned("=Loop", component_), "error: unqualified_native_recursive_owned_parameter");
  EXPECT_EQ(owned("=Missing", component_), "error: unqualified_native_parameter_lower_scope_or_expression");
  // Nothing defines Value on the sheet or in a project, so the formula is shown as itself in the
  // fixed spelling.
  EXPECT_EQ(owned("=value", component_), "=Value");
  EXPECT_EQ(owned("=calculateformula", component_), "error: unqualified_native_injected_parameter_formula");
  EXPECT_EQ(owned("=", component_), "error: unqualified_native_injected_parameter_formula");
  EXPECT_EQ(owned("=Part_No.1", component_), "error: unqualified_native_owned_parameter_expression_syntax");
  // Owner 0 is the sheet, so the walk ends without having met a Component.
  EXPECT_EQ(owned("=Rev", 0), "error: unqualified_native_object_parameter_owner");
}

TEST_F(OwnedLiteral, ValueIsShownAsItselfOnlyWhereNothingDefinesIt) {
  // With no owner given, the Parameter lands on the sheet. Its 10k is not used as the answer; it
  // only stops =Value from being shown as itself.
  fixture_.add("|RECORD=41|Name=Value|Text=10k");
  EXPECT_EQ(owned("=Value", component_), "error: unqualified_native_parameter_lower_scope_or_expression");
}

TEST_F(OwnedLiteral, ProjectValuesThatCollideByCaseAreRefused) {
  const ProjectParameters project{{"Value", "1"}, {"VALUE", "2"}};
  project_ = &project;
  EXPECT_EQ(owned("=Value", component_), "error: project parameter case collision");
  // Equal values under two spellings are no collision, but the name is still defined, so the
  // ordinary lower-scope refusal follows.
  const ProjectParameters same{{"Value", "1"}, {"VALUE", "1"}};
  project_ = &same;
  EXPECT_EQ(owned("=Value", component_), "error: unqualified_native_parameter_lower_scope_or_expression");
}

TEST_F(OwnedLiteral, NonAsciiOwnerNamesArePassedOverUnlessTheyCouldMatch) {
  fixture_.add("|RECORD=41|Name=Capacitance Tolerance \xC2\xB1|Text=10%", component_);
  EXPECT_EQ(owned("=Comment", component_), "100n");
  EXPECT_EQ(owned("=value", component_), "=Value");
  // This name refuses the lookup although =Comment has a match, because owner names are checked
  // before any matching starts.
  fixture_.add("|RECORD=41|Name=\xE2\x84\xAA" "ind|Text=x", component_);
  EXPECT_EQ(owned("=Comment", component_), "error: unqualified_native_owned_parameter_name_comparison");
}

TEST_F(OwnedLiteral, ThePreparedReceiverLooksAtOwnersThenTheDocument) {
  const source_datetime_native::HostDateTimeSources sources{platform::en_us_regional_settings(), [] { return 0ull; }, {}};
  const RuntimeSystemService service({.document_path = "C:\\b\\S.SchDoc", .project_name = "Board"}, sources);
  // Title exists only on the sheet, so the receiver can reach it through the service lookup but
  // not through the owners.
  fixture_.add("|RECORD=41|Name=Title|Text=Board title");
  const auto evaluate = [&](std::string_view text, Slot owner) {
    const Slot slot = formula(text, owner);
    PreparedParameterReceiver receiver(service, fixture_.document(), slot);
    const sch::ParameterRecord& parameter = *parameter_at(fixture_.document(), slot);
    return reason_or(receiver.evaluate(parameter, source_parameter_context::parameter_text(parameter)));
  };
  EXPECT_EQ(evaluate("=Comment", component_), "100n");
  EXPECT_EQ(evaluate("=Title", component_), "Board title");
  // A formula placed on the sheet skips the owner search and goes straight to the service.
  EXPECT_EQ(evaluate("=Title", 0), "Board title");
  EXPECT_EQ(evaluate("=Part_No.1", component_), "error: unqualified_prepared_parameter_expression");
  EXPECT_EQ(evaluate("=currentfootprint", component_), "error: unqualified_prepared_parameter_expression");
  EXPECT_EQ(evaluate("=Nothing", component_), "error: unqualified_prepared_parameter_lower_scope_or_expression");
  // The receiver refuses another record than its own.
  PreparedParameterReceiver receiver(service, fixture_.document(), comment_);
  // pin_ + 1 is the Title Parameter, the first record added after the constructor's Pin; a record
  // added before Title would shift it.
  const sch::ParameterRecord& other = *parameter_at(fixture_.document(), pin_ + 1);
  EXPECT_EQ(reason_or(receiver.evaluate(other, "=Rev")), "error: prepared Parameter receiver differs");
}

// Builds three chains to the sheet: a Label in a Component in a Template, a Label in a Component
// alone, and a Label in a Template held by a record of another kind.
TEST(TemplateLiteral, TheOwnersMustHoldATemplate) {
  SourceDocumentFixture fixture;
  const Slot templ = fixture.add("|RECORD=39");
  const Slot part = fixture.add(kComponent, templ);
  const Slot inside = fixture.add("|RECORD=4|Text==Title", part);
  const Slot on_sheet = fixture.add(kComponent);
  const Slot loose = fixture.add("|RECORD=4|Text==Title", on_sheet);
  const Slot symbol = fixture.add("|RECORD=15");
  const Slot nested = fixture.add("|RECORD=39", symbol);
  const Slot deep = fixture.add("|RECORD=4|Text==Title", nested);
  const auto& doc = fixture.document();
  const auto context = template_literal_ancestor(doc, 0, inside);
  ASSERT_TRUE(context.has_value());
  EXPECT_TRUE(context->template_flag);
  EXPECT_EQ(template_literal_ancestor(doc, 0, loose).error().reason(), "template literal has no actual Template ancestor");
  EXPECT_EQ(template_literal_ancestor(doc, 0, deep).error().reason(), "template literal ancestor family differs");
  // The starting slot here is a Component, and only a Label or text frame can be the receiver.
  EXPECT_EQ(template_literal_ancestor(doc, 0, part).error().reason(), "template literal receiver/import differs");
  // Detaching comes last because it changes the shared document; the Label accepted earlier is now
  // refused on account of its ancestor.
  fixture.detach(templ);
  EXPECT_EQ(template_literal_ancestor(doc, 0, inside).error().reason(), "template literal ancestor detached");
}

}  // namespace
}  // namespace norvex::schematic::source_document_literal_native
