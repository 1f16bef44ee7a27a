/*
 * Builds small documents from record strings, evaluates formulas or resolves single names against
 * them, and compares the outcome with one expected string, so that a value, a missing value and a
 * failure reason share the same tables. The fixture keeps one Label as the receiver of the
 * formula; a test adds Parameters, fills the project list or passes a service, then calls evaluate
 * for a whole formula or resolve for a bare name. State set in a test carries forward within it,
 * so the order of its steps matters. A few cases build contexts, page facts or documents of their
 * own where the shared ones would hide the effect.
 */
#include "schematic/painters/source_document_literal_native/document_formula.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/source/source_parameter_context/source_document_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic::source_document_literal_native {
namespace {

using source_datetime_native::HostDateTimeSources;
using testing::SourceDocumentFixture;

// The constant instant and the constant zero offset keep the expected date text the same whatever
// the machine's clock and time zone are.
HostDateTimeSources fixed_clock() {
  return HostDateTimeSources{platform::en_us_regional_settings(), [] { return 1709631000ull * 1000000000; },
                             [](std::int64_t) { return std::optional<std::int32_t>(0); }};
}

// An empty text prints as "", which keeps a value that is empty apart from "no value"; both count
// as success.
std::string outcome(const NativeImportResult<std::optional<std::string>>& result) {
  if (!result) return "error: " + std::string(result.error().reason());
  return *result ? **result : "no value";
}
std::string outcome(const NativeImportResult<DocumentValue>& result) {
  if (!result) return "error: " + std::string(result.error().reason());
  return *result ? std::string((*result)->view()) : "absent";
}

// A sheet with a root Label whose formulas are evaluated, and the sheet Parameters a test adds.
class DocumentFormula : public ::testing::Test {
 protected:
  // The first "=" of "Text==x" ends the field name, so the stored text is "=x" and the Label holds
  // a formula.
  DocumentFormula() : label_(fixture_.add("|RECORD=4|Text==x")), sink_(testing::test_sink()) {}
  // Name and text are pasted into the record unescaped, so they must not contain "|". Calling this
  // twice with one name adds a second record and replaces nothing.
  void parameter(std::string_view name, std::string_view text, Slot owner = 0) {
    fixture_.add("|RECORD=41|Name=" + std::string(name) + "|Text=" + std::string(text), owner);
  }
  DocumentLiteralContext context(const RuntimeSystemService* service = nullptr) const {
    return DocumentLiteralContext{&fixture_.document(), 0, label_, service, false};
  }
  // The formula is passed in directly and the Label's stored "=x" is not what gets evaluated. An
  // empty project list is handed over as null, so a test that sets none runs without any project
  // context.
  std::string evaluate(std::string_view formula, const RuntimeSystemService* service = nullptr) {
    SourceView view;
    view.project_parameters = project_.empty() ? nullptr : &project_;
    return outcome(evaluate_document_formula(context(service), formula, view, sink_));
  }
  // Takes the name without "=" and goes past the scanner, so the refusals seen here come from name
  // resolution and not from the grammar.
  std::string resolve(std::string_view name, const RuntimeSystemService* service = nullptr) {
    return outcome(resolve_document_name(context(service), name, project_.empty() ? nullptr : &project_));
  }

