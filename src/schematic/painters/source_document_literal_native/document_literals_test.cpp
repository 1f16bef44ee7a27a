/*
 * Checks formula substitution in text frames, then the binding of root Labels and literal contexts
 * to a document and its service. The frame tests go through one fixture, whose sheet Parameters
 * supply the values; most of them call a helper that feeds a list of tokens to one
 * FrameFormulaState and turns the outcome, text or error reason, into a string to compare. Because
 * the state keeps its cursor between tokens, the order of the tokens matters as much as their
 * names. The remaining tests build their own documents and call the literal functions directly.
 */
#include "schematic/painters/source_document_literal_native/document_literals.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/utf16.hpp"
#include "sch/kind_fields/field_test_support.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic::source_document_literal_native {
namespace {

using testing::SourceDocumentFixture;

// Holds a document with one text frame. The frame's stored text "x" plays no part in the
// comparisons, since each test passes its own text to the state and uses the slot just as the
// context's text slot.
class FrameFormula : public ::testing::Test {
 protected:
  FrameFormula() : frame_(fixture_.add("|RECORD=28|Text=x")), sink_(testing::test_sink()) {}
  void parameter(std::string_view fields, Slot owner = 0) { fixture_.add("|RECORD=41" + std::string(fields), owner); }

  // The frame after substituting the tokens in order, or the first failure's reason.
  std::string substituted(std::string_view text, std::initializer_list<std::u16string_view> tokens,
                          bool template_flag = false) {
    // Must be declared before the state and stay alive as long, because the state keeps a view of
    // this buffer and a pointer to the view below.
    const std::u16string frame = core::utf8_to_utf16(text);
    SourceView view;
    // Null unless a test has set project_, so by default names are resolved without any project
    // parameters.
    view.project_parameters = project_ ? &*project_ : nullptr;
    // The null service means no prepared document values are on offer, which is why "=CurrentDate"
    // ends in a refusal in these tests.
    FrameFormulaState state(frame, sink_, DocumentLiteralContext{&fixture_.document(), 0, frame_, nullptr, template_flag},
                            0, view);
    for (std::u16string_view token : tokens) {
      // Taken again for each token, so a failure on a later token is compared with the text left
      // by the earlier successes and not with the original frame.
      const std::u16string before = state.text();
      const std::uint64_t cursor = state.cursor();
      if (auto done = substitute_frame_formula(state, token); !done) {
        // A failure leaves the frame as it was.
        EXPECT_EQ(state.text(), before);
        EXPECT_EQ(state.cursor(), cursor);
        return "error: " + std::string(done.error().reason());
      }
    }
    return core::utf16_to_utf8(state.text());
  }

