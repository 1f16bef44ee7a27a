// The special strings of the real project's sheets: every formula Label of their templates and
// every visible "=Value" Comment, evaluated with a prepared runtime service at a fixed instant.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/case_mapping.hpp"
#include "core/testing_corpus.hpp"
#include "platform/scoped_time_zone_test_support.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/painters/source_document_literal_native/label_literal_paint.hpp"
#include "schematic/painters/source_document_literal_native/label_literal_text.hpp"
#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/painters/source_document_literal_native/owned_literals.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using namespace source_document_literal_native;
using source_parameter_context::ParameterDisplayContext;
using source_parameter_context::RuntimeSystemFacts;
using source_parameter_context::RuntimeSystemService;
using Text = source_parameter_context::ThreeState<std::string_view>;

// 2024-03-05 09:30:00 UTC.
constexpr std::uint64_t kFixedNow = 1709631000ull * 1000000000;

// The project's name: its project file's stem.
std::string real_project_name() { return std::filesystem::path(norvex::testing::kCorpusProjectFile).stem().string(); }

// What one sheet yielded. A text that was refused is left out of the counts, besides having failed
// the test.
struct SheetTexts {
  // Template Label formula (lower-cased) to the text drawn.
  std::map<std::string, std::string> labels;
  // Counts each Label, while the map above keeps one text per formula: two Labels with the same
  // formula count twice here, and the later text stays in the map.
  std::uint64_t formula_labels = 0;
  // Counted once the text is resolved, whether or not it equals the Value parameter.
  std::uint64_t value_comments = 0;
  // Formula Labels painted, and the draw_text commands they added.
  std::uint64_t painted_labels = 0;
  std::uint64_t draw_texts = 0;
};