  // Must stay declared before label_: members are initialised in declaration order, and the
  // initialiser of label_ adds a record to this fixture.
  SourceDocumentFixture fixture_;
  Slot label_;
  PaintSink sink_;
  ProjectParameters project_;
};

TEST_F(DocumentFormula, LiteralsNamesAndTheGrammar) {
  parameter("A", "x");
  parameter("B", "y");
  parameter("Title", "Rev");
  parameter("N", "5");
  // "e" resolves when it is the whole formula, giving "2", but is a syntax error as a term of an
  // expression, even though a Parameter has that name.
  parameter("e", "2");
  // No Parameter is called "part" or "no", so "=part + no" gives "whole" only because the complete
  // body is tried as one name before it is split at "+".
  parameter("Part + No", "whole");
  struct Case {
    const char* formula;
    const char* shown;
  };
  // In 'it''s' the scanner sees the quote at index 3 followed by another, resumes at 5 and closes
  // at 6, so the term is it''s with both quotes kept. An absent name adds nothing, hence 'a' +
  // Missing gives "a". N holds 5 and may follow a literal but not open an expression.
  for (const Case& c : std::vector<Case>{
           {"=''", "no value"},
           {"='it''s'", "it''s"},
           {"=A+B", "xy"},
           {"= A + B ", "xy"},
           {"=\tA\r\n+\n'-'+B", "x-y"},
           {"=Title", "Rev"},
           {"=N", "5"},
           {"='Rev ' + N", "Rev 5"},
           {"=TITLE + title", "RevRev"},
           {"=Missing", "no value"},
           {"='a' + Missing", "a"},
           {"=part + no", "whole"},
           {"=", "error: unqualified_native_document_expression_syntax"},
           {"=  ", "error: unqualified_native_document_expression_syntax"},
           {"=A B", "error: unqualified_native_document_expression_syntax"},
           {"=A +", "error: unqualified_native_document_expression_syntax"},
           {"='open", "error: unqualified_native_document_expression_syntax"},
           {"=A - B", "error: unqualified_native_document_expression_syntax"},
           {"=e + 'x'", "error: unqualified_native_document_expression_syntax"},
           {"='x' + PI", "error: unqualified_native_document_expression_syntax"},
           {"=N + 'x'", "error: unqualified_native_document_expression_syntax"},
           {"=e", "2"},
           {"=Value", "error: unqualified_native_document_parameter_lower_scope"},
           {"=NaN", "error: unqualified_native_document_parameter_lower_scope"},
           {"=pi", "error: unqualified_native_document_parameter_lower_scope"},
           {"=Infinity", "error: unqualified_native_document_parameter_lower_scope"},
           {"='x' + Value", "error: unqualified_native_document_parameter_lower_scope"},
           {"=Tïtle", "error: unqualified_native_document_parameter_name_comparison"},
           {"Title", "error: template formula prefix differs"},
       }) {
    EXPECT_EQ(evaluate(c.formula), c.shown) << c.formula;
  }
}

TEST_F(DocumentFormula, ValuesThatWouldReadAsNumbersAreRefusedInExpressions) {
  struct Case {
    const char* value;
    bool refused;
  };
  // Plain digits pass up to 2147483647, the largest signed 32-bit value, and keep their leading
  // zeros: 007 shows as "x007". A quote or a non-ASCII character in the value is refused as well,
  // while an empty value simply leaves "x".
  for (const Case& c : std::vector<Case>{{"007", false},
                                         {"3000000000", true},
                                         {"2147483647", false},
                                         {"1.5", true},
                                         {"-3", true},
                                         {"1e5", true},
                                         {"1,000", true},
                                         {"1 2", true},
                                         {"-Infinity", true},
                                         {" nan", true},
                                         {"1.5 V", false},
                                         {"inf", false},
                                         {"it's", true},
                                         {"\xC2\xB5" "F", true},
                                         {"", false}}) {
    // A document per case, so that exactly one Parameter N exists when the formula is evaluated.
    SourceDocumentFixture fixture;
    const Slot label = fixture.add("|RECORD=4|Text==x");
    fixture.add("|RECORD=41|Name=N|Text=" + std::string(c.value));
    const PaintSink sink = testing::test_sink();
    const auto shown = evaluate_document_formula({&fixture.document(), 0, label, nullptr, false}, "='x' + N", SourceView{}, sink);
    if (c.refused) {
      // Asserts rather than expects, because the next check reads error(), which must not be read
      // from a result that holds a value.
      ASSERT_FALSE(shown.has_value()) << c.value;
      EXPECT_EQ(shown.error().reason(), kExpressionSyntax) << c.value;
    } else {
      EXPECT_EQ(outcome(shown), "x" + std::string(c.value)) << c.value;
    }
  }
}

TEST_F(DocumentFormula, ThePageFactsAreUsedForTheirOwnDocumentOnly) {
  parameter("N", "5");
  const DocumentFormulaPage work = document_formula_page(fixture_.document(), nullptr);
  ASSERT_TRUE(work.per_resolution.has_value());
  EXPECT_EQ(*work.per_resolution, fixture_.document().slot_count() + 1);  // the slots and the name "N"
  EXPECT_EQ(work.sheet_parameters.size(), 1u);
  const SourceView view;
  EXPECT_EQ(outcome(evaluate_document_formula(context(), "='Rev ' + N", view, sink_, &work)), "Rev 5");
  // A page whose work is above the limit refuses every formula that resolves names.
  DocumentFormulaPage heavy = work;
  // Planting a failure makes the use of the page facts visible: the joined formula reports it,
  // while "=N", a single name, still gives "5".
  heavy.per_resolution = std::unexpected(NativeImportError::limit(kExpressionWorkLimitReason));
  EXPECT_EQ(outcome(evaluate_document_formula(context(), "='Rev ' + N", view, sink_, &heavy)),
            "error: native_document_expression_work_limit");
  EXPECT_EQ(outcome(evaluate_document_formula(context(), "=N", view, sink_, &heavy)), "5");
  // Another document's work is not taken.
  SourceDocumentFixture other;
  DocumentFormulaPage foreign = document_formula_page(other.document(), nullptr);
  // The same planted failure in the facts of another document has no effect, which shows they are
  // computed again for this one.
  foreign.per_resolution = std::unexpected(NativeImportError::limit(kExpressionWorkLimitReason));
  EXPECT_EQ(outcome(evaluate_document_formula(context(), "='Rev ' + N", view, sink_, &foreign)), "Rev 5");
}

TEST_F(DocumentFormula, TheResultMustFitTheSinkBudget) {
  // Units both used and reserved count against the sink's limit, so exactly this many still fit
  // and one more is refused.
  const std::uint64_t room = 4000000 - sink_.totals().used.utf16_units - sink_.totals().reserved_utf16_units;
  EXPECT_TRUE(check_formula_text_budget(sink_, room, room, 0).has_value());
  EXPECT_EQ(check_formula_text_budget(sink_, room + 1, room + 1, 0).error().reason(), "utf16_unit_limit");
  // 100 units fit the sink, but 134217700 + 100 is 134217800, above the allocation limit of
  // 134217728.
  EXPECT_EQ(check_formula_text_budget(sink_, 100, 100, 134217700).error().reason(), "native_document_allocation_limit");
  // Two copies take at least room + 1 units whether room is odd or even, so the sum fails, while
  // one copy and a "b" take room / 2 + 2 and fit.
  parameter("Big", std::string(room / 2 + 1, 'a'));
  EXPECT_EQ(evaluate("=Big + Big"), "error: utf16_unit_limit");
  EXPECT_EQ(evaluate("=Big + 'b'").size(), room / 2 + 2);
}

TEST_F(DocumentFormula, SpecialNamesAndPreparedValues) {
  // Without a service the name is refused even though the sheet has it. With one, this "*" entry
  // is what lets the date through; CurrentTime has no such entry and stays absent.
  parameter("CurrentDate", "*");
  EXPECT_EQ(resolve("CurrentDate"), "error: unqualified_native_document_special_context");
  EXPECT_EQ(resolve("variantname"), "[No Variations]");
  for (const char* refused : {"VersionControl_RevNumber", "versioncontrol_anything", "comment", "DESIGNATOR",
                              "ItemRevision", "ProjectName", "CurrentTime"}) {
    EXPECT_EQ(resolve(refused), "error: unqualified_native_document_special_context") << refused;
  }
  // The refusal of version control names needs the underscore: without it the name is looked up
  // like an ordinary one and is merely absent.
  EXPECT_EQ(resolve("VersionControl"), "absent");

  // A service without project name: the clock and document names come from it.
  const RuntimeSystemService standalone({.document_path = "C:\\b\\Sheet1.SchDoc"}, fixed_clock());
  EXPECT_EQ(resolve("CurrentDate", &standalone), "3/5/2024");
  EXPECT_EQ(resolve("CurrentTime", &standalone), "absent");  // no sheet Parameter of that name
  parameter("DocumentName", "*");
  EXPECT_EQ(resolve("documentname", &standalone), "Sheet1.SchDoc");
  EXPECT_EQ(evaluate("='Sheet ' + DocumentName", &standalone), "Sheet Sheet1.SchDoc");

  // With a project name every name goes to the prepared values.
  const RuntimeSystemService prepared({.document_path = "C:\\b\\Sheet1.SchDoc", .project_name = "Board"}, fixed_clock());
  EXPECT_EQ(resolve("ItemRevision", &prepared), "ItemRevision not interpreted");
  EXPECT_EQ(resolve("CurrentDate", &prepared), "3/5/2024");
  // A name that the prepared values lack is an error here, not "absent" as it is without a project
  // name.
  EXPECT_EQ(resolve("Nothing", &prepared), "error: unqualified_prepared_parameter_lower_scope_or_expression");
}

TEST_F(DocumentFormula, SheetAndProjectParameters) {
  parameter("Title", "one");
  // Names differing only in case count as duplicates, and the later record wins.
  parameter("TITLE", "two");
  parameter("Rev", "*");
  parameter("Empty", "");
  parameter("Loop", "=Title");
  EXPECT_EQ(resolve("title"), "two");
  EXPECT_EQ(resolve("Rev"), "*");
  EXPECT_EQ(resolve("Loop"), "error: unqualified_native_recursive_document_parameter");
  project_ = {{"REV", "B"}, {"Empty", ""}, {"Org", "Lab"}};
  // A "*" on the sheet is returned as it stands while there is no project, but is refused once the
  // project also has a value for that name.
  EXPECT_EQ(resolve("Rev"), "error: unqualified_native_document_parameter_lower_scope");
  EXPECT_EQ(resolve("Empty"), "");
  EXPECT_EQ(resolve("org"), "Lab");
  // Entries that differ in case but agree in value are no collision; the lookup goes on to the
  // same refusal as with a single entry. With the values "A" and "B" the collision itself is
  // reported, and only for that name: Org still resolves.
  project_ = {{"Rev", "A"}, {"REV", "A"}};
  EXPECT_EQ(resolve("rev"), "error: unqualified_native_document_parameter_lower_scope");
  project_ = {{"Rev", "A"}, {"REV", "B"}, {"Org", "Lab"}};
  EXPECT_EQ(resolve("rEV"), "error: project parameter case collision");
  EXPECT_EQ(resolve("Org"), "Lab");
  project_ = {{"Org", "=Rev"}};
  EXPECT_EQ(resolve("Org"), "error: unqualified_native_recursive_document_parameter");
}

TEST_F(DocumentFormula, NonAsciiNamesArePassedOverUnlessTheyCouldMatch) {
  parameter("Title", "one");
  parameter("Capacitance Tolerance \xC2\xB1", "5%");
  // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
  // and "C" is one.
  project_ = {{"Temp \xC2\xB0" "C", "25"}, {"Org", "Lab"}};
  EXPECT_EQ(resolve("Title"), "one");
  EXPECT_EQ(resolve("Org"), "Lab");
  // A KELVIN SIGN lower-cases to "k": its name could match an ASCII one.
  project_.push_back({"\xE2\x84\xAA" "ey", "x"});
  // The lookup is refused although an exact "Org" entry exists, since a name that might equal some
  // ASCII name blocks lookups of unrelated names too.
  EXPECT_EQ(resolve("Org"), "error: unqualified_native_document_parameter_name_comparison");
  EXPECT_TRUE(may_equal_ascii_name("\xE2\x84\xAA" "ey"));
  EXPECT_FALSE(may_equal_ascii_name("Tolerance \xC2\xB1"));
  EXPECT_FALSE(may_equal_ascii_name("Ma\xC3\x9F"));
}

TEST_F(DocumentFormula, EnclosingObjectsAnswerBeforeTheSheet) {
  parameter("Title", "sheet");
  const Slot templ = fixture_.add("|RECORD=39");
  parameter("Title", "template", templ);
  const Slot inner = fixture_.add("|RECORD=4|Text==Title", templ);
  // The last member marks the Label as lying in a template, so the template's own Title is found
  // ahead of the sheet's.
  const DocumentLiteralContext inside{&fixture_.document(), 0, inner, nullptr, true};
  EXPECT_EQ(outcome(resolve_document_name(inside, "title", nullptr)), "template");
  EXPECT_EQ(outcome(resolve_document_name(inside, "Other", nullptr)), "absent");
}

// Only a name term counts as a mention; the same word between quotes is text. The body is given
// without its "=".
TEST(FormulaScanner, ProjectNameMentions) {
  EXPECT_EQ(formula_mentions_project_name("'a' + projectname"), true);
  EXPECT_EQ(formula_mentions_project_name("'ProjectName' + Title"), false);
  const auto broken = formula_mentions_project_name("A B");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().appearance()->slot, 0u);
  EXPECT_EQ(broken.error().reason(), kExpressionSyntax);
  EXPECT_TRUE(is_absent_name_accepted("Missing_1"));
  EXPECT_FALSE(is_absent_name_accepted("VALUE"));
  EXPECT_FALSE(is_absent_name_accepted("1A"));
  EXPECT_TRUE(is_absent_name_accepted_utf16(u"Title"));
  EXPECT_FALSE(is_absent_name_accepted_utf16(u"T\u00eftle"));
}

}  // namespace
}  // namespace norvex::schematic::source_document_literal_native