  // Has to stay ahead of frame_: members are initialised in declaration order, and the constructor
  // fills frame_ by adding a record to this fixture.
  SourceDocumentFixture fixture_;
  Slot frame_;
  PaintSink sink_;
  std::optional<ProjectParameters> project_;
};

TEST_F(FrameFormula, SheetNamesReplaceTheirWords) {
  parameter("|Name=Title|Text=ABC");
  parameter("|Name=1A|Text=one");
  // A Parameter with an empty Text is a different case from one with no Text field, as NoText
  // below: the first leaves the word standing, the second is an error.
  parameter("|Name=Empty|Text=");
  parameter("|Name=Star|Text= * ");
  parameter("|Name=NoText");
  parameter("|Name=Tolerance \xC2\xB1|Text=5%");
  struct Case {
    const char* frame;
    std::initializer_list<std::u16string_view> tokens;
    const char* shown;
  };
  // In the first row the escaped word becomes "=Title" and the cursor moves to 6, so the second
  // token is found in the original remainder and gives "ABC". A search from the front would hit
  // the text just written. In the last row two words take two tokens, and the third finds nothing
  // after the cursor.
  for (const Case& c : std::initializer_list<Case>{
           {"/=Title and =Title", {u"/=Title", u"=Title"}, "=Title and ABC"},
           {"=Title, =Title.", {u"=Title", u"=Title"}, "ABC, ABC."},
           {"=Missing =Title", {u"=Missing", u"=Title"}, "=Missing ABC"},
           {"=1A", {u"=1A"}, "one"},
           {"=Empty!", {u"=Empty"}, "=Empty!"},
           {"=Value", {u"=Value"}, "error: unqualified_native_document_parameter_lower_scope"},
           {"=A-B", {u"=A-B"}, "error: unqualified_native_document_expression_syntax"},
           {"=Star", {u"=Star"}, "error: unqualified_native_recursive_document_parameter"},
           {"=NoText", {u"=NoText"}, "error: unqualified_native_document_parameter_text_default"},
           {"=CurrentDate", {u"=CurrentDate"}, "error: unqualified_native_document_special_context"},
           {"=VersionControl_X", {u"=VersionControl_X"}, "error: unqualified_native_document_special_context"},
           {"no word", {u"=Title"}, "error: native frame formula IndexOf failed"},
           {"Title", {u"Title"}, "error: document formula entry differs"},
           {"=Title =Title", {u"=Title", u"=Title", u"=Title"}, "error: native frame formula IndexOf failed"},
       }) {
    EXPECT_EQ(substituted(c.frame, c.tokens), c.shown) << c.frame;
  }
  // The sheet still has its own Title here, yet a project parameter of the same name turns the
  // plain word into a refusal. The escaped word needs no value, so it still succeeds.
  project_ = ProjectParameters{{"Title", "P"}};
  EXPECT_EQ(substituted("=Title", {u"=Title"}), "error: unqualified_native_document_external_parameter_context");
  EXPECT_EQ(substituted("/=Title", {u"/=Title"}), "=Title");
}

TEST_F(FrameFormula, ExpressionModeEvaluatesTheWholeWord) {
  parameter("|Name=Title|Text=ABC");
  // With the template flag set, the whole token is evaluated as an expression: 'x' joined to
  // Title's "ABC" gives "xABC". Without the flag, an operator in the word is refused, as "=A-B"
  // shows in the table above.
  EXPECT_EQ(substituted("Sheet ='x'+Title end", {u"='x'+Title"}, true), "Sheet xABC end");
  EXPECT_EQ(substituted("=Missing", {u"=Missing"}, true), "=Missing");
  // The three bytes encode the lone surrogate U+D800, so frame and token both end in a unit that
  // is no valid character. The token must be refused as bad syntax, not looked up as a name.
  EXPECT_EQ(substituted(std::string("=Ti\xED\xA0\x80"), {std::u16string_view(u"=Ti\xD800", 4)}, true),
            "error: unqualified_native_document_expression_syntax");
}

TEST_F(FrameFormula, ManyWordsBuildTheTextOnceInOrder) {
  parameter("|Name=T|Text=tt");
  std::string frame;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    frame += "=T ";
    expected += "tt ";
  }
  const std::u16string text = core::utf8_to_utf16(frame);
  const SourceView view;
  FrameFormulaState state(text, sink_, DocumentLiteralContext{&fixture_.document(), 0, frame_, nullptr, false}, 0, view);
  // ASSERT stops at the first failing word and prints its index, where EXPECT could report
  // thousands of follow-on failures.
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(substitute_frame_formula(state, u"=T").has_value()) << i;
  EXPECT_EQ(core::utf16_to_utf8(state.text()), expected);
  // The last word ends one unit before the end, as its trailing space is still in the unprocessed
  // part: 20000 times 3 is 60000 units, and the cursor stands at 59999. Bytes and UTF-16 units
  // agree because the text is ASCII.
  EXPECT_EQ(state.cursor(), expected.size() - 1);
}