// Evaluates one sheet; a refusal fails the test with its reason.
SheetTexts evaluate_sheet(const std::filesystem::path& path, std::optional<std::string> project, std::size_t number,
                          std::size_t total) {
  // The checks here are EXPECT with an early return or a continue, because the ASSERT macros of
  // GoogleTest only work in functions that return void. The error text streamed after a check is
  // evaluated only when that check fails, so error() is not called on a good result.
  SheetTexts out;
  auto parsed = sch::schdoc::open_schdoc(path);
  EXPECT_TRUE(parsed.has_value());
  if (!parsed) return out;
  auto imported = source_document_import::import_native_document(*parsed, {});
  EXPECT_TRUE(imported.has_value()) << imported.error().structured();
  if (!imported) return out;
  const SourceDocument& document = *imported;

  // The clock is a constant, but the offset to local time still comes from the host's time zone.
  // The callers therefore set UTC first; in another zone 09:30 would show as another hour, and
  // perhaps another day. The service also holds a pointer to the parsed file, which has to stay
  // alive as long as the service is used.
  const RuntimeSystemService service(
      RuntimeSystemFacts{.document_path = path.string(),
                         .project_name = std::move(project),
                         .sheet_number = std::to_string(number),
                         .sheet_total = std::to_string(total),
                         .retained_source = &*parsed},
      source_datetime_native::HostDateTimeSources{platform::en_us_regional_settings(), [] { return kFixedNow; },
                                                  &platform::local_utc_offset_seconds});
  const SourceViewTables tables = source_view_tables(document);
  const SourceView view = document_view(document, &*parsed, tables, NativeShapeFrame::standard());
  const PaintSink sink = testing::test_sink();
  FontRegistry registry = FontRegistry::with_native_frame(parsed->fonts);
  const DocumentFormulaPage work = document_formula_page(document, view.project_parameters);
  // A second sink, so that the commands counted below come from painting and not from the text
  // resolved with the first one.
  PaintSink painted = testing::test_sink();
  // Source groups are opened inside this Root group. It is not closed here, since only the
  // commands are read and no document is finished from them.
  EXPECT_TRUE(painted.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));

  for (Slot slot = 0; slot < document.slot_count(); ++slot) {
    if (const sch::LabelRecord* label = label_at(document, slot)) {
      const std::string_view stored = label_text(*label);
      // The empty test has to come first: front() on an empty view is undefined.
      if (stored.empty() || stored.front() != '=') continue;
      auto context = template_literal_ancestor(document, 0, slot);
      if (!context) continue;  // not in a template
      auto bound = prepared_literal_context(*context, service);
      EXPECT_TRUE(bound.has_value()) << stored << ": " << bound.error().structured();
      if (!bound) continue;
      // Resolves the text without painting it. The painter below gets the same context and the
      // same formula page, so the two results can be compared.
      auto shown = literal_label_text(slot, view, *bound, sink, &work);
      EXPECT_TRUE(shown.has_value()) << stored << ": " << shown.error().structured();
      if (!shown) continue;
      ++out.formula_labels;
      // The key is lower-cased, so "=CurrentDate" and "=currentdate" are found under one name
      // whatever the sheet's spelling. The text itself keeps its case.
      out.labels[core::ascii_lower(stored)] = shown->text;
      // As the Label painter does: in the source group of the Label.
      const std::size_t before = painted.commands().size();
      EXPECT_TRUE(begin_source_group(slot, tables.source_links, document.slot_count(), painted).has_value());
      auto drawn = paint_literal_label(slot, view, kFormulaLabelColor, 0, *bound, tables.source_links[slot],
                                       registry, painted, &work);
      EXPECT_TRUE(drawn.has_value()) << stored << ": " << drawn.error().structured();
      EXPECT_TRUE(painted.end_group().has_value());
      // Starts at the count taken before painting, so commands of earlier Labels are not looked at
      // again.
      for (std::size_t c = before; c < painted.commands().size(); ++c) {
        if (const auto* text = std::get_if<paint_ir::DrawText>(&painted.commands()[c].kind)) {
          EXPECT_EQ(text->text, shown->text);
          ++out.draw_texts;
        }
      }
      // A formula that gives an empty text is not expected to draw, so it does not count as
      // painted. The test can then ask for as many draw_text commands as painted Labels.
      out.painted_labels += shown->text.empty() ? 0 : 1;
      continue;
    }
    // A visible Comment of a component whose Text is the formula "=Value".
    const sch::ParameterRecord* parameter = source_parameter_context::parameter_at(document, slot);
    // The null test guards the reads after it, as most slots hold something other than a
    // parameter. Text and name are compared without regard to ASCII case.
    if (parameter == nullptr || parameter->is_hidden.value ||
        !core::ascii_equal_ignore_case(source_parameter_context::parameter_text(*parameter), "=Value") ||
        !core::ascii_equal_ignore_case(source_parameter_context::parameter_name(*parameter), "Comment")) {
      continue;
    }
    // Two evaluators are set up, and the one used depends on whether the service has a project
    // name: this one with a project, the standalone one without.
    PreparedParameterReceiver prepared(service, document, slot);
    auto owned = owned_literal_context(slot, document, 0, nullptr);
    EXPECT_TRUE(owned.has_value()) << owned.error().structured();
    if (!owned) continue;
    OwnedLiteralEvaluator standalone(*owned);
    ParameterDisplayContext display;
    // Override, owner override, owner description and variant suffix are all stated as absent, so
    // the text must come from the parameter's own formula.
    display.display_override = Text::absent();
    display.owner_override = Text::absent();
    display.owner_description = Text::absent();
    display.variant_suffix = Text::absent();
    display.evaluator_availability = source_parameter_context::kEvaluatorGiven;
    display.evaluator = service.has_project_name() ? static_cast<source_parameter_context::ParameterEvaluator*>(&prepared)
                                                   : &standalone;
    display.formula_display = true;
    display.special_name_mode = source_parameter_context::kSpecialNamesLooked;
    display.system = &service;
    auto shown = source_parameter_context::resolve_parameter_display_text(*parameter, display);
    EXPECT_TRUE(shown.has_value()) << path.filename() << " slot " << slot << ": " << shown.error().structured();
    if (!shown) continue;
    // The component's own Value parameter.
    std::optional<std::string_view> value;
    const Slot owner = document.index.owners[slot].slot;
    // Looks among the children of the Comment's owner, that is, its siblings. The loop does not
    // stop at a match, so with two parameters named Value the later one counts.
    for (Slot sibling : document.index.children_of(owner)) {
      const auto* p = source_parameter_context::parameter_at(document, sibling);
      if (p != nullptr && core::eq_ignore_case(source_parameter_context::parameter_name(*p), "Value")) {
        value = source_parameter_context::parameter_text(*p);
      }
    }
    EXPECT_TRUE(value.has_value()) << path.filename() << " slot " << slot;
    // The formula must show exactly the stored Value text. If there is no such parameter the check
    // above has failed already, and the empty string only keeps this comparison defined.
    EXPECT_EQ(shown->view(), value.value_or("")) << path.filename() << " slot " << slot;
    ++out.value_comments;
  }
  return out;
}

