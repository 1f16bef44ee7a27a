/*
 * Tests both ways to a Parameter's text and the bounded join beneath them. The ParameterDisplay
 * tests start from a context with its fields known, change the few that matter and compare the
 * shown text or the refusal reason. The PreparedName tests put records on a sheet and ask for
 * names through services holding different facts. Both fixtures turn results into plain strings,
 * with errors marked by a prefix, so one comparison covers success and refusal.
 */
#include "schematic/source/source_parameter_context/parameter_display.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sch/primitives/parameter_records.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"

namespace norvex::schematic::source_parameter_context {
namespace {

using testing::SourceDocumentFixture;
using Text = ThreeState<std::string_view>;

// An evaluator that answers one text and remembers what it was asked.
class FixedEvaluator final : public ParameterEvaluator {
 public:
  explicit FixedEvaluator(std::optional<std::string> answer) : answer_(std::move(answer)) {}
  NativeImportResult<std::optional<DisplayText>> evaluate(const sch::ParameterRecord&, std::string_view text) override {
    // Recorded before answering, so a test can prove both what the evaluator was asked and that it
    // was not asked at all.
    asked.emplace_back(text);
    if (!answer_) return std::optional<DisplayText>();
    return std::optional<DisplayText>(DisplayText::owned(*answer_));
  }
  std::vector<std::string> asked;