TEST(DocumentLiterals, RootLabelsNameTheirLiteral) {
  SourceDocumentFixture fixture;
  // The first "=" separates the field name from its value, so the stored text is "=currentdate".
  const Slot date = fixture.add("|RECORD=4|Text==currentdate");
  const Slot spaced = fixture.add("|RECORD=4|Text==CurrentDate x");
  const Slot name = fixture.add("|RECORD=4|Text==DocumentName");
  const Slot plain = fixture.add("|RECORD=4|Text=Title");
  const Slot templ = fixture.add("|RECORD=39");
  const Slot inner = fixture.add("|RECORD=4|Text==CurrentTime", templ);
  const auto& doc = fixture.document();
  EXPECT_EQ(document_literal_reference(doc, 0, date), DocumentLiteral::CurrentDate);
  // Trailing text stops the match with a literal, although the same Label still counts as a
  // formula Label below.
  EXPECT_EQ(document_literal_reference(doc, 0, spaced), std::nullopt);
  EXPECT_EQ(document_literal_reference(doc, 0, name), DocumentLiteral::DocumentName);
  // This Label belongs to the Template record and not to the sheet, so neither check accepts it
  // despite its text.
  EXPECT_EQ(document_literal_reference(doc, 0, inner), std::nullopt);
  EXPECT_TRUE(is_root_formula_label(doc, 0, spaced));
  EXPECT_FALSE(is_root_formula_label(doc, 0, plain));
  EXPECT_FALSE(is_root_formula_label(doc, 0, inner));
  EXPECT_EQ(prepared_label_receiver(doc, 0, plain).error().reason(), "prepared Label receiver differs");
  EXPECT_EQ(prepared_label_receiver(doc, 0, date)->text_slot, date);
}

TEST(DocumentLiterals, ContextsBindToTheServiceOfTheirOwnSource) {
  sch::schdoc::SchDocument source;
  source.in(sch::schdoc::Warehouse::Additional).records.push_back(
      *sch::parse_schematic_record(sch::testing::record("|RECORD=31")));
  // Starts with its own root record, a different object from the one in source, so the first two
  // bindings must fail.
  SourceDocumentFixture fixture;
  const Slot date = fixture.add("|RECORD=4|Text==CurrentDate");
  const RuntimeSystemService other({.document_path = "S.SchDoc", .retained_source = &source});
  const DocumentLiteralContext context{&fixture.document(), 0, date, nullptr, false};
  EXPECT_EQ(prepared_literal_context(context, other).error().reason(), "prepared literal context differs");
  EXPECT_EQ(literal_document_name_context(context, other).error().reason(), "literal document name context differs");
  // Makes slot 0 the very object the service retains, which is what binding compares. The pointer
  // stays valid because nothing is added to source's records afterwards.
  fixture.document().records[0] = &source.in(sch::schdoc::Warehouse::Additional).records.front();
  EXPECT_EQ(prepared_literal_context(context, other)->service, &other);
  EXPECT_EQ(literal_document_name_context(context, other)->service, &other);
  const RuntimeSystemService pathless({.retained_source = &source});
  EXPECT_EQ(prepared_literal_context(context, pathless).error().reason(), "prepared literal context differs");
  // The document has just slots 0 and 1, so 9 lies past its end and must give the "absent" reason,
  // distinct from a root that exists but does not match.
  DocumentLiteralContext beyond = context;
  beyond.root_slot = 9;
  EXPECT_EQ(prepared_literal_context(beyond, other).error().reason(), "prepared literal root absent");
  EXPECT_EQ(literal_document_name_context(beyond, other).error().reason(), "literal document root absent");
}

TEST(DocumentLiterals, Utf16NamesCompareByAsciiCase) {
  EXPECT_TRUE(eq_ignore_ascii_case_utf16(u"tItLe", "Title"));
  // The lengths agree, so it is the last unit, above 127, that must make this fail; the next line
  // fails on length alone.
  EXPECT_FALSE(eq_ignore_ascii_case_utf16(u"Titl\u00e9", "Title"));
  EXPECT_FALSE(eq_ignore_ascii_case_utf16(u"Tit", "Title"));
}

}  // namespace
}  // namespace norvex::schematic::source_document_literal_native