// Evaluates each sheet as part of the project and compares the template texts with values known
// beforehand: the fixed instant, the file name, the project name and the sheet's place in the
// list.
TEST(DocumentLiteralsRealSheets, TemplateLabelsAndValueCommentsShowTheirValues) {
  platform::testing::ScopedTimeZone utc("UTC");
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(sheets.size(), 10u);
  const std::string project = real_project_name();
  std::uint64_t comments = 0;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const auto& path = sheets[i];
    SCOPED_TRACE(path.filename().string());
    const SheetTexts texts = evaluate_sheet(path, project, i + 1, sheets.size());
    EXPECT_GT(texts.formula_labels, 10u);
    // One draw_text for each Label with a text, and none for the empty ones, taken over the whole
    // sheet.
    EXPECT_EQ(texts.draw_texts, texts.painted_labels);
    const auto label = [&](const char* formula) {
      const auto found = texts.labels.find(formula);
      return found == texts.labels.end() ? std::string("(no such Label)") : found->second;
    };
    EXPECT_EQ(label("=revision"), "v2.4");
    EXPECT_EQ(label("=documentname"), path.filename().string());
    EXPECT_EQ(label("=currentdate"), "3/5/2024");
    EXPECT_EQ(label("=currenttime"), "9:30:00 AM");
    EXPECT_EQ(label("=projectname"), project);
    // Sheet numbers count from one in the order of the list: the first sheet shows 1, the last 10.
    EXPECT_EQ(label("=sheetnumber"), std::to_string(i + 1));
    EXPECT_EQ(label("=sheettotal"), "10");
    if (i == 0) EXPECT_EQ(label("=title"), "Block diagram");
    if (i == 9) EXPECT_EQ(label("=title"), "Misc");
    std::cout << path.filename().string() << ": " << texts.formula_labels << " template formula Labels, title \""
              << label("=title") << "\", " << texts.value_comments << " =Value Comments\n";
    comments += texts.value_comments;
  }
  // A single sheet may have no such Comment, so only the sum over all the sheets has to be above
  // zero.
  EXPECT_GT(comments, 0u);
  std::cout << "visible =Value comments: " << comments << "\n";
}

// Without a project name the formula stays as it is written, capitals included, although the map
// key is lower-cased. The date and the document name do not depend on the project and still
// resolve.
TEST(DocumentLiteralsRealSheets, WithoutAProjectProjectNameIsDrawnAsStored) {
  platform::testing::ScopedTimeZone utc("UTC");
  for (const auto& path : norvex::testing::corpus_schematic_sheets()) {
    SCOPED_TRACE(path.filename().string());
    // Every sheet is given number 1 of 10 here; the sheet formulas are not compared in this test.
    const SheetTexts texts = evaluate_sheet(path, std::nullopt, 1, 10);
    // at() throws when the Label is missing, and GoogleTest reports that as a failure of the test.
    EXPECT_EQ(texts.labels.at("=projectname"), "=ProjectName");
    EXPECT_EQ(texts.labels.at("=currentdate"), "3/5/2024");
    EXPECT_EQ(texts.labels.at("=documentname"), path.filename().string());
  }
}

}  // namespace
}  // namespace norvex::schematic