 private:
  std::optional<std::string> answer_;
};

// Values for a provider: CurrentDate absent, ProjectName "Board".
class FixedValues final : public RuntimeSystemValues {
 public:
  NativeImportResult<std::optional<std::string_view>> value(RuntimeValueKind kind) const override {
    // Every other kind succeeds without a value, which is what sends CurrentDate on to its stored
    // Text.
    if (kind == RuntimeValueKind::ProjectName) return std::optional<std::string_view>("Board");
    return std::optional<std::string_view>();
  }
};

// Everything known: no overrides, no suffix, formulas through the evaluator.
ParameterDisplayContext known(ParameterEvaluator* evaluator = nullptr) {
  ParameterDisplayContext c;
  // The context's fields start out unknown, and an unknown field is refused once it is needed, so
  // each has to be set to absent explicitly.
  c.display_override = Text::absent();
  c.owner_override = Text::absent();
  c.owner_description = Text::absent();
  c.variant_suffix = Text::absent();
  c.evaluator_availability = evaluator != nullptr ? kEvaluatorGiven : kNoEvaluator;
  c.evaluator = evaluator;
  c.formula_display = true;
  // Special names are looked at while system stays null, so a test that uses a runtime name must
  // supply a provider or expect a refusal.
  c.special_name_mode = kSpecialNamesLooked;
  return c;
}

class ParameterDisplay : public ::testing::Test {
 protected:
  const sch::ParameterRecord& parameter(std::string_view fields) {
    // The fields are appended directly to the record number, so they must begin with "|". Each
    // call adds another record to the same document.
    const Slot slot = fixture_.add(std::string("|RECORD=41") + std::string(fields));
    return *parameter_at(fixture_.document(), slot);
  }
  std::string shown(std::string_view fields, const ParameterDisplayContext& context) {
    auto text = resolve_parameter_display_text(parameter(fields), context);
    // The text is copied into a string here, because it may be borrowed from the record or the
    // context.
    return text ? std::string(text->view()) : "error: " + std::string(text.error().reason());
  }
  SourceDocumentFixture fixture_;
};

TEST_F(ParameterDisplay, NameSuffixOverridesAndRules) {
  ParameterDisplayContext with_suffix = known();
  with_suffix.variant_suffix = Text::of("X");
  // Copied from the context with a suffix, so "Shown" proves that the override drops the suffix as
  // well as the name.
  ParameterDisplayContext overridden = with_suffix;
  overridden.display_override = Text::of("Shown");
  ParameterDisplayContext owner = known();
  owner.owner_override = Text::of("From owner");
  EXPECT_EQ(shown("|Name=Title|Text=ABC|ShowName=T", known()), "Title: ABC");
  EXPECT_EQ(shown("|Name=Title|Text=ABC|ShowName=T", with_suffix), "Title: ABC X");
  EXPECT_EQ(shown("|Name=Title|Text=ABC|ShowName=T", overridden), "Shown");
  // The odd case of the name shows that Rule is matched ignoring case; the Text and ShowName=T
  // both have no effect.
  EXPECT_EQ(shown("|Name=rULE|Text=x|Description=Clearance 10mil|ShowName=T", known()), "Clearance 10mil");
  EXPECT_EQ(shown("|Name=Title|Text=ABC|ShowName=T", owner), "Title: From owner");
}

TEST_F(ParameterDisplay, FormulasAndTheEvaluator) {
  FixedEvaluator evaluator("evaluated");
  // The first "=" separates the field from its value, the second belongs to the value: the stored
  // Text is "=CalculateFormula".
  EXPECT_EQ(shown("|Name=A|Text==CalculateFormula", known(&evaluator)), "=CalculateFormula");
  EXPECT_EQ(shown("|Name=A|Text==", known(&evaluator)), "=");
  // Neither text above may reach the evaluator; asking it would have given "evaluated" in both
  // places.
  EXPECT_TRUE(evaluator.asked.empty());
  EXPECT_EQ(shown("|Name=A|Text==calculateformula", known(&evaluator)), "evaluated");
  EXPECT_EQ(evaluator.asked, std::vector<std::string>{"=calculateformula"});

  ParameterDisplayContext raw = known();
  raw.raw_when_empty = true;
  // No evaluator is given, so "=Foo" has no value: raw_when_empty brings back the stored text, and
  // without it the result is empty.
  EXPECT_EQ(shown("|Name=A|Text==Foo", raw), "=Foo");
  EXPECT_EQ(shown("|Name=A|Text==Foo", known()), "");
  ParameterDisplayContext as_stored = known(&evaluator);
  // An evaluator is present, yet with formula display off the formula is shown as it is stored.
  as_stored.formula_display = false;
  EXPECT_EQ(shown("|Name=A|Text==Foo", as_stored), "=Foo");

  ParameterDisplayContext described = known(&evaluator);
  described.owner_description = Text::of("A resistor");
  // The owner's description wins although the evaluator could answer, and "description" matches
  // ignoring case.
  EXPECT_EQ(shown("|Name=A|Text==description", described), "A resistor");
  described.owner_description = Text::unknown();
  EXPECT_EQ(shown("|Name=A|Text==Description", described), "error: parameter owner description is unknown");
}

TEST_F(ParameterDisplay, RuntimeNamesAskTheProvider) {
  FixedValues values;
  ParameterDisplayContext c = known();
  c.system = &values;
  // The value comes from the provider in place of the stored "*", while the name in front keeps
  // the record's own spelling.
  EXPECT_EQ(shown("|Name=projectname|Text=*|ShowName=T", c), "projectname: Board");
  // An absent value falls through to the owner override and the stored Text.
  EXPECT_EQ(shown("|Name=CurrentDate|Text=*", c), "*");
  c.special_name_mode = kSpecialNamesSkipped;
  // The same provider could answer "Board", but with special names skipped it is not asked.
  EXPECT_EQ(shown("|Name=ProjectName|Text=*", c), "*");
  c.special_name_mode = kSpecialNamesLooked;
  c.system = nullptr;
  EXPECT_EQ(shown("|Name=ProjectName|Text=*", c), "error: parameter system provider is unknown");
}

TEST_F(ParameterDisplay, UnknownFieldsAreRefusedWhereTheyAreNeeded) {
  struct Case {
    // A plain function pointer, so the lambdas in the table can change only the context they are
    // handed.
    void (*unknown)(ParameterDisplayContext&);
    const char* reason;
  };
  // The rows follow the order in which the resolver checks the fields. The owner description is
  // left out because a plain Text does not need it.
  for (const Case& c : std::vector<Case>{
           {[](ParameterDisplayContext& x) { x.display_override = Text::unknown(); },
            "parameter display override is unknown"},
           {[](ParameterDisplayContext& x) { x.special_name_mode = kSpecialNamesUnknown; },
            "parameter owner document context is unknown"},
           {[](ParameterDisplayContext& x) { x.owner_override = Text::unknown(); }, "parameter owner override is unknown"},
           {[](ParameterDisplayContext& x) { x.evaluator_availability = kEvaluatorUnknown; },
            "parameter evaluator availability is unknown"},
           {[](ParameterDisplayContext& x) { x.variant_suffix = Text::unknown(); }, "parameter variant context is unknown"},
       }) {
    ParameterDisplayContext context = known();
    c.unknown(context);
    // The Text "B" is no formula, yet the unknown evaluator availability still refuses it.
    EXPECT_EQ(shown("|Name=A|Text=B", context), std::string("error: ") + c.reason);
  }
  // The image kind is refused although every field it could need is known.
  EXPECT_EQ(shown("|Name=A|Text=B|IsImageParameter=T", known()), "error: display resolver received image kind");
}

TEST(JoinDisplayText, TheWholeJoinIsBounded) {
  const std::string half(2000000, 'a');
  // Exactly 4,000,000 units still pass; the single "b" below makes 4,000,001 and is refused.
  EXPECT_EQ(join_display_text(half, "", half)->view().size(), 4000000u);
  EXPECT_EQ(join_display_text(half, "b", half).error().reason(), "utf16_unit_limit");
  // Characters beyond the Basic Multilingual Plane count two units.
  std::string wide;
  // Each character takes four bytes and two units, so wide holds 4,000,000 bytes but 2,000,000
  // units. Joined twice it just meets the limit, although its byte count is double that number.
  for (int i = 0; i < 1000000; ++i) wide += "\xF0\x9F\x98\x80";
  EXPECT_TRUE(join_display_text(wide, wide, "").has_value());
  EXPECT_FALSE(join_display_text(wide, wide, "x").has_value());
}

class PreparedName : public ::testing::Test {
 protected:
  std::string answer(const RuntimeSystemService& service, std::string_view name) {
    // Slot 7 serves only to be named in a refusal; the lookup reads no record through it. Its
    // return as "@7" shows that it was passed along.
    auto value = resolve_prepared_parameter_name(service, name, fixture_.document(), 7);
    if (!value) {
      const auto* appearance = value.error().appearance();
      return "error: " + std::string(value.error().reason()) + (appearance ? " @" + std::to_string(appearance->slot) : "");
    }
    // A name without a value reads "absent", which keeps it apart from a value that is an empty
    // text.
    return *value ? std::string((*value)->view()) : "absent";
  }
  SourceDocumentFixture fixture_;
};

TEST_F(PreparedName, SheetParametersAndDocumentValues) {
  // 1709631000 seconds is 5 March 2024, 09:30 UTC, scaled to nanoseconds. The ull suffix matters,
  // as the product does not fit a 32-bit int.
  const auto clock = [] { return 1709631000ull * 1000000000; };
  const source_datetime_native::HostDateTimeSources sources{platform::en_us_regional_settings(), clock, {}};
  const RuntimeSystemService project({.document_path = "C:\\b\\S.SchDoc", .project_name = "Board", .sheet_number = "3"},
                                     sources);
  // Differs from the service above by having no project name, which decides whether ItemRevision
  // is read from the sheet.
  const RuntimeSystemService no_project({.document_path = "C:\\b\\S.SchDoc"}, sources);
  fixture_.add("|RECORD=41|Name=Rev|Text=A");
  fixture_.add("|RECORD=41|Name=REV|Text=B");
  fixture_.add("|RECORD=41|Name=Star|Text= * ");
  fixture_.add("|RECORD=41|Name=Stars|Text=**");
  fixture_.add("|RECORD=41|Name=SheetNumber|Text=*");
  fixture_.add("|RECORD=41|Name=Formula|Text==Rev");
  fixture_.add("|RECORD=41|Name=ItemRevision|Text=R1");
  fixture_.add("|RECORD=41|Name=CurrentDate|Text=*");
  fixture_.add("|RECORD=41|Name=Rule|Text=r|Description=Keep out");
  EXPECT_EQ(answer(project, "variantname"), "[No Variations]");
  EXPECT_EQ(answer(project, "itemrevision"), "ItemRevision not interpreted");
  EXPECT_EQ(answer(no_project, "itemrevision"), "R1");
  // Rev and REV count as one name, and the later record supplies the value.
  EXPECT_EQ(answer(project, "rev"), "B");
  EXPECT_EQ(answer(project, "Star"), "error: unqualified_prepared_document_recursive_or_lower_scope @7");
  EXPECT_EQ(answer(project, "Formula"), "error: unqualified_prepared_document_recursive_or_lower_scope @7");
  EXPECT_EQ(answer(project, "Stars"), "**");
  // The prepared number stands in for the stored "*", which would otherwise be refused as Star is.
  EXPECT_EQ(answer(project, "SheetNumber"), "3");
  EXPECT_EQ(answer(project, "RULE"), "Keep out");
  // The stored "*" does no harm here because runtime names are answered before the Text is
  // examined.
  EXPECT_EQ(answer(project, "CurrentDate"), "3/5/2024");
  // A runtime name without a sheet Parameter of that name has no value here.
  EXPECT_EQ(answer(project, "CurrentTime"), "absent");
  EXPECT_EQ(answer(project, "Missing"), "absent");
  // A service without a document path answers nothing, even though the sheet holds Rev.
  EXPECT_EQ(answer(RuntimeSystemService({}, sources), "Rev"), "absent");
}

// A title block's special strings on a page prepared with its project, as the suite prints
// them: a sheet Parameter left empty or blank shows as it is, a name no sheet Parameter holds
// shows the project's value, and a "*", a formula or a value the project contradicts is refused.
TEST_F(PreparedName, BlankSheetValuesAndTheProjectsParameters) {
  // The facts keep only a pointer to this list, so it has to outlive the service built from it.
  const ProjectParameters project{{"PrjRev", "03"}, {"Revision", "B"}, {"PrjLoop", "=PrjRev"}};
  // None of the names asked below is a date or time, so the zero clock cannot show in an answer.
  const source_datetime_native::HostDateTimeSources sources{platform::en_us_regional_settings(), [] { return 0ull; }, {}};
  const RuntimeSystemService with_project(
      {.document_path = "C:\\b\\S.SchDoc", .project_name = "Board", .project_parameters = &project}, sources);
  const RuntimeSystemService without_project({.document_path = "C:\\b\\S.SchDoc", .project_name = "Board"}, sources);
  fixture_.add("|RECORD=41|Name=DocumentNumber");
  // Only a record with a UTF-8 twin keeps a blank value as it is read.
  fixture_.add("|RECORD=41|Name=SheetNumber|Text= |%UTF8%Text= ");
  fixture_.add("|RECORD=41|Name=Title|Text=Main Board");
  fixture_.add("|RECORD=41|Name=Approved|Text=*");
  fixture_.add("|RECORD=41|Name=Checked|Text==Title");
  fixture_.add("|RECORD=41|Name=Revision|Text=");
  struct Case {
    const char* name;
    const char* with_project;
    const char* without_project;
  };
  // The table keeps raw pointers into this string, so it must live until the loop ends.
  const std::string refused = "error: unqualified_prepared_document_recursive_or_lower_scope @7";
  for (const Case& c : std::vector<Case>{
           {"DocumentNumber", "", ""},
           {"sheetnumber", " ", " "},
           {"Title", "Main Board", "Main Board"},
           {"Approved", refused.c_str(), refused.c_str()},
           {"Checked", refused.c_str(), refused.c_str()},
           // The sheet leaves Revision empty where the project says B.
           {"Revision", refused.c_str(), ""},
           {"prjrev", "03", "absent"},
           {"PrjLoop", "error: unqualified_native_recursive_document_parameter @7", "absent"},
           {"PrjName", "absent", "absent"},
       }) {
    // Both services read the same sheet, so a difference between the two columns comes from the
    // project's parameters alone.
    EXPECT_EQ(answer(with_project, c.name), c.with_project) << c.name;
    EXPECT_EQ(answer(without_project, c.name), c.without_project) << c.name;
  }
}

}  // namespace
}  // namespace norvex::schematic::source_parameter_context
